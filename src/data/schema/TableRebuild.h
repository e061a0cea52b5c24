#pragma once
// SQLite changes a column's constraints only by building the table anew. These helpers do it the
// way SQLite's documentation lays out, inside the caller's transaction: the file's own indexes and
// triggers put aside and restored, each table copied into a new one with the columns it has, as
// the schema declares them now, and renamed into its place.
#include <QString>
#include <QStringList>
#include <functional>

#include "data/schema/SchemaChange.h"

namespace pd {
class Database;

namespace schema {

// The file's tables and the columns of one of them (SchemaChange.h's tablesInFile and
// columnsInFile on the file).
QStringList fileTables(Database& db);
QStringList fileColumnNames(Database& db, const QString& table);

// Drops every index and trigger the file declares and returns their CREATE statements, to be
// run again once the tables are rebuilt.
QStringList setAsideIndexesAndTriggers(Database& db);
void restore(Database& db, const QStringList& statements);

// Rebuilds `table` with its columns defined as the schema declares them now (a column the
// schema does not know keeps its old type). `valueOf(quotedColumn, column)` is the SQL expression
// that carries each old value over. Row ids and the table's autonumber counter are kept.
void rebuildTable(Database& db, const QString& table,
                  const std::function<QString(const QString& quotedColumn, const QString& column)>& valueOf);

// A name quoted for SQL text.
QString quoted(const QString& name);

}  // namespace schema
}  // namespace pd
