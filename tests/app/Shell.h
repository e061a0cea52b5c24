#pragma once
// The shell of the front desk for one test: a shop of its own, the scripted message boxes and
// the main window made (not yet shown), with a few helpers to put jobs and reminders in.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/KeyboardIndicators.h"
#include "app/LoginLists.h"
#include "app/Maintenance.h"
#include "app/Startup.h"
#include "app/TfrmMainF.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Database.h"
#include "data/Query.h"
#include "intake/AcceptPage.h"
#include "intake/PickupTime.h"
#include "ui/ButtonEdit.h"
#include "operators/TfrmLogin.h"
#include "pickup/GetPage.h"
#include "support/Jobs.h"
#include "support/ShopFixture.h"
#include "ui/ButtonEdit.h"
#include "ui/DbGrid.h"
#include "ui/FlatEdit.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"

namespace app_test {

// A shop with its main window made (not yet shown) and the scripted message boxes.
struct Shell {
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;
    pd::app::TfrmMainF& main = pd::ui::forms::get<pd::app::TfrmMainF>();
    pd::operators::TfrmLogin& login = pd::ui::forms::get<pd::operators::TfrmLogin>();

    Shell() = default;
    explicit Shell(const QDateTime& moment) : shop(moment) {}
    ~Shell() { pd::ui::forms::clear(); }

    // The first activation, then the login window's fields and its button.
    void logIn(const QString& user, const QString& password) {
        main.FormActivate();
        login.edtoUserName->setText(user);
        login.edtoPassword->setText(password);
        login.bbtnLogin->click();
    }
    void logInAsSupervisor() {
        logIn(QString::fromUtf8(pd::test::ShopFixture::kSupervisorUser),
              QString::fromUtf8(pd::test::ShopFixture::kSupervisorPassword));
    }
    // A key as the keyboard delivers it: to the focused control of the main window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = main.focusWidget() ? main.focusWidget() : &main;
        QTest::keyClick(target, key, modifiers);
    }
    QStringList lines(const QListWidget* list) const {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }
    static QStringList items(const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
        return texts;
    }
};

// An open job of one roll of film (T001), without a date, a time or money.
inline void addOpenJob(pd::test::ShopFixture& shop, const QString& batchCode, const QString& cCode,
                const QString& cName) {
    pd::test::jobs::Job job;
    job.batchCode = batchCode;
    job.customerCode = cCode;
    job.customerName = cName;
    job.lines = {{QStringLiteral("T001")}};
    pd::test::jobs::addOpenJob(shop.dm->DSDB, job);
}

inline void addReminder(pd::test::ShopFixture& shop, const QString& batchCode, const QString& cName,
                 const QString& getTime) {
    shop.exec(
        QStringLiteral("INSERT INTO Hint (bBatchCode, cName, bGetTime) VALUES ('%1', '%2', '%3')")
            .arg(batchCode, cName, getTime));
}

inline QStringList backupFiles() { return QDir(QStringLiteral("Bak")).entryList(QDir::Files, QDir::Name); }

}  // namespace app_test
