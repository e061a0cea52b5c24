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
// The schema's own spelling of a table or column name (given in any case); empty when unknown.
// Only these spellings are ever put into SQL text.
QString tableName(const QString& name);
QString columnName(const QString& table, const QString& column);

// The CREATE statements (tables, indexes, triggers) of a new database.
QString createScript();

// Writes the tables, triggers, the `_batchcode` row and the `_dbpassword` row (the hash of
// `databasePassword`, or an empty value for none) into a new database.
void create(Database& db, const QString& databasePassword,
            const QString& firstBatchCode = QStringLiteral("1"));

}  // namespace schema
}  // namespace pd
