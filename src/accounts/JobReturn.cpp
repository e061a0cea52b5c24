#include "accounts/JobReturn.h"

#include <algorithm>
#include <functional>

#include "books/MoneyRecord.h"
#include "data/Audit.h"
#include "data/DataModule.h"
#include "data/Outbox.h"
#include "data/TempStatement.h"

namespace pd::accounts {

payment::Parts JobReturn::meansPaidBack() const {
    if (!refundMeans.empty()) return payment::keptOf(refund, refundMeans);
    if (refund.isZero()) return {};
    return {{payment::cash(), refund}};
}

Takings takingsOf(const JobReturn& job) {
    Takings t;
    t.paidOut = job.refund;
    t.paidOutOtherwise = payment::otherThanCash(job.meansPaidBack());
    return t;
}

payment::Parts refundAsTaken(const payment::Parts& taken, Money refund) {
    payment::Parts rest = taken;
    return payment::takeFrom(rest, refund);
}

Money openJobRefund(const Query& openJob) { return openJob.money(QStringLiteral("bBeforePay")); }

// With a total of 50, a prepayment of 20 and a payment of 30, the result is 50; with nothing paid
// yet it is 20. With 60 prepaid and nothing paid, the cap brings it down to 50.
Money archivedJobRefund(const Query& archivedJob) {
    const Money taken =
        archivedJob.money(QStringLiteral("bBeforePay")) + archivedJob.money(QStringLiteral("bPay"));
    return std::min(taken, archivedJob.money(QStringLiteral("bSumMoney")));
}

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
    const QString customerCode = q.text(QStringLiteral("cCode")).trimmed();
    q.close();
    if (refund != r.refund) return ReturnOutcome::Changed;
    // The money goes back the way it came: no means pays back more than it took.
    const payment::Parts paidBack = r.refundMeans.empty()
                                        ? payment::Parts{{payment::cash(), refund}}
                                        : r.refundMeans;
    const QString problem =
        payment::refundProblem(refund, paidBack, payment::takenByMeans(dm.DSDB, r.batchCode, refund));
    if (!problem.isEmpty()) throw RefundNotAsTaken(problem);
    const payment::Parts kept = r.meansPaidBack();

    // The money records the return removes stay in the trail, so the day they were taken
    // still counts them when it is closed again.
    QString refundText = QStringLiteral("退款:") + refund.toMask();
    if (!payment::otherThanCash(kept).isZero())
        refundText += QStringLiteral(" (%1)").arg(payment::text(kept));
    const qint64 entry = audit::recordKeyed(
        dm, {audit::kind::kReturn, r.batchCode,
             r.archived ? QStringLiteral("已取件记录退件") : QStringLiteral("未取件记录退件"),
             books::moneyRecordsOf(dm, r.batchCode), refundText});
    books::keepMoneyRecords(dm, entry, r.batchCode);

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
    // An open job's records are those of its prepayment by other means than cash. The refunds
    // of an earlier job of the same number stay: they are that return's.
    execOnTemp(dm,
               QStringLiteral("Delete From ZAcc Where aBatchCode=:_aBatchCode And aKind<>'refund'"),
               [&](Query& s) { s.bindText(QStringLiteral("_aBatchCode"), r.batchCode); });
    books::MoneyRecord record{r.batchCode, r.returnedAt, Money(), r.operatorCode, customerCode,
                              false, false, books::MoneyKind::Refund};
    payment::Parts out;
    for (const payment::Part& p : kept) out.push_back({p.means, -p.amount});
    books::writeMoneyRecords(dm, record, out, /*otherMeansOnly*/ true);

    transaction.commit();
    return ReturnOutcome::Returned;
}

}  // namespace pd::accounts
