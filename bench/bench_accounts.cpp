// The business query over an archive of 200,000 jobs with three lines each:
//  - opening the window: every archived job listed and totalled (the engine reads the list);
//  - the business report's first page, laid out and drawn as the preview shows it (the goal is
//    under 2 s), and the memory that takes beyond the list;
//  - counting every page, as the preview does while the operator looks, with its peak memory
//    (which must not grow with the archive: pages are laid out and dropped).
// Peak memory from VmHWM, reset before each measured step.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>

#include "accounts/BusinessQuery.h"
#include "accounts/ListTotals.h"
#include "accounts/ZAccReport.h"
#include "data/DataModule.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "report/PageSource.h"
#include "support/Smoke.h"

namespace {

// 200,000 archived jobs; a smoke run (--smoke) makes a small shop.
int kJobs = 200000;
constexpr int kLinesPerJob = 3;

// Finds the first line beginning with `key`, colon included, and steps past the key and one
// separator. std::stol skips the remaining padding and stops before the unit, so "VmRSS:   5120
// kB" gives 5120. The result is -1 when no line matches or the file can't be opened.
long readKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k(key);
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0) return std::stol(line.substr(k.size() + 1));
    return -1;
}

// Writing 5 makes Linux lower VmHWM to the current resident size. The temporary stream closes at
// the end of the statement, so the write is through before the caller goes on.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Accepts SQLITE_DONE and SQLITE_ROW too, so that it can wrap sqlite3_step as well as prepare and
// exec.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        abort();
    }
}

// Members are destroyed in reverse order, so `dm` goes before `dir` removes the temporary folder:
// keep `dir` declared first.
struct Shop {
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<pd::TDM> dm;

    Shop() {
        // PHOTODESK_BENCH_SHOP keeps the shop between runs (made when its DSDB.mdb is missing).
        folder = qEnvironmentVariable("PHOTODESK_BENCH_SHOP", dir.path());
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("DSDB.mdb"));
        // Only the file's existence is looked at, so a kept shop has the job count of the run that
        // made it, whatever kJobs is now.
        if (!QFile::exists(path)) make(path);
        dm = std::make_unique<pd::TDM>(folder);
    }

    static void make(const QString& path) {
        pd::Database db;
        db.create(path);
        pd::schema::create(db, QString());
        sqlite3* h = db.handle();
        // One transaction holds all the inserts. Without it each would commit on its own: 800,000
        // commits for 200,000 jobs.
        check(sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr), h);
        sqlite3_stmt* job = nullptr;
        check(
            sqlite3_prepare_v2(
                h,
                "INSERT INTO BusinessMainBAK(bBatchCode, cCode, cName, cPriceType, cDiscount, "
                "cIfChalkItUp, bAcceptDate, bAcceptTime, bGetTime, bSumMoney, bBeforePay, oCode, "
                "bHint, bMemo, cjname, jfname, dnname, syname, oCode_, bGetTime_, bPay, "
                "bIfOpenNation, bIfOpenArea) VALUES (?1, ?2, '张三丰', '会员价', 10, ?3, ?4, "
                "'09:35', '明天上午', ?5, ?6, '01', 0, '', '王冲', '', '', '', '02', ?7, ?8, 0, 0)",
                -1, &job, nullptr),
            h);
        sqlite3_stmt* line = nullptr;
        check(
            sqlite3_prepare_v2(h,
                               "INSERT INTO BusinessSecBAK(bBatchCode, sCode, sName, bNumber, "
                               "sUnit, bPrice, bMoney, bPress, bMemo) VALUES (?1, ?2, '数码冲印', "
                               "?3, '张', 25000, ?4, 0, '')",
                               -1, &line, nullptr),
            h);
        for (int i = 0; i < kJobs; ++i) {
            // Starting from 100000000 keeps the codes at nine digits, so their text order is also
            // their numeric order.
            const std::string code = std::to_string(100000000 + i);
            const std::string customer = "VIP" + std::to_string(i % 3000);
            char date[16], stamp[24];
            // Days stop at 28 so that every month has them. Job 100 gives 2024-05-17: 20 + 100 %
            // 6, 1 + 100 % 12, 1 + 100 % 28.
            snprintf(date, sizeof date, "20%02d-%02d-%02d", 20 + i % 6, 1 + i % 12, 1 + i % 28);
            snprintf(stamp, sizeof stamp, "%s 1%d:2%d:00", date, i % 10, i % 10);
            // Runs from 75000 to 5065000. The smallest total is above the largest prepayment,
            // 60000, so the amount paid below can't go negative.
            const int64_t total = 10000LL * (i % 500) + 75000;
            // SQLITE_TRANSIENT makes SQLite copy the text: a binding survives sqlite3_reset, but
            // these strings end with each pass.
            sqlite3_bind_text(job, 1, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(job, 2, customer.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(job, 3, i % 10 == 0);
            sqlite3_bind_text(job, 4, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(job, 5, total);
            sqlite3_bind_int64(job, 6, 10000LL * (i % 7));
            sqlite3_bind_text(job, 7, stamp, -1, SQLITE_TRANSIENT);
            // Every fourth job is left unpaid and the others are settled exactly. Job 4 has total
            // 115000, prepaid 40000 and paid 0, so 75000 is owed; job 5 has 125000, 50000 and
            // 75000, so nothing is.
            sqlite3_bind_int64(job, 8, i % 4 == 0 ? 0 : total - 10000LL * (i % 7));
            check(sqlite3_step(job), h);
            // A statement that has been stepped refuses new bindings until it is reset, and the
            // results of the bind calls are not checked.
            sqlite3_reset(job);
            for (int l = 0; l < kLinesPerJob; ++l) {
                const std::string item = "D00" + std::to_string(l);
                sqlite3_bind_text(line, 1, code.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(line, 2, item.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(line, 3, 1 + l);
                sqlite3_bind_int64(line, 4, 25000LL * (1 + l));
                check(sqlite3_step(line), h);
                sqlite3_reset(line);
            }
        }
        sqlite3_finalize(job);
        sqlite3_finalize(line);
        check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h);
    }
};

// Built on the first call, which comes from a benchmark before its timed loop. By then main has
// settled kJobs, and making the shop is not counted in the timings.
Shop& shop() {
    static Shop s;
    return s;
}

// The window's opening: the whole archive listed and totalled.
void BM_ZAcc_OpenList(benchmark::State& state) {
    pd::Query& list = shop().dm->BusinessMainBAK;
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Closed before the base is read, so each pass opens the list anew and the last pass's
        // rows are not wanted in the base.
        list.close();
        const long base = readKb("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        pd::accounts::openAllJobs(list);
        const pd::accounts::ListTotals totals = pd::accounts::account(list);
        benchmark::DoNotOptimize(totals.sumMoney);
        state.PauseTiming();
        // Kept from the first pass that shows growth; later passes may reuse memory the process
        // already holds and would show less.
        if (peak == 0) peak = readKb("VmHWM:") - base;
        state.ResumeTiming();
    }
    state.counters["jobs"] = list.recordCount();
    state.counters["peak_MB"] = double(peak) / 1024.0;
}

// The list is still open if BM_ZAcc_OpenList ran before; when a filter leaves that one out, it is
// opened here, outside the timing.
void openListOnce() {
    pd::Query& list = shop().dm->BusinessMainBAK;
    if (!list.isOpen()) pd::accounts::openAllJobs(list);
}

// From "打印预览" to the first page drawn at the preview's size.
void BM_ZAcc_FirstPage(benchmark::State& state) {
    openListOnce();
    pd::Query& list = shop().dm->BusinessMainBAK;
    pd::accounts::ZAccReport report(*shop().dm, &list);
    // Fixed texts stand in the totals, so no summing enters the measurement.
    report.setTotals(QStringLiteral("记录数:200000"), QStringLiteral("总 金 额:￥0.00"),
                     QStringLiteral("付款总额:￥0.00"), QStringLiteral("欠款总额:￥0.00"));
    list.disableControls();
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The list is already open here, so its rows are part of the base and the counter shows
        // only what the page adds.
        const long base = readKb("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        // Asked for anew in each pass, so the timing includes setting up the pages as well as
        // drawing the first.
        const auto pages = report.pages();
        const auto page = pages->page(0);
        // 96 / 25.4 is 96 dots per inch in dots per millimetre, about 3.78.
        const QImage image = pd::report::renderPage(*page, pages->pageSize(), 96 / 25.4);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        if (peak == 0) peak = readKb("VmHWM:") - base;
        state.ResumeTiming();
    }
    list.enableControls();
    state.counters["peak_MB_beyond_list"] = double(peak) / 1024.0;
}

// Every page laid out once and dropped, as the preview counts them (and as printing walks them).
void BM_ZAcc_CountAllPages(benchmark::State& state) {
    openListOnce();
    pd::Query& list = shop().dm->BusinessMainBAK;
    pd::accounts::ZAccReport report(*shop().dm, &list);
    list.disableControls();
    long peak = 0;
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long base = readKb("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        const auto pages = report.pages();
        count = pages->pageCount();
        // Counting comes first because the last index derives from it; this needs a report of at
        // least one page.
        const auto last = pages->page(count - 1);
        benchmark::DoNotOptimize(last->items.size());
        state.PauseTiming();
        if (peak == 0) peak = readKb("VmHWM:") - base;
        state.ResumeTiming();
    }
    list.enableControls();
    state.counters["pages"] = count;
    state.counters["peak_MB_beyond_list"] = double(peak) / 1024.0;
}

}  // namespace

// The iteration counts are fixed, so the library does not choose its own.
BENCHMARK(BM_ZAcc_OpenList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZAcc_FirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZAcc_CountAllPages)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin on construction. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = pd::bench::takeSmokeOption(argc, argv);
    // Must precede the benchmarks, since shop() reads kJobs when it first makes the archive.
    if (smoke) kJobs = pd::bench::kSmokeJobs;
    return pd::bench::runGoogleBenchmarks(argc, argv, smoke) > 0 ? 0 : 1;
}
