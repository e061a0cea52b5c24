#pragma once
// From the Jet dialect the program's statements are written in to the SQLite that runs them, with
// one unit for money throughout: every money column holds whole ten-thousandths of a yuan, so
//  - a number next to an amount means yuan, as in Jet: `bSumMoney>100` compares with 1000000;
//  - what is computed from amounts (Sum, Total, Avg, Min, Max, IIF, sums and differences,
//    scalar subqueries) is an amount in ten-thousandths, and its result column says so;
//  - a parameter that meets an amount takes only an amount;
//  - Jet's text joins (& always, + between texts) become SQLite's ||;
//  - a bound date-time that meets a date column counts as its date, a bound date that meets a
//    date-time column as the first moment of its day;
//  - functions whose meaning differs between the two (Format, Round, Log) are refused.
// Whatever cannot be given one unit is refused with a clear message instead of a wrong value.
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

#include "data/FieldKind.h"
#include "data/engine/SqlParser.h"

namespace pd::sql {

// What a value is, as far as units go.
enum class Ty : unsigned char { Unknown, Null, Number, Flag, Money, Text, Date, DateTime, Time };

// How a parameter was bound (Unbound: not yet, or unknown while the statement is read alone).
enum class BindKind : unsigned char { Unbound, Null, Text, Int, Double, Money, Flag, Date, DateTime };

using ParamKinds = QHash<QString, BindKind>;  // by lower-case parameter name

Ty typeOfKind(FieldKind kind);

struct ColumnType {
    QString name;
    Ty type = Ty::Unknown;
};
// The columns of a table as the database declares them; nullptr when there is no such table.
using TableColumns = std::function<const std::vector<ColumnType>*(const QString& table)>;

struct Translation {
    QString sql;                  // the SQLite statement
    bool isSelect = false;
    // One per result column of the SQLite statement, when they could all be told; else the
    // types of the computed columns by their lower-case names.
    std::vector<Ty> resultTypes;
    QHash<QString, Ty> namedResultTypes;
    // Set when the rows of this SELECT can be written back: the statement then starts its
    // result with the table's rowid (named kRowidColumn).
    QString writableTable;
    QSet<QString> moneyParams;    // lower-case names of the parameters that meet an amount
};

inline constexpr const char* kRowidColumn = "__pd_rowid";

// Throws DbError (with a message for the shop) for what cannot be translated. `forServer`: the
// text PostgreSQL runs (see SqlEmit.cpp) instead of SQLite's.
Translation translate(const Parsed& parsed, const TableColumns& tables, const ParamKinds& kinds,
                      bool forServer = false);

}  // namespace pd::sql
