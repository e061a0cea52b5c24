#pragma once
// The reference side: the same work through the sqlite3 C API, as lean as a careful hand would
// write it. A connection without the serialising mutex (one thread uses it), set up like the
// engine's own connection; statements prepared once; rows read where they lie.
#include <QString>
#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace pd::bench::raw {

class Connection {
public:
    // Opens the file read-write. `like`, when given, is the engine's connection: its page cache
    // size, memory mapping and synchronous mode are taken over, and when the engine's opening
    // has filled its page cache (it walks every page to check the file) this connection walks
    // them too, so that both sides start from the same cache.
    explicit Connection(const QString& path, sqlite3* like = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }
    void exec(const char* sql);
    int64_t number(const char* sql);  // first column of the first row

private:
    sqlite3* db_ = nullptr;
};

// The first column of the first row of a statement on any connection.
int64_t number(sqlite3* db, const char* sql);

// Whether the engine's connection came out of its opening with its page cache filled.
bool cacheFilledAtOpening(sqlite3* engine);

class Statement {
public:
    Statement(Connection& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return st_; }
    int parameter(const char* name) const;               // its index, looked up once by the caller
    int column(const char* name) const;                  // -1 when the statement has no such column
    void bindText(int index, const std::string& value);  // the value must outlive the step
    void bindInt(int index, int64_t value);
    bool step();  // true for a row
    void run();   // steps a statement that returns no rows, then resets it
    void reset();

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// Every column of every row read where it lies (numbers as numbers, texts as pointer and
// length), nothing copied, and three money columns summed as they pass: a job's total, its
// prepayment and its payment, with what each job still owes (never less than nothing).
struct StepThrough {
    int64_t rows = 0;
    uint64_t checksum = 0;  // keeps the reads from being optimised away
    int64_t sums[3] = {0, 0, 0};
    int64_t owed = 0;
};
StepThrough stepThrough(Statement& st, const int sumColumns[3]);

}  // namespace pd::bench::raw
