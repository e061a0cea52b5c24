#pragma once
// The schema's version and the numbered steps that bring a database made by an earlier version of
// the program up to date, a shop's file and a server's database alike. A file records its
// version in PRAGMA user_version, a server's database in its table pd_schema; a new one starts
// at the current version. Opening an older one runs every step after its version, in order, in
// one transaction: all of them or none. A step that finds a value it cannot carry over refuses,
// and the database stays as it was. A server's database is first copied (pg_dump) into Bak.
//
// Adding a step: write `void stepNN...(Database&)` in a file of its own beside this one (look at
// Step05SearchIndexes.cpp for the smallest), add it to the list in SchemaSteps.cpp, and put the
// same change into Schema.cpp, which makes new files, and ServerSchema.cpp, which makes new
// server databases. A step runs on either engine: write it with the helpers of SchemaChange.h
// (tables, columns and indexes as the schema declares them, in each engine's terms), and where
// the engines differ in kind (triggers, a file's table rebuilt) ask db.onServer().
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

// Brings an open database of ours up to the current version. Nothing to do for a current one.
// On a server, a pg_dump copy goes into `copyFolder` first (when one is named; made when
// missing), named DSDB_<yyMMddHHmmss>_v<old version>.dump. DbError, with the database
// untouched, when it is newer than this program, the copy cannot be made, or a step cannot
// convert what it finds.
void upgrade(Database& db, const QString& copyFolder = QString());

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
void step12ServerMoneyColumns(Database& db);
void step13PaymentMeans(Database& db);
void step14ServerIndexesWithRowKey(Database& db);

}  // namespace schema
}  // namespace pd
