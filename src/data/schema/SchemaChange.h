#pragma once
// What the numbered steps change in a shop's database, on the file and on a server alike: each
// helper reads the database's own catalogue and writes the change in its engine's terms (SQLite's
// declared types and COLLATE NOCASE on the file; bigint, citext and a hidden row key on the
// server), from the schema's declarations in Schema.cpp. A step written with them runs on either
// engine; where the two differ in kind (triggers), the step asks Database::onServer().
#include <QString>
#include <QStringList>

namespace pd {
class Database;

namespace schema {

// The tables of the database, as it names them (lower case on a server).
QStringList tablesInFile(Database& db);
// The columns of one of its tables, in order (a server's hidden row key left out).
QStringList columnsInFile(Database& db, const QString& table);

// The table as the schema declares it now, when the database has no table of that name.
void addTableIfMissing(Database& db, const QString& table);
// The column as the schema declares it now, when the table has none of that name.
void addColumnIfMissing(Database& db, const QString& table, const QString& column);
// A script of the schema's CREATE INDEX statements (Schema.h's pieces), in the engine's form.
void addIndexes(Database& db, const QString& fileScript);

}  // namespace schema
}  // namespace pd
