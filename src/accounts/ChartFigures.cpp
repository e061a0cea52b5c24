/*
 * Gathers the figures behind the business charts. chartFigures checks the period and hands it to
 * the gatherer of the chosen view, which returns the bars in drawing order with either the amount
 * or the count filled and the other left at zero. Takings come from moneyFigures and are regrouped
 * by day, month or operator; sales by kind and jobs per day are summed by SQL, table by table, and
 * added up here. Days, months and listed kinds without figures still get a bar, so the axis has no
 * gaps.
 */
#include "accounts/ChartFigures.h"

#include <QHash>
#include <map>

#include "accounts/MoneyFigures.h"
#include "data/Database.h"
#include "data/Query.h"

namespace pd::accounts {

Money ChartFigures::total() const {
    Money sum;
    for (const ChartBar& b : bars) sum += b.amount;
    return sum;
}

qint64 ChartFigures::totalCount() const {
    qint64 sum = 0;
    for (const ChartBar& b : bars) sum += b.count;
    return sum;
}

QString viewTitle(ChartView view) {
    switch (view) {
        case ChartView::DailyTakings: return QStringLiteral("每日收入");
        case ChartView::MonthlyTakings: return QStringLiteral("每月收入");
        case ChartView::OperatorTakings: return QStringLiteral("营业员收入");
        case ChartView::SalesByKind: return QStringLiteral("业务类别销售");
        case ChartView::DailyJobs: return QStringLiteral("每日收件数");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

// Both periods include today. For 2026-03-17 the monthly view starts at 2025-04-01, which gives
// twelve bars, and the other views start at 2026-02-15, which is 31 days.
Period defaultPeriod(ChartView view, const QDate& today) {
    if (view == ChartView::MonthlyTakings) {
        const QDate thisMonth(today.year(), today.month(), 1);
        return {thisMonth.addMonths(-11), today};
    }
    return {today.addDays(-30), today};
}

// The order here is the order of the bars in salesByKind. Letters must be capitals, because they
// are compared with the upper-cased first letter of the item code.
const std::vector<WorkKind>& workKinds() {
    static const std::vector<WorkKind> kinds{{u'T', "普通胶卷"},
                                             {u'D', "数码冲印"},
                                             {u'C', "商品零售"},
                                             {u'R', "反转片"},
                                             {u'S', "制作服务"}};
    return kinds;
}

namespace {

QDate firstOfMonth(const QDate& day) { return QDate(day.year(), day.month(), 1); }

// Every operator's takings per day of the period, as the day close counts them.
std::map<QDate, Money> takingsByDay(Database& db, const QDate& from, const QDate& to) {
    FigureRange range;
    range.from = from;
    range.to = to;
    range.takingsOnly = true;
    std::map<QDate, Money> days;
    // The sums are keyed by group.day while byDay stays at its default, so that default has to
    // keep the days apart. Several groups of one day add up.
    for (const auto& [group, figures] : moneyFigures(db, range))
        days[group.day] += figures.takings();
    return days;
}

std::vector<ChartBar> dailyTakings(Database& db, const QDate& from, const QDate& to) {
    const std::map<QDate, Money> days = takingsByDay(db, from, to);
    std::vector<ChartBar> bars;
    // Walks the calendar and not the map, which has no entry for a day without takings; such a day
    // becomes a bar of zero.
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const auto it = days.find(day);
        bars.push_back({day.toString(QStringLiteral("MM-dd")), day,
                        it == days.end() ? Money() : it->second, 0});
    }
    return bars;
}

std::vector<ChartBar> monthlyTakings(Database& db, const QDate& from, const QDate& to) {
    std::map<QDate, Money> months;
    // Only days inside the period are added, so a period from 2026-02-15 shows for February the
    // takings from the 15th on.
    for (const auto& [day, amount] : takingsByDay(db, from, to)) months[firstOfMonth(day)] += amount;
    std::vector<ChartBar> bars;
    // Starts at the first of the month to match the keys of the map. From 2026-02-15 to 2026-03-17
    // it visits 02-01 and 03-01; starting at the 15th would find neither amount.
    for (QDate month = firstOfMonth(from); month <= to; month = month.addMonths(1)) {
        const auto it = months.find(month);
        bars.push_back({month.toString(QStringLiteral("yyyy-MM")), month,
                        it == months.end() ? Money() : it->second, 0});
    }
    return bars;
}

// The operators' names by code, for the captions.
QHash<QString, QString> operatorNames(Database& db) {
    Query q(db, QStringLiteral("Temp"));
    q.setSql(QStringLiteral("Select oCode, oName From Operation Order By oCode"));
    q.open();
    QHash<QString, QString> names;
    for (q.first(); !q.eof(); q.next()) {
        const QString code = q.text(QStringLiteral("oCode")).toUpper();
        // Codes that differ only in letter case share one entry, and the first in the query's
        // order gives the name.
        if (!names.contains(code)) names.insert(code, q.text(QStringLiteral("oName")));
    }
    return names;
}

std::vector<ChartBar> operatorTakings(Database& db, const QDate& from, const QDate& to) {
    FigureRange range;
    range.from = from;
    range.to = to;
    range.byDay = false;
    range.byOperator = true;
    range.takingsOnly = true;
    // Codes compare without regard to letter case, as everywhere in the shop.
    std::map<QString, Money> byCode;
    // Takings of 30 under "a1" and 50 under "A1" become one bar of 80. The map also sorts the bars
    // by code.
    for (const auto& [group, figures] : moneyFigures(db, range))
        byCode[group.operatorCode.toUpper()] += figures.takings();
    const QHash<QString, QString> names = operatorNames(db);
    std::vector<ChartBar> bars;
    for (const auto& [code, amount] : byCode) {
        // An unknown code gives an empty name and is shown alone: "01 店长" with a name, "01"
        // without, "(无)" for takings with no operator code.
        const QString name = names.value(code);
        const QString shown = code.isEmpty() ? QStringLiteral("(无)") : code;
        bars.push_back({name.isEmpty() ? shown : shown + QLatin1Char(' ') + name, QDate(), amount, 0});
    }
    return bars;
}

// The lines of the jobs taken in during the period, open or archived (a returned job's lines
// were given back with its money), summed by the item code's first letter.
std::vector<ChartBar> salesByKind(Database& db, const QDate& from, const QDate& to) {
    QHash<QChar, Money> byLetter;
    Money other;
    Query q(db, QStringLiteral("Temp"));
    for (const auto& [lines, jobs] : {std::pair{"BusinessSecBAK", "BusinessMainBAK"},
                                      std::pair{"BusinessSec", "BusinessMain"}}) {
        q.close();
        // The period is tested on the job's intake date, since the line is only joined to it by
        // batch code. A line without a job in the paired table is left out.
        q.setSql(QStringLiteral("Select Upper(substr(l.sCode,1,1)) AS k, Sum(l.bMoney) AS total "
                                "From %1 l Inner Join %2 j On l.bBatchCode=j.bBatchCode Where "
                                "j.bAcceptDate>=:_from And j.bAcceptDate<=:_to Group By "
                                "Upper(substr(l.sCode,1,1))")
                     .arg(QLatin1String(lines), QLatin1String(jobs)));
        q.bindDate(QStringLiteral("_from"), from);
        q.bindDate(QStringLiteral("_to"), to);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString k = q.text(QStringLiteral("k"));
            const Money amount = q.money(QStringLiteral("total"));
            // An empty item code gives an empty k, so the size is tested before k[0] is read. What
            // matches no listed letter goes into other and is not lost from the total.
            bool known = false;
            for (const WorkKind& kind : workKinds())
                if (k.size() == 1 && k[0] == kind.letter) known = true;
            if (known)
                byLetter[k[0]] += amount;
            else
                other += amount;
        }
    }
    std::vector<ChartBar> bars;
    // A listed kind that sold nothing keeps its place with a zero bar, as value() gives an empty
    // Money for a missing letter.
    for (const WorkKind& kind : workKinds())
        bars.push_back({QString::fromUtf8(kind.name), QDate(), byLetter.value(kind.letter), 0});
    // Codes of no kind the shop lists (a letter of its own, an empty code) only when sold.
    if (!other.isZero()) bars.push_back({QStringLiteral("其它"), QDate(), other, 0});
    return bars;
}

// Jobs taken in per day: open, archived and since returned alike (each is in one table).
std::vector<ChartBar> dailyJobs(Database& db, const QDate& from, const QDate& to) {
    std::map<QDate, qint64> days;
    Query q(db, QStringLiteral("Temp"));
    for (const char* jobs : {"BusinessMain", "BusinessMainBAK", "ReturnMain"}) {
        q.close();
        q.setSql(QStringLiteral("Select bAcceptDate AS d, Count(*) AS n From %1 Where "
                                "bAcceptDate>=:_from And bAcceptDate<=:_to Group By bAcceptDate")
                     .arg(QLatin1String(jobs)));
        q.bindDate(QStringLiteral("_from"), from);
        q.bindDate(QStringLiteral("_to"), to);
        q.open();
        // The three tables add into the same day: 5 open, 3 archived and 1 returned job make 9.
        // The text is parsed to a QDate so that it matches the days walked below.
        for (q.first(); !q.eof(); q.next())
            days[QDate::fromString(q.text(QStringLiteral("d")), Qt::ISODate)] +=
                q.integer(QStringLiteral("n"));
    }
    std::vector<ChartBar> bars;
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const auto it = days.find(day);
        bars.push_back({day.toString(QStringLiteral("MM-dd")), day, Money(),
                        it == days.end() ? 0 : it->second});
    }
    return bars;
}

}  // namespace

ChartFigures chartFigures(Database& db, ChartView view, const QDate& from, const QDate& to) {
    ChartFigures f;
    f.view = view;
    f.from = from;
    f.to = to;
    // A period that is invalid or runs backwards gives figures with no bars, but with view and
    // dates set. The day and month loops depend on this check: an invalid date sorts before the
    // valid ones and stays invalid when days are added, so a loop starting from it would not end.
    if (!from.isValid() || !to.isValid() || from > to) return f;
    switch (view) {
        case ChartView::DailyTakings: f.bars = dailyTakings(db, from, to); break;
        case ChartView::MonthlyTakings: f.bars = monthlyTakings(db, from, to); break;
        case ChartView::OperatorTakings: f.bars = operatorTakings(db, from, to); break;
        case ChartView::SalesByKind: f.bars = salesByKind(db, from, to); break;
        case ChartView::DailyJobs: f.bars = dailyJobs(db, from, to); break;
    }
    return f;
}

}  // namespace pd::accounts
