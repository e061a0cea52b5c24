/*
 * Pays off one archived job inside a transaction that holds its row: the debt is read again,
 * compared with what the desk showed, and only then are the job, the money records and the audit
 * entry written. takingsOf and repay both split the payment through meansTaken, so the counter's
 * figures and the records agree.
 */
#include "accounts/Repayment.h"

#include "accounts/ListTotals.h"
#include "books/MoneyRecord.h"
#include "data/Audit.h"
#include "data/DataModule.h"

namespace pd::accounts {

// An empty list becomes one cash part of the whole amount: 30.00 owed with no means given yields
// cash 30.00.
payment::Parts Repayment::meansTaken() const {
    if (!means.empty()) return means;
    return {{payment::cash(), owed}};
}

Takings takingsOf(const Repayment& repayment) {
    Takings t;
    t.received = repayment.owed;
    t.receivedOtherwise = payment::otherThanCash(repayment.meansTaken());
    return t;
}

const char* const kArrearsListSql =
    "Select * From BusinessMainBAK Where (cIfChalkItUp=False) And (bSumMoney>bBeforePay+bPay) "
    "Order By bBatchCode";

RepaymentOutcome repay(TDM& dm, const Repayment& r) {
    // The job's row is held, as every operation that changes an archived job holds it first
    // (another repayment, a return): the amount owed stays as read until the commit.
    Database::Transaction transaction(dm.DSDB, Database::Hold::Rows);
    dm.DSDB.lockRows(QStringLiteral("BusinessMainBAK"), QStringLiteral("bBatchCode"), r.batchCode);

    Query& q = dm.Temp;
    q.close();
    q.setSql(QStringLiteral(
        "Select * From BusinessMainBAK Where bBatchCode=:_bBatchCode And (cIfChalkItUp=False) "
        "And (bSumMoney>bBeforePay+bPay)"));
    q.bindText(QStringLiteral("_bBatchCode"), r.batchCode);
    q.open();
    if (q.isEmpty()) {
        q.close();
        return RepaymentOutcome::NotOwing;
    }
    // The debt and the old pickup moment are copied out here because the same query is closed and
    // reused for the Update.
    const Money owed = owedBy(q);
    // The pickup moment the job had before, kept in its memo.
    const QString pickedUpAt = q.text(QStringLiteral("bGetTime_"));
    q.close();
    if (owed != r.owed) return RepaymentOutcome::Changed;
    const payment::Parts parts = r.meansTaken();
    // Both checks stand before the first write, so a refusal leaves the job untouched.
    payment::checkAddsUp(parts, owed);
    payment::checkStillOffered(dm.DSDB, parts);

    // The payment is worked out from the row itself: with a total of 100, a prepayment of 20 and
    // 30 paid, 50 is owed and bPay becomes 80.
    q.setSql(
        QStringLiteral("Update BusinessMainBAK Set bPay=bSumMoney-bBeforePay, oCode_=:_oCode_, "
                       "bGetTime_=:_bGetTime_, bMemo=bMemo+:_bMemo, bIfOpenNation=:_bIfOpenNation, "
                       "bIfOpenArea=:_bIfOpenArea Where bBatchCode=:_bBatchCode"));
    q.bindText(QStringLiteral("_oCode_"), r.operatorCode);
    q.bindDateTime(QStringLiteral("_bGetTime_"), r.repaidAt);
    q.bindText(QStringLiteral("_bMemo"), QStringLiteral("真正的取件日期:") + pickedUpAt);
    q.bindFlag(QStringLiteral("_bIfOpenNation"), r.invoiceN);
    q.bindFlag(QStringLiteral("_bIfOpenArea"), r.invoiceA);
    q.bindText(QStringLiteral("_bBatchCode"), r.batchCode);
    q.execSql();
    q.close();

    books::writeMoneyRecords(dm,
                             {r.batchCode, r.repaidAt, owed, r.operatorCode, r.customerCode,
                               r.invoiceN, r.invoiceA, books::MoneyKind::Repayment},
                              parts);
    audit::record(dm,
                  {audit::kind::kRepayment, r.batchCode, QStringLiteral("原取件时间:") + pickedUpAt,
                   QStringLiteral("欠款:") + owed.toMask(), QStringLiteral("已还清"), QString()});

    transaction.commit();
    return RepaymentOutcome::Repaid;
}

}  // namespace pd::accounts
