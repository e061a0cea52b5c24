// The engine against the sqlite3 C API doing the same work:
//  - opening the archive of 200,000 jobs ("Select * From BusinessMainBAK Order By bBatchCode"),
//    every row read and kept in memory; peak memory from VmHWM;
//  - the statements of an intake commit with five lines in one transaction.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "data/Database.h"
#include "data/Money.h"
#include "data/Query.h"
#include "data/Schema.h"

namespace {

// Also the modulus that spreads the serial numbers, and the count BM_OpenArchive_Query checks its
// result against. A kept archive with another number of rows makes that benchmark report an error.
constexpr int kArchiveRows = 200000;

// Returns the number after the key in the first line that starts with it: "VmHWM:   2048 kB" gives
// 2048, as stol skips the blanks and stops at the unit. The colon belongs to the key; -1 means no
// such line.
long readKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k(key);
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0) return std::stol(line.substr(k.size() + 1));
    return -1;
}

// Resets the peak resident size, so VmHWM afterwards is the peak of what follows.
void resetPeak() {
    // The temporary stream is closed at the end of the statement, so the reset has reached the
    // kernel before the measured work begins.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Accepts what exec, prepare and step return on success and ends the program on anything else, so
// a benchmark never goes on to time work that failed here.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        abort();
    }
}

// Holds only the path, not a connection: the one that fills the file is local to the constructor,
// and each benchmark opens its own. The temporary directory lives as long as the fixture and takes
// the file with it when it goes.
struct Fixture {
    QTemporaryDir dir;
    QString path;

    Fixture() {
        // PHOTODESK_BENCH_DB keeps the archive between runs (made when the file is missing).
        path = qEnvironmentVariable("PHOTODESK_BENCH_DB", dir.filePath(QStringLiteral("DSDB.mdb")));
        // A kept file is used as it stands, including the jobs that earlier runs committed to it.
        // A change to the data below needs the file deleted first.
        if (QFile::exists(path)) return;
        pd::Database db;
        db.create(path);
        pd::schema::create(db, QString());
        sqlite3* h = db.handle();
        // Ends with the COMMIT at the tail of the last script in this constructor, so the archive,
        // the catalogue and the pending lines are written in one transaction.
        check(sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr), h);
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(
                  h,
                  "INSERT INTO BusinessMainBAK(bBatchCode, cCode, cName, cPriceType, cDiscount, "
                  "cIfChalkItUp, bAcceptDate, bAcceptTime, bGetTime, bSumMoney, bBeforePay, oCode, "
                  "bHint, bMemo, cjname, jfname, dnname, syname, oCode_, bGetTime_, bPay, "
                  "bIfOpenNation, bIfOpenArea) VALUES (?1, ?2, '张三丰', '会员价', 10, 0, ?3, '09:35', "
                  "'明天上午', ?4, ?5, '01', 1, ?6, '王冲', '李机', '赵电', '', '02', ?7, ?8, 0, 1)",
                  -1, &st, nullptr),
              h);
        for (int i = 0; i < kArchiveRows; ++i) {
            // 7919 is prime and does not divide 200000, so the remainders hit every value from 0
            // to 199999 once: codes are unique but not inserted in serial order. Row 1 gets
            // 100007919 and row 26 gets 100005894. The product reaches 1,583,792,081, which fits
            // an int; beyond about 271,000 rows it would not.
            const std::string code = std::to_string(100000000 + (i * 7919) % kArchiveRows);
            const std::string customer = "VIP" + std::to_string(i % 3000);
            char date[16], stamp[24];
            // Days go up to 28 only, so every month has them. The hour and minute digits give
            // times from 10:20 to 19:29.
            snprintf(date, sizeof date, "20%02d-%02d-%02d", 20 + i % 6, 1 + i % 12, 1 + i % 28);
            snprintf(stamp, sizeof stamp, "%s 1%d:2%d:00", date, i % 10, i % 10);
            sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, customer.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 4, 10000LL * (i % 500) + 5000);
            sqlite3_bind_int64(st, 5, 10000LL * (i % 7));
            // Both texts are literals that last as long as the program, so SQLite need not copy
            // them. The other texts sit in buffers that change with each row and are bound as
            // SQLITE_TRANSIENT.
            sqlite3_bind_text(st, 6, i % 5 == 0 ? "还欠款 已补" : "", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 7, stamp, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 8, 10000LL * (i % 300));
            check(sqlite3_step(st), h);
            // Needed before the next row's bindings, which a stepped statement would refuse.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // The catalogue and the pending lines of the intake commit.
        check(sqlite3_exec(h,
                           "INSERT INTO Service(sCode, sName, sNumber) VALUES ('C01','电池',100000000),"
                           "('C02','相册',100000000),('C03','胶卷',100000000),('C04','相框',100000000),"
                           "('C05','卡套',100000000);"
                           "INSERT INTO BusinessSec_Temp(bBatchCode, sCode, sName, bNumber, sUnit, bPrice, "
                           "bMoney, bPress, bMemo) VALUES ('X','C01','电池',2,'节',50000,100000,0,''),"
                           "('X','C02','相册',1,'本',150000,150000,0,''),('X','C03','胶卷',3,'卷',250000,750000,0,''),"
                           "('X','C04','相框',1,'个',300000,300000,1,'急'),('X','C05','卡套',4,'个',5000,20000,0,'');"
                           "COMMIT",
                           nullptr, nullptr, nullptr),
              h);
    }
};

// Built on the first call. That call comes from main, before the benchmarks run, so making the
// archive falls into no measurement.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Shared by both sides, so that they read the same rows in the same order.
const char* kArchiveSql = "Select * From BusinessMainBAK Order By bBatchCode";

void BM_OpenArchive_Query(benchmark::State& state) {
    pd::Database db;
    db.open(fixture().path);
    pd::Query q(db, QStringLiteral("BusinessMainBAK"));
    q.setSql(QString::fromLatin1(kArchiveSql));
    long peak = 0, base = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Drops the rows of the pass before while the clock is stopped; the timed part is the
        // opening alone.
        q.close();
        base = readKb("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
        state.PauseTiming();
        if (peak == 0) peak = readKb("VmHWM:") - base;  // the first open, in a fresh heap
        state.ResumeTiming();
    }
    // Checked after the loop, so the check costs no measured time; the benchmark is then reported
    // as failed instead of giving a figure.
    if (q.recordCount() != kArchiveRows) state.SkipWithError("wrong row count");
    state.counters["rows"] = q.recordCount();
    state.counters["peak_MB"] = double(peak) / 1024.0;
}

// The same rows read with the C API and kept: numbers in one array, texts in one buffer.
void BM_OpenArchive_Raw(benchmark::State& state) {
    sqlite3* h = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error and not a new empty database.
    // fixture() has made the file by the time this call runs.
    sqlite3_open_v2(QFile::encodeName(fixture().path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    // The connection settings the engine uses.
    sqlite3_exec(h, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    long peak = 0, base = 0;
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        base = readKb("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        {
            // Declared inside the block so that each pass starts with empty buffers and has to
            // grow them again, as a first opening does. The peak is read before the block ends,
            // while they are still full.
            std::vector<int64_t> numbers;
            std::vector<uint8_t> types;
            std::string texts;
            rows = 0;
            sqlite3_stmt* st = nullptr;
            check(sqlite3_prepare_v2(h, kArchiveSql, -1, &st, nullptr), h);
            const int n = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++rows;
                for (int c = 0; c < n; ++c) {
                    const int t = sqlite3_column_type(st, c);
                    // Each cell adds one entry to types and one to numbers, whatever its type, so
                    // the cell in row r and column c is at r * n + c in both.
                    types.push_back(uint8_t(t));
                    if (t == SQLITE_INTEGER) {
                        numbers.push_back(sqlite3_column_int64(st, c));
                    } else if (t == SQLITE_FLOAT) {
                        const double v = sqlite3_column_double(st, c);
                        int64_t bits;
                        // Keeps the exact bits of the double in the integer array; a cast would
                        // cut off the fraction.
                        memcpy(&bits, &v, 8);
                        numbers.push_back(bits);
                    } else if (t == SQLITE_TEXT) {
                        const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                        // Asked after sqlite3_column_text, so that it is the length in bytes of
                        // the UTF-8 text just fetched.
                        const int len = sqlite3_column_bytes(st, c);
                        // Packs where the text starts and how long it is into one number: the
                        // length in the low 24 bits, the offset above. Offset 9 with length 3
                        // gives 9 * 16777216 + 3 = 150994947. The offset must be taken before the
                        // append, and a text must stay under 16 MiB.
                        numbers.push_back(int64_t(texts.size()) << 24 | len);
                        texts.append(s, size_t(len));
                    } else {
                        // NULLs and blobs still take a place, so that the positions stay in step;
                        // types tells them from a real zero.
                        numbers.push_back(0);
                    }
                }
            }
            sqlite3_finalize(st);
            benchmark::DoNotOptimize(texts.data());
            state.PauseTiming();
            if (peak == 0) peak = readKb("VmHWM:") - base;
            state.ResumeTiming();
        }
    }
    sqlite3_close(h);
    state.counters["rows"] = double(rows);
    state.counters["peak_MB"] = double(peak) / 1024.0;
}

// --- the intake commit: header, five stock updates, the reminder, five lines copied, counter ---

const char* kHeaderSql =
    "Insert Into BusinessMain(bBatchCode,  cCode,  cName,  cPriceType,  cDiscount,  cIfChalkItUp,  "
    "bAcceptDate,  bAcceptTime,  bGetTime,  bSumMoney,  bBeforePay,  oCode,  bHint,  cjname,  jfname,  "
    "dnname,  syname) Values(:_bBatchcode,:_cCode,:_cName,:_cPriceType,:_cDiscount,:_cIfChalkItUp,"
    ":_bAcceptDate,:_bAcceptTime,:_bGetTime,:_bSumMoney,:_bBeforePay,:_oCode,:_bHint,:_cjname,:_jfname,"
    ":_dnname,:_syname)";
const char* kStockSql = "Update Service Set sNumber=sNumber-:_sNumber Where sCode=:_sCode";
const char* kHintSql =
    "Insert Into Hint(  bBatchCode,  cCode,  cName,  bAcceptTime,  bGetTime,  bSumMoney) "
    "Values(:_bBatchCode,:_cCode,:_cName,:_bAcceptTime,:_bGetTime,:_bSumMoney) ";
// Nothing here empties BusinessSec_Temp, so every commit copies the same five lines, and
// BusinessSec grows by five rows each time. The copies keep the code 'X' of the pending lines, not
// the code of the new job.
const char* kCopyJet =
    "Insert Into BusinessSec Select bBatchCode,sCode,sName,bNumber,sUnit,bPrice,bMoney,bPress,bMemo "
    "From BusinessSec_Temp";
// Names the target columns, since SQLite otherwise fills the table's columns by position and wants
// a value for each.
const char* kCopyRaw =
    "Insert Into BusinessSec(bBatchCode,sCode,sName,bNumber,sUnit,bPrice,bMoney,bPress,bMemo) "
    "Select bBatchCode,sCode,sName,bNumber,sUnit,bPrice,bMoney,bPress,bMemo From BusinessSec_Temp";
const char* kCounterSql = "Update Config Set CfgValue=:_CfgValue Where CfgName='_batchcode'";
const char* kItems[5] = {"C01", "C02", "C03", "C04", "C05"};
// Pairs with kItems by index and repeats the quantities of the pending lines: two of C01, one of
// C02, and so on.
const int kCounts[5] = {2, 1, 3, 1, 4};

// Shared by all the commit benchmarks and raised before use, so the first code is 500000001 and
// none comes twice, even when the library calls a benchmark several times. It starts above the
// archive's codes, which end at 100199999.
int64_t nextCode = 500000000;

void BM_IntakeCommit_Query(benchmark::State& state) {
    pd::Database db;
    db.open(fixture().path);
    pd::Query temp(db, QStringLiteral("Temp"));
    // A fixed moment, the same one the C API side binds as ready-made text.
    const QDateTime now(QDate(2026, 3, 4), QTime(9, 35));
    for (auto _ : state) {
        const QString code = QString::number(++nextCode);
        // Begun and committed within each pass, so the cost of a commit to the file is part of
        // what is measured.
        pd::Database::Transaction t(db);
        temp.setSql(QString::fromLatin1(kHeaderSql));
        temp.bindText(QStringLiteral("_bBatchCode"), code);
        temp.bindText(QStringLiteral("_cCode"), QStringLiteral("VIP7"));
        temp.bindText(QStringLiteral("_cName"), QStringLiteral("张三丰"));
        temp.bindText(QStringLiteral("_cPriceType"), QStringLiteral("会员价"));
        temp.bindInt(QStringLiteral("_cDiscount"), 10);
        temp.bindFlag(QStringLiteral("_cIfChalkItUp"), false);
        temp.bindDate(QStringLiteral("_bAcceptDate"), now.date());
        temp.bindText(QStringLiteral("_bAcceptTime"), QStringLiteral("09:35"));
        temp.bindText(QStringLiteral("_bGetTime"), QStringLiteral("明天上午"));
        // The sum of the five pending lines: 100000 + 150000 + 750000 + 300000 + 20000. The
        // prepayment of 50 yuan is the 500000 units bound on the C API side.
        temp.bindMoney(QStringLiteral("_bSumMoney"), pd::Money::fromUnits(1320000));
        temp.bindMoney(QStringLiteral("_bBeforePay"), pd::Money::fromYuan(50));
        temp.bindText(QStringLiteral("_oCode"), QStringLiteral("01"));
        temp.bindFlag(QStringLiteral("_bHint"), true);
        temp.bindText(QStringLiteral("_cjname"), QStringLiteral("王冲"));
        temp.bindText(QStringLiteral("_jfname"), QString());
        temp.bindText(QStringLiteral("_dnname"), QString());
        temp.bindText(QStringLiteral("_syname"), QString());
        temp.execSql();
        for (int i = 0; i < 5; ++i) {
            temp.setSql(QString::fromLatin1(kStockSql));
            temp.bindInt(QStringLiteral("_sNumber"), kCounts[i]);
            temp.bindText(QStringLiteral("_sCode"), QString::fromLatin1(kItems[i]));
            temp.execSql();
        }
        temp.setSql(QString::fromLatin1(kHintSql));
        temp.bindText(QStringLiteral("_bBatchCode"), code);
        temp.bindText(QStringLiteral("_cCode"), QStringLiteral("VIP7"));
        temp.bindText(QStringLiteral("_cName"), QStringLiteral("张三丰"));
        temp.bindDateTime(QStringLiteral("_bAcceptTime"), now);
        temp.bindDateTime(QStringLiteral("_bGetTime"), now.addDays(1));
        temp.bindMoney(QStringLiteral("_bSumMoney"), pd::Money::fromUnits(1320000));
        temp.execSql();
        temp.setSql(QString::fromLatin1(kCopyJet));
        temp.execSql();
        temp.setSql(QString::fromLatin1(kCounterSql));
        // nextCode already stands at this job's number, so the counter is left at the one after
        // it.
        temp.bindText(QStringLiteral("_CfgValue"), QString::number(nextCode + 1));
        temp.execSql();
        t.commit();
    }
}

// The copy made by SQLITE_TRANSIENT is needed: callers pass literals and temporaries, whose
// std::string is gone before the statement is stepped.
void bindText(sqlite3_stmt* st, const char* name, const std::string& v) {
    sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, name), v.c_str(), int(v.size()), SQLITE_TRANSIENT);
}
void bindInt(sqlite3_stmt* st, const char* name, int64_t v) {
    sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, name), v);
}

// The same statements with the C API: each prepared, bound by name, stepped and finalized.
template <bool Reuse>
void intakeRaw(benchmark::State& state) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(fixture().path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    std::vector<sqlite3_stmt*> cache(6, nullptr);
    // With Reuse the slot alone decides which statement comes back and the SQL is not compared, so
    // a slot must stay with one text. Without it the cache stays empty and every call prepares
    // afresh.
    auto prepare = [&](int slot, const char* sql) {
        if (Reuse && cache[slot]) return cache[slot];
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), h);
        if (Reuse) cache[slot] = st;
        return st;
    };
    // Without Reuse the statement is gone after this call, so the caller must go through prepare
    // again before the next one. With Reuse the bindings are cleared, so no value carries over
    // into the next use.
    auto run = [&](sqlite3_stmt* st) {
        check(sqlite3_step(st), h);
        if (Reuse) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        } else {
            sqlite3_finalize(st);
        }
    };
    for (auto _ : state) {
        const std::string code = std::to_string(++nextCode);
        // Takes the write lock at once instead of at the first insert.
        check(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), h);
        sqlite3_stmt* st = prepare(0, kHeaderSql);
        // Written with a small c as in kHeaderSql, since SQLite compares parameter names exactly;
        // kHintSql spells the same value :_bBatchCode.
        bindText(st, ":_bBatchcode", code);
        bindText(st, ":_cCode", "VIP7");
        bindText(st, ":_cName", "张三丰");
        bindText(st, ":_cPriceType", "会员价");
        bindInt(st, ":_cDiscount", 10);
        bindInt(st, ":_cIfChalkItUp", 0);
        bindText(st, ":_bAcceptDate", "2026-03-04");
        bindText(st, ":_bAcceptTime", "09:35");
        bindText(st, ":_bGetTime", "明天上午");
        bindInt(st, ":_bSumMoney", 1320000);
        bindInt(st, ":_bBeforePay", 500000);
        bindText(st, ":_oCode", "01");
        bindInt(st, ":_bHint", 1);
        bindText(st, ":_cjname", "王冲");
        bindText(st, ":_jfname", "");
        bindText(st, ":_dnname", "");
        bindText(st, ":_syname", "");
        run(st);
        for (int i = 0; i < 5; ++i) {
            // Inside the loop on purpose: it means five preparations per job without Reuse, and
            // with it one for the whole run.
            st = prepare(1, kStockSql);
            bindInt(st, ":_sNumber", kCounts[i]);
            bindText(st, ":_sCode", kItems[i]);
            run(st);
        }
        st = prepare(2, kHintSql);
        bindText(st, ":_bBatchCode", code);
        bindText(st, ":_cCode", "VIP7");
        bindText(st, ":_cName", "张三丰");
        bindText(st, ":_bAcceptTime", "2026-03-04 09:35:00");
        bindText(st, ":_bGetTime", "2026-03-05 09:35:00");
        bindInt(st, ":_bSumMoney", 1320000);
        run(st);
        run(prepare(3, kCopyRaw));
        st = prepare(4, kCounterSql);
        bindText(st, ":_CfgValue", std::to_string(nextCode + 1));
        run(st);
        check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h);
    }
    // Must come before sqlite3_close, which refuses while statements are left. Empty slots are
    // null, and finalizing null does nothing.
    for (sqlite3_stmt* st : cache) sqlite3_finalize(st);
    sqlite3_close(h);
}

void BM_IntakeCommit_RawPrepareEach(benchmark::State& state) { intakeRaw<false>(state); }
void BM_IntakeCommit_RawReused(benchmark::State& state) { intakeRaw<true>(state); }

}  // namespace

// The openings run a fixed five times, as each reads the whole archive. The commits below have no
// fixed count, so the library chooses how many passes it needs.
BENCHMARK(BM_OpenArchive_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenArchive_Query)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IntakeCommit_RawPrepareEach)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntakeCommit_RawReused)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntakeCommit_Query)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        // Serial numbers go on from the last job of an archive kept between runs.
        sqlite3* h = nullptr;
        sqlite3_open_v2(QFile::encodeName(fixture().path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT max(CAST(bBatchCode AS INTEGER)) FROM BusinessMain", -1, &st, nullptr);
        // max() over an empty table still returns one row, holding NULL, and the starting number
        // then stays. With 500000123 stored, the next job gets 500000124. The cast makes the
        // comparison one of numbers and not of text.
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
            nextCode = std::max<int64_t>(nextCode, sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
