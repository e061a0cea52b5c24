#include "app/Program.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "app/TfrmMainF.h"
#include "data/DataModule.h"
#include "data/Log.h"
#include "data/OpeningHold.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"

namespace pd::app {

namespace {
Program* running = nullptr;
}

Program::Program(const QString& directory) : directory_(directory) { running = this; }

Program::~Program() {
    if (running == this) running = nullptr;
}

Program* Program::current() { return running; }

bool Program::open(bool restoreHoldsTheFile) {
    // The login shows before the other windows are made (see show).
    session_ = startUp(directory_, restoreHoldsTheFile, Windows::First);
    return session_.mainWindow != nullptr;
}

void Program::show() {
    TfrmMainF* main = session_.mainWindow;
    if (!main) return;
    QObject::connect(main, &TfrmMainF::exitConfirmed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    main->showMaximized();
    // The pages and the windows the login does not need are made once it has painted.
    createRemainingWindowsOnceShown();
    // The first activation shows the login window, also where no window manager activates.
    QTimer::singleShot(0, main, [main] { ui::guard([main] { main->FormActivate(); }); });
}

void Program::restartOnCopy(const RestorePlan& plan) {
    QTimer::singleShot(0, this, [this, plan] { ui::guard([&] { restartNow(plan); }); });
}

void Program::restartNow(const RestorePlan& plan) {
    const QString database = QDir(directory_).filePath(QStringLiteral("DSDB.mdb"));
    const QString password = session_.dm ? session_.dm->settings.databasePassword : QString();
    // Until the next login, what the log says happened here was the supervisor's doing.
    const log::ActingOperator acting(plan.operatorCode);
    // Every window, every query, then the connection.
    session_ = Session();

    std::exception_ptr failure;
    try {
        swapIn(plan.copyPath, database, password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && !open(true)) {
        // The checked copy does not open after all: the database saved a moment ago goes back.
        try {
            swapIn(plan.savedAs, database, password);
        } catch (...) {
        }
        failure = std::make_exception_ptr(
            DbError(QStringLiteral("恢复的数据库无法打开,已换回恢复前的数据库。")));
    }
    if (failure && !session_.mainWindow && !open(true)) {
        if (plan.hold) plan.hold->release();
        QCoreApplication::quit();
        return;
    }
    if (!failure) {
        try {
            recordRestore(*session_.dm, plan);
        } catch (const std::exception& e) {
            pd::log::write(QStringLiteral("恢复数据库"), ui::failureText(e).detail);
        }
    }
    // The copy is open and recorded: the other desks may open it now.
    if (plan.hold) plan.hold->release();
    // Said before the main window shows: its first activation disables it for the login, and
    // a message box standing on it would be disabled with it.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            ui::showFailure(QStringLiteral("数据库没有恢复:"), e, nullptr,
                            QStringLiteral("恢复数据库"));
        }
    } else {
        ui::Interaction::instance().information(
            QStringLiteral("数据库已用备份“%1”恢复,恢复前的数据库已另存为“%2”。请重新登录。")
                .arg(QFileInfo(plan.copyPath).fileName(), QFileInfo(plan.savedAs).fileName()));
    }
    show();
    emit restarted();
}

}  // namespace pd::app
