// Step 6: the index the takings of a range of days are summed by (the day close, and the business
// charts' days, months and operators): the money journal by day, booked to an account or not,
// kind, operator and amount. An older file gets it here; its rows stay as they are.
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {

void step11TakingsIndex(Database& db) { db.exec(takingsIndexScript()); }

}  // namespace pd::schema
