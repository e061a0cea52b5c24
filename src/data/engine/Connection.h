#pragma once
// The engine's seam between the data layer and the database that stores the shop: a connection
// (the embedded SQLite file, or a PostgreSQL server) and the prepared statements it runs. Query,
// Database and the dialect speak only to these; what differs between the two stays in
// SqliteConnection.cpp and PgConnection.cpp.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "data/Database.h"
#include "data/engine/RowStore.h"
#include "data/engine/SqlTranslate.h"

struct sqlite3;

namespace pd::engine {

// Which text the translator writes for a connection.
enum class Backend : unsigned char { Sqlite, Postgres };

// Where a result column comes from, as far as the database can tell.
struct ColumnOrigin {
    QString declType;  // the column's declared type ("MONEY", "TEXT(20)"); empty when computed
    QString table;     // the table and column it is read from; empty when computed
    QString column;
    bool autoNumber = false;  // the table's own counter
};

// One prepared statement. Parameters and columns count from 1 and 0 as in SQLite.
class Cursor {
public:
    virtual ~Cursor() = default;
    // The lower-case names of the parameters by position (the first is parameter 1), and the
    // name as spelled in the text.
    virtual const QStringList& parameterKeys() = 0;
    virtual QString parameterSpelling(int i) = 0;
    virtual void bind(int i, const Val& v) = 0;
    // Steps once: true for a row, false when done; DbError on failure.
    virtual bool step() = 0;
    // Runs a statement whose rows nobody reads (a SELECT ... FOR UPDATE that only locks): a
    // server sends it inside a transaction with the next statement that needs an answer.
    virtual void runUnread() {
        while (step()) {
        }
    }
    // Ready to run again, with nothing bound.
    virtual void reset() = 0;
    virtual int columnCount() = 0;
    virtual QString columnName(int i) = 0;
    virtual ColumnOrigin origin(int i) = 0;
    virtual int64_t int64(int i) = 0;
    virtual QString text(int i) = 0;
    // The current row's columns from `from` on into `n` columns of a stored row from `to` on.
    virtual void readRow(RowStore& store, RowStore::RowRef r, int from, int to, int n) = 0;
    void bindInt(int i, int64_t v) { bind(i, Val::ofInt(v)); }
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual Backend backend() const = 0;
    // Prepares the first statement of `sql`; `tail` gets the text after it. Null when the text
    // holds only blanks or a comment.
    virtual std::unique_ptr<Cursor> prepare(const QString& sql, QString* tail) = 0;
    // Runs a script of statements without parameters.
    virtual void execScript(const QString& sql) = 0;
    virtual bool inTransaction() const = 0;
    // The transaction of a desk operation: taken with the write lock at once on SQLite; on a
    // server holding the shop or only the rows the operation locks (Database::Hold).
    virtual void begin(Database::Hold hold) = 0;
    virtual void commit() = 0;
    // Never throws: a connection gone has rolled back by itself.
    virtual void rollback() noexcept = 0;
    // The rows the last statement wrote, and the rowid of the last row it put in.
    virtual int changes() = 0;
    virtual int64_t lastInsertId() = 0;
    // When the last statement's count is not known yet (a server sends a write whose answer
    // nobody waits for with the next statement that needs one): a ticket for changesOf(), which
    // sends what waits and counts. Empty when changes() knows it now.
    virtual std::optional<int64_t> changesLater() { return std::nullopt; }
    virtual int changesOf(int64_t ticket) {
        (void)ticket;
        return changes();
    }
    // Sends the statements waiting to be sent, their failure thrown here.
    virtual void sendWaiting() {}
    // How many times the desk has waited for the server's answer (a test's count).
    virtual int64_t roundTrips() const { return 0; }
    // Changes whenever the tables change (another desk upgrading the database, a table rebuilt),
    // as far as this connection has seen: a change another desk made since this connection's
    // last statement may show only once the next statement has run.
    virtual int64_t schemaVersion() = 0;
    // The columns of a table as the database declares them; nullopt when there is no such table.
    virtual std::optional<std::vector<sql::ColumnType>> tableColumns(const QString& table) = 0;
    // The lower-case names of a table's columns whose values no two rows share (a unique index
    // of the column alone, or the row key itself); none where the backend does not tell.
    virtual QStringList uniqueColumns(const QString& table) {
        Q_UNUSED(table);
        return {};
    }
    virtual sqlite3* sqlite() const { return nullptr; }
};

}  // namespace pd::engine
