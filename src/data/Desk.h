#pragma once
// This running program as a desk of the shop: several desks (two computers, or the program
// started twice on one) may work on one shop file. Each takes a row in Desk when it opens the
// file (its key, the computer, the process, when it started) and renews a heartbeat there while
// it runs; the pending lines it saves carry its key. Closing gives the row and the lines up.
//
// A desk that stopped without closing (a crash, a kill, a power cut) leaves its row behind. The
// next desk to open clears it, with its pending lines, only when it is sure the desk is gone:
// it ran on this computer and its process is no more. A desk whose heartbeat is old (its
// computer asleep, its network paused, its clock behind) is silent, not gone: it may come back,
// and no line typed at it is deleted while it may. Its row and lines stay until it closes
// itself or a supervisor releases them (app/DeskRelease.h, in the window 收银台). A desk that finds
// its row gone registers again under its key and carries on with its lines.
#include <QDateTime>
#include <QString>
#include <vector>

namespace pd {

class Database;

class DeskRow {
public:
    static constexpr int kHeartbeatSeconds = 60;
    // A desk whose last heartbeat is older than this (by the reader's clock) is silent.
    static constexpr int kSilentAfterSeconds = 10 * 60;

    enum class State {
        Running,  // beating
        Silent,   // no heartbeat for kSilentAfterSeconds, or pending lines of no desk row
        Gone,     // ran on this computer, its process ended
    };
    // A desk as another desk sees it, with the pending lines it holds.
    struct Seen {
        QString key;
        bool hasRow = true;  // false: pending lines whose desk row is missing
        QString host;
        qint64 process = 0;
        QDateTime started;
        QDateTime heartbeat;
        State state = State::Running;
        int pendingLines = 0;
    };

    explicit DeskRow(Database& db);
    DeskRow(const DeskRow&) = delete;
    DeskRow& operator=(const DeskRow&) = delete;

    // In one transaction: clears the desks that are gone with their pending lines, and the
    // lines an older file held for no desk at all, and takes this desk's row. DbError when the
    // file cannot be written (busy past the wait).
    void open();
    // Renews the heartbeat; takes the row again if it is gone meanwhile (a supervisor released
    // this desk while it slept): the lines still stored under its key are its own again. Never
    // throws: a missed beat is tried again.
    void beat() noexcept;
    // Gives the row and this desk's pending lines up. Never throws.
    void release() noexcept;

    // Every desk on the file but this one that is not gone, with their lines (running desks
    // and silent ones, and lines whose desk row is missing): those a restore must not replace.
    std::vector<Seen> othersNotGone() const;
    // How many they are.
    int othersRunning() const { return int(othersNotGone().size()); }

    const QString& key() const { return key_; }
    bool isOpen() const { return open_; }

    // Every desk row of the file and every desk key its pending lines carry, as seen at `now`,
    // in the order they started (keyless lines of an older file left out).
    static std::vector<Seen> desksOn(Database& db, const QDateTime& now);
    static State stateOf(const QString& host, qint64 process, const QDateTime& heartbeat,
                         const QDateTime& now);
    // Inside the caller's transaction: the desk's pending lines, then its row.
    static void removeDesk(Database& db, const QString& key);
    static QString thisHost();

private:
    void insertRow();

    Database& db_;
    QString key_;
    bool open_ = false;
};

}  // namespace pd
