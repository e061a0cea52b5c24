// Step 14: a server's indexes carry each row's key besides their columns, as the file's carry the
// rowid, so that a long list read in an index's order (the business query's archive in serial
// order) reads the keys of its rows off the index alone. The file has nothing to change; a
// server's indexes are made again, its rows stay as they are.
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {

void step14ServerIndexesWithRowKey(Database& db) {
    if (db.onServer()) db.exec(serverIndexesWithRowKeyScript());
}

}  // namespace pd::schema
