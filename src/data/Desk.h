#pragma once
// This running program as a desk of the shop: several desks (two computers, or the program
// started twice on one) may work on one shop file. Each takes a row in Desk when it opens the
// file (its key, the computer, the process, when it started) and renews a heartbeat there while
// it runs; the pending lines it saves carry its key. Closing gives the row and the lines up.
//
// A desk that stopped without closing (a crash, a kill, a power cut) leaves its row behind: the
// next desk to open clears it and its pending lines. A desk counts as stopped when it ran on
// this computer and its process is gone, or when its heartbeat is older than kStaleAfterSeconds
// by this computer's clock (the shop's computers keep their clocks within minutes of each
// other). A running desk's lines are never cleared.
#include <QDateTime>
#include <QString>

namespace pd {

class Database;

class DeskRow {
public:
    static constexpr int kHeartbeatSeconds = 60;
    static constexpr int kStaleAfterSeconds = 10 * 60;

    explicit DeskRow(Database& db);
    DeskRow(const DeskRow&) = delete;
    DeskRow& operator=(const DeskRow&) = delete;

    // In one transaction: clears the desks that stopped, the pending lines of no running desk,
    // and takes this desk's row. DbError when the file cannot be written (busy past the wait).
    void open();
    // Renews the heartbeat; takes the row again if another desk cleared it meanwhile (this
    // computer slept past the heartbeat's age). Never throws: a missed beat is tried again.
    void beat() noexcept;
    // Gives the row and this desk's pending lines up. Never throws.
    void release() noexcept;

    // How many other desks run on the file now (rows of desks that have not stopped).
    int othersRunning() const;

    const QString& key() const { return key_; }
    bool isOpen() const { return open_; }

    // Is a desk row that stopped? (`host`, `process`: where it ran; `heartbeat`: its last beat.)
    static bool hasStopped(const QString& host, qint64 process, const QDateTime& heartbeat,
                           const QDateTime& now);
    static QString thisHost();

private:
    void insertRow();

    Database& db_;
    QString key_;
    bool open_ = false;
};

}  // namespace pd
