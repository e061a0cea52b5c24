#pragma once
// The numbers behind the business charts (经营图表): one bar per day, month, operator or kind of
// work, over a period of days. The takings are the day close's own (MoneyFigures.h): a day's
// bar is the expected cash of that day's close for every operator, a month's the sum of its
// days, an operator's the sum of his closes over the period.
#include <QDate>
#include <QString>
#include <vector>

#include "data/Money.h"

namespace pd {
class Database;
}

namespace pd::accounts {

enum class ChartView {
    DailyTakings,     // 每日收入
    MonthlyTakings,   // 每月收入
    OperatorTakings,  // 营业员收入
    SalesByKind,      // 业务类别销售: the item code's first letter
    DailyJobs,        // 每日收件数
};

struct ChartBar {
    QString caption;  // "03-17", "2026-03", "01 店长", "数码冲印"
    QDate date;       // the day, or the month's first day; null for an operator or a kind
    Money amount;     // takings, or sales (the lines' amounts summed)
    qint64 count = 0;  // jobs taken in (DailyJobs)
    bool operator==(const ChartBar&) const = default;
};

struct ChartFigures {
    ChartView view = ChartView::DailyTakings;
    QDate from, to;  // the period, both days included
    std::vector<ChartBar> bars;

    bool countsJobs() const { return view == ChartView::DailyJobs; }
    Money total() const;
    qint64 totalCount() const;
};

// What the view is called on the window and on paper.
QString viewTitle(ChartView view);

// The period a view opens on, ending `today`: the last 31 days, or for the months the last 12
// (this month so far and the eleven before it).
struct Period {
    QDate from, to;
};
Period defaultPeriod(ChartView view, const QDate& today);

// The longest period of a view with a bar per day: a year's days are still bars one can tell
// apart; a longer period is asked to be read by months.
inline constexpr int kMostDailyBars = 366;

// The kinds of work by the item code's first letter, in the order the shop lists them.
struct WorkKind {
    QChar letter;
    const char* name;
};
const std::vector<WorkKind>& workKinds();

// Reads the figures of the view over the period (on the desk's connection or a reader's).
// A period that ends before it starts has no bars. DbError from the engine.
ChartFigures chartFigures(Database& db, ChartView view, const QDate& from, const QDate& to);

}  // namespace pd::accounts
