#pragma once
// The Jet dialect the program's statements are written in, on SQLite. The translation of the
// statements (one money unit, Jet's text joins, dates, INSERT ... SELECT by name) lives in
// engine/SqlTranslate.h; here are the SQL functions every connection needs for it.
#include <QString>
#include <QStringList>

struct sqlite3;

namespace pd::jet {

// Registers on a connection (a refusal of these functions is an SQLITE_CONSTRAINT_FUNCTION error
// in the shop's words): Date() and Time() (today and now on the program's clock; SQLite's
// date(x, ...) and time(x, ...) keep working), Now(), Year(x), Month(x), Day(x), Fen(amount) (an
// amount to the fen as the desk shows and counts it, halves away from zero), and the helpers
// of the translation: pd_money_text(units) (an amount as text, "12.5"), pd_text(x) (a number as
// Jet writes it, "3"), pd_money_sum(units) (the exact sum of amounts, an error beyond 64 bits),
// pd_money_avg(units) (the exact mean of amounts, halves to even),
// pd_money_round(units) (a computed amount to a whole ten-thousandth, halves to even).
void registerFunctions(sqlite3* db);

// The parameter names of a statement as first spelled, without ':', each name once (names that
// differ only in letter case are the same parameter). Literals and comments are skipped.
QStringList parameterNames(const QString& sql);

}  // namespace pd::jet
