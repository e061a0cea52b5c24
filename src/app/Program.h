#pragma once
// The running program: its session (the data module and every window) on the database of one
// folder, and starting it all again, at the login, once a restore has swapped the database.
#include <QObject>
#include <QString>

#include "app/Restore.h"
#include "app/Startup.h"

namespace pd::app {

class Program : public QObject {
    Q_OBJECT
public:
    explicit Program(const QString& directory = QStringLiteral("."));
    ~Program() override;

    // The program running now (the last one made); nullptr when there is none.
    static Program* current();

    // Opens the database and makes the windows; false (the error shown) when it cannot.
    // `restoreHoldsTheFile`: a restore of this program holds the opening hold (data/OpeningHold.h).
    bool open(bool restoreHoldsTheFile = false);
    // Shows the main window; its first activation shows the login.
    void show();
    bool start() { return open() && (show(), true); }

    Session& session() { return session_; }

    // Once the handler that asks has returned: closes every window, query and the connection,
    // swaps the copy in, opens again on it and records the restore in it, lets the plan's
    // opening hold go, then shows the login. A swap that fails leaves the database as it was,
    // and the program starts again on it.
    void restartOnCopy(const RestorePlan& plan);
    // The same at once (restartOnCopy queues this).
    void restartNow(const RestorePlan& plan);

signals:
    // A new session is running (after a restore).
    void restarted();

private:
    QString directory_;
    Session session_;
};

}  // namespace pd::app
