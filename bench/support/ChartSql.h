#pragma once
// The raw SQL that sums the business charts' figures, as a careful hand would write it for the
// sqlite3 C API or libpq (the same text serves both): for each view, the statements that give a
// key (a day, a month, an operator, a kind) and a number per row, summed by key; the takings are
// the day close's (prepayments of the three job tables, the cash money records of the journal
// and of the returns' audit, the monthly settlements, less the refunds), each record to the fen.
// Parameters $1 and $2 are the period's first day and its last (or, for a date-time column, the
// day after it).
#include <string>
#include <vector>

#include "accounts/ChartFigures.h"

namespace pd::bench {

struct ChartPeriod {
    std::string from, to, next;
};
// The period each view is measured over: the 31 days, or for the months the 12 months, up to the
// morning after the generated shop's last day of work.
const ChartPeriod& chartPeriodOf(accounts::ChartView view);

struct ChartStatement {
    std::string sql;
    int sign = 1;            // the refunds count against the takings
    bool untilNext = false;  // $2 is the day after the period
};
std::vector<ChartStatement> chartStatements(accounts::ChartView view);

}  // namespace pd::bench
