#pragma once
// One connection to the shop's database file: an SQLite database speaking the Jet dialect the
// statements of the program are written in (see JetDialect.h).
#include <QString>
#include <memory>

#include "data/DbError.h"

struct sqlite3;

namespace pd {

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file. Fails with DbError (writing nothing) when the file is
    // missing, is not one of our databases, is locked, or when `password` (not empty) does not
    // match the one the database was created with.
    void open(const QString& path, const QString& password = QString());
    // Creates a new, empty database file marked as one of ours (refuses to overwrite an existing
    // file) and leaves it open; the tables (and the `_dbpassword` row) are written by
    // schema::create.
    void create(const QString& path);
    void close();
    bool isOpen() const;
    QString path() const;

    // Runs one or more statements that return no rows (schema scripts, fixed deletes).
    void exec(const QString& sql);

    // Copies the whole database, consistently, into `targetPath` with SQLite's online backup,
    // overwriting a file of that name.
    void backupTo(const QString& targetPath);

    sqlite3* handle() const;

    // All or nothing: rolls back in the destructor unless commit() was called.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Database& db_;
        bool done_ = false;
    };

    // Test seam: the next statement whose SQL contains `sqlFragment` (case-insensitive) fails
    // with an engine error, as if the disk had gone away part-way through an operation.
    void failNextStatementContaining(const QString& sqlFragment);

private:
    friend class Query;
    friend class Statement;
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace pd
