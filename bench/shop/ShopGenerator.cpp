/*
 * Builds benchmark shops on demand, keeps them in a cache folder, and counts and checks their
 * rows. ensureShop turns a recipe into a folder name and, when no database is there yet, has
 * generateShop plan the shop, create the schema and write the rows into a temporary file that is
 * then renamed. countShop and verifyShop open a finished database read-only and work by SQL alone,
 * so they see what was stored and not what was planned. ensureShop calls neither: a cached shop is
 * returned because its file exists.
 */
#include "shop/ShopGenerator.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

#include "data/Database.h"
#include "data/Schema.h"
#include "shop/ShopPlan.h"
#include "shop/ShopWriter.h"

namespace pd::bench {
namespace {

// Raised whenever the generator writes different rows for the same recipe, so cached shops made
// by an older generator are not taken for new ones.
constexpr int kGeneratorVersion = 3;

// Every generated operator ("admin" is the supervisor) logs in with the password 123456: these
// shops exist only to be measured. The argon2id string of it is fixed, so that the same recipe
// gives the same file byte for byte.
const char* const kOperatorPasswordHash =
    "$argon2id$v=19$m=65536,t=2,p=1$HVPpk/F1AC4O02lxRRIrow$"
    "yA6hckmqr+CoBUQgGzBrlSJplyVnuS26LTDklVd/KsU";

// Hashes the schema script together with every recipe field and the generator version, and keeps
// the first 10 hex digits (40 bits) of the SHA-1. A new recipe field that changes the rows must be
// added here, or two different recipes would share one cached folder.
QString fingerprint(const ShopRecipe& recipe) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(schema::createScript().toUtf8());
    h.addData(QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                  .arg(kGeneratorVersion)
                  .arg(recipe.archivedJobs)
                  .arg(recipe.customers)
                  .arg(recipe.items)
                  .arg(recipe.seed)
                  .arg(recipe.lastDay.toString(Qt::ISODate))
                  .arg(recipe.years)
                  .toUtf8());
    return QString::fromLatin1(h.result().toHex().left(10));
}

// A read-only connection for counting and checking.
class Reader {
public:
    explicit Reader(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.toStdString());
    }
    ~Reader() { sqlite3_close(db_); }
    // Returns the first column of the first row. SQL that does not compile throws, while a step
    // that yields no row gives -1, and a NULL reads as 0. verifyShop depends on this: none()
    // reports -1 as a problem, and some() reports both -1 and 0.
    qint64 number(const char* sql) const {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
        const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

QDateTime ShopRecipe::now() const { return QDateTime(lastDay.addDays(1), QTime(10, 30)); }

// The defaults give shop-200k-c10000-i5000-s20260317- and then the fingerprint. lastDay and years
// are not spelled out in the name; they tell shops apart only through the fingerprint.
QString ShopRecipe::key() const {
    return QStringLiteral("shop-%1-c%2-i%3-s%4-%5")
        .arg(jobCountLabel(archivedJobs))
        .arg(customers)
        .arg(items)
        .arg(seed)
        .arg(fingerprint(*this));
}

// Each arg() fills the lowest-numbered marker still left, so the calls must stay in the order of
// %1 to %17, which is not the order of the struct's fields.
QString ShopCounts::summary() const {
    return QStringLiteral(
               "  customers      %1 (%2 on monthly credit, %3 with a birthday)\n"
               "  items          %4 (%5 stock goods)\n"
               "  open jobs      %6 with %7 lines, %8 reminders\n"
               "  archived jobs  %9 with %10 lines\n"
               "  returned jobs  %11 with %12 lines\n"
               "  money records  %13, monthly settlements %14\n"
               "  stock-ins      %15, login log %16, operators %17")
        .arg(customers)
        .arg(creditCustomers)
        .arg(birthdays)
        .arg(items)
        .arg(stockItems)
        .arg(openJobs)
        .arg(openLines)
        .arg(reminders)
        .arg(archivedJobs)
        .arg(archivedLines)
        .arg(returnedJobs)
        .arg(returnedLines)
        .arg(moneyRecords)
        .arg(monthPays)
        .arg(stockIns)
        .arg(useLog)
        .arg(operators);
}

QString cacheFolder() {
    const QString env = qEnvironmentVariable("PHOTODESK_BENCH_SHOPS");
    if (!env.isEmpty()) return env;
#ifdef PHOTODESK_BENCH_SHOPS_DEFAULT
    return QStringLiteral(PHOTODESK_BENCH_SHOPS_DEFAULT);
#else
    return QDir::temp().filePath(QStringLiteral("photodesk-bench-shops"));
#endif
}

// The plan is complete before the file is created, so a recipe that fails in planning leaves
// nothing on disk. A failure after that can leave a partial file, which the caller has to remove,
// as ensureShop does.
void generateShop(const QString& databasePath, const ShopRecipe& recipe) {
    const plan::Plan p = plan::makePlan(recipe);
    Database db;
    db.create(databasePath);
    schema::create(db, QString());
    plan::writePlan(p, db.handle(), QString::fromLatin1(kOperatorPasswordHash));
    db.close();
}

// Returns at once when the target exists, without opening it. Otherwise the shop is built beside
// the target, in the same folder, so that the final rename stays within one file system.
QString ensureShop(const ShopRecipe& recipe) {
    const QString folder = QDir(cacheFolder()).filePath(recipe.key());
    const QString target = QDir(folder).filePath(QStringLiteral("DSDB.mdb"));
    if (QFileInfo::exists(target)) return folder;
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make the folder " + folder.toStdString());
    // Another run may be making the same shop: each writes its own file, the first rename wins.
    const QString part = target + QStringLiteral(".%1.part").arg(getpid());
    QFile::remove(part);
    std::fprintf(stderr, "generating the shop %s ...\n", qPrintable(recipe.key()));
    QElapsedTimer timer;
    timer.start();
    try {
        generateShop(part, recipe);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // QFile::rename does not overwrite. If another run has stored its file meanwhile, the call
    // fails, this copy is dropped and the other one is used, which is equivalent because the
    // recipe is the same. Only a failure with no target in place is an error.
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        if (!QFileInfo::exists(target))
            throw std::runtime_error("cannot store the shop as " + target.toStdString());
    }
    std::fprintf(stderr, "generated in %.1f s: %s\n", timer.elapsed() / 1000.0, qPrintable(target));
    return folder;
}

ShopCounts countShop(const QString& databasePath) {
    Reader r(databasePath);
    ShopCounts c;
    c.customers = r.number("SELECT count(*) FROM Customer");
    c.creditCustomers = r.number("SELECT count(*) FROM Customer WHERE cIfChalkItUp=1");
    c.birthdays = r.number("SELECT count(*) FROM Customer WHERE cBirthday IS NOT NULL");
    c.items = r.number("SELECT count(*) FROM Service");
    c.stockItems = r.number("SELECT count(*) FROM Service WHERE sCode LIKE 'C%'");
    c.openJobs = r.number("SELECT count(*) FROM BusinessMain");
    c.openLines = r.number("SELECT count(*) FROM BusinessSec");
    c.archivedJobs = r.number("SELECT count(*) FROM BusinessMainBAK");
    c.archivedLines = r.number("SELECT count(*) FROM BusinessSecBAK");
    c.returnedJobs = r.number("SELECT count(*) FROM ReturnMain");
    c.returnedLines = r.number("SELECT count(*) FROM ReturnSec");
    c.moneyRecords = r.number("SELECT count(*) FROM ZAcc");
    c.reminders = r.number("SELECT count(*) FROM Hint");
    c.monthPays = r.number("SELECT count(*) FROM MonthPay");
    c.stockIns = r.number("SELECT count(*) FROM ServiceInput");
    c.useLog = r.number("SELECT count(*) FROM UseLog");
    c.operators = r.number("SELECT count(*) FROM Operation");
    return c;
}

// Collects the problems instead of stopping at the first; a file that cannot be opened or SQL that
// does not compile still throws. none() counts offending rows and expects 0, some() looks for a
// case the shop must contain and wants a value above 0.
QStringList verifyShop(const QString& databasePath) {
    Reader r(databasePath);
    QStringList problems;
    auto none = [&](const QString& what, const QString& sql) {
        const qint64 n = r.number(sql.toUtf8().constData());
        if (n != 0) problems << QStringLiteral("%1: %2").arg(what).arg(n);
    };
    auto some = [&](const QString& what, const QString& sql) {
        if (r.number(sql.toUtf8().constData()) <= 0) problems << what;
    };
    // Each place of jobs, its header table (%1) with its lines (%2).
    const char* const places[3][2] = {{"BusinessMain", "BusinessSec"},
                                      {"BusinessMainBAK", "BusinessSecBAK"},
                                      {"ReturnMain", "ReturnSec"}};
    // %1 and %2 become table names, which SQL cannot take as bound parameters. The first check
    // says IS NOT rather than <> because sum() over no lines is NULL: <> would then yield NULL and
    // skip the job, while IS NOT counts it.
    const char* const perPlace[3][2] = {
        {"%1 jobs whose total is not the sum of their lines",
         "SELECT count(*) FROM %1 m WHERE bSumMoney IS NOT (SELECT sum(bMoney) FROM %2 s WHERE "
         "s.bBatchCode=m.bBatchCode)"},
        {"%1 jobs without one to six lines",
         "SELECT count(*) FROM %1 m WHERE (SELECT count(*) FROM %2 s WHERE "
         "s.bBatchCode=m.bBatchCode) NOT BETWEEN 1 AND 6"},
        {"%1 jobs with a malformed intake date or time",
         "SELECT count(*) FROM %1 WHERE bAcceptDate NOT GLOB "
         "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]' OR bAcceptTime NOT GLOB "
         "'[0-2][0-9]:[0-5][0-9]'"},
    };
    for (const auto& place : places) {
        const QString header = QLatin1String(place[0]), lines = QLatin1String(place[1]);
        for (const auto& check : perPlace)
            none(QString::fromLatin1(check[0]).arg(header),
                 QString::fromLatin1(check[1])
                     .replace(QLatin1String("%1"), header)
                     .replace(QLatin1String("%2"), lines));
    }
    none("serial numbers both open and archived",
         "SELECT count(*) FROM BusinessMain m JOIN BusinessMainBAK b USING (bBatchCode)");
    none("archived pickups that are not date-times",
         "SELECT count(*) FROM BusinessMainBAK WHERE bGetTime_ NOT GLOB "
         "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'");
    none("archived jobs paid more than they cost",
         "SELECT count(*) FROM BusinessMainBAK WHERE bSumMoney-bBeforePay-bPay < 0");
    // Without credit, bPay is either 0 or the whole rest: for a job of 300000 with 100000 prepaid,
    // 0 and 200000 pass and 50000 is reported.
    none("non-credit archived jobs paid in part",
         "SELECT count(*) FROM BusinessMainBAK WHERE cIfChalkItUp=0 AND bPay<>0 AND "
         "bPay<>bSumMoney-bBeforePay");
    none("money records of jobs not in the archive",
         "SELECT count(*) FROM ZAcc z WHERE NOT EXISTS (SELECT 1 FROM BusinessMainBAK b WHERE "
         "b.bBatchCode=z.aBatchCode)");
    none("reminders of jobs not open",
         "SELECT count(*) FROM Hint h WHERE NOT EXISTS (SELECT 1 FROM BusinessMain m WHERE "
         "m.bBatchCode=h.bBatchCode)");
    none("lines of items not in the catalogue",
         "SELECT count(*) FROM BusinessSecBAK s WHERE NOT EXISTS (SELECT 1 FROM Service i WHERE "
         "i.sCode=s.sCode)");
    none("stock on goods other than retail goods",
         "SELECT count(*) FROM Service WHERE sCode NOT LIKE 'C%' AND sNumber<>0");
    // The counter holds the next serial to give, so it must lie above the highest one in all three
    // header tables: with jobs up to 100000003 a counter of 100000003 is reported and 100000004
    // passes. The casts compare the texts as numbers.
    none("a serial number the counter would give again",
         "SELECT count(*) FROM Config c WHERE CfgName='_batchcode' AND CAST(CfgValue AS INTEGER) "
         "<= (SELECT max(CAST(bBatchCode AS INTEGER)) FROM (SELECT bBatchCode FROM BusinessMain "
         "UNION ALL SELECT bBatchCode FROM BusinessMainBAK UNION ALL SELECT bBatchCode FROM "
         "ReturnMain))");
    for (const char* letter : {"T", "D", "R", "C", "S"})
        some(QStringLiteral("no archived line of category %1").arg(QLatin1String(letter)),
             QStringLiteral("SELECT count(*) FROM BusinessSecBAK WHERE sCode LIKE '%1%'")
                 .arg(QLatin1String(letter)));
    for (const char* type : plan::kPriceTypes)
        some(QStringLiteral("no customer of the price type %1").arg(QString::fromUtf8(type)),
             QStringLiteral("SELECT count(*) FROM Customer WHERE cPriceType='%1'")
                 .arg(QString::fromUtf8(type)));
    some("no credit customer", "SELECT count(*) FROM Customer WHERE cIfChalkItUp=1");
    some("no unsettled credit job",
         "SELECT count(*) FROM BusinessMainBAK WHERE cIfChalkItUp=1 AND bPay=0");
    some("no job left owing",
         "SELECT count(*) FROM BusinessMainBAK WHERE cIfChalkItUp=0 AND bSumMoney>bBeforePay+bPay");
    some("no prepaid job", "SELECT count(*) FROM BusinessMainBAK WHERE bBeforePay>0");
    // Looks for the words Writer::jobMemo puts in the memo of a repaid job; the two texts must
    // change together.
    some("no repayment",
         "SELECT count(*) FROM BusinessMainBAK WHERE bMemo LIKE '%真正的取件日期:%'");
    // Money is stored in ten-thousandths of a yuan, so a fen is 100 units: 12345 leaves 45 and
    // counts, 12300 does not.
    some("no amount in parts of a fen",
         "SELECT count(*) FROM BusinessSecBAK WHERE bMoney % 100 <> 0");
    some("no monthly settlement", "SELECT count(*) FROM MonthPay");
    some("no stock-in", "SELECT count(*) FROM ServiceInput");
    some("no login log", "SELECT count(*) FROM UseLog");
    // Within a month: in a small shop the last weeks' jobs may all be open still.
    some("no five years",
         "SELECT julianday(max(bAcceptDate))-julianday(min(bAcceptDate)) > 365*5-30 FROM "
         "BusinessMainBAK");
    return problems;
}

// Takes one k or m suffix in either case after a decimal number: "1.5k" gives 1.5 * 1000 = 1500.
// The suffix is cut off before the conversion, so a lone "k" leaves an empty text and returns 0.
// Results above 100,000,000 are refused, which also keeps them within int.
int parseJobCount(const QString& text) {
    QString t = text.trimmed().toLower();
    qint64 factor = 1;
    if (t.endsWith(QLatin1Char('k')))
        factor = 1000;
    else if (t.endsWith(QLatin1Char('m')))
        factor = 1000000;
    if (factor != 1) t.chop(1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || v <= 0 || v * factor > 100000000) return 0;
    return int(v * factor);
}

// Millions are tested first, since they divide by 1000 too. The label is never rounded: 1500000
// becomes "1500k" and 1234 stays "1234", so different sizes get different names.
QString jobCountLabel(int jobs) {
    if (jobs % 1000000 == 0) return QStringLiteral("%1M").arg(jobs / 1000000);
    if (jobs % 1000 == 0) return QStringLiteral("%1k").arg(jobs / 1000);
    return QString::number(jobs);
}

}  // namespace pd::bench
