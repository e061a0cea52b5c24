#pragma once
// The Jet dialect the program's statements are written in, on SQLite: the functions Date(),
// Now(), Year(), Month(), Day(); INSERT ... SELECT without a target column list filling the
// columns of the same names; the analysis of a SELECT that tells whether its rows can be written
// back and which result columns are sums of money.
#include <QSet>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace pd::jet {

// Registers Date() (today on the program's clock; SQLite's date(x, ...) keeps working), Now(),
// Year(x), Month(x), Day(x) on a connection.
void registerFunctions(sqlite3* db);

// The parameter names of a statement as first spelled, without ':', each name once (names that
// differ only in letter case are the same parameter). Literals and comments are skipped.
QStringList parameterNames(const QString& sql);

// `INSERT INTO T SELECT a, b.c, d AS e FROM ...` gains the target column list (a, c, e);
// `INSERT INTO T SELECT * FROM S ...` names S's columns but `_index` on both sides. Any other
// statement is returned unchanged.
QString rewriteInsertSelect(sqlite3* db, const QString& sql);

struct SelectInfo {
    bool isSelect = false;
    QString singleTable;       // set when the rows come from one table and can be written back
    QString withRowid;         // the statement with the table's rowid as the first result column
    QSet<QString> moneySums;   // lower-case result column names that are Sum() of a money column
};
SelectInfo analyseSelect(const QString& sql);

// Name of the hidden first column that carries the rowid of a writable SELECT.
inline constexpr const char* kRowidColumn = "__pd_rowid";

}  // namespace pd::jet
