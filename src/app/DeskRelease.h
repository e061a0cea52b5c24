#pragma once
// A supervisor's release of a desk that stopped answering (its computer asleep or cut off for
// good, the program killed on another computer): its row in Desk and the pending lines typed at
// it go, and the audit trail keeps what they were. Nothing else ever deletes the lines of a desk
// that may come back (data/Desk.h). Offered in the window 收银台 (system menu).
#include <QString>

namespace pd {
class TDM;
}

namespace pd::desks {

// Releases the desk of `key` (another desk's, or pending lines whose desk row is missing): in
// one transaction, with the re-check inside it that the desk is still not running (no heartbeat
// came meanwhile), deletes its pending lines and its row and writes the audit row (kind
// 释放收银台: the desk, its last heartbeat, every line released). Returns how many lines were
// released. DbError when the desk is this one or runs again (refused, nothing changed).
int releaseDesk(TDM& dm, const QString& key);

}  // namespace pd::desks
