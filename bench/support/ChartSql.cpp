/*
 * Turns a chart view into SQL text and supplies the dates to bind to it; nothing here runs a
 * query. chartStatements picks the shape by view: the three takings views share addTakings and
 * differ in the key expression that heads the SELECT, while sales and job counts build their own
 * statements. A view yields several statements whose rows can repeat a key, so the caller has to
 * add them by key, applying the sign, to get one figure.
 */
#include "support/ChartSql.h"

namespace pd::bench {

using accounts::ChartView;

namespace {

// Σ of a column to the fen, halves away from zero, as the desk counts each record. The amount
// is made a whole number first: a server's amounts are numeric (pd_money), whose division
// keeps the fraction that integer division drops.
std::string fen(const std::string& column) {
    // Adding or taking 50 before a division that truncates toward zero does the rounding: 12350
    // becomes 12400 / 100 = 124, then 12400, and -12350 becomes -12400. It sits inside sum() so
    // that the records are rounded, not their total.
    const std::string whole = "CAST(" + column + " AS BIGINT)";
    return "sum(CASE WHEN " + whole + " >= 0 THEN (" + whole + " + 50) / 100 ELSE (" + whole +
           " - 50) / 100 END) * 100";
}

// The takings keyed by the day column put into `key` ("%s" stands for it), or by the operator.
void addTakings(std::vector<ChartStatement>& out, const std::string& key, bool byOperator) {
    auto k = [&](const std::string& dayColumn, const std::string& operatorColumn) {
        // The operator case must return before the replacement: its key is empty, so find would
        // give npos and replace would throw.
        if (byOperator) return operatorColumn;
        std::string text = key;
        text.replace(text.find("%s"), 2, dayColumn);
        return text;
    };
    for (const char* jobs : {"BusinessMain", "BusinessMainBAK", "ReturnMain"})
        out.push_back({"SELECT " + k("bAcceptDate", "oCode") + ", " + fen("bBeforePay") +
                       " FROM " + jobs +
                       " WHERE bAcceptDate >= $1 AND bAcceptDate <= $2 AND bBeforePay <> 0 "
                       "GROUP BY 1"});
    for (const char* journal : {"ZAcc", "AuditMoney"})
        out.push_back({"SELECT " + k("aDate", "oCode") + ", " + fen("aSumMoney") + " FROM " +
                       journal + " WHERE aDate >= $1 AND aDate <= $2 AND aOnAccount = 0 GROUP BY 1"});
    out.push_back({"SELECT " + k("pDate", "oCode") + ", " + fen("pMoney") +
                   " FROM MonthPay WHERE pDate >= $1 AND pDate <= $2 GROUP BY 1"});
    // A refund's date-time sorts after its bare day, so "< 2026-03-18" keeps the whole of
    // 2026-03-17, where "<= 2026-03-17" would lose the times of that day.
    out.push_back({"SELECT " + k("substr(bReturnTime_, 1, 10)", "oCode_") + ", " +
                       fen("bReturnMoney_") +
                       " FROM ReturnMain WHERE bReturnTime_ >= $1 AND bReturnTime_ < $2 GROUP BY 1",
                   -1, true});
}

}  // namespace

const ChartPeriod& chartPeriodOf(ChartView view) {
    static const ChartPeriod lastMonth{"2026-02-15", "2026-03-17", "2026-03-18"};
    static const ChartPeriod lastYear{"2025-04-01", "2026-03-17", "2026-03-18"};
    return view == ChartView::MonthlyTakings ? lastYear : lastMonth;
}

std::vector<ChartStatement> chartStatements(ChartView view) {
    std::vector<ChartStatement> out;
    switch (view) {
        case ChartView::DailyTakings: addTakings(out, "%s", false); break;
        // The first seven characters of a day are its month: 2026-03-17 counts under 2026-03.
        case ChartView::MonthlyTakings: addTakings(out, "substr(%s, 1, 7)", false); break;
        case ChartView::OperatorTakings: addTakings(out, "", true); break;
        case ChartView::SalesByKind:
            // The period is tested on the job's acceptance date, so the lines are joined to the
            // job table of their own pair.
            for (const auto& [lines, jobs] : {std::pair{"BusinessSecBAK", "BusinessMainBAK"},
                                              std::pair{"BusinessSec", "BusinessMain"}})
                out.push_back({std::string("SELECT upper(substr(l.sCode, 1, 1)), sum(l.bMoney) "
                                           "FROM ") +
                               lines + " l JOIN " + jobs +
                               " j ON l.bBatchCode = j.bBatchCode WHERE j.bAcceptDate >= $1 AND "
                               "j.bAcceptDate <= $2 GROUP BY 1"});
            break;
        case ChartView::DailyJobs:
            for (const char* jobs : {"BusinessMain", "BusinessMainBAK", "ReturnMain"})
                out.push_back({std::string("SELECT bAcceptDate, count(*) FROM ") + jobs +
                               " WHERE bAcceptDate >= $1 AND bAcceptDate <= $2 GROUP BY 1"});
            break;
    }
    return out;
}

}  // namespace pd::bench
