// Step 4: several desks on one shop file. Each running program has a row in Desk, and the
// pending lines it saves carry its key, so no desk sees, renumbers or clears another's. Lines
// an older file still holds belong to no desk: the first desk to open clears them, as the
// program always cleared what a run left behind.
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"
#include "data/schema/TableRebuild.h"

namespace pd::schema {

void step04PendingLinesPerDesk(Database& db) {
    if (!tablesInFile(db).contains(QStringLiteral("Desk"), Qt::CaseInsensitive))
        db.exec(tableDefinition(QStringLiteral("Desk")));
    if (!columnsInFile(db, QStringLiteral("BusinessSec_Temp"))
             .contains(QStringLiteral("bDeskKey"), Qt::CaseInsensitive))
        db.exec(QStringLiteral("ALTER TABLE BusinessSec_Temp ADD COLUMN %1;")
                    .arg(columnDefinition(QStringLiteral("BusinessSec_Temp"),
                                          QStringLiteral("bDeskKey"))));
    db.exec(pendingLinesByDeskScript());
}

}  // namespace pd::schema
