/*
 * Keeps this program's row in the Desk table and judges from the other rows which desks still run.
 * DeskRow::open clears what stopped desks left and inserts the row, beat renews its heartbeat, and
 * release removes it together with the desk's pending lines. The key made in the constructor ties
 * these steps together, and open_ keeps beat and release idle until open has committed.
 */
#include "data/Desk.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QUuid>
#include <cerrno>

#if defined(Q_OS_UNIX)
#include <signal.h>
#endif

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/Query.h"

namespace pd {
namespace {

bool processRuns(qint64 pid) {
#if defined(Q_OS_UNIX)
    // kill() reads zero and negative numbers as process groups, so they must not reach it.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and just checks that the process exists. EPERM means it exists but
    // belongs to another user, so it counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;  // not known here: the heartbeat decides
#endif
}

}  // namespace

DeskRow::DeskRow(Database& db)
    : db_(db), key_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

QString DeskRow::thisHost() { return QSysInfo::machineHostName(); }

bool DeskRow::hasStopped(const QString& host, qint64 process, const QDateTime& heartbeat,
                         const QDateTime& now) {
    // A vanished process on this computer settles it at once, however fresh the heartbeat.
    // Otherwise age decides: 600 seconds still counts as running, 601 as stopped. A missing
    // heartbeat counts as stopped, and one ahead of `now` gives a negative age and counts as
    // running.
    if (host == thisHost() && !processRuns(process)) return true;
    return !heartbeat.isValid() || heartbeat.secsTo(now) > kStaleAfterSeconds;
}

void DeskRow::insertRow() {
    Query q(db_, QStringLiteral("Desk"));
    const QDateTime now = clock::now();
    q.setSql(
        QStringLiteral("Insert Into Desk(dKey, dHost, dProcess, dStarted, dHeartbeat) "
                       "Values(:_dKey, :_dHost, :_dProcess, :_dStarted, :_dHeartbeat)"));
    q.bindText(QStringLiteral("_dKey"), key_);
    q.bindText(QStringLiteral("_dHost"), thisHost());
    q.bindInt(QStringLiteral("_dProcess"), QCoreApplication::applicationPid());
    q.bindDateTime(QStringLiteral("_dStarted"), now);
    q.bindDateTime(QStringLiteral("_dHeartbeat"), now);
    q.execSql();
}

int DeskRow::othersRunning() const {
    const QDateTime now = clock::now();
    Query q(db_, QStringLiteral("Desk"));
    q.setSql(QStringLiteral("Select dKey, dHost, dProcess, dHeartbeat From Desk"));
    q.open();
    int running = 0;
    for (int row = 0; row < q.recordCount(); ++row) {
        q.setCurrentRow(row);
        if (q.text(QStringLiteral("dKey")) == key_) continue;
        if (!hasStopped(q.text(QStringLiteral("dHost")), q.integer(QStringLiteral("dProcess")),
                        q.dateTime(QStringLiteral("dHeartbeat")), now))
            ++running;
    }
    return running;
}

void DeskRow::open() {
    Database::Transaction transaction(db_);
    const QDateTime now = clock::now();
    Query q(db_, QStringLiteral("Desk"));
    q.setSql(QStringLiteral("Select dKey, dHost, dProcess, dHeartbeat From Desk"));
    q.open();
    // Keys are collected first and deleted after the result is closed, since the same Query object
    // is reused for the deletes.
    QStringList stopped;
    for (int row = 0; row < q.recordCount(); ++row) {
        q.setCurrentRow(row);
        if (hasStopped(q.text(QStringLiteral("dHost")), q.integer(QStringLiteral("dProcess")),
                       q.dateTime(QStringLiteral("dHeartbeat")), now))
            stopped << q.text(QStringLiteral("dKey"));
    }
    q.close();
    for (const QString& key : stopped) {
        q.setSql(QStringLiteral("Delete From Desk Where dKey=:_dKey"));
        q.bindText(QStringLiteral("_dKey"), key);
        q.execSql();
    }
    // The lines of every desk that stopped, and those an older file held for no desk at all.
    db_.exec(
        QStringLiteral("DELETE FROM BusinessSec_Temp WHERE bDeskKey IS NULL OR bDeskKey "
                       "NOT IN (SELECT dKey FROM Desk)"));
    insertRow();
    transaction.commit();
    // Set after the commit: if anything above throws, the transaction rolls back and the desk
    // stays closed.
    open_ = true;
}

void DeskRow::beat() noexcept {
    if (!open_ || !db_.isOpen()) return;
    try {
        Query q(db_, QStringLiteral("Desk"));
        q.setSql(QStringLiteral("Update Desk Set dHeartbeat=:_dHeartbeat Where dKey=:_dKey"));
        q.bindDateTime(QStringLiteral("_dHeartbeat"), clock::now());
        q.bindText(QStringLiteral("_dKey"), key_);
        q.execSql();
        // No row matched, so the row was cleared meanwhile. It is taken again under the same key,
        // with a new start time; pending lines already deleted do not come back.
        if (q.rowsAffected() == 0) insertRow();
    } catch (const std::exception& e) {
        log::write(QStringLiteral("收银台心跳"), QString::fromUtf8(e.what()));
    }
}

void DeskRow::release() noexcept {
    if (!open_ || !db_.isOpen()) return;
    // Cleared before the deletes, so a later beat cannot insert the row again and a second release
    // does nothing, even when the deletes fail.
    open_ = false;
    try {
        Database::Transaction transaction(db_);
        Query q(db_, QStringLiteral("Desk"));
        q.setSql(QStringLiteral("Delete From BusinessSec_Temp Where bDeskKey=:_bDeskKey"));
        q.bindText(QStringLiteral("_bDeskKey"), key_);
        q.execSql();
        q.setSql(QStringLiteral("Delete From Desk Where dKey=:_dKey"));
        q.bindText(QStringLiteral("_dKey"), key_);
        q.execSql();
        transaction.commit();
    } catch (const std::exception& e) {
        // The next desk to open clears what is left once this process is gone.
        log::write(QStringLiteral("关闭收银台"), QString::fromUtf8(e.what()));
    }
}

}  // namespace pd
