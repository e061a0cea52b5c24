/*
 * Adds up an open list of archived jobs with one aggregate query and turns the sums into captions
 * for the totals panel. account() fills a ListTotals and the text methods format only what it
 * holds, so a list that changes afterwards needs its totals taken anew.
 */
#include "accounts/ListTotals.h"

#include "accounts/ReopenList.h"
#include "data/Query.h"

namespace pd::accounts {

QString ListTotals::numText() const { return QStringLiteral("记录数:") + QString::number(count); }
QString ListTotals::sumMoneyText() const { return QStringLiteral("总 金 额:") + sumMoney.toMask(); }
QString ListTotals::beforePayText() const {
    return QStringLiteral("预付总额:") + beforePay.toMask();
}
QString ListTotals::payText() const { return QStringLiteral("付款总额:") + pay.toMask(); }
QString ListTotals::arrearageText() const {
    return QStringLiteral("欠款总额:") + arrearage().toMask();
}

// Goes below zero when the prepayment exceeds the total: 30.00 with 50.00 prepaid gives -20.00.
Money owedBy(const Query& job) {
    return job.money(QStringLiteral("bSumMoney")) - job.money(QStringLiteral("bBeforePay")) -
           job.money(QStringLiteral("bPay"));
}

ListTotals account(Query& list) {
    ListTotals totals;
    if (!list.isOpen()) return totals;
    // One aggregate over the list's own statement: exact, and no row read into the program.
    Query sums(list.database(), QStringLiteral("ListTotals"));
    // StillOwed cuts each overpaid job to 0 before summing, which the plain sums cannot do. With a
    // 30.00 job prepaid 50.00 and an unpaid one of 40.00, it is 40.00 while arrearage() gives
    // 70.00-50.00=20.00.
    sums.openTotalsOf(
        list, QStringLiteral("Count(*) As Num, Sum(bSumMoney) As SumMoney, "
                             "Sum(bBeforePay) As BeforePay, Sum(bPay) As Pay, "
                             "Sum(IIf(bSumMoney-bBeforePay-bPay>0, bSumMoney-bBeforePay-bPay, 0)) "
                             "As StillOwed"));
    totals.count = int(sums.integer(QStringLiteral("Num")));
    totals.sumMoney = sums.money(QStringLiteral("SumMoney"));
    totals.beforePay = sums.money(QStringLiteral("BeforePay"));
    totals.pay = sums.money(QStringLiteral("Pay"));
    totals.stillOwed = sums.money(QStringLiteral("StillOwed"));
    // The first row, without waiting for every rowid of a long list: the count is the totals'.
    if (!list.isEmpty() && list.currentRow() != 0) {
        const ControlsSuspended suspended(list);
        list.setCurrentRow(0);
    }
    return totals;
}

}  // namespace pd::accounts
