#pragma once
// The sums over a list of archived jobs that the business query shows under its grid, and the
// money a monthly settlement of that list would collect.
#include <QString>
#include <QStringList>

#include "books/Payment.h"
#include "data/Money.h"

namespace pd {
class ListSums;
class Query;
}

namespace pd::accounts {

struct ListTotals {
    int count = 0;
    Money sumMoney;   // Σ bSumMoney
    Money beforePay;  // Σ bBeforePay
    Money pay;        // Σ bPay
    // Σ (bSumMoney − bBeforePay − bPay) over the jobs that still owe something: what settling
    // every listed job would collect (a job whose prepayment covers it adds nothing).
    Money stillOwed;

    // "欠款总额": Σ bSumMoney − Σ bBeforePay − Σ bPay.
    Money arrearage() const { return sumMoney - beforePay - pay; }

    // The texts of the totals panel, e.g. "总 金 额:￥35.00".
    QString numText() const;
    QString sumMoneyText() const;
    QString beforePayText() const;
    QString payText() const;
    QString arrearageText() const;
    // The same captions while the totals are still being added up.
    static QStringList pendingTexts();  // labNum, labSumMoney, labBeforePay, labPay, labArrearage
};

// What one archived job still owes: total less prepayment less payment.
Money owedBy(const Query& job);

// What each job of a list adds to its totals, as amounts over the list's columns (ListSums):
// its total, its prepayment, its payment, and what it still owes (nothing when its prepayment
// covers it).
const QStringList& totalAmounts();
// The totals a ListSums of totalAmounts() came to (finishing it first).
ListTotals totalsOf(ListSums& sums);

// The totals of the open list, computed by the engine over the list's own statement (the rows it
// holds, exact in ten-thousandths), at once; leaves the list on its first row.
ListTotals account(Query& list);
// A list back on its first row, its controls following once.
void toFirstRow(Query& list);

// The money the listed jobs took (their prepayments and payments) by the means it came: cash
// first, then each means other than cash as the jobs' money records say (books/Payment.h), and
// "月结" for what monthly settlements paid of credit customers' jobs (a settlement is the
// customer's, of many jobs: the day close tells its means). Means of nothing are left out.
payment::Parts takingsByMeans(Query& list);
// The line of the totals panel: "收款方式: 现金￥100.00  微信￥50.00  月结￥60.00".
QString takingsByMeansText(const payment::Parts& parts);

}  // namespace pd::accounts
