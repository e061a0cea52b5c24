#pragma once
// Writes a planned shop into a database that already holds the program's tables.
#include "shop/ShopPlan.h"

struct sqlite3;

namespace pd::bench::plan {

// Every row of the plan, through statements prepared once, in the order the shop wrote them
// (so the tables' pages interleave in the file as five years of work leave them).
void writePlan(const Plan& plan, sqlite3* db, const QString& operatorPasswordHash);

}  // namespace pd::bench::plan
