/*
 * Settles a credit customer's collected jobs over a range of pickup days, and opens the list of
 * the jobs in that range. settleMonth() sums what is owed, compares it with the amount asked,
 * checks the means, then writes the payment, its money records, the jobs and the audit entry in
 * one transaction. The sum and the update share kOwing and bindRange(), so both meet the same jobs
 * as long as the sum runs first.
 */
#include "accounts/MonthlySettlement.h"

#include "accounts/ReopenList.h"
#include "books/MoneyRecord.h"
#include "data/Audit.h"
#include "data/DataModule.h"
#include "data/DateText.h"

namespace pd::accounts {

// A Changed result carries the newly summed amount too, so without the test on the outcome money
// nobody paid would count as received.
Takings takingsOf(const MonthlyResult& result) {
    Takings t;
    if (result.outcome != MonthlyOutcome::Settled) return t;
    t.received = result.amount;
    t.receivedOtherwise = result.otherwise;
    return t;
}

namespace {

// The conditions of the covered jobs; the end is the day after the end date, so the whole end
// day is in.
const QString kCovered = QStringLiteral(
    "CCode=:_CCode And cIfChalkItUp=True And bPay=0 And bGetTime_>=:_dedtGetDate And "
    "bGetTime_<:_dedtGetDate_");
// Of those, the jobs that still owe something: the ones a settlement changes.
const QString kOwing = kCovered + QStringLiteral(" And bSumMoney>bBeforePay");

void bindRange(Query& q, const SettlementRange& range) {
    q.bindText(QStringLiteral("_CCode"), range.customerCode);
    q.bindDate(QStringLiteral("_dedtGetDate"), range.start);
    q.bindDate(QStringLiteral("_dedtGetDate_"), range.end.addDays(1));
}

}  // namespace

// Lists by kCovered, not kOwing: a job whose prepayment covers its total appears here, but a
// settlement leaves it as it is.
void openSettlementList(Query& list, const SettlementRange& range) {
    reopenList(list, [&] {
        list.setSql(QStringLiteral("Select * From BusinessMainBAK Where ") + kCovered +
                    QStringLiteral(" Order By bGetTime_"));
        bindRange(list, range);
    });
}

MonthlyResult settleMonth(TDM& dm, const MonthlySettlement& s) {
    Database::Transaction transaction(dm.DSDB);
    MonthlyResult result;

    Query& q = dm.Temp;
    q.close();
    // What the jobs owe now, summed by the engine (exact in ten-thousandths).
    q.setSql(QStringLiteral("Select Count(*) As Jobs, Sum(bSumMoney-bBeforePay) As Owed "
                            "From BusinessMainBAK Where ") +
             kOwing);
    bindRange(q, s.range);
    q.open();
    result.amount = q.money(QStringLiteral("Owed"));
    result.jobs = int(q.integer(QStringLiteral("Jobs")));
    q.close();
    if (result.amount != s.amountAsked) {
        result.outcome = MonthlyOutcome::Changed;
        return result;  // rolled back: nothing was written
    }
    // No means given stands for all in cash. The parts are checked against the re-read amount,
    // ahead of the first insert.
    const payment::Parts parts =
        s.means.empty() ? payment::Parts{{payment::cash(), result.amount}} : s.means;
    payment::checkAddsUp(parts, result.amount);
    payment::checkStillOffered(dm.DSDB, parts);
    result.otherwise = payment::otherThanCash(parts);

    const QString customerName =
        dm.GetFieldValue(QStringLiteral("Customer"), QStringLiteral("CCode"), s.range.customerCode,
                         QStringLiteral("CName"));
    q.close();
    q.setSql(
        QStringLiteral("Insert Into MonthPay(CCode,  CName,  pMoney,  pDate,  pTime,  oCode) "
                       "Values(:_CCode,:_CName,:_pMoney,:_pDate,:_pTime,:_oCode)"));
    q.bindText(QStringLiteral("_CCode"), s.range.customerCode);
    q.bindText(QStringLiteral("_CName"), customerName);
    q.bindMoney(QStringLiteral("_pMoney"), result.amount);
    q.bindDate(QStringLiteral("_pDate"), s.settledAt.date());
    q.bindText(QStringLiteral("_pTime"), timeText(s.settledAt.time()));
    q.bindText(QStringLiteral("_oCode"), s.operatorCode);
    q.execSql();
    q.close();
    // MonthPay holds the whole amount, so only the parts other than cash get a record: of 100.00
    // with 60.00 by another means, one record of 60.00 is written. The batch code is empty because
    // the payment covers many jobs.
    books::writeMoneyRecords(dm,
                             {QString(), s.settledAt, Money(), s.operatorCode,
                               s.range.customerCode, false, false, books::MoneyKind::Monthly},
                              parts, /*otherMeansOnly*/ true);

    // A job of 50.00 prepaid 20.00 gets bPay 30.00 and so no longer meets bPay=0: a second
    // settlement passes it by. The new pickup moment has a parameter of its own, apart from the
    // two range bounds on the same column.
    q.setSql(
        QStringLiteral("Update BusinessMainBAK Set bPay=bSumMoney-bBeforePay, oCode_=:_oCode_, "
                       "bGetTime_=:_bGetTime_ Where ") +
        kOwing);
    q.bindText(QStringLiteral("_oCode_"), s.operatorCode);
    q.bindDateTime(QStringLiteral("_bGetTime_"), s.settledAt);
    bindRange(q, s.range);
    q.execSql();
    // Compared with the jobs counted before; a mismatch throws ahead of the commit, so the payment
    // row is not kept either.
    const int updated = q.rowsAffected();
    q.close();
    // Inside the transaction no other desk can write, so the update meets the rows just read.
    if (updated != result.jobs)
        throw DbError(QStringLiteral("月结结帐更新的记录数(%1)与应结的记录数(%2)不符")
                          .arg(updated)
                          .arg(result.jobs));
    audit::record(dm, {audit::kind::kMonthlySettlement, s.range.customerCode,
                       QStringLiteral("%1 取件日期 %2 至 %3, %4 笔")
                           .arg(customerName, pd::dateText(s.range.start),
                                pd::dateText(s.range.end))
                           .arg(result.jobs),
                       QStringLiteral("欠款:") + result.amount.toMask(), QStringLiteral("已结清"),
                       QString()});

    transaction.commit();
    return result;
}

}  // namespace pd::accounts
