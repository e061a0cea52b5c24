#pragma once
// Damage of the kind a copy of the shop's file taken without its journal can hold, made
// deterministically for the tests of the check that finds it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>
#include <sqlite3.h>

namespace pd::test {

// An archived job (serial number 2) written into BusinessMainBAK behind the back of its first
// index, as a copy taken without its journal can leave it: the index's entry is taken out of the
// schema, the row goes in, and the entry comes back, the index now lacking the row. SQLite's
// quick check finds nothing wrong; its integrity check does.
inline void hideAnArchivedJobFromItsIndex(const QString& path) {
    const char* const table = "BusinessMainBAK";
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, rootpage, sql FROM sqlite_master WHERE type='index' AND "
                           "tbl_name=?1 AND sql IS NOT NULL ORDER BY name LIMIT 1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    QVERIFY(sqlite3_step(st) == SQLITE_ROW);
    const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    const int root = sqlite3_column_int(st, 1);
    const QByteArray sql(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    sqlite3_finalize(st);
    auto exec = [&](const QByteArray& text) {
        QCOMPARE(sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    };
    exec("PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE name='" + name + "'");
    sqlite3_close(db);
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec("INSERT INTO " + QByteArray(table) + " (bBatchCode, cName, bSumMoney) VALUES ('2', '乙', 50000)");
    sqlite3_close(db);
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec("PRAGMA writable_schema=ON");
    sqlite3_prepare_v2(db, "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) "
                           "VALUES ('index', ?1, ?2, ?3, ?4)", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, table, -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 3, root);
    sqlite3_bind_text(st, 4, sql.constData(), -1, SQLITE_STATIC);
    QCOMPARE(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace pd::test
