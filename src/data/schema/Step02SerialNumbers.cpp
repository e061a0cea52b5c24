// Step 2: a serial number belongs to one job across the open and the archived jobs. Before it, a
// number could be taken in again while an archived job held it, and the open job could then
// never be settled. Numbers already doubled in an older file stay as they are (refusing to open
// the shop's file would help no one); the triggers keep new ones from arising.
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {

void step02SerialNumbersAcrossTables(Database& db) {
    db.exec(db.onServer() ? serverSerialNumberTriggerScript() : serialNumberTriggerScript());
}

}  // namespace pd::schema
