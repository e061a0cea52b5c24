#include "data/DamageCheck.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include "data/engine/SteppedCopy.h"

namespace pd {
namespace {

constexpr int kMaxProblemsKept = 5;
// A desk holding the file for longer than this (a write that hangs) postpones the check no
// further: it is given up, and said so in the log.
constexpr long long kLongestWaitMs = 60000;

QString engineText(sqlite3* db, int rc) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

}  // namespace

QString DamageReport::detail() const {
    if (!problems.isEmpty()) return problems.join(QStringLiteral("; "));
    return error;
}

DamageReport checkFileForDamage(const QString& databasePath, const std::atomic<bool>* cancel) {
    DamageReport report;
    auto cancelled = [&] { return cancel && cancel->load(); };

    Handle source;
    // Read-write only so that a journal left by a desk that died is rolled back as any desk
    // would; the connection itself never writes.
    int rc = sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &source.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        report.error = engineText(source.db, rc);
        return report;
    }
    sqlite3_exec(source.db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);

    // The copy: the owner's only (QTemporaryFile makes it 0600), removed when done.
    QTemporaryFile snapshot(QDir(QDir::tempPath()).filePath(QStringLiteral("photodesk-check-XXXXXX")));
    if (!snapshot.open()) {
        report.error = snapshot.errorString();
        return report;
    }
    snapshot.close();
    Handle copy;
    rc = sqlite3_open_v2(QFile::encodeName(snapshot.fileName()).constData(), &copy.db,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        report.error = engineText(copy.db, rc);
        return report;
    }
    // A throwaway copy: no journal, no flushes.
    sqlite3_exec(copy.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-16384",
                 nullptr, nullptr, nullptr);

    engine::SteppedCopy stepped;
    stepped.cancel = cancel;
    stepped.pauseWhileBusy = [&](int attempt, long long waitedMs) {
        if (cancelled() || waitedMs > kLongestWaitMs) return false;
        sqlite3_sleep(attempt < 4 ? 1 : 10);
        return true;
    };
    rc = stepped.run(copy.db, source.db);
    sqlite3_close_v2(source.db);
    source.db = nullptr;
    if (rc != SQLITE_OK) {
        if (cancelled()) {
            report.cancelled = true;
        } else if (isDamage(rc)) {
            report.damaged = true;
            report.problems << engineText(copy.db, rc);
        } else {
            report.error = QString::fromUtf8(sqlite3_errstr(rc));
        }
        return report;
    }

    // The check itself, stopped between its steps when asked to.
    if (cancel)
        sqlite3_progress_handler(
            copy.db, 10000, [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; },
            const_cast<std::atomic<bool>*>(cancel));
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(copy.db, "PRAGMA integrity_check", -1, &st, nullptr);
    QStringList rows;
    if (rc == SQLITE_OK) {
        // Each problem comes as it is found: a few of them are enough to say what it is.
        while (rows.size() < kMaxProblemsKept && (rc = sqlite3_step(st)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) rc = SQLITE_OK;
    }
    const QString failure = rc == SQLITE_OK ? QString() : engineText(copy.db, rc);
    sqlite3_finalize(st);
    if (cancelled()) {
        report.cancelled = true;
    } else if (rc != SQLITE_OK) {
        if (isDamage(rc)) {
            report.damaged = true;
            report.problems << failure;
        } else {
            report.error = failure;
        }
    } else if (rows != QStringList{QStringLiteral("ok")}) {
        report.damaged = true;
        report.problems = rows;
    }
    return report;
}

DamageCheck::DamageCheck(QObject* parent) : QObject(parent) {
    qRegisterMetaType<pd::DamageReport>();
}

DamageCheck::~DamageCheck() { stop(); }

bool DamageCheck::isRunning() const { return thread_ && thread_->isRunning(); }

void DamageCheck::start(const QString& databasePath) {
    if (isRunning()) return;
    stop();
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    auto cancel = cancel_;
    // The thread ends before this object does (the destructor waits for it), and a queued
    // call to an object gone is dropped by Qt.
    thread_.reset(QThread::create([this, cancel, databasePath] {
        const DamageReport report = checkFileForDamage(databasePath, cancel.get());
        if (report.cancelled || cancel->load()) return;
        // Told on the thread that asked, unless the check was stopped meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, cancel, report] {
                if (!cancel->load()) emit finished(report);
            },
            Qt::QueuedConnection);
    }));
    thread_->start(QThread::LowPriority);
}

void DamageCheck::stop() {
    if (cancel_) cancel_->store(true);
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
}

}  // namespace pd
