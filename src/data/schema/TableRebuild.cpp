/*
 * Works on a SQLite file through two routes: reads go straight to the connection's handle and come
 * back as rows of text, while changes go through db.exec as scripts. The order of calls matters.
 * Dropping a table takes its indexes and triggers with it, so they are collected and dropped
 * first, then tables are rebuilt one at a time, and last the collected statements are run again.
 */
#include "data/schema/TableRebuild.h"

#include <sqlite3.h>

#include "data/Database.h"
#include "data/DbError.h"
#include "data/Schema.h"

namespace pd::schema {
namespace {

struct FileColumn {
    QString name;
    QString type;
    QString defaultValue;
    bool primaryKey = false;
};

// Rows of a statement without parameters but one text, as texts.
std::vector<QStringList> rows(Database& db, const char* sql, const QString& arg = QString()) {
    sqlite3* h = db.handle();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        throw DbError::fromEngine(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)));
    const QByteArray a = arg.toUtf8();
    if (sqlite3_bind_parameter_count(st) > 0)
        sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    std::vector<QStringList> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            // An SQL NULL becomes a null QString, so isEmpty() holds for it as for ''.
            row << (t ? QString::fromUtf8(t) : QString());
        }
        out.push_back(row);
    }
    // Text and code are taken before the statement is finalized, and it is finalized before the
    // throw, so a failed read leaves no open statement behind.
    const QString error = QString::fromUtf8(sqlite3_errmsg(h));
    const int code = sqlite3_extended_errcode(h);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw DbError::fromEngine(code, error);
    return out;
}

std::vector<FileColumn> fileColumns(Database& db, const QString& table) {
    std::vector<FileColumn> cols;
    // pk is the column's place in the primary key counted from 1, and 0 outside it, so the second
    // column of a two-column key (pk 2) counts as well.
    for (const QStringList& r :
         rows(db, "SELECT name, type, dflt_value, pk FROM pragma_table_info(?1)", table))
        cols.push_back({r[0], r[1], r[2], r[3] != u"0"});
    return cols;
}

}  // namespace

QString quoted(const QString& name) {
    // A quote inside the name is doubled: a"b becomes "a""b".
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QStringList fileTables(Database& db) {
    QStringList names;
    for (const QStringList& r :
         rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
        names << r[0];
    return names;
}

QStringList fileColumnNames(Database& db, const QString& table) {
    QStringList names;
    for (const FileColumn& c : fileColumns(db, table)) names << c.name;
    return names;
}

QStringList setAsideIndexesAndTriggers(Database& db) {
    QStringList statements, drops;
    // Indexes before triggers, so restoring them runs in an order SQLite accepts.
    for (const QStringList& r :
         rows(db, "SELECT type, name, sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                  "AND sql IS NOT NULL ORDER BY type = 'trigger', rowid")) {
        // Indexes SQLite makes itself for UNIQUE or PRIMARY KEY have no sql and are left out: they
        // cannot be dropped by hand and come back with the table.
        statements << r[2] + u';';
        drops << QStringLiteral("DROP %1 %2;").arg(r[0].toUpper(), quoted(r[1]));
    }
    if (!drops.isEmpty()) db.exec(drops.join(u'\n'));
    return statements;
}

void restore(Database& db, const QStringList& statements) {
    if (!statements.isEmpty()) db.exec(statements.join(u'\n'));
}

void rebuildTable(Database& db, const QString& table,
                  const std::function<QString(const QString&, const QString&)>& valueOf) {
    const std::vector<FileColumn> cols = fileColumns(db, table);
    // A table the file lacks yields no columns and is passed over.
    if (cols.empty()) return;
    QStringList defs, targets, values;
    bool integerKey = false;
    for (const FileColumn& c : cols) {
        QString def = columnDefinition(table, c.name);
        if (def.isEmpty()) {
            def = quoted(c.name) + u' ' + c.type;
            if (!c.defaultValue.isEmpty()) def += QStringLiteral(" DEFAULT ") + c.defaultValue;
        }
        // An INTEGER PRIMARY KEY is the row id itself, so copying that column already keeps it.
        if (c.primaryKey && c.type.startsWith(QLatin1String("INTEGER"), Qt::CaseInsensitive))
            integerKey = true;
        defs << def;
        targets << quoted(c.name);
        values << valueOf(quoted(c.name), c.name);
    }
    // A table without an INTEGER PRIMARY KEY keeps its row ids too: the grids write rows back
    // by them.
    if (!integerKey) {
        targets.prepend(QStringLiteral("rowid"));
        values.prepend(QStringLiteral("rowid"));
    }
    const QString rebuilt = table + QStringLiteral("__rebuilt");
    // SQLite makes sqlite_sequence with the first AUTOINCREMENT table; reading it in a file
    // without one would fail. The counter is read now because DROP TABLE deletes its entry.
    const bool hasSequence =
        !rows(db, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'").empty();
    QString counter;
    if (hasSequence) {
        const auto seq = rows(db, "SELECT seq FROM sqlite_sequence WHERE name = ?1", table);
        if (!seq.empty()) counter = seq[0][0];
    }
    QString sql = QStringLiteral("CREATE TABLE %1 (\n  %2\n);\n").arg(quoted(rebuilt), defs.join(QStringLiteral(",\n  ")));
    sql += QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4;\n")
               .arg(quoted(rebuilt), targets.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                    quoted(table));
    sql += QStringLiteral("DROP TABLE %1;\n").arg(quoted(table));
    sql += QStringLiteral("ALTER TABLE %1 RENAME TO %2;\n").arg(quoted(rebuilt), quoted(table));
    db.exec(sql);
    if (!counter.isEmpty()) {
        // Numbers handed out before and since deleted are not handed out again.
        const QString name = QString(table).replace(u'\'', QStringLiteral("''"));
        // With counter 50 and highest row 42 left, 50 is written and the next number is 51.
        db.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1';\n"
                               "INSERT INTO sqlite_sequence (name, seq) SELECT '%1', "
                               "max(%2, coalesce((SELECT max(rowid) FROM %3), 0));")
                    .arg(name, QString::number(counter.toLongLong()), quoted(table)));
    }
}

}  // namespace pd::schema
