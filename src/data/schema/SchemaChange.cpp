/*
 * Compares the database's own catalogue with the wanted table or column and runs DDL only for what
 * is missing, so the two adding helpers can be repeated. The engine is asked for in each function,
 * and names are compared without regard to case.
 */
#include "data/schema/SchemaChange.h"

#include "data/Database.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/schema/TableRebuild.h"

namespace pd::schema {
namespace {

// The first column of a catalogue query on the server, with one name bound.
QStringList serverNames(Database& db, const QString& sql, const QString& name = QString()) {
    Query q(db, QStringLiteral("SchemaChange"));
    q.setSql(sql);
    // The server folds unquoted names to lower case, so BusinessMain is stored as businessmain. A
    // null name means the query has no parameter to bind.
    if (!name.isNull()) q.bindText(QStringLiteral("_name"), name.toLower());
    q.open();
    QStringList names;
    for (int row = 0; row < q.recordCount(); ++row) {
        q.setCurrentRow(row);
        names << q.textAt(row, 0);
    }
    return names;
}

}  // namespace

QStringList tablesInFile(Database& db) {
    if (!db.onServer()) return fileTables(db);
    // Relkind 'r' leaves out views and indexes; a table of the same name in another schema does
    // not count.
    return serverNames(db, QStringLiteral("Select c.relname From pg_class c, pg_namespace n Where "
                                          "c.relkind = 'r' And c.relnamespace = n.oid And "
                                          "n.nspname = current_schema()"));
}

QStringList columnsInFile(Database& db, const QString& table) {
    if (!db.onServer()) return fileColumnNames(db, table);
    // System columns have numbers below 1, and a dropped column keeps its pg_attribute row, so
    // both are filtered out. A table that does not exist gives an empty list, not an error.
    return serverNames(
        db,
        QStringLiteral("Select a.attname From pg_attribute a, pg_class c, pg_namespace n Where "
                       "c.oid = a.attrelid And c.relnamespace = n.oid And n.nspname = current_schema() "
                       "And c.relname = :_name And a.attnum > 0 And Not a.attisdropped "
                       "And a.attname <> 'rowid' Order By a.attnum"),
        table);
}

void addTableIfMissing(Database& db, const QString& table) {
    if (tablesInFile(db).contains(table, Qt::CaseInsensitive)) return;
    // A server's amounts are of the domain the schema declares now (ServerSchema.cpp).
    db.exec(db.onServer() ? serverMoneyDomainScript() + serverTableDefinition(table)
                          : tableDefinition(table));
}

void addColumnIfMissing(Database& db, const QString& table, const QString& column) {
    if (columnsInFile(db, table).contains(column, Qt::CaseInsensitive)) return;
    // The domain has to exist before a column can be of it. Its script creates it only when
    // missing, so it goes first for any column, amount or not.
    db.exec(db.onServer() ? serverMoneyDomainScript() +
                                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;")
                                    .arg(tableName(table), serverColumnDefinition(table, column))
                          : QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;")
                                .arg(tableName(table), columnDefinition(table, column)));
}

void addIndexes(Database& db, const QString& fileScript) {
    // Nothing is looked up here, so repeating the call depends on IF NOT EXISTS in the script
    // itself. The server form keeps only lines that begin with CREATE INDEX or CREATE UNIQUE
    // INDEX: each statement must stand on one line.
    db.exec(db.onServer() ? serverIndexScript(fileScript) : fileScript);
}

}  // namespace pd::schema
