#pragma once
// The server backend: a shop's database on PostgreSQL, through libpq. Statements are written with
// the program's named parameters (":name", "?1"), numbered for the server ($1) when prepared; a
// statement's rows are read whole when it runs (the server sends them at once), so a statement
// left open between turns of the event loop never holds the connection. Every transaction of a
// desk operation first takes the shop's lock (an advisory lock): alone, so that operations
// holding the shop follow one another as on the embedded file and each one's re-checks hold, or
// shared, by operations that lock the rows they depend on themselves (Database::Hold).
//
// Inside a transaction the desk waits for the server only when it needs an answer: the BEGIN
// and the lock, and every write whose answer nobody reads, wait in the connection and go to the
// server in one flight (libpq's pipeline mode) with the next statement that needs one, or with
// the COMMIT. A failure among them is thrown there, the transaction rolled back as before.
#include <QHash>
#include <QSet>
#include <functional>
#include <memory>

#include "data/DbError.h"
#include "data/engine/Connection.h"
#include "data/engine/PgLink.h"

struct pg_conn;
struct pg_result;

namespace pd::engine {

class PgConnection;

class PgCursor final : public Cursor {
public:
    PgCursor(PgConnection& c, QString text, QStringList keys, QStringList spelled, bool writesOnly);
    ~PgCursor() override;
    const QStringList& parameterKeys() override { return keys_; }
    QString parameterSpelling(int i) override { return spelled_.value(i - 1); }
    void bind(int i, const Val& v) override;
    bool step() override;
    void runUnread() override;
    void reset() override;
    int columnCount() override;
    QString columnName(int i) override;
    ColumnOrigin origin(int i) override;
    int64_t int64(int i) override;
    QString text(int i) override;
    void readRow(RowStore& store, RowStore::RowRef r, int from, int to, int n) override;

private:
    void run(bool unread = false);
    void setClock();
    void describe();
    PgConnection& c_;
    QString text_;
    QByteArray utf8_;
    QStringList keys_, spelled_;
    std::vector<QByteArray> values_;
    std::vector<char> isNull_;
    pg_result* res_ = nullptr;
    int row_ = -1, rows_ = 0;
    bool ran_ = false;
    bool writesOnly_ = false;  // an INSERT, UPDATE or DELETE without RETURNING
    // Per column: how a value is read (0 text, 1 integer, 2 real, 3 flag, 4 numeric).
    std::vector<unsigned char> kinds_;
    std::vector<QString> names_;
    std::vector<ColumnOrigin> origins_;
};

class PgConnection final : public Connection {
public:
    // Connects with a libpq URL (postgresql://...) and the time limits of PgLink.h; the password,
    // when the server asks for one, comes from libpq's own means (~/.pgpass, PGPASSWORD). DbError
    // in the shop's words when the server cannot be reached or refuses.
    explicit PgConnection(const QString& url);
    ~PgConnection() override;
    Backend backend() const override { return Backend::Postgres; }
    std::unique_ptr<Cursor> prepare(const QString& sql, QString* tail) override;
    void execScript(const QString& sql) override;
    bool inTransaction() const override { return inTransaction_; }
    void begin(Database::Hold hold) override;
    void commit() override;
    void rollback() noexcept override;
    int changes() override;
    int64_t lastInsertId() override;
    std::optional<int64_t> changesLater() override;
    int changesOf(int64_t ticket) override;
    void sendWaiting() override;
    int64_t roundTrips() const override { return link_->roundTrips(); }
    int64_t schemaVersion() override { return schemaVersion_; }
    std::optional<std::vector<sql::ColumnType>> tableColumns(const QString& table) override;

    // Runs one statement with text parameters; the result is the caller's. Throws DbError. A
    // connection found lost before it is sent is made again first, without a word; outside a
    // transaction a read (or an operation's BEGIN) that finds it lost on the way is sent once
    // more on a new one, since it changed nothing. Inside a transaction a lost connection fails
    // the operation with the lost-connection message.
    pg_result* run(const QByteArray& text, const std::vector<QByteArray>& values,
                   const std::vector<char>& isNull);
    // Inside a transaction: keeps a statement whose answer nobody reads, to go to the server
    // with the next one that needs an answer (or the COMMIT). Outside one it runs now.
    void sendLater(const QByteArray& text, const std::vector<QByteArray>& values,
                   const std::vector<char>& isNull);
    // The table and column of a result column (by the table's oid and the column's number).
    struct TableInfo {
        QString name;
        QHash<int, QString> columns;
    };
    const TableInfo* tableInfo(unsigned oid);
    unsigned citextOid() const { return citextOid_; }
    void setChanges(int n) { changes_ = n; }
    // A URL that carries a password is refused: the password stays in libpq's own files.
    static void checkUrl(const QString& url);
    // A URL as the shop wrote it (a host list and all), without anything secret in it.
    static QString shown(const QString& url);
    // The limits this connection carries (test seam and the README's promise).
    const ConnectionLimits& limits() const { return link_->limits(); }

private:
    [[noreturn]] void failWith(pg_result* res);
    [[noreturn]] void lost(const QString& why, bool atCommit = false);
    void ensureConnected();
    // `params`: one statement with parameters, else a script; `again`: sent once more on a new
    // connection when the first one breaks on the way (outside a transaction only).
    pg_result* send(const QByteArray& text, const std::vector<QByteArray>& values,
                    const std::vector<char>& isNull, bool params, bool again);
    // A statement going to the server; `ticket` names its count (0: nobody asks), `name` the
    // server's prepared statement it runs as (empty: read and planned as it comes).
    struct Waiting {
        QByteArray text;
        std::vector<QByteArray> values;
        std::vector<char> isNull;
        int64_t ticket = 0;
        QByteArray name;
    };
    // Sends `all` in one pipelined exchange (preparing what is named and not prepared yet on
    // this session) and reads every answer: `results` gets one per statement, as
    // PgLink::exchangeFlight says.
    bool pipeline(const std::vector<const Waiting*>& all, std::vector<pg_result*>& results,
                  QString* why);
    QByteArray nameFor(const QByteArray& text);
    void reconnect();
    // Sends what waits, then `last` (its result returned, the caller's) and the COMMIT when
    // `committing`, in one flight, and reads every answer.
    pg_result* flight(const Waiting* last, bool committing);
    pg_conn* conn() const { return link_->conn(); }
    std::unique_ptr<PgLink> link_;
    bool inTransaction_ = false;
    // Has anything of the transaction (its BEGIN) gone to the server yet?
    bool begun_ = false;
    std::vector<Waiting> waiting_;
    std::optional<DbError> failed_;  // the failure that ended the transaction on the server
    size_t opening_ = 0;  // of them, the BEGIN and the lock
    // The counts of writes sent later, by ticket, in the transaction; the last statement's.
    QHash<int64_t, int> counted_;
    int64_t nextTicket_ = 1;
    int64_t lastTicket_ = 0;  // the last statement's, when it waits or was sent in a flight
    int changes_ = 0;
    int64_t schemaVersion_ = 0;
    unsigned citextOid_ = 0;
    QHash<unsigned, TableInfo> tables_;
    // The server's prepared statements: by text, the names given; those prepared on the
    // session now; texts run once so far; whether the server is to forget them all first.
    QHash<QByteArray, QByteArray> names_;
    QSet<QByteArray> prepared_;
    QSet<QByteArray> seenOnce_;
    int64_t lastName_ = 0;
    bool deallocateAll_ = false;
};

}  // namespace pd::engine
