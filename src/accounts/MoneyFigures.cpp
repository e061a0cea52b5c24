#include "accounts/MoneyFigures.h"

#include <QStringList>
#include <vector>

#include "data/Database.h"
#include "data/Query.h"

namespace pd::accounts {

Money DayFigures::cashTaken() const {
    return prepayments.amount + paidAtIntake.amount + pickupsPaid.amount + repayments.amount +
           monthly.amount + unclassified.amount;
}

Money DayFigures::expectedCash() const { return cashTaken() - refunds.amount; }

DayFigures& DayFigures::operator+=(const DayFigures& o) {
    prepayments += o.prepayments;
    paidAtIntake += o.paidAtIntake;
    pickupsPaid += o.pickupsPaid;
    repayments += o.repayments;
    monthly += o.monthly;
    unclassified += o.unclassified;
    refunds += o.refunds;
    creditBooked += o.creditBooked;
    leftOwing += o.leftOwing;
    return *this;
}

namespace {

// The rows of one table that a figure counts: the day they count on (a date column, or a
// date-time column whose day it is), whose they are, their amount, and which of them count.
struct Rows {
    const char* table;
    const char* day;
    bool dayIsMoment;
    const char* operatorColumn;
    const char* amount;
    const char* condition;  // "" when every row of the range counts
};

// The money records' kind as the figures part them: booked to an account (not cash), one of
// the three desk operations, or '' for records older than the kind column.
constexpr const char* kRecordKind =
    "Case When aOnAccount=True Then 'credit' When aKind In ('intake','pickup','repayment') "
    "Then aKind Else '' End";

// The columns a source's rows are grouped by, beside the day and the operator.
struct Source {
    std::vector<Rows> rows;
    const char* kind = nullptr;  // the money records' kind expression, else none
    DayFigure DayFigures::*figure = nullptr;  // where a source of one figure goes
};

QString rowsSelect(const Rows& r, const FigureRange& range, bool withKind) {
    const QString day = QLatin1String(r.day);
    QStringList columns;
    if (range.byDay)
        columns << (r.dayIsMoment ? QStringLiteral("substr(%1,1,10) AS d").arg(day)
                                  : day + QStringLiteral(" AS d"));
    if (range.byOperator) columns << QLatin1String(r.operatorColumn) + QStringLiteral(" AS o");
    if (withKind) columns << QLatin1String(kRecordKind) + QStringLiteral(" AS k");
    columns << QLatin1String(r.amount) + QStringLiteral(" AS m");
    QString where = r.dayIsMoment ? QStringLiteral("%1>=:_from And %1<:_next").arg(day)
                                  : QStringLiteral("%1>=:_from And %1<=:_to").arg(day);
    if (*r.condition) where += QStringLiteral(" And ") + QLatin1String(r.condition);
    if (!range.operatorCode.isEmpty())
        where += QStringLiteral(" And %1=:_op").arg(QLatin1String(r.operatorColumn));
    return QStringLiteral("Select %1 From %2 Where %3")
        .arg(columns.join(QStringLiteral(", ")), QLatin1String(r.table), where);
}

// One statement for the source over the whole range: how many records and their amounts as
// each was shown, summed, per group.
QString figureSql(const Source& s, const FigureRange& range) {
    QStringList parts;
    for (const Rows& r : s.rows) parts << rowsSelect(r, range, s.kind != nullptr);
    QStringList groups;
    if (range.byDay) groups << QStringLiteral("d");
    if (range.byOperator) groups << QStringLiteral("o");
    if (s.kind) groups << QStringLiteral("k");
    const QString keys = groups.join(QStringLiteral(", "));
    return QStringLiteral("Select %1Count(*) AS n, Sum(Fen(m)) AS total From (%2)%3")
        .arg(keys.isEmpty() ? QString() : keys + QStringLiteral(", "),
             parts.join(QStringLiteral(" Union All ")),
             keys.isEmpty() ? QString() : QStringLiteral(" Group By ") + keys);
}

// Which figure a money record of that kind counts in.
DayFigure DayFigures::*recordFigure(const QString& kind) {
    if (kind.compare(QLatin1String("credit"), Qt::CaseInsensitive) == 0)
        return &DayFigures::creditBooked;
    if (kind.compare(QLatin1String("intake"), Qt::CaseInsensitive) == 0)
        return &DayFigures::paidAtIntake;
    if (kind.compare(QLatin1String("pickup"), Qt::CaseInsensitive) == 0)
        return &DayFigures::pickupsPaid;
    if (kind.compare(QLatin1String("repayment"), Qt::CaseInsensitive) == 0)
        return &DayFigures::repayments;
    return &DayFigures::unclassified;
}

std::vector<Source> sources(const FigureRange& range) {
    std::vector<Source> all;
    Source prepaid{{}, nullptr, &DayFigures::prepayments};
    for (const char* jobs : {"BusinessMain", "BusinessMainBAK", "ReturnMain"})
        prepaid.rows.push_back({jobs, "bAcceptDate", false, "oCode", "bBeforePay", "bBeforePay<>0"});
    all.push_back(prepaid);
    // The charts count cash only: the records booked to an account stay out of their statement.
    const char* records = range.takingsOnly ? "aOnAccount=False" : "";
    all.push_back({{{"ZAcc", "aDate", false, "oCode", "aSumMoney", records},
                    {"AuditMoney", "aDate", false, "oCode", "aSumMoney", records}},
                   kRecordKind});
    all.push_back({{{"MonthPay", "pDate", false, "oCode", "pMoney", ""}}, nullptr,
                   &DayFigures::monthly});
    all.push_back({{{"ReturnMain", "bReturnTime_", true, "oCode_", "bReturnMoney_", ""}}, nullptr,
                   &DayFigures::refunds});
    if (!range.takingsOnly)
        all.push_back({{{"BusinessMainBAK", "bGetTime_", true, "oCode_", "bSumMoney-bBeforePay-bPay",
                         "cIfChalkItUp=False And bSumMoney>bBeforePay+bPay"}},
                       nullptr,
                       &DayFigures::leftOwing});
    return all;
}

}  // namespace

GroupedFigures moneyFigures(Database& db, const FigureRange& range) {
    GroupedFigures out;
    if (!range.from.isValid() || !range.to.isValid() || range.from > range.to) return out;
    Query q(db, QStringLiteral("Temp"));
    for (const Source& s : sources(range)) {
        q.close();
        q.setSql(figureSql(s, range));
        for (const QString& name : q.parameterNames()) {
            if (name.compare(QLatin1String("_op"), Qt::CaseInsensitive) == 0)
                q.bindText(name, range.operatorCode);
            else if (name.compare(QLatin1String("_next"), Qt::CaseInsensitive) == 0)
                q.bindDate(name, range.to.addDays(1));
            else if (name.compare(QLatin1String("_to"), Qt::CaseInsensitive) == 0)
                q.bindDate(name, range.to);
            else
                q.bindDate(name, range.from);
        }
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const int records = int(q.integer(QStringLiteral("n")));
            if (records == 0) continue;  // the one row of an ungrouped sum over nothing
            FigureGroup group;
            if (range.byDay)
                group.day = QDate::fromString(q.text(QStringLiteral("d")), Qt::ISODate);
            if (range.byOperator) group.operatorCode = q.text(QStringLiteral("o"));
            DayFigure DayFigures::*figure =
                s.kind ? recordFigure(q.text(QStringLiteral("k"))) : s.figure;
            out[group].*figure += DayFigure{records, q.money(QStringLiteral("total"))};
        }
        q.close();
    }
    return out;
}

}  // namespace pd::accounts
