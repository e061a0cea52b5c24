#pragma once
// A five-year shop of any size for the benchmarks, made through the program's own schema:
// member customers of every price type (some on monthly credit, most with a birthday), a
// catalogue of every category letter with stock on the retail goods, open, archived and
// returned jobs of one to six lines, a money record for every payment, monthly settlements,
// reminders, stock-in records and the login log. The same recipe always gives the same file.
//
//     pd::bench::ShopRecipe recipe;              // 200,000 archived jobs, 10,000 customers, 5,000
//     items recipe.archivedJobs = pd::bench::parseJobCount("1m"); QString folder =
//     pd::bench::ensureShop(recipe);   // holds DSDB.mdb, made once and cached
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace pd::bench {

struct ShopRecipe {
    int archivedJobs = 200000;
    int customers = 10000;
    int items = 5000;
    uint64_t seed = 20260317;
    // The last day the shop worked; the five years end with it and the benchmarks work the
    // morning after (now()).
    QDate lastDay{2026, 3, 16};
    int years = 5;

    QDateTime now() const;  // the day after lastDay, 10:30
    // The cached shop's folder name: the sizes, the seed and a fingerprint of the schema and of
    // the generator, so that changing either makes a new shop instead of reusing a stale one.
    QString key() const;
};

// How many rows each table of a shop holds.
struct ShopCounts {
    qint64 customers = 0, creditCustomers = 0, birthdays = 0, items = 0, stockItems = 0;
    qint64 openJobs = 0, openLines = 0, archivedJobs = 0, archivedLines = 0;
    qint64 returnedJobs = 0, returnedLines = 0, moneyRecords = 0, reminders = 0;
    qint64 monthPays = 0, stockIns = 0, useLog = 0, operators = 0;
    QString summary() const;  // one line per table, for the console
};

// Where generated shops are kept: $PHOTODESK_BENCH_SHOPS, else the folder the build chose
// (build-bench/bench-shops).
QString cacheFolder();

// The folder holding the DSDB.mdb of this shop, generated into the cache first if it is not
// there yet (written under a temporary name and renamed, so a half-made file is never used).
QString ensureShop(const ShopRecipe& recipe);

// Writes a new shop into `databasePath` (a file that must not exist yet).
void generateShop(const QString& databasePath, const ShopRecipe& recipe);

ShopCounts countShop(const QString& databasePath);

// What is wrong with a generated shop (totals that are not the sum of their lines, jobs without
// lines, malformed dates, a category or price type missing, ...); empty when it is sound.
QStringList verifyShop(const QString& databasePath);

// "20k", "200K", "1m", "1000000" -> archived jobs; 0 when not a size.
int parseJobCount(const QString& text);
QString jobCountLabel(int jobs);  // 20000 -> "20k", 1000000 -> "1M"

}  // namespace pd::bench
