#pragma once
// Another desk (or program) on the shop's file, for tests of what one desk does while another
// writes: its own SQLite connection, and the busy-wait seam that lets a test decide, at the
// moment the program waits for the lock, whether the other desk lets go.
//
//     pd::test::OtherDesk other(shop.path("DSDB.mdb"));
//     other.run("BEGIN EXCLUSIVE");
//     pd::test::BusyWaits waits([&](int) { other.run("COMMIT"); return true; });
#include <QFile>
#include <QString>
#include <sqlite3.h>

#include "data/Database.h"

namespace pd::test {

struct OtherDesk {
    sqlite3* db = nullptr;
    explicit OtherDesk(const QString& path) {
        sqlite3_open(QFile::encodeName(path).constData(), &db);
    }
    ~OtherDesk() { sqlite3_close(db); }
    OtherDesk(const OtherDesk&) = delete;
    OtherDesk& operator=(const OtherDesk&) = delete;
    int run(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// While it lives, every wait of the program for a lock runs `hook` instead of sleeping.
struct BusyWaits {
    explicit BusyWaits(Database::BusyWaitHook hook) { Database::setBusyWaitHook(std::move(hook)); }
    ~BusyWaits() { Database::setBusyWaitHook({}); }
    BusyWaits(const BusyWaits&) = delete;
    BusyWaits& operator=(const BusyWaits&) = delete;
};

}  // namespace pd::test
