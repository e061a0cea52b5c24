#include "accounts/ListTotals.h"

#include <QStringList>
#include <algorithm>

#include "accounts/ReopenList.h"
#include "data/ListSums.h"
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

QStringList ListTotals::pendingTexts() {
    const QString counting = QStringLiteral("统计中...");
    return {QStringLiteral("记录数:") + counting, QStringLiteral("总 金 额:") + counting,
            QStringLiteral("预付总额:") + counting, QStringLiteral("付款总额:") + counting,
            QStringLiteral("欠款总额:") + counting};
}

const QStringList& totalAmounts() {
    static const QStringList amounts{
        QStringLiteral("bSumMoney"), QStringLiteral("bBeforePay"), QStringLiteral("bPay"),
        QStringLiteral("IIf(bSumMoney-bBeforePay-bPay>0, bSumMoney-bBeforePay-bPay, 0)")};
    return amounts;
}

ListTotals totalsOf(ListSums& sums) {
    sums.finish();
    ListTotals totals;
    totals.count = int(sums.rows());
    totals.sumMoney = sums.sum(0);
    totals.beforePay = sums.sum(1);
    totals.pay = sums.sum(2);
    totals.stillOwed = sums.sum(3);
    return totals;
}

void toFirstRow(Query& list) {
    if (list.isOpen() && !list.isEmpty() && list.currentRow() != 0) {
        const ControlsSuspended suspended(list);
        list.setCurrentRow(0);
    }
}

ListTotals account(Query& list) {
    if (!list.isOpen()) return ListTotals();
    // One aggregate over the list's own statement: exact, and no row read into the program.
    ListSums sums(list, totalAmounts());
    toFirstRow(list);
    return totalsOf(sums);
}

payment::Parts takingsByMeans(Query& list) {
    if (!list.isOpen()) return {};
    ListSums totals(list, {QStringLiteral("bBeforePay"), QStringLiteral("bPay"),
                           QStringLiteral("IIf(cIfChalkItUp=True, bPay, 0)")});
    totals.finish();
    const Money taken = totals.sum(0) + totals.sum(1);
    const Money monthly = totals.sum(2);
    Query sums(list.database(), QStringLiteral("ListTotals"));
    sums.openOverRowsOf(
        list, QStringLiteral("Select aMethod, Sum(aSumMoney) As Taken From ZAcc Where aBatchCode "
                             "In (Select bBatchCode From %1) And aKind<>'refund' And "
                             "aOnAccount=False Group By aMethod"));
    payment::Parts others;
    for (sums.first(); !sums.eof(); sums.next()) {
        const QString means = sums.text(QStringLiteral("aMethod")).trimmed();
        const Money amount = sums.money(QStringLiteral("Taken"));
        if (!payment::isCash(means) && !amount.isZero()) others.push_back({means, amount});
    }
    std::sort(others.begin(), others.end(),
              [](const payment::Part& a, const payment::Part& b) { return a.means < b.means; });
    payment::Parts parts;
    const Money inCash = taken - monthly - payment::sum(others);
    if (!inCash.isZero()) parts.push_back({payment::cash(), inCash});
    parts.insert(parts.end(), others.begin(), others.end());
    if (!monthly.isZero()) parts.push_back({QStringLiteral("月结"), monthly});
    return parts;
}

QString takingsByMeansText(const payment::Parts& parts) {
    QStringList words;
    for (const payment::Part& p : parts) words << p.means + p.amount.toMask();
    return QStringLiteral("收款方式: ") +
           (words.isEmpty() ? QStringLiteral("无") : words.join(QStringLiteral("  ")));
}

}  // namespace pd::accounts
