/*
 * Turns a job described in plain structs into database rows, so a pickup test can start from a job
 * without running the intake window. A test fills an OpenJob with its JobLines and passes it to
 * addOpenJob, which writes through the shared data module. The amounts come from moneyOf and
 * totalOf, so header, lines and reminder agree with each other, and a test can call the same
 * functions for its expected values. The data module must be set up and its database usable before
 * the call.
 */
#pragma once
// Open jobs written as the intake commit writes them (header in BusinessMain, lines in
// BusinessSec, an optional reminder in Hint), for the pickup tests.
#include <QString>
#include <vector>

#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Money.h"
#include "data/Query.h"

namespace pd::test {

struct JobLine {
    QString code, name, unit;
    // Must be text that Decimal::parse accepts, since its result is dereferenced directly.
    QString quantity;  // as typed
    Money price;
    bool express = false;
    // Has no effect unless express is set.
    qint64 surcharge = 0;  // percent, for express lines
};

struct OpenJob {
    QString batchCode;
    QString customerCode, customerName, priceType;
    bool credit = false;
    Money beforePay;
    bool hint = false;
    // Free text for the header only; the reminder's time is computed separately and does not
    // follow a change made here.
    QString getTime = QStringLiteral("一小时");
    std::vector<JobLine> lines;
};

// The stored line amount and the total both come from here, so they cannot drift apart.
inline Money moneyOf(const JobLine& l) {
    const Decimal q = *Decimal::parse(l.quantity);
    return l.express ? l.price.timesWithSurcharge(q, l.surcharge) : l.price.times(q);
}

// A job without lines gives a default-constructed Money.
inline Money totalOf(const OpenJob& job) {
    Money total;
    for (const auto& l : job.lines) total += moneyOf(l);
    return total;
}

// Writes the header first, then the lines, then the reminder, all joined by the batch code. The
// caller chooses that code and should keep it distinct for each job.
inline void addOpenJob(const OpenJob& job) {
    Query q(DM->DSDB, QStringLiteral("OpenJobs"));
    q.setSql(QStringLiteral(
        "Insert Into BusinessMain(bBatchCode,  cCode,  cName,  cPriceType,  cDiscount,  "
        "cIfChalkItUp,  bAcceptDate,  bAcceptTime,  bGetTime,  bSumMoney,  bBeforePay,  oCode,  "
        "bHint,  cjname,  jfname,  dnname,  syname) Values(:_bBatchcode,:_cCode,:_cName,"
        ":_cPriceType,:_cDiscount,:_cIfChalkItUp,:_bAcceptDate,:_bAcceptTime,:_bGetTime,"
        ":_bSumMoney,:_bBeforePay,:_oCode,:_bHint,:_cjname,:_jfname,:_dnname,:_syname)"));
    // Read once, so the header and the reminder carry the same moment of acceptance.
    const QDateTime now = clock::now();
    q.bindText(QStringLiteral("_bBatchcode"), job.batchCode);
    q.bindText(QStringLiteral("_cCode"), job.customerCode);
    q.bindText(QStringLiteral("_cName"), job.customerName);
    q.bindText(QStringLiteral("_cPriceType"), job.priceType);
    // Stored as a fixed value; totalOf does not apply it to the sum.
    q.bindInt(QStringLiteral("_cDiscount"), 10);
    q.bindFlag(QStringLiteral("_cIfChalkItUp"), job.credit);
    q.bindDate(QStringLiteral("_bAcceptDate"), now.date());
    q.bindText(QStringLiteral("_bAcceptTime"), now.time().toString(QStringLiteral("HH:mm")));
    q.bindText(QStringLiteral("_bGetTime"), job.getTime);
    q.bindMoney(QStringLiteral("_bSumMoney"), totalOf(job));
    q.bindMoney(QStringLiteral("_bBeforePay"), job.beforePay);
    q.bindText(QStringLiteral("_oCode"), QStringLiteral("01"));
    q.bindFlag(QStringLiteral("_bHint"), job.hint);
    for (const char* staff : {"_cjname", "_jfname", "_dnname", "_syname"})
        q.bindText(QString::fromLatin1(staff), QString());
    q.execSql();

    for (const auto& l : job.lines) {
        // The same query object is reused, so the statement is set and all its parameters are
        // bound anew for each line.
        q.setSql(QStringLiteral(
            "Insert Into BusinessSec(bBatchCode, sCode, sName, bNumber, sUnit, bPrice, bMoney, "
            "bPress, bMemo) Values(:_bBatchCode,:_sCode,:_sName,:_bNumber,:_sUnit,:_bPrice,"
            ":_bMoney,:_bPress,:_bMemo)"));
        q.bindText(QStringLiteral("_bBatchCode"), job.batchCode);
        q.bindText(QStringLiteral("_sCode"), l.code);
        q.bindText(QStringLiteral("_sName"), l.name);
        q.bindDouble(QStringLiteral("_bNumber"), Decimal::parse(l.quantity)->toDouble());
        q.bindText(QStringLiteral("_sUnit"), l.unit);
        q.bindMoney(QStringLiteral("_bPrice"), l.price);
        q.bindMoney(QStringLiteral("_bMoney"), moneyOf(l));
        q.bindFlag(QStringLiteral("_bPress"), l.express);
        q.bindText(QStringLiteral("_bMemo"), QString());
        q.execSql();
    }

    if (job.hint) {
        q.setSql(QStringLiteral(
            "Insert Into Hint(  bBatchCode,  cCode,  cName,  bAcceptTime,  bGetTime,  bSumMoney) "
            "Values(:_bBatchCode,:_cCode,:_cName,:_bAcceptTime,:_bGetTime,:_bSumMoney) "));
        q.bindText(QStringLiteral("_bBatchCode"), job.batchCode);
        q.bindText(QStringLiteral("_cCode"), job.customerCode);
        q.bindText(QStringLiteral("_cName"), job.customerName);
        q.bindDateTime(QStringLiteral("_bAcceptTime"), now);
        // One hour after acceptance, so a job taken at 10:30 is due at 11:30.
        q.bindDateTime(QStringLiteral("_bGetTime"), now.addSecs(3600));
        q.bindMoney(QStringLiteral("_bSumMoney"), totalOf(job));
        q.execSql();
    }
}

}  // namespace pd::test
