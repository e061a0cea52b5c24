#include "data/engine/SteppedCopy.h"

#include <QElapsedTimer>

namespace pd::engine {

int SteppedCopy::run(sqlite3* dest, sqlite3* source) const {
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
    if (!backup) return sqlite3_extended_errcode(dest);
    QElapsedTimer copying;
    copying.start();
    QElapsedTimer waiting;
    int refusals = 0;
    int rc = SQLITE_OK;
    for (;;) {
        if (cancel && cancel->load()) {
            rc = SQLITE_INTERRUPT;
            break;
        }
        // Past the time limit the rest goes in one step, under one read lock.
        const int pages = copying.elapsed() > wholeAfterMs ? -1 : pagesPerStep;
        rc = sqlite3_backup_step(backup, pages);
        if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
            break;
        }
        if (rc == SQLITE_OK) {
            refusals = 0;
            continue;
        }
        const int primary = rc & 0xff;
        if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED) break;
        // A desk is committing (or holds the file longer): its turn first.
        if (refusals == 0) waiting.start();
        if (!pauseWhileBusy || !pauseWhileBusy(refusals, waiting.elapsed())) break;
        ++refusals;
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_OK && finished != SQLITE_OK) rc = finished;
    return rc;
}

}  // namespace pd::engine
