#pragma once
// A consistent copy of the shop's file made while the other desks go on writing: SQLite's online
// backup, a few hundred pages at a time, each step under a read lock of its own that is let go
// before the next. A desk committing meanwhile waits for one step at most (well under a
// millisecond from the page cache) instead of the whole copy, and is never refused.
//
// A commit of another connection between two steps makes SQLite start the copy again, so that
// it stays a copy of one moment. When the copy keeps being started again for `wholeAfterMs`,
// the rest is copied in one step: the desks then wait for that one, once, rather than the copy
// never ending.
#include <sqlite3.h>

#include <atomic>
#include <functional>

namespace pd::engine {

struct SteppedCopy {
    static constexpr int kPagesPerStep = 256;
    static constexpr int kWholeAfterMs = 5000;

    // Asked before a step refused because a desk holds the file is tried again: `attempt`
    // counts the refusals in a row from 0, `waitedMs` the time they have taken. False gives up.
    std::function<bool(int attempt, long long waitedMs)> pauseWhileBusy;
    // Set (from any thread) to stop between two steps; the copy then ends with SQLITE_INTERRUPT.
    const std::atomic<bool>* cancel = nullptr;
    int pagesPerStep = kPagesPerStep;
    int wholeAfterMs = kWholeAfterMs;

    // Copies the "main" database of `source` into that of `dest`. SQLITE_OK when the copy is
    // whole, else the failing code (SQLITE_BUSY when the pause gave up); `dest` is then to be
    // thrown away.
    int run(sqlite3* dest, sqlite3* source) const;
};

}  // namespace pd::engine
