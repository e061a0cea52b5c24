#pragma once
// The pickup page of a shop of its own, shown and active, with a scripted Interaction; open jobs
// are written as the intake commit leaves them.
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <memory>

#include "data/DataModule.h"
#include "pickup/GetPage.h"
#include "pickup/OpenJobs.h"
#include "pickup/Settlement.h"
#include "support/ShopFixture.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"

namespace report_test {

inline pd::Money yuan(const char* text) { return *pd::Money::parse(QString::fromLatin1(text)); }

// 20 + 15 = 35 yuan.
inline pd::test::OpenJob job35(const QString& batchCode, const QString& customer,
                               const QString& name, bool credit = false) {
    pd::test::OpenJob job;
    job.batchCode = batchCode;
    job.customerCode = customer;
    job.customerName = name;
    job.priceType = QStringLiteral("会员价");
    job.credit = credit;
    job.lines = {pd::test::JobLine{"T001", "胶卷冲洗", "卷", "2", yuan("10")},
                 pd::test::JobLine{"D001", "数码冲印", "张", "6", yuan("2.5")}};
    return job;
}

// Hands the open job out through the settlement the pickup page runs.
inline void handOut(const pd::test::OpenJob& job, const QString& operatorCode, bool paid,
                    const QDateTime& at) {
    const pd::Money total = pd::test::totalOf(job);
    pd::pickup::Settlement s;
    s.batchCode = job.batchCode;
    s.customerCode = job.customerCode;
    s.operatorCode = operatorCode;
    s.pickedUpAt = at;
    s.pay = paid ? total - job.beforePay : pd::Money();
    s.amountDue = total - job.beforePay;
    s.jobTotal = total;
    s.leftOwing = !paid && !job.credit;
    s.onAccount = !paid && job.credit;
    // The job as the pickup page shows it.
    s.beforePayShown = job.beforePay;
    s.creditShown = job.credit;
    s.linesShown = int(job.lines.size());
    QCOMPARE(pd::pickup::settleJob(*pd::DM, s), pd::pickup::SettleOutcome::Settled);
}

struct PickupDesk {
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;
    std::unique_ptr<pd::pickup::GetPage> page;

    PickupDesk() {
        pd::DM->operatorName = QStringLiteral("小王");
        pd::DM->operatorCode = QStringLiteral("02");
        pd::DM->operatorGrade = 3;
        shop.addCustomer("M001", "张三", "会员价");
        shop.addCustomer("K001", "公司甲", "行业价", /*credit=*/true);
        page = std::make_unique<pd::pickup::GetPage>();
        page->resize(1000, 600);
        page->show();
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }
    ~PickupDesk() {
        page.reset();
        pd::ui::forms::clear();
    }

    // Writes the job and adds it to the page's lists, as the intake commit does.
    void add(const pd::test::OpenJob& job) {
        pd::test::addOpenJob(job);
        page->appendOpenJob(job.batchCode, job.customerCode, job.customerName);
    }
    void show(int index) {
        page->cbBatchCode->setCurrentIndex(index);
        page->cbBatchCodeChange();
    }
};

}  // namespace report_test
