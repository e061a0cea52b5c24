#pragma once
// The schema's version and the numbered steps that bring a file made by an earlier version of
// the program up to date. A file records its version in PRAGMA user_version; a new file starts at
// the current one. Opening an older file runs every step after its version, in order, in one
// transaction: all of them or none. A step that finds a value it cannot carry over refuses, and
// the file stays as it was.
//
// Adding a step: write `void stepNN...(Database&)` in a file of its own beside this one (look at
// Step02SerialNumbers.cpp for the smallest), add it to the list in SchemaSteps.cpp, and put the
// same change into Schema.cpp, which makes new files.
#include <QString>
#include <vector>

namespace pd {
class Database;

namespace schema {

struct Step {
    int version;          // the file's version once the step has run
    const char* purpose;  // for the log and the messages
    void (*run)(Database& db);
};

// Every step, by version (1, 2, ...).
const std::vector<Step>& steps();

// The version of a file made now: the last step's.
int currentVersion();

// The version a file records.
int fileVersion(Database& db);

// Brings an open file of ours up to the current version. Nothing to do for a current file.
// DbError, with the file untouched, when the file is newer than this program or a step cannot
// convert what it finds.
void upgrade(Database& db);

// The steps, each in its own file.
void step01MoneyInTenThousandths(Database& db);
void step02SerialNumbersAcrossTables(Database& db);
void step03AuditTrailAndDayClose(Database& db);
void step04PendingLinesPerDesk(Database& db);
void step05SearchIndexes(Database& db);
void step06FinishedJobsAndNotices(Database& db);
void step07SearchKeys(Database& db);
void step08UniqueOperatorCodes(Database& db);
void step09StockWithDecimals(Database& db);
void step10SerialNumberOrder(Database& db);
void step11TakingsIndex(Database& db);
void step12PaymentMeans(Database& db);

}  // namespace schema
}  // namespace pd
