#pragma once
// A shop for the notices' tests: its own database (the clock frozen on Tuesday 2026-03-17,
// 10:30), the clerk "店长" logged in, scripted message boxes, members with e-mail addresses and
// mobile numbers, open jobs, and the notices' rows read back.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

#include "accounts/JobReturn.h"
#include "data/DataModule.h"
#include "data/Outbox.h"
#include "data/Query.h"
#include "notices/FinishJob.h"
#include "notices/NoticeSender.h"
#include "pickup/Settlement.h"
#include "support/Jobs.h"
#include "support/ShopFixture.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"

namespace notices_test {

using pd::DM;

struct NoticeShop {
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;

    NoticeShop() {
        DM->operatorName = QStringLiteral("店长");
        DM->operatorCode = QStringLiteral("01");
        DM->operatorGrade = 1;
        DM->shop.name = QStringLiteral("光明冲印");
        DM->shop.telephone = QStringLiteral("0731-8888666");
    }
    ~NoticeShop() { pd::ui::forms::clear(); }

    void run(const QString& sql, const std::function<void(pd::Query&)>& bind) {
        pd::Query q(DM->DSDB, QStringLiteral("NoticeShop"));
        q.setSql(sql);
        bind(q);
        q.execSql();
    }

    void addMember(const QString& code, const QString& name, const QString& email,
                   const QString& telephone) {
        shop.addCustomer(code, name, QStringLiteral("会员价"));
        run(QStringLiteral("Update Customer Set cEMail=:_cEMail, cTelephone=:_cTelephone Where "
                           "cCode=:_cCode"),
            [&](pd::Query& q) {
                q.bindText("_cEMail", email);
                q.bindText("_cTelephone", telephone);
                q.bindText("_cCode", code);
            });
    }

    // An open job of a member ("" for a walk-in customer) of 20 yuan, taken in this morning.
    void addOpenJob(const QString& batch, const QString& customerCode = QString(),
                    const QString& customerName = QString()) {
        pd::test::jobs::Job job;
        job.batchCode = batch;
        job.customerCode = customerCode;
        job.customerName = customerName;
        job.acceptedOn = pd::clock::today();
        job.acceptTime = QStringLiteral("09:15");
        job.getTime = QStringLiteral("一小时");
        job.total = pd::Money::fromYuan(20);
        job.oCode = QStringLiteral("01");
        pd::test::jobs::addOpenJob(DM->DSDB, job);
    }

    // The job handed out, paid in full (the pickup page's settlement).
    void pickUp(const QString& batch, const QString& customerCode) {
        pd::pickup::Settlement settle;
        settle.batchCode = batch;
        settle.customerCode = customerCode;
        settle.operatorCode = QStringLiteral("01");
        settle.pickedUpAt = pd::clock::now();
        settle.pay = settle.amountDue = settle.jobTotal = pd::Money::fromYuan(20);
        if (pd::pickup::settleJob(*pd::DM, settle) != pd::pickup::SettleOutcome::Settled)
            throw std::runtime_error("the job was not handed out");
    }
    // The open job taken back (退件处理).
    void returnJob(const QString& batch) {
        if (pd::accounts::returnJob(*DM, {batch, false, pd::Money(), QStringLiteral("01"),
                                          pd::clock::now()}) != pd::accounts::ReturnOutcome::Returned)
            throw std::runtime_error("the job was not returned");
    }

    pd::notices::FinishResult finish(const QString& batch) {
        return pd::notices::finishJob(*DM, {batch, DM->operatorCode, DM->operatorName,
                                            pd::clock::now()});
    }

    // One column of each notice of a job (of every notice for an empty batch), oldest first.
    QStringList notices(const QString& batch, const QString& column) {
        pd::Query q(DM->DSDB, QStringLiteral("NoticeShop"));
        q.setSql(QStringLiteral("Select * From Notice Where bBatchCode=:_bBatchCode Or "
                                ":_all=1 Order By _index"));
        q.bindText("_bBatchCode", batch);
        q.bindInt("_all", batch.isEmpty() ? 1 : 0);
        q.open();
        QStringList values;
        for (int row = 0; row < q.recordCount(); ++row) {
            q.setCurrentRow(row);
            values << q.text(column);
        }
        return values;
    }
    // A moment of the job's last notice (invalid when empty).
    QDateTime noticeTime(const QString& batch, const QString& column) {
        pd::Query q(DM->DSDB, QStringLiteral("NoticeShop"));
        q.setSql(QStringLiteral("Select * From Notice Where bBatchCode=:_bBatchCode Order By _index Desc"));
        q.bindText("_bBatchCode", batch);
        q.open();
        return q.isEmpty() ? QDateTime() : q.dateTime(column);
    }
    QString notice(const QString& batch, const QString& column) {
        const QStringList all = notices(batch, column);
        return all.isEmpty() ? QString() : all.last();
    }

    // A sender of a desk of its own on this shop, looking only when woken.
    std::unique_ptr<pd::notices::NoticeSender> sender(const pd::NoticeSettings& settings,
                                                      const QString& desk = QStringLiteral("desk-A")) {
        pd::notices::NoticeSender::Config c;
        c.database = shop.location;
        c.desk = desk;
        c.shopName = DM->shop.name;
        c.settings = settings;
        c.lookEveryMs = 60 * 60 * 1000;
        return std::make_unique<pd::notices::NoticeSender>(c);
    }
};

}  // namespace notices_test
