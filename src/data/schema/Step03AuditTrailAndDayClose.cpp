// Step 3: the money journal says which desk operation took each payment and whether it was
// booked to a credit account; the audit trail and the day closes get tables of their own.
// Records older than the step keep an empty kind: nobody can tell any more what they were.
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaChange.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {

void step03AuditTrailAndDayClose(Database& db) {
    for (const QString column : {QStringLiteral("aKind"), QStringLiteral("aOnAccount")})
        addColumnIfMissing(db, QStringLiteral("ZAcc"), column);
    for (const QString table :
         {QStringLiteral("Audit"), QStringLiteral("AuditMoney"), QStringLiteral("DayClose")})
        addTableIfMissing(db, table);
    addIndexes(db, auditIndexScript());
}

}  // namespace pd::schema
