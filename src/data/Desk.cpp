/*
 * Keeps the Desk table, where a running program holds a row, in step with the pending lines in
 * BusinessSec_Temp that carry its key. desksOn builds the picture that open and othersNotGone work
 * from: stateOf judges each row, then the lines are counted onto their desks. open has to succeed
 * before beat or release does anything, as both return at once while open_ is false. insertRow and
 * removeDesk start no transaction themselves; open and release wrap them in one.
 */
#include "data/Desk.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>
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
    // Zero and negative numbers address process groups in kill, so a row without a usable process
    // number must not be probed; it counts as not running.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
    // exists but belongs to another user, so it still counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;  // not known here: the heartbeat decides
#endif
}

}  // namespace

// The key is new for each object, so two programs started on one computer have different rows and
// lines.
DeskRow::DeskRow(Database& db)
    : db_(db), key_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

QString DeskRow::thisHost() { return QSysInfo::machineHostName(); }

DeskRow::State DeskRow::stateOf(const QString& host, qint64 process, const QDateTime& heartbeat,
                                const QDateTime& now) {
    // Only a process of this computer is known to be gone; a desk elsewhere may be asleep or
    // cut off, or its clock may be behind.
    if (host == thisHost() && !processRuns(process)) return State::Gone;
    // Exactly 600 seconds is still Running, 601 is Silent. A heartbeat ahead of `now` gives a
    // negative difference and counts as Running; a missing one counts as Silent.
    if (!heartbeat.isValid() || heartbeat.secsTo(now) > kSilentAfterSeconds) return State::Silent;
    return State::Running;
}

std::vector<DeskRow::Seen> DeskRow::desksOn(Database& db, const QDateTime& now) {
    std::vector<Seen> desks;
    Query q(db, QStringLiteral("Desk"));
    q.setSql(QStringLiteral(
        "Select dKey, dHost, dProcess, dStarted, dHeartbeat From Desk Order By dStarted, dKey"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        Seen desk;
        desk.key = q.text(QStringLiteral("dKey"));
        desk.host = q.text(QStringLiteral("dHost"));
        desk.process = q.integer(QStringLiteral("dProcess"));
        desk.started = q.dateTime(QStringLiteral("dStarted"));
        desk.heartbeat = q.dateTime(QStringLiteral("dHeartbeat"));
        desk.state = stateOf(desk.host, desk.process, desk.heartbeat, now);
        desks.push_back(desk);
    }
    q.close();
    q.setSql(QStringLiteral("Select bDeskKey, Count(*) As nLines From BusinessSec_Temp "
                            "Where bDeskKey Is Not Null And bDeskKey<>'' Group By bDeskKey Order By bDeskKey"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString key = q.text(QStringLiteral("bDeskKey"));
        const int lines = int(q.integer(QStringLiteral("nLines")));
        auto it = std::find_if(desks.begin(), desks.end(), [&](const Seen& d) {
            return d.key.compare(key, Qt::CaseInsensitive) == 0;
        });
        if (it != desks.end()) {
            it->pendingLines = lines;
            continue;
        }
        // Lines whose desk row is missing: their desk may come back and register again.
        Seen orphan;
        orphan.key = key;
        orphan.hasRow = false;
        orphan.state = State::Silent;
        orphan.pendingLines = lines;
        // Added after the registered desks, in key order. Being Silent and not Gone, such an entry
        // is passed over by the clearing in open and is reported by othersNotGone.
        desks.push_back(orphan);
    }
    return desks;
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

void DeskRow::removeDesk(Database& db, const QString& key) {
    Query q(db, QStringLiteral("Desk"));
    // The lines go first: a row left alone can still be found and cleared later, while lines left
    // without their row would be kept as those of a silent desk.
    q.setSql(QStringLiteral("Delete From BusinessSec_Temp Where bDeskKey=:_bDeskKey"));
    q.bindText(QStringLiteral("_bDeskKey"), key);
    q.execSql();
    q.setSql(QStringLiteral("Delete From Desk Where dKey=:_dKey"));
    q.bindText(QStringLiteral("_dKey"), key);
    q.execSql();
}

std::vector<DeskRow::Seen> DeskRow::othersNotGone() const {
    std::vector<Seen> others;
    for (const Seen& desk : desksOn(db_, clock::now()))
        if (desk.key != key_ && desk.state != State::Gone) others.push_back(desk);
    return others;
}

void DeskRow::open() {
    Database::Transaction transaction(db_);
    for (const Seen& desk : desksOn(db_, clock::now()))
        if (desk.state == State::Gone) removeDesk(db_, desk.key);
    // Lines an older file held for no desk at all.
    db_.exec(QStringLiteral("DELETE FROM BusinessSec_Temp WHERE bDeskKey IS NULL OR bDeskKey=''"));
    insertRow();
    transaction.commit();
    // Set only after the commit, so when anything above throws, beat and release stay without
    // effect.
    open_ = true;
}

void DeskRow::beat() noexcept {
    if (!open_ || !db_.isOpen()) return;
    // The function is noexcept, so an exception leaving it would end the program; a failed beat is
    // logged instead.
    try {
        Query q(db_, QStringLiteral("Desk"));
        q.setSql(QStringLiteral("Update Desk Set dHeartbeat=:_dHeartbeat Where dKey=:_dKey"));
        q.bindDateTime(QStringLiteral("_dHeartbeat"), clock::now());
        q.bindText(QStringLiteral("_dKey"), key_);
        q.execSql();
        if (q.rowsAffected() == 0) {
            // Released while this desk was silent: it registers again under its key, and the
            // lines still stored under it are its own again.
            insertRow();
            log::write(QStringLiteral("收银台心跳"),
                       QStringLiteral("本收银台的登记已不在,已重新登记。"));
        }
    } catch (const std::exception& e) {
        log::write(QStringLiteral("收银台心跳"), QString::fromUtf8(e.what()));
    }
}

void DeskRow::release() noexcept {
    if (!open_ || !db_.isOpen()) return;
    // Cleared before the delete is tried, so even if that fails a later beat cannot register the
    // desk again and a second release does nothing.
    open_ = false;
    try {
        Database::Transaction transaction(db_);
        removeDesk(db_, key_);
        transaction.commit();
    } catch (const std::exception& e) {
        // The next desk to open clears what is left once this process is gone.
        log::write(QStringLiteral("关闭收银台"), QString::fromUtf8(e.what()));
    }
}

}  // namespace pd
