// The main window's entries into the accounts windows: each shows its window modally with its
// list open, and the list is closed again when the window closes.
#include <QAction>
#include <QDialog>
#include <QTest>
#include <QToolButton>

#include "AccountsTests.h"
#include "Archive.h"
#include "accounts/TfrmReturnBusiness.h"
#include "accounts/TfrmReturnMoney.h"
#include "accounts/TfrmZAccFind.h"
#include "app/TfrmMainF.h"

using pd::DM;
using pd::test::Desk;

// Drives the main window's actions and its tool button, and notes what each accounts window holds
// while it is shown modally. A handler queued on the desk's scripted UI takes the user's place: it
// records the dialog's name and the row count of its list, then rejects the dialog. Each handler
// is queued before the action that opens its window, and the notes are compared together after the
// last window has closed.
class TestEntries : public QObject {
    Q_OBJECT
private slots:
    void menuAndToolBarOpenTheWindows();
};

void TestEntries::menuAndToolBarOpenTheWindows() {
    Desk desk;
    auto& main = pd::ui::forms::get<pd::app::TfrmMainF>();
    QCOMPARE(main.miZAccFind->shortcut(), QKeySequence(Qt::Key_F11));
    QCOMPARE(main.N4->shortcut(), QKeySequence(Qt::Key_F8));
    QCOMPARE(main.N6->shortcut(), QKeySequence(Qt::Key_F9));

    QStringList seen;  // window: rows of its list while it is shown
    // The outer lambda binds one query by reference. The inner one reads the row count when the
    // dialog is shown, not when it is queued, so the list has to be open by then.
    auto look = [&](pd::Query& list) {
        return [&seen, &list](QDialog& d) {
            seen << QStringLiteral("%1:%2").arg(d.objectName()).arg(list.recordCount());
            return int(QDialog::Rejected);
        };
    };
    desk.ui.queueModal("TfrmZAccFind", look(DM->BusinessMainBAK));
    main.miZAccFind->trigger();
    desk.ui.queueModal("TfrmZAccFind", look(DM->BusinessMainBAK));
    main.miBackupDataBase->trigger();
    desk.ui.queueModal("TfrmZAccFind", look(DM->BusinessMainBAK));
    main.sbtnGetFind->click();
    desk.ui.queueModal("TfrmReturnMoney", look(DM->ReturnMoney));
    main.N4->trigger();
    desk.ui.queueModal("TfrmReturnBusiness", look(DM->BusinessMain));
    main.N6->trigger();

    // The standard archive holds seven archived jobs, one of them left owing, and no open job.
    QCOMPARE(seen, (QStringList{"TfrmZAccFind:7", "TfrmZAccFind:7", "TfrmZAccFind:7",
                                "TfrmReturnMoney:1", "TfrmReturnBusiness:0"}));
    QCOMPARE(desk.ui.modals.back().windowTitle, QStringLiteral("退件处理"));
    QCOMPARE(desk.ui.modals[3].windowTitle, QStringLiteral("还款处理"));
    QCOMPARE(desk.ui.modals[0].windowTitle, QStringLiteral("营业情况查询"));
    QVERIFY(!DM->BusinessMainBAK.isOpen() && !DM->ReturnMoney.isOpen() &&
            !DM->BusinessMain.isOpen());
    QVERIFY(desk.ui.messages.empty());
}

static RegisterAccountsTests<TestEntries> registerEntries;
#include "tst_entries.moc"
