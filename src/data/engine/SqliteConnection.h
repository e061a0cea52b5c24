/*
 * Wraps one SQLite handle and the statements compiled on it. A cursor takes its statement through
 * rounds of bind, step, column reads and reset, so the same compiled statement serves many runs.
 * Column reads are valid only while the statement stands on a row. The connection keeps no
 * transaction flag or row count of its own here, but asks the handle.
 */
#pragma once
// The embedded backend: an SQLite database file opened by Database (which makes its checks on the
// raw handle first), its statements prepared once and kept by the connection's cache.
#include <sqlite3.h>

#include "data/engine/Connection.h"

namespace pd::engine {

class SqliteCursor final : public Cursor {
public:
    SqliteCursor(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
    // The cursor owns its statement and merely borrows db_, so cursors have to go before the
    // handle is closed.
    ~SqliteCursor() override { sqlite3_finalize(st_); }
    sqlite3_stmt* get() const { return st_; }

    const QStringList& parameterKeys() override;
    QString parameterSpelling(int i) override;
    void bind(int i, const Val& v) override;
    bool step() override;
    // sqlite3_reset leaves the bound values in place, so they are cleared separately: a parameter
    // not bound in the next run is then NULL, not the value of the run before.
    void reset() override {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    int columnCount() override { return sqlite3_column_count(st_); }
    QString columnName(int i) override { return QString::fromUtf8(sqlite3_column_name(st_, i)); }
    ColumnOrigin origin(int i) override;
    int64_t int64(int i) override { return sqlite3_column_int64(st_, i); }
    // The text is fetched before its length, since fetching may convert the value to UTF-8 and
    // change its byte count. SQL NULL gives a null QString, an empty text a non-null one.
    QString text(int i) override {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(st_, i)) : QString();
    }
    // Copies n neighbouring columns: from=2, to=0, n=3 puts columns 2, 3, 4 into 0, 1, 2. The
    // switch goes by the value's own storage class, which in SQLite can differ from row to row,
    // and asks for it before any conversion makes it undefined.
    void readRow(RowStore& store, RowStore::RowRef r, int from, int to, int n) override {
        for (int k = 0; k < n; ++k) {
            const int sc = from + k, col = to + k;
            switch (sqlite3_column_type(st_, sc)) {
            case SQLITE_INTEGER: store.putInt(r, col, sqlite3_column_int64(st_, sc)); break;
            case SQLITE_FLOAT: store.putReal(r, col, sqlite3_column_double(st_, sc)); break;
            case SQLITE_NULL: store.putNull(r, col); break;
            // Texts and blobs both come here.
            default: {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, sc));
                store.putText(r, col, t ? t : "", size_t(sqlite3_column_bytes(st_, sc)));
                break;
            }
            }
        }
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_;
    bool keysRead_ = false;
    QStringList keys_;
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override;
    Backend backend() const override { return Backend::Sqlite; }
    std::unique_ptr<Cursor> prepare(const QString& sql, QString* tail) override;
    void execScript(const QString& sql) override;
    // SQLite can roll back by itself after some errors, such as a full disk; the handle knows
    // this, a flag kept here would not.
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    void begin(Database::Hold hold) override;
    void commit() override;
    void rollback() noexcept override;
    // Counts the last INSERT, UPDATE or DELETE only, without rows its triggers changed; a SELECT
    // leaves the number as it was.
    int changes() override { return sqlite3_changes(db_); }
    int64_t lastInsertId() override { return sqlite3_last_insert_rowid(db_); }
    int64_t schemaVersion() override;
    std::optional<std::vector<sql::ColumnType>> tableColumns(const QString& table) override;
    QStringList uniqueColumns(const QString& table) override;
    sqlite3* sqlite() const override { return db_; }

private:
    [[noreturn]] void fail() const;
    sqlite3* db_;
    // A bare statement, not held by a cursor, so it needs its own sqlite3_finalize.
    sqlite3_stmt* schemaVersion_ = nullptr;  // "PRAGMA schema_version", kept prepared
    // The schema version last read, and the pager's data version it was read at.
    int64_t knownSchemaVersion_ = -1;
    unsigned dataVersion_ = 0;
    std::unique_ptr<Cursor> begin_, commit_;
};

}  // namespace pd::engine
