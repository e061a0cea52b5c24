// Step 4: several desks on one shop file. Each running program has a row in Desk, and the
// pending lines it saves carry its key, so no desk sees, renumbers or clears another's. Lines
// an older file still holds belong to no desk: the first desk to open clears them, as the
// program always cleared what a run left behind.
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaChange.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {

void step04PendingLinesPerDesk(Database& db) {
    addTableIfMissing(db, QStringLiteral("Desk"));
    addColumnIfMissing(db, QStringLiteral("BusinessSec_Temp"), QStringLiteral("bDeskKey"));
    addIndexes(db, pendingLinesByDeskScript());
}

}  // namespace pd::schema
