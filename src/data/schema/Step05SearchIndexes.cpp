// Step 5: the indexes the windows' filters and orders need (the business query's customer, dates
// and operators, goods sales, reminders, the login log, the money journal, monthly payments,
// returns). An older file gets them here; its rows stay as they are.
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaChange.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {

void step05SearchIndexes(Database& db) { addIndexes(db, searchIndexScript()); }

}  // namespace pd::schema
