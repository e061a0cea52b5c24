#include "accounts/JobReturn.h"

#include <algorithm>
#include <functional>

#include "data/Audit.h"
#include "data/DataModule.h"
#include "data/Outbox.h"

namespace pd::accounts {

Takings takingsOf(const JobReturn& job) { return {{}, job.refund}; }

Money openJobRefund(const Query& openJob) { return openJob.money(QStringLiteral("bBeforePay")); }

Money archivedJobRefund(const Query& archivedJob) {
    const Money taken =
        archivedJob.money(QStringLiteral("bBeforePay")) + archivedJob.money(QStringLiteral("bPay"));
    return std::min(taken, archivedJob.money(QStringLiteral("bSumMoney")));
}

namespace {

void execOnTemp(TDM& dm, const QString& sql, const std::function<void(Query&)>& bind) {
    Query& q = dm.Temp;
    q.close();
    q.setSql(sql);
    bind(q);
    q.execSql();
    q.close();
}

}  // namespace

ReturnOutcome returnJob(TDM& dm, const JobReturn& r) {
    const QString header =
        r.archived ? QStringLiteral("BusinessMainBAK") : QStringLiteral("BusinessMain");
    const QString lines =
        r.archived ? QStringLiteral("BusinessSecBAK") : QStringLiteral("BusinessSec");
    // The job's row is held, as every operation that changes the job holds it first (a pickup,
    // an appended or corrected line, a repayment): the job stays as read until the commit.
    Database::Transaction transaction(dm.DSDB, Database::Hold::Rows);
    dm.DSDB.lockRows(header, QStringLiteral("bBatchCode"), r.batchCode);

    Query& q = dm.Temp;
    q.close();
    q.setSql(QStringLiteral("Select * From %1 Where bBatchCode=:_bBatchCode").arg(header));
    q.bindText(QStringLiteral("_bBatchCode"), r.batchCode);
    q.open();
    if (q.isEmpty()) {
        q.close();
        return ReturnOutcome::NotThere;
    }
    const Money refund = r.archived ? archivedJobRefund(q) : openJobRefund(q);
    q.close();
    if (refund != r.refund) return ReturnOutcome::Changed;

    // The money records the return removes stay in the trail, so the day they were taken
    // still counts them when it is closed again.
    const audit::Entry entry{
        audit::kind::kReturn, r.batchCode,
        r.archived ? QStringLiteral("已取件记录退件") : QStringLiteral("未取件记录退件"),
        r.archived ? audit::moneyRecordsOf(dm, r.batchCode) : QString(),
        QStringLiteral("退款:") + refund.toMask()};
    if (r.archived) audit::keepMoneyRecords(dm, audit::recordKeyed(dm, entry), r.batchCode);
    else audit::record(dm, entry);

    const auto byBatchCode = [&](Query& s) {
        s.bindText(QStringLiteral("_bBatchCode"), r.batchCode);
    };
    execOnTemp(
        dm,
        QStringLiteral("Insert Into ReturnMain Select bBatchCode,cCode,cName,cPriceType,cDiscount,"
                       "bAcceptDate,bAcceptTime,bGetTime,bSumMoney,bBeforePay,oCode,bMemo,bHint,"
                       "cjname,jfname,dnname,syname From %1 Where bBatchCode=:_bBatchCode")
            .arg(header),
        byBatchCode);
    // Every return stamps its row in its own transaction, so the one row of this number not yet
    // stamped is the row just inserted; earlier returns of the number keep their own stamps.
    execOnTemp(
        dm,
        QStringLiteral("Update ReturnMain Set oCode_=:_oCode_ , bReturnTime_=:_bReturnTime_  "
                       ", bReturnMoney_=:_bReturnMoney_ Where bBatchCode=:_bBatchCode And "
                       "bReturnTime_ Is Null"),
        [&](Query& s) {
            s.bindText(QStringLiteral("_oCode_"), r.operatorCode);
            s.bindDateTime(QStringLiteral("_bReturnTime_"), r.returnedAt);
            s.bindMoney(QStringLiteral("_bReturnMoney_"), refund);
            s.bindText(QStringLiteral("_bBatchCode"), r.batchCode);
        });
    execOnTemp(dm,
               QStringLiteral("Insert Into ReturnSec Select bBatchCode,sCode,sName,bNumber,sUnit,"
                              "bPrice,bMoney,bPress,bMemo From %1 Where bBatchCode=:_bBatchCode")
                   .arg(lines),
               byBatchCode);
    execOnTemp(dm, QStringLiteral("Delete From %1 Where bBatchCode=:_bBatchCode").arg(header),
               byBatchCode);
    execOnTemp(dm, QStringLiteral("Delete From Hint Where bBatchCode=:_bBatchCode"), byBatchCode);
    outbox::cancelQueuedOfJob(dm.DSDB, r.batchCode, QStringLiteral("已退件,不再通知"));
    if (r.archived)
        execOnTemp(dm, QStringLiteral("Delete From ZAcc Where aBatchCode=:_aBatchCode"),
                   [&](Query& s) { s.bindText(QStringLiteral("_aBatchCode"), r.batchCode); });

    transaction.commit();
    return ReturnOutcome::Returned;
}

}  // namespace pd::accounts
