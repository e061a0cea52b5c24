#pragma once
// The hold that keeps desks from opening the shop's file while a restore puts a copy in its
// place. A restore may replace the file only when no other desk has it open, and that must stay
// true from its last look at the desks until the copy is in place: a desk that opened the file
// in between would go on writing into the file replaced, its work in neither file.
//
// The hold is a lock on a small file beside the database (".DSDB.mdb.hold", made once, the
// owner's only, never removed). Every desk holds it shared from before it opens the database
// until its row in Desk is stored (the data module does it); a restore holds it alone from its
// last look at the desks until the copy is in place and opened once. So a desk is either seen
// by that last look, or opens the copy; a desk starting during a restore waits for it, and is
// refused with a message when the restore takes longer than kWaitMs.
//
// The lock is an open file description lock (fcntl F_OFD_SETLK): it works between computers on
// a shared folder as SQLite's own locks do, and between two desks of one process.
#include <QString>

namespace pd {

class OpeningHold {
public:
    enum class Kind {
        Opening,  // a desk opening the file: shared with other desks opening
        Restore,  // a restore replacing the file: alone
    };
    static constexpr int kWaitMs = 15000;

    // The hold's file beside the database file.
    static QString holdFileOf(const QString& databasePath);
    // Where a restore stages its copy beside the database before renaming it into place.
    static QString stagedCopyOf(const QString& databasePath);

    // Takes the hold, waiting (Database::pauseForLock, the test seam included) while the other
    // kind holds it, up to kWaitMs; then DbError (Cause::Busy) saying why. An opening whose
    // hold file cannot be made (a read-only folder) goes on without it: the opening refuses
    // such a folder itself; a restore is refused.
    OpeningHold(const QString& databasePath, Kind kind);
    ~OpeningHold();
    OpeningHold(const OpeningHold&) = delete;
    OpeningHold& operator=(const OpeningHold&) = delete;

    // Lets go before the end of its life (once the copy is open and recorded).
    void release();
    bool isHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace pd
