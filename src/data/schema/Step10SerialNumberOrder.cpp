// Step 8: the lists of jobs run by serial number as numbers (1, 2, ..., 10; a 12-digit number of
// a dated scheme after the shorter ones): the indexes that order open and archived jobs so, on
// an older file. Its rows stay as they are.
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {

void step10SerialNumberOrder(Database& db) { db.exec(serialNumberOrderIndexScript()); }

}  // namespace pd::schema
