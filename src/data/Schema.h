#pragma once
// The sixteen tables of the shop's database.
#include <QString>
#include <QStringList>

namespace pd {
class Database;

namespace schema {

QStringList tableNames();                       // the sixteen tables
QStringList columnNames(const QString& table);  // in order; empty for an unknown table
bool isTable(const QString& name);              // without regard to case
bool isColumn(const QString& table, const QString& column);

// Writes the tables, triggers and the `_batchcode` row into a new database.
void create(Database& db, const QString& firstBatchCode = QStringLiteral("1"));

}  // namespace schema
}  // namespace pd
