// What opening the shop's database costs once it holds five years of work: 200,000 archived
// jobs with three lines each, their money records and 3,000 customers (about 90 MB). The
// opening reads the header and the password row, checks every page for damage (SQLite's quick
// check) and tries a write it undoes; the quick check alone is measured beside it.
// The file stays in the page cache between iterations: the figures are of a warm start.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <string>

#include "data/Database.h"
#include "data/Schema.h"
#include "support/Smoke.h"

namespace {

// 200,000 archived jobs; a smoke run (--smoke) makes a small shop.
int kArchivedJobs = 200000;
constexpr int kLinesPerJob = 3;

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void fill(sqlite3* h, const char* sql, int rows, void (*bind)(sqlite3_stmt*, int)) {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), h);
    for (int i = 0; i < rows; ++i) {
        bind(st, i);
        check(sqlite3_step(st), h);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

std::string batch(int job) { return std::to_string(100000000 + job); }

struct Shop {
    QTemporaryDir dir;
    QString path;

    Shop() {
        // PHOTODESK_BENCH_SHOP keeps the generated shop between runs (made when missing).
        path = qEnvironmentVariable("PHOTODESK_BENCH_SHOP", dir.filePath(QStringLiteral("DSDB.mdb")));
        if (QFile::exists(path)) return;
        pd::Database db;
        db.create(path);
        pd::schema::create(db, QString());
        sqlite3* h = db.handle();
        check(sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr), h);
        fill(h,
             "INSERT INTO BusinessMainBAK(bBatchCode, cCode, cName, cPriceType, cDiscount, "
             "cIfChalkItUp, bAcceptDate, bAcceptTime, bGetTime, bSumMoney, bBeforePay, oCode, bHint, "
             "bMemo, cjname, jfname, dnname, syname, oCode_, bGetTime_, bPay, bIfOpenNation, "
             "bIfOpenArea) VALUES (?1, ?2, '张三丰', '会员价', 10, 0, ?3, '09:35', '明天上午', ?4, "
             "0, '01', 1, '', '王冲', '李机', '赵电', '', '02', ?3 || ' 10:00:00', ?4, 0, 1)",
             kArchivedJobs, [](sqlite3_stmt* st, int i) {
                 const std::string code = batch(i), customer = "VIP" + std::to_string(i % 3000);
                 char date[16];
                 std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 20 + i % 6, 1 + i % 12,
                               1 + i % 28);
                 sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_text(st, 2, customer.c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_text(st, 3, date, -1, SQLITE_TRANSIENT);
                 sqlite3_bind_int64(st, 4, 10000LL * (i % 500) + 5000);
             });
        fill(h,
             "INSERT INTO BusinessSecBAK(bBatchCode, sCode, sName, bNumber, sUnit, bPrice, bMoney, "
             "bPress, bMemo) VALUES (?1, ?2, '胶卷冲洗服务', 2, '卷', 100000, 200000, 0, '')",
             kArchivedJobs * kLinesPerJob, [](sqlite3_stmt* st, int i) {
                 const std::string code = batch(i / kLinesPerJob);
                 const std::string item = "T" + std::to_string(100 + i % 50);
                 sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_text(st, 2, item.c_str(), -1, SQLITE_TRANSIENT);
             });
        fill(h,
             "INSERT INTO ZAcc(aBatchCode, aDate, aTime, aSumMoney, oCode, cCode, aIfOpenNation, "
             "aIfOpenArea) VALUES (?1, '2024-01-03', '10:00', ?2, '01', ?3, 0, 1)",
             kArchivedJobs, [](sqlite3_stmt* st, int i) {
                 const std::string code = batch(i), customer = "VIP" + std::to_string(i % 3000);
                 sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_int64(st, 2, 10000LL * (i % 500) + 5000);
                 sqlite3_bind_text(st, 3, customer.c_str(), -1, SQLITE_TRANSIENT);
             });
        fill(h, "INSERT INTO Customer(cCode, cName, cPriceType) VALUES (?1, '顾客', '会员价')", 3000,
             [](sqlite3_stmt* st, int i) {
                 const std::string customer = "VIP" + std::to_string(i);
                 sqlite3_bind_text(st, 1, customer.c_str(), -1, SQLITE_TRANSIENT);
             });
        check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h);
        db.close();
    }
};

Shop& shop() {
    static Shop s;
    return s;
}

// The whole opening the program does at start-up.
void BM_OpenShop(benchmark::State& state) {
    const QString path = shop().path;
    for (auto _ : state) {
        pd::Database db;
        db.open(path);
        benchmark::DoNotOptimize(db.isOpen());
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// The damage check alone, on a connection opened with the C API.
void BM_QuickCheck(benchmark::State& state) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(shop().path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr), h);
        check(sqlite3_step(st), h);
        benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
}

}  // namespace

BENCHMARK(BM_OpenShop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = pd::bench::takeSmokeOption(argc, argv);
    if (smoke) kArchivedJobs = pd::bench::kSmokeJobs;
    shop();  // made before the clock starts
    return pd::bench::runGoogleBenchmarks(argc, argv, smoke) > 0 ? 0 : 1;
}
