#include "accounts/MoneyFigures.h"

#include <QStringList>
#include <vector>

#include "books/Payment.h"
#include "data/Database.h"
#include "data/Query.h"

namespace pd::accounts {

Money DayFigures::cashTaken() const {
    return prepayments.amount + paidAtIntake.amount + pickupsPaid.amount + repayments.amount +
           monthly.amount + unclassified.amount;
}

Money DayFigures::takings() const { return cashTaken() - refunds.amount; }

Money DayFigures::otherMeansNet() const {
    Money net;
    for (const auto& [means, figure] : otherMeans) net += figure.net();
    return net;
}

Money DayFigures::expectedCash() const { return takings() - otherMeansNet(); }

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
    for (const auto& [means, figure] : o.otherMeans) otherMeans[means] += figure;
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
    // A money record's figure follows its kind and whether it was booked to an account; any
    // other rows count in one figure.
    bool moneyRecords = false;
    DayFigure DayFigures::*figure = nullptr;
};

// One statement for the table over the whole range: how many records and their amounts as each
// was shown, summed, per group. The groups are the table's own columns (a money record's kind
// is told from them afterwards), so that the day's index gives the rows in the groups' order.
QString figureSql(const Rows& r, const FigureRange& range) {
    const QString day = QLatin1String(r.day);
    const QString op = QLatin1String(r.operatorColumn);
    // The group's columns and the names they are read back by. The money records are grouped
    // in the order of the journal's index (the day, whether booked to an account, the kind, the
    // means, the operator), by the day even when the days go together: the engine then reads the
    // groups off the index instead of sorting the period's records, and they are added up here.
    std::vector<std::pair<QString, const char*>> keys;
    if (r.moneyRecords) {
        keys.push_back({day, "d"});
        keys.push_back({QStringLiteral("aOnAccount"), "c"});
        keys.push_back({QStringLiteral("aKind"), "k"});
        keys.push_back({QStringLiteral("aMethod"), "m"});
        if (range.byOperator) keys.push_back({op, "o"});
    } else {
        if (range.byDay)
            keys.push_back({r.dayIsMoment ? QStringLiteral("substr(%1,1,10)").arg(day) : day, "d"});
        if (range.byOperator) keys.push_back({op, "o"});
    }
    QStringList columns, groups;
    for (const auto& [column, name] : keys) {
        columns << column + QStringLiteral(" AS ") + QLatin1String(name);
        groups << column;
    }
    columns << QStringLiteral("Count(*) AS n")
            << QStringLiteral("Sum(Fen(%1)) AS total").arg(QLatin1String(r.amount));
    QString where = r.dayIsMoment ? QStringLiteral("%1>=:_from And %1<:_next").arg(day)
                                  : QStringLiteral("%1>=:_from And %1<=:_to").arg(day);
    if (*r.condition) where += QStringLiteral(" And ") + QLatin1String(r.condition);
    if (!range.operatorCode.isEmpty()) where += QStringLiteral(" And %1=:_op").arg(op);
    QString sql = QStringLiteral("Select %1 From %2 Where %3")
                      .arg(columns.join(QStringLiteral(", ")), QLatin1String(r.table), where);
    if (!groups.isEmpty()) sql += QStringLiteral(" Group By ") + groups.join(QStringLiteral(", "));
    return sql;
}

bool isKind(const QString& kind, const char* code) {
    return kind.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
}

// Which figure a money record counts in: booked to an account (not cash), one of the three desk
// operations, or a record older than the kind column. The records of another means' part of a
// prepayment, a monthly settlement or a refund count in none: those figures are read from their
// own tables, and the records only say how they were paid.
DayFigure DayFigures::*recordFigure(bool onAccount, const QString& kind) {
    if (onAccount) return &DayFigures::creditBooked;
    if (isKind(kind, "intake")) return &DayFigures::paidAtIntake;
    if (isKind(kind, "pickup")) return &DayFigures::pickupsPaid;
    if (isKind(kind, "repayment")) return &DayFigures::repayments;
    if (isKind(kind, "prepayment") || isKind(kind, "monthly") || isKind(kind, "refund"))
        return nullptr;
    return &DayFigures::unclassified;
}

std::vector<Rows> sources(const FigureRange& range) {
    std::vector<Rows> all;
    for (const char* jobs : {"BusinessMain", "BusinessMainBAK", "ReturnMain"})
        all.push_back({jobs, "bAcceptDate", false, "oCode", "bBeforePay", "bBeforePay<>0", false,
                       &DayFigures::prepayments});
    // The money records of the journal, and those a return removed from it since, every one of
    // them: their groups follow the journal's index of the day, the kind and whether booked to
    // an account, which a condition on the last would make the engine sort instead.
    for (const char* journal : {"ZAcc", "AuditMoney"})
        all.push_back({journal, "aDate", false, "oCode", "aSumMoney", "", true});
    all.push_back({"MonthPay", "pDate", false, "oCode", "pMoney", "", false, &DayFigures::monthly});
    all.push_back({"ReturnMain", "bReturnTime_", true, "oCode_", "bReturnMoney_", "", false,
                   &DayFigures::refunds});
    if (!range.takingsOnly)
        all.push_back({"BusinessMainBAK", "bGetTime_", true, "oCode_", "bSumMoney-bBeforePay-bPay",
                       "cIfChalkItUp=False And bSumMoney>bBeforePay+bPay", false,
                       &DayFigures::leftOwing});
    return all;
}

}  // namespace

GroupedFigures moneyFigures(Database& db, const FigureRange& range) {
    GroupedFigures out;
    if (!range.from.isValid() || !range.to.isValid() || range.from > range.to) return out;
    Query q(db, QStringLiteral("Temp"));
    for (const Rows& r : sources(range)) {
        q.close();
        q.setSql(figureSql(r, range));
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
            const Money total = q.money(QStringLiteral("total"));
            if (!r.moneyRecords) {
                out[group].*(r.figure) += DayFigure{records, total};
                continue;
            }
            const bool onAccount = q.flag(QStringLiteral("c"));
            const QString kind = q.text(QStringLiteral("k"));
            DayFigures& figures = out[group];
            if (DayFigure DayFigures::*figure = recordFigure(onAccount, kind))
                figures.*figure += DayFigure{records, total};
            const QString means = q.text(QStringLiteral("m")).trimmed();
            if (onAccount || payment::isCash(means)) continue;
            if (isKind(kind, "refund"))
                figures.otherMeans[means].refunded += DayFigure{records, -total};
            else
                figures.otherMeans[means].taken += DayFigure{records, total};
        }
        q.close();
    }
    return out;
}

}  // namespace pd::accounts
