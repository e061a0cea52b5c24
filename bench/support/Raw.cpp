/*
 * A thin layer over the sqlite3 C API for the reference measurements. A Connection opens the file
 * and can copy the engine's settings; a Statement is prepared once and reused through bind, step
 * and reset; stepThrough drains one and sums it up. A failed open, prepare, exec or step becomes a
 * std::runtime_error with SQLite's message. Statements must be destroyed before their Connection,
 * because sqlite3_close leaves a connection open while it has unfinalised statements.
 */
#include "support/Raw.h"

#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pd::bench::raw {
namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

}  // namespace

int64_t number(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) fail(db, sql);
    // A statement without a row gives 0, and so does an SQL NULL.
    const int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return v;
}

Connection::Connection(const QString& path, sqlite3* like) {
    // SQLITE_OPEN_CREATE is not among the flags, so a missing file is an error and not a new empty
    // database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. A failed open
        // usually still leaves a handle that has to be closed.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + why);
    }
    sqlite3_busy_timeout(db_, 2000);
    if (like) {
        // The values are written back just as they were read, so the sign of cache_size keeps its
        // meaning: -2000 is a size in KiB, 2000 a number of pages.
        const std::string settings =
            "PRAGMA cache_size=" + std::to_string(raw::number(like, "PRAGMA cache_size")) +
            "; PRAGMA mmap_size=" + std::to_string(raw::number(like, "PRAGMA mmap_size")) +
            "; PRAGMA synchronous=" + std::to_string(raw::number(like, "PRAGMA synchronous")) +
            "; PRAGMA temp_store=" + std::to_string(raw::number(like, "PRAGMA temp_store"));
        exec(settings.c_str());
        if (cacheFilledAtOpening(like)) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK)
                fail(db_, "PRAGMA quick_check");
            // The report's rows are dropped; the check runs only for the pages it reads.
            while (sqlite3_step(st) == SQLITE_ROW) {
            }
            sqlite3_finalize(st);
        }
    }
}

// Filled means more than 1 MiB (1,048,576 bytes) of page cache in use. Ask before the engine has
// run other queries, since those fill the cache too.
bool cacheFilledAtOpening(sqlite3* engine) {
    int used = 0, highest = 0;
    sqlite3_db_status(engine, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used > (1 << 20);
}

Connection::~Connection() { sqlite3_close(db_); }

void Connection::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_, sql);
}

int64_t Connection::number(const char* sql) { return raw::number(db_, sql); }

Statement::Statement(Connection& db, const char* sql) : db_(db.get()) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
        fail(db_, sql);
}

Statement::~Statement() { sqlite3_finalize(st_); }

// SQLite wants the name with its prefix, as in ":_oCode"; index 0 is its answer for an unknown
// name.
int Statement::parameter(const char* name) const {
    const int i = sqlite3_bind_parameter_index(st_, name);
    if (i == 0) throw std::runtime_error(std::string("no parameter ") + name);
    return i;
}

int Statement::column(const char* name) const {
    for (int c = 0; c < sqlite3_column_count(st_); ++c)
        if (sqlite3_stricmp(sqlite3_column_name(st_, c), name) == 0) return c;
    return -1;
}

// SQLITE_STATIC makes SQLite keep the pointer and not a copy. A reset leaves the binding in place,
// so the string must stay alive and unchanged for later steps as well.
void Statement::bindText(int index, const std::string& value) {
    sqlite3_bind_text(st_, index, value.data(), int(value.size()), SQLITE_STATIC);
}

void Statement::bindInt(int index, int64_t value) { sqlite3_bind_int64(st_, index, value); }

bool Statement::step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(db_, sqlite3_sql(st_));
    return false;
}

void Statement::run() {
    step();
    sqlite3_reset(st_);
}

void Statement::reset() { sqlite3_reset(st_); }

// A negative entry in sumColumns, such as column() returns for a missing name, counts as 0.
StepThrough stepThrough(Statement& st, const int sumColumns[3]) {
    StepThrough r;
    sqlite3_stmt* s = st.get();
    const int n = sqlite3_column_count(s);
    while (st.step()) {
        ++r.rows;
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    r.checksum += uint64_t(sqlite3_column_int64(s, c));
                    break;
                case SQLITE_FLOAT: {
                    const double d = sqlite3_column_double(s, c);
                    uint64_t bits;
                    std::memcpy(&bits, &d, sizeof bits);
                    r.checksum ^= bits;
                    break;
                }
                case SQLITE_TEXT: {
                    const unsigned char* t = sqlite3_column_text(s, c);
                    // The text is fetched before its length, the order SQLite asks for so that the
                    // length is that of the UTF-8 form. "abc" adds 3 + 97 = 100.
                    r.checksum += uint64_t(sqlite3_column_bytes(s, c)) + (t ? *t : 0);
                    break;
                }
                default:
                    break;
            }
        }
        int64_t v[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            if (sumColumns[k] >= 0) r.sums[k] += v[k] = sqlite3_column_int64(s, sumColumns[k]);
        // Cut off at zero per row: 100 - 30 - 50 adds 20, while an overpaid 100 - 30 - 90 adds 0
        // and does not lower what the other jobs owe.
        r.owed += std::max<int64_t>(0, v[0] - v[1] - v[2]);
    }
    st.reset();
    return r;
}

}  // namespace pd::bench::raw
