#pragma once
// Jobs put straight into a shop's tables for the tests that work on them, in the rows the desk
// leaves: an open job (its header in BusinessMain, its lines in BusinessSec, its reminder in
// Hint), an archived one (BusinessMainBAK and BusinessSecBAK) and the money records of ZAcc.
// Every column of the header is written; a date or moment left invalid is stored empty (NULL),
// a text left empty as '' (the schema's default).
//
//     pd::test::jobs::Job job;
//     job.batchCode = "601";
//     job.lines = {{"T001", "胶卷冲洗", "卷", "2", Money::fromYuan(10)}};
//     job.total = pd::test::jobs::totalOf(job);
//     pd::test::jobs::addOpenJob(DM->DSDB, job);
//
// The fixtures of each area give their jobs the defaults of their shop (Archive.h, OpenJobs.h).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <stdexcept>
#include <vector>

#include "data/Database.h"
#include "data/Money.h"
#include "data/Query.h"

namespace pd::test::jobs {

struct Line {
    QString code, name, unit;
    QString quantity = QStringLiteral("1");  // as typed
    Money price;
    bool express = false;
    qint64 surcharge = 0;  // percent, for express lines
    QString memo;
    std::optional<Money> money;  // bMoney when not the price times the quantity
};

struct Job {
    QString batchCode;
    QString customerCode, customerName, priceType;
    int discount = 10;
    bool credit = false;
    QDate acceptedOn;
    QString acceptTime;  // "hh:mm"
    QString getTime;     // the pickup time the clerk chose ("一小时", "明天上午", ...)
    Money total, beforePay;
    QString oCode;
    bool hint = false;  // an open job's reminder: bHint, and its row in Hint
    QString memo;
    QString cjname, jfname, dnname, syname;
    // An archived job: who handed it out, when, and what was paid then.
    QString oCode_;
    QDateTime pickedUpAt;
    Money pay;
    bool invoiceN = false, invoiceA = false;
    std::vector<Line> lines;
};

struct MoneyRecord {
    QString batchCode;
    QDate date;
    QString time;  // "hh:mm"
    Money amount;
    QString oCode;
    QString customerCode;
    bool invoiceN = false, invoiceA = false;
    QString kind;  // "intake", "pickup", "repayment"; '' as in a record older than the column
    bool onAccount = false;
};

inline Decimal quantityOf(const Line& l) {
    const auto q = Decimal::parse(l.quantity);
    if (!q) throw std::invalid_argument("a line's quantity is no number");
    return *q;
}

// A line's money: its price times its quantity, with the surcharge on an express line.
inline Money moneyOf(const Line& l) {
    if (l.money) return *l.money;
    return l.express ? l.price.timesWithSurcharge(quantityOf(l), l.surcharge)
                     : l.price.times(quantityOf(l));
}

inline Money totalOf(const Job& job) {
    Money total;
    for (const Line& l : job.lines) total += moneyOf(l);
    return total;
}

// One line of a job into a table of lines (BusinessSec, BusinessSecBAK, ReturnSec).
inline void addLine(Database& db, const QString& table, const QString& batchCode, const Line& l) {
    Query q(db, QStringLiteral("jobs"));
    q.setSql(QStringLiteral("Insert Into %1(bBatchCode, sCode, sName, bNumber, sUnit, bPrice, "
                            "bMoney, bPress, bMemo) Values(:_bBatchCode, :_sCode, :_sName, "
                            ":_bNumber, :_sUnit, :_bPrice, :_bMoney, :_bPress, :_bMemo)")
                 .arg(table));
    q.bindText(QStringLiteral("_bBatchCode"), batchCode);
    q.bindText(QStringLiteral("_sCode"), l.code);
    q.bindText(QStringLiteral("_sName"), l.name);
    q.bindDouble(QStringLiteral("_bNumber"), quantityOf(l).toDouble());
    q.bindText(QStringLiteral("_sUnit"), l.unit);
    q.bindMoney(QStringLiteral("_bPrice"), l.price);
    q.bindMoney(QStringLiteral("_bMoney"), moneyOf(l));
    q.bindFlag(QStringLiteral("_bPress"), l.express);
    q.bindText(QStringLiteral("_bMemo"), l.memo);
    q.execSql();
}

namespace detail {

inline const char* const kHeaderColumns =
    "bBatchCode, cCode, cName, cPriceType, cDiscount, cIfChalkItUp, bAcceptDate, bAcceptTime, "
    "bGetTime, bSumMoney, bBeforePay, oCode, bHint, bMemo, cjname, jfname, dnname, syname";
inline const char* const kHeaderValues =
    ":_bBatchCode, :_cCode, :_cName, :_cPriceType, :_cDiscount, :_cIfChalkItUp, :_bAcceptDate, "
    ":_bAcceptTime, :_bGetTime, :_bSumMoney, :_bBeforePay, :_oCode, :_bHint, :_bMemo, :_cjname, "
    ":_jfname, :_dnname, :_syname";

inline void bindHeader(Query& q, const Job& job) {
    q.bindText(QStringLiteral("_bBatchCode"), job.batchCode);
    q.bindText(QStringLiteral("_cCode"), job.customerCode);
    q.bindText(QStringLiteral("_cName"), job.customerName);
    q.bindText(QStringLiteral("_cPriceType"), job.priceType);
    q.bindInt(QStringLiteral("_cDiscount"), job.discount);
    q.bindFlag(QStringLiteral("_cIfChalkItUp"), job.credit);
    q.bindDate(QStringLiteral("_bAcceptDate"), job.acceptedOn);
    q.bindText(QStringLiteral("_bAcceptTime"), job.acceptTime);
    q.bindText(QStringLiteral("_bGetTime"), job.getTime);
    q.bindMoney(QStringLiteral("_bSumMoney"), job.total);
    q.bindMoney(QStringLiteral("_bBeforePay"), job.beforePay);
    q.bindText(QStringLiteral("_oCode"), job.oCode);
    q.bindFlag(QStringLiteral("_bHint"), job.hint);
    q.bindText(QStringLiteral("_bMemo"), job.memo);
    q.bindText(QStringLiteral("_cjname"), job.cjname);
    q.bindText(QStringLiteral("_jfname"), job.jfname);
    q.bindText(QStringLiteral("_dnname"), job.dnname);
    q.bindText(QStringLiteral("_syname"), job.syname);
}

}  // namespace detail

// The header, its lines and, with `hint`, its reminder: due an hour after the job was taken in.
inline void addOpenJob(Database& db, const Job& job) {
    Query q(db, QStringLiteral("jobs"));
    q.setSql(QStringLiteral("Insert Into BusinessMain(%1) Values(%2)")
                 .arg(QLatin1String(detail::kHeaderColumns), QLatin1String(detail::kHeaderValues)));
    detail::bindHeader(q, job);
    q.execSql();
    for (const Line& l : job.lines) addLine(db, QStringLiteral("BusinessSec"), job.batchCode, l);
    if (!job.hint) return;
    const QDateTime accepted(job.acceptedOn,
                             QTime::fromString(job.acceptTime, QStringLiteral("HH:mm")));
    q.setSql(
        QStringLiteral("Insert Into Hint(bBatchCode, cCode, cName, bAcceptTime, bGetTime, "
                       "bSumMoney) Values(:_bBatchCode, :_cCode, :_cName, :_bAcceptTime, "
                       ":_bGetTime, :_bSumMoney)"));
    q.bindText(QStringLiteral("_bBatchCode"), job.batchCode);
    q.bindText(QStringLiteral("_cCode"), job.customerCode);
    q.bindText(QStringLiteral("_cName"), job.customerName);
    q.bindDateTime(QStringLiteral("_bAcceptTime"), accepted);
    q.bindDateTime(QStringLiteral("_bGetTime"),
                   accepted.isValid() ? accepted.addSecs(3600) : QDateTime());
    q.bindMoney(QStringLiteral("_bSumMoney"), job.total);
    q.execSql();
}

// The header as the pickup leaves it in the archive, and its lines.
inline void addArchivedJob(Database& db, const Job& job) {
    Query q(db, QStringLiteral("jobs"));
    q.setSql(QStringLiteral("Insert Into BusinessMainBAK(%1, oCode_, bGetTime_, bPay, "
                            "bIfOpenNation, bIfOpenArea) Values(%2, :_oCode_, :_bGetTime_, "
                            ":_bPay, :_bIfOpenNation, :_bIfOpenArea)")
                 .arg(QLatin1String(detail::kHeaderColumns), QLatin1String(detail::kHeaderValues)));
    detail::bindHeader(q, job);
    q.bindText(QStringLiteral("_oCode_"), job.oCode_);
    q.bindDateTime(QStringLiteral("_bGetTime_"), job.pickedUpAt);
    q.bindMoney(QStringLiteral("_bPay"), job.pay);
    q.bindFlag(QStringLiteral("_bIfOpenNation"), job.invoiceN);
    q.bindFlag(QStringLiteral("_bIfOpenArea"), job.invoiceA);
    q.execSql();
    for (const Line& l : job.lines) addLine(db, QStringLiteral("BusinessSecBAK"), job.batchCode, l);
}

inline void addMoneyRecord(Database& db, const MoneyRecord& r) {
    Query q(db, QStringLiteral("jobs"));
    q.setSql(QStringLiteral(
        "Insert Into ZAcc(aBatchCode, aDate, aTime, aSumMoney, oCode, cCode, aIfOpenNation, "
        "aIfOpenArea, aKind, aOnAccount) Values(:_aBatchCode, :_aDate, :_aTime, :_aSumMoney, "
        ":_oCode, :_cCode, :_aIfOpenNation, :_aIfOpenArea, :_aKind, :_aOnAccount)"));
    q.bindText(QStringLiteral("_aBatchCode"), r.batchCode);
    q.bindDate(QStringLiteral("_aDate"), r.date);
    q.bindText(QStringLiteral("_aTime"), r.time);
    q.bindMoney(QStringLiteral("_aSumMoney"), r.amount);
    q.bindText(QStringLiteral("_oCode"), r.oCode);
    q.bindText(QStringLiteral("_cCode"), r.customerCode);
    q.bindFlag(QStringLiteral("_aIfOpenNation"), r.invoiceN);
    q.bindFlag(QStringLiteral("_aIfOpenArea"), r.invoiceA);
    q.bindText(QStringLiteral("_aKind"), r.kind);
    q.bindFlag(QStringLiteral("_aOnAccount"), r.onAccount);
    q.execSql();
}

}  // namespace pd::test::jobs
