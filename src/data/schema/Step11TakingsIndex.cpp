// Step 6: the index the takings of a range of days are summed by (the day close, and the business
// charts' days, months and operators): the money journal by day, booked to an account or not,
// kind, operator and amount. An older file gets it here; its rows stay as they are. (The index
// as it was then: the step of the payment means puts one with the means in its place.)
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {

void step11TakingsIndex(Database& db) {
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ZAcc_by_day_kind ON ZAcc (aDate, aOnAccount, "
                           "aKind, oCode, aSumMoney);\n"));
}

}  // namespace pd::schema
