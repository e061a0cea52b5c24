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

Money owedBy(const Query& job) {
    return job.money(QStringLiteral("bSumMoney")) - job.money(QStringLiteral("bBeforePay")) -
           job.money(QStringLiteral("bPay"));
}

ListTotals account(Query& list) {
    ListTotals totals;
    if (!list.isOpen()) return totals;
    const ControlsSuspended suspended(list);
    const int rows = list.recordCount();
    for (int row = 0; row < rows; ++row) {
        list.setCurrentRow(row);
        const Money sum = list.money(QStringLiteral("bSumMoney"));
        const Money before = list.money(QStringLiteral("bBeforePay"));
        const Money pay = list.money(QStringLiteral("bPay"));
        totals.sumMoney += sum;
        totals.beforePay += before;
        totals.pay += pay;
        const Money owed = sum - before - pay;
        if (owed > Money()) totals.stillOwed += owed;
    }
    totals.count = rows;
    if (rows > 0) list.setCurrentRow(0);
    return totals;
}

}  // namespace pd::accounts
