#pragma once
// One connection to the shop's database file: an SQLite database speaking the Jet dialect the
// statements of the program are written in (see JetDialect.h).
#include <QString>
#include <functional>
#include <memory>

#include "data/DbError.h"

struct sqlite3;

namespace pd {

class Database {
public:
    // How long a statement (and the opening) waits for a lock another desk or program holds
    // while it writes, before it gives up with "busy".
    static constexpr int kBusyWaitMs = 5000;
    // How long a backup keeps trying for a consistent copy while other desks write.
    static constexpr int kBackupWaitMs = 15000;

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file. Fails with DbError (writing nothing) when the file is
    // missing or a folder, is not one of our databases, cannot be read as one (its first page
    // damaged), cannot be written (a read-only file or folder), stays locked by another program
    // longer than kBusyWaitMs, was switched to WAL by another program that still holds it, or
    // when `password` (not empty) does not match the one the database was created with. The
    // opening reads a few pages, whatever the file's size: damage elsewhere in the file is for
    // the check in the background to find (DamageCheck.h). A file in WAL mode is switched back
    // to the rollback journal.
    void open(const QString& path, const QString& password = QString());
    // Creates a new, empty database file marked as one of ours (refuses to overwrite an existing
    // file) and leaves it open; the tables (and the `_dbpassword` row) are written by
    // schema::create.
    void create(const QString& path);
    // Opens a second connection to a shop this program has open already (`location` is that
    // Database's path()), for a window that reads its figures off the window's thread while the
    // desk goes on with its own connection: the file once more (the checks of its opening, the
    // password among them, were made by the first), or the same server. Only SELECTs are run on
    // it. DbError as open() when it cannot.
    void openAlongside(const QString& location);
    void close();
    bool isOpen() const;
    // Is `location` a PostgreSQL server's URL (postgresql://...) rather than a file? open() and
    // create() take either; on a server, create() makes our tables in the database the URL
    // names (refusing one that holds them already).
    static bool isServer(const QString& location);
    bool onServer() const;
    QString path() const;

    // Runs one or more statements that return no rows (schema scripts, fixed deletes).
    void exec(const QString& sql);

    // Copies the whole database, consistently, into `targetPath` with SQLite's online backup,
    // overwriting a file of that name; the copy is its owner's only. It copies a few hundred
    // pages at a time (engine/SteppedCopy.h), so other desks' writes go on meanwhile; a desk
    // holding the file for longer is waited for up to kBackupWaitMs (then DbError, busy).
    // Refused for a database whose writes are refused (damaged).
    void backupTo(const QString& targetPath);

    // From now on nothing is written into the database: every transaction, script and writing
    // statement fails with DbError (Cause::Damaged) saying so, and so does a backup. For a file
    // found damaged: what is written into a damaged file can spread the damage. `detail` is what
    // the check found (the engine's text).
    void refuseWrites(const QString& detail);
    bool refusesWrites() const;
    // The error every refused write raises.
    DbError refusedWrite() const;

    // The embedded file's SQLite handle; null on a server.
    sqlite3* handle() const;
    // The rowid (the counter's value) of the row the last INSERT put in.
    qint64 lastInsertId() const;
    // Is a transaction open on the connection (one the caller's operation began)?
    bool inTransaction() const;
    // Inside a transaction on a server: holds the rows of `table` whose `column` is `value`
    // against every other desk until the transaction ends (SELECT ... FOR UPDATE). On the file
    // the transaction holds the whole file's write lock already: nothing more to do. The names
    // must be our schema's.
    void lockRows(const QString& table, const QString& column, const QString& value);

    // What an operation's transaction holds against the other desks until it ends. On the file
    // every transaction holds the whole file's write lock, whatever it asks for.
    enum class Hold {
        // The whole shop (the server's shop-wide lock taken alone): one such operation at a
        // time, none beside it, so that every re-check it makes holds until it commits. For the
        // operations over many rows or the whole books (the day close, a monthly settlement,
        // the purge, a change of the counter, the schema).
        Shop,
        // Only the rows the operation depends on: it locks them itself before it reads them
        // again (lockRows, the counter's row in readCounter), and what it writes is locked by
        // the writing. Such operations run beside each other; the shop-wide lock is held
        // shared, so that they still wait for an operation holding the shop and it for them.
        Rows,
    };

    // All or nothing: rolls back in the destructor unless commit() was called. A transaction
    // begun while another is still open on the connection is refused with DbError: an
    // operation that needs another's writes calls them inside its own transaction.
    // On a server nothing is sent at the beginning: the BEGIN and the lock go with the
    // operation's first statement, and a write whose answer nobody reads (an INSERT, UPDATE or
    // DELETE run with execSql) goes with the next statement that needs an answer, or with the
    // COMMIT; its failure is thrown there and rolls the whole operation back as it would have.
    class Transaction {
    public:
        explicit Transaction(Database& db, Hold hold = Hold::Shop);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Database& db_;
        bool done_ = false;
    };

    // Sends the statements of the transaction that wait to be sent (see Transaction), so that
    // their failure is thrown here rather than with a later statement. Nothing on the file.
    void sendWaiting();
    // Test seam: how many times this connection has waited for the server's answer (a round
    // trip each); 0 on the file.
    qint64 roundTrips() const;

    // Runs after a transaction was rolled back (the data module re-reads what the windows show,
    // so none keeps rows that were never stored). Must not throw.
    void setAfterRollback(std::function<void()> listener);

    // Test seam: the next statement whose SQL contains `sqlFragment` (case-insensitive) fails
    // with an engine error, as if the disk had gone away part-way through an operation.
    void failNextStatementContaining(const QString& sqlFragment);

    // Test seam: called, instead of sleeping, each time the opening, a statement or a backup
    // waits for a lock another connection holds (`attempt` counts from 0 for each wait);
    // returning false gives the wait up at once. Empty: the real waiting.
    using BusyWaitHook = std::function<bool(int attempt)>;
    static void setBusyWaitHook(BusyWaitHook hook);
    // One pause of a wait for a lock (the test seam's answer, or a sleep that grows like
    // SQLite's own); false once `limitMs` would be passed.
    static bool pauseForLock(int attempt, qint64 waitedMs, int limitMs);

private:
    void openServer(const QString& url, const QString& password, bool creating);
    void dumpServer(const QString& targetPath);
    friend class Query;
    friend class Statement;
    friend class ListSums;
    struct Impl;
    std::unique_ptr<Impl> d;
    std::function<void()> afterRollback_;
};

}  // namespace pd
