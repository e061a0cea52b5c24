// What opening the shop's database costs, how soon damage in it is found, and what a backup
// costs the other desks, over the generated five-year shops.
//
// - login_window: from the start of a process to the login window painted, as the clerk starts
//   the program: the photodesk program itself (its own main, built again as opening_desk with
//   support/PaintProbe.cpp, which says when the login window has painted), working in the
//   shop's folder. Reference: a minimal Qt program showing one dialog (opening_minimal_qt: a
//   QApplication, the file opened with the C API and its password row read, a dialog of two line
//   edits and a button shown and painted), timed the same way, from the start of its process.
//   Neither may grow with the file.
// - damage_found: from the opening to the data module's damageFound, the check started at once
//   (the program starts it DamageCheck::kDelayMs after the opening): the copy in steps and the
//   integrity check of the copy, on a file with an archived job missing from its index (what
//   SQLite's quick check never sees). Reference: PRAGMA integrity_check on the file with the C
//   API, which finds the same but holds every desk's commit while it reads.
// - backup_writer_wait: the longest commit of another desk (a connection of its own committing a
//   one-row change at a random moment of the backup, then every kWriterPauseMs, synchronous=OFF
//   so that its commit is the lock and little else) while Database::backupTo copies the shop in
//   steps ("in_steps"), and while the whole file is copied in one sqlite3_backup_step(-1) as the
//   program copied it before ("one_step"). Reference: the same desk with no backup running. A
//   commit refused busy stops the program.
// - backup_time: how long that backup takes, the desk writing meanwhile; reference the copy in
//   one step, the desk writing as well.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/DamageCheck.h"
#include "data/DataModule.h"
#include "support/Harness.h"
#include "support/Painted.h"

using namespace pd;
using namespace pd::bench;

namespace {

constexpr int kWriterPauseMs = 1000;

QString shopFile(const QString& folder) { return QDir(folder).filePath(QStringLiteral("DSDB.mdb")); }

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        fatal(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), why));
    }
}

// A copy of the generated shop in a folder of its own, which the case may change.
struct ShopCopy {
    QTemporaryDir dir{QDir(cacheFolder()).filePath(QStringLiteral("work-XXXXXX"))};
    QString file;
    explicit ShopCopy(const QString& folder) : file(dir.filePath(QStringLiteral("DSDB.mdb"))) {
        if (!dir.isValid() || !QFile::copy(shopFile(folder), file))
            fatal(QStringLiteral("cannot copy the shop of %1").arg(folder));
    }
};

// An archived job written behind the back of the archive's first index: the index's entry out
// of the schema, the row in, the entry back.
void hideAnArchivedJobFromItsIndex(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, rootpage, sql FROM sqlite_master WHERE type='index' AND "
                           "tbl_name='BusinessMainBAK' AND sql IS NOT NULL ORDER BY name LIMIT 1",
                       -1, &st, nullptr);
    if (sqlite3_step(st) != SQLITE_ROW) fatal(QStringLiteral("the archive has no index"));
    const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    const int root = sqlite3_column_int(st, 1);
    const QByteArray sql(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    sqlite3_finalize(st);
    exec(db, ("PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE name='" + name + "'").constData());
    sqlite3_close(db);
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    exec(db, "INSERT INTO BusinessMainBAK (bBatchCode, cName, bSumMoney) VALUES ('999999999999', '甲', 10000)");
    sqlite3_close(db);
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    exec(db, "PRAGMA writable_schema=ON");
    sqlite3_prepare_v2(db, "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) "
                           "VALUES ('index', ?1, 'BusinessMainBAK', ?2, ?3)", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 2, root);
    sqlite3_bind_text(st, 3, sql.constData(), -1, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) fatal(QStringLiteral("the index did not come back"));
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// --- login_window ---------------------------------------------------------------------------

// The programs started for the login window, beside this one (bench/CMakeLists.txt).
QString besideThisProgram(const char* name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(name));
}

// One start of `program` in a process of its own, working in `folder`: the seconds from just
// before the process is made until it says (support/PaintProbe.cpp) that `window` has been
// painted. Then it is left to end as the program ends, untimed; it must end well.
class FirstPaint {
public:
    FirstPaint(const QString& program, const QStringList& arguments, const QString& folder,
               const QString& window)
        : folder_(QFile::encodeName(folder)) {
        args_.push_back(QFile::encodeName(program).toStdString());
        for (const QString& a : arguments) args_.push_back(a.toStdString());
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "PHOTODESK_BENCH_PAINTED=", 24) != 0) env_.push_back(*e);
        env_.push_back("PHOTODESK_BENCH_PAINTED=" + window.toStdString());
    }

    double run(const char* side) const {
        std::vector<char*> argv, envp;
        for (const std::string& a : args_) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env_) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) fatal(QStringLiteral("%1: no pipe").arg(QLatin1String(side)));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder_.constData());
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        pid_t child = 0;
        const auto started = std::chrono::steady_clock::now();
        const int spawned =
            posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            close(out[0]);
            fatal(QStringLiteral("%1: %2 does not start")
                      .arg(QLatin1String(side), QString::fromStdString(args_[0])));
        }
        // Its standard output until the line that says it has painted (or why it has not).
        std::string said;
        const auto deadline = started + std::chrono::seconds(60);
        while (said.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{out[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) break;
            char buffer[256];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            said.append(buffer, size_t(n));
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        close(out[0]);
        const bool painted = said.rfind("painted\n", 0) == 0;
        if (!painted) kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!painted)
            fatal(QStringLiteral("%1: the window was not painted (%2)")
                      .arg(QLatin1String(side), QString::fromStdString(said).trimmed()));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fatal(QStringLiteral("%1: the program did not end well after its paint")
                      .arg(QLatin1String(side)));
        return seconds;
    }

private:
    QByteArray folder_;
    std::vector<std::string> args_, env_;
};

Body loginOurs(const QString& folder) {
    auto start = std::make_shared<FirstPaint>(besideThisProgram("opening_desk"), QStringList(),
                                              folder, QStringLiteral("TfrmLogin"));
    return [start](Probe& p) { p.record(start->run("ours")); };
}

Body loginReference(const QString& folder) {
    auto start = std::make_shared<FirstPaint>(besideThisProgram("opening_minimal_qt"),
                                              QStringList{shopFile(folder)}, folder,
                                              QStringLiteral("MinimalLogin"));
    return [start](Probe& p) { p.record(start->run("reference")); };
}

// --- damage_found ---------------------------------------------------------------------------

Body damageOurs(const QString& folder) {
    auto copy = std::make_shared<ShopCopy>(folder);
    hideAnArchivedJobFromItsIndex(copy->file);
    return [copy](Probe& p) {
        bool found = false;
        QEventLoop waiting;  // the desk's own event loop, idle while the check runs
        p.start();
        auto dm = std::make_unique<TDM>(copy->dir.path());
        QObject::connect(dm.get(), &TDM::damageFound, &waiting, [&] {
            found = true;
            waiting.quit();
        });
        QTimer ended;  // a check that ends without finding the damage stops the program
        QObject::connect(&ended, &QTimer::timeout, &waiting, [&] {
            if (!dm->isCheckingForDamage()) waiting.quit();
        });
        ended.start(100);
        dm->checkForDamageNow();
        waiting.exec();
        p.stop();
        QCoreApplication::processEvents();
        if (!found) fatal(QStringLiteral("ours: the check ended without finding the damage"));
    };
}

Body damageReference(const QString& folder) {
    auto copy = std::make_shared<ShopCopy>(folder);
    hideAnArchivedJobFromItsIndex(copy->file);
    return [copy](Probe& p) {
        p.start();
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(copy->file).constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        // The first few problems, as the desk's check reads them.
        QStringList rows;
        while (rows.size() < 5 && sqlite3_step(st) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const bool sound = rows == QStringList{QStringLiteral("ok")};
        sqlite3_finalize(st);
        sqlite3_close(db);
        p.stop();
        if (sound) fatal(QStringLiteral("reference: the integrity check finds no damage"));
    };
}

// --- backups and a writing desk -------------------------------------------------------------

// Another desk on the file: a connection of its own on a thread of its own, with the busy wait
// every desk has. Once told to go it commits a one-row change at a random moment within
// `firstWithinMs` (most often inside the backup), then every kWriterPauseMs: a desk far busier
// than a clerk at the counter. Keeps the longest commit and counts the refused ones.
class WritingDesk {
public:
    WritingDesk(const QString& file, int firstWithinMs) : firstWithinMs_(std::max(1, firstWithinMs)) {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(db_, Database::kBusyWaitMs);
        // Without the disk's flushes its commit is the lock and little else: what it waits for
        // shows.
        sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        thread_ = std::thread([this] { work(); });
    }
    ~WritingDesk() {
        finish();
        sqlite3_close(db_);
    }
    // Waits for the commit under way, then stops.
    void finish() {
        stop_ = true;
        go_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void go() { go_ = true; }
    // Commits begun from now on no longer count (the backup is over).
    void stopCounting() { counting_ = false; }
    double longestSeconds() const { return double(longestNs_.load()) / 1e9; }
    int commits() const { return commits_.load(); }
    int refused() const { return refused_.load(); }

private:
    void work() {
        while (!go_) std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::this_thread::sleep_for(
            std::chrono::microseconds(QRandomGenerator::global()->bounded(firstWithinMs_ * 1000)));
        while (!stop_) {
            const bool counts = counting_;
            const auto started = std::chrono::steady_clock::now();
            const bool ok =
                sqlite3_exec(db_, "BEGIN IMMEDIATE; UPDATE Config SET CfgValue=CfgValue WHERE "
                                  "CfgName='_batchcode'; COMMIT",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
            const long long took = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now() - started)
                                       .count();
            if (!ok) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                ++refused_;
            }
            if (counts) {
                if (took > longestNs_) longestNs_ = took;
                ++commits_;
            }
            for (int slept = 0; slept < kWriterPauseMs && !stop_; ++slept)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int firstWithinMs_;
    sqlite3* db_ = nullptr;
    std::thread thread_;
    std::atomic<bool> go_{false}, stop_{false}, counting_{true};
    std::atomic<int> commits_{0}, refused_{0};
    std::atomic<long long> longestNs_{0};
};

enum class Measure { WriterWait, BackupTime };

// Backups with a writing desk at work: kBackupsPerIteration of them, the desk's first commit at
// a random moment of each (what a desk meets when its clerk commits while a copy runs). Reports
// the longest commit begun during any of them, or the backups' mean time.
constexpr int kBackupsPerIteration = 10;

struct BackupRun {
    std::shared_ptr<ShopCopy> copy;
    int lastMs = 50;  // how long the last backup took: the desk's first commit falls within it

    template <typename Backup>
    void run(Probe& p, Measure measure, const char* side, Backup backup) {
        double longest = 0, total = 0;
        int commits = 0;
        for (int i = 0; i < kBackupsPerIteration; ++i) {
            WritingDesk desk(copy->file, lastMs);
            desk.go();
            p.start();
            backup();
            p.stop();
            desk.stopCounting();
            desk.finish();
            lastMs = std::max(1, int(p.seconds() * 1000));
            total += p.seconds();
            if (desk.refused() > 0)
                fatal(QStringLiteral("%1: a desk's commit was refused").arg(QLatin1String(side)));
            commits += desk.commits();
            longest = std::max(longest, desk.longestSeconds());
        }
        if (measure == Measure::BackupTime) {
            p.record(total / kBackupsPerIteration);
            return;
        }
        if (commits == 0)
            fatal(QStringLiteral("%1: no commit during %2 backups").arg(QLatin1String(side)).arg(kBackupsPerIteration));
        p.record(longest);
    }
};

Body backupOurs(const QString& folder, Measure measure) {
    auto state = std::make_shared<BackupRun>();
    state->copy = std::make_shared<ShopCopy>(folder);
    auto db = std::make_shared<Database>();
    db->open(state->copy->file);
    return [state, db, measure](Probe& p) {
        const QString target = state->copy->dir.filePath(QStringLiteral("backup.mdb"));
        state->run(p, measure, "ours", [&] { db->backupTo(target); });
    };
}

// The whole file in one sqlite3_backup_step(-1), under one read lock: how the program copied it
// before.
void backupInOneStep(const QString& file, const QString& target) {
    QFile::remove(target);
    sqlite3 *source = nullptr, *dest = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &source,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(source, Database::kBusyWaitMs);
    sqlite3_open_v2(QFile::encodeName(target).constData(), &dest,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
    int rc;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED)
        sqlite3_sleep(1);
    sqlite3_backup_finish(backup);
    sqlite3_close(dest);
    sqlite3_close(source);
    if (rc != SQLITE_DONE) fatal(QStringLiteral("the backup in one step failed"));
}

Body backupOneStep(const QString& folder, Measure measure) {
    auto state = std::make_shared<BackupRun>();
    state->copy = std::make_shared<ShopCopy>(folder);
    return [state, measure](Probe& p) {
        const QString target = state->copy->dir.filePath(QStringLiteral("backup.mdb"));
        state->run(p, measure, "one step", [&] { backupInOneStep(state->copy->file, target); });
    };
}

// The desk alone: no backup, the same stretch of time.
Body deskAlone(const QString& folder) {
    auto state = std::make_shared<BackupRun>();
    state->copy = std::make_shared<ShopCopy>(folder);
    return [state](Probe& p) {
        state->run(p, Measure::WriterWait, "alone",
                   [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    };
}

}  // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication app(argc, argv);
    Harness h(argc, argv, "opening, damage check and backups");
    h.describe("login_window",
               "time to the login window painted, from the start of the program's process",
               "a minimal Qt program showing one dialog, from the start of its process (a "
               "QApplication, the file opened with the C API and its password row read, the "
               "dialog shown and painted)");
    h.describe("damage_found",
               QStringLiteral("time from the opening until the damage is found (an archived job "
                              "missing from its index; the check started at once, the program "
                              "waits %1 s first)")
                   .arg(DamageCheck::kDelayMs / 1000.0)
                   .toStdString(),
               "PRAGMA integrity_check on the file (one read lock for all of it)");
    h.describe("backup_writer_wait/in_steps",
               QStringLiteral("the longest commit of another desk (synchronous=OFF; the first at a "
                              "random moment of the backup, then one every %1 ms) while a backup "
                              "copies the shop in steps")
                   .arg(kWriterPauseMs)
                   .toStdString(),
               "the same desk with no backup running");
    h.describe("backup_writer_wait/one_step",
               "the same desk while the whole file is copied in one step, under one read lock "
               "(as the program copied it before)",
               "the same desk with no backup running");
    h.describe("backup_time", "the backup in steps, the other desk writing meanwhile",
               "the copy in one step, the desk writing as well");
    for (int jobs : h.sizes()) {
        const QString folder = h.shopFolder(jobs);
        h.add({"login_window", "", jobs, Side::Ours, 5, false, [folder] { return loginOurs(folder); }});
        h.add({"login_window", "", jobs, Side::Reference, 5, false,
               [folder] { return loginReference(folder); }});
        h.add({"damage_found", "", jobs, Side::Ours, 3, false, [folder] { return damageOurs(folder); }});
        h.add({"damage_found", "", jobs, Side::Reference, 3, false,
               [folder] { return damageReference(folder); }});
        h.add({"backup_writer_wait", "in_steps", jobs, Side::Ours, 5, false,
               [folder] { return backupOurs(folder, Measure::WriterWait); }});
        h.add({"backup_writer_wait", "in_steps", jobs, Side::Reference, 5, false,
               [folder] { return deskAlone(folder); }});
        h.add({"backup_writer_wait", "one_step", jobs, Side::Ours, 5, false,
               [folder] { return backupOneStep(folder, Measure::WriterWait); }});
        h.add({"backup_writer_wait", "one_step", jobs, Side::Reference, 5, false,
               [folder] { return deskAlone(folder); }});
        h.add({"backup_time", "", jobs, Side::Ours, 5, false,
               [folder] { return backupOurs(folder, Measure::BackupTime); }});
        h.add({"backup_time", "", jobs, Side::Reference, 5, false,
               [folder] { return backupOneStep(folder, Measure::BackupTime); }});
    }
    return h.run();
}
