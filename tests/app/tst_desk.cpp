// The desk as a clerk meets it: an Esc that closes an open list, popup or editor goes no
// further, and the small windows show only a close box and open in the middle of the screen.
#include <QAbstractItemView>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTableView>

#include "Shell.h"
#include "intake/TfrmModifyBatchCode.h"
#include "intake/TfrmModifyPrice.h"
#include "operators/TfrmAdminUserValidate.h"
#include "pickup/TfrmAddNewBusinessSec.h"
#include "pickup/TfrmModifyServiceNumber.h"
#include "support/FakeReceiptPrinter.h"
#include "ui/Dialogs.h"
#include "ui/SpinEdit.h"

using pd::ui::Answer;

using namespace app_test;

namespace {

// Compared whole with the recorded messages, so it has to match the program's wording to the
// letter. One test requires that it was not asked, others that it was.
const QString kExitQuestion = QStringLiteral("真的要退出本管理系统吗?");

// The window a key goes to while a popup is open: its focused control, else the popup.
QWidget* popupKeyTarget() {
    QWidget* popup = QApplication::activePopupWidget();
    // Without a popup the caller gets null, and its QVERIFY(target) then fails the row instead of
    // sending a key to nothing.
    if (!popup) return nullptr;
    QWidget* focus = popup->focusWidget();
    return focus ? focus : popup;
}

}  // namespace

// Each test builds its own Shell, drives the real windows by key or action, and then reads what
// the scripted interaction recorded and what reached the shop's tables. Answers and modal scripts
// are queued before the step that asks for them.
class TestDesk : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this after each data row as well as after each plain test, so a form fetched
    // through forms::get does not carry its state into the next row.
    void cleanup() { pd::ui::forms::clear(); }

    void escapeClosesOnlyWhatIsOpen_data() {
        QTest::addColumn<QString>("open");
        QTest::newRow("the pickup-time list") << "pickup time";
        QTest::newRow("a staff list") << "staff";
        QTest::newRow("the reminder list's menu") << "menu";
        QTest::newRow("a remark being typed in the grid") << "remark";
    }
    // Opens one thing, sends a single Esc to it, and checks that this thing closed while the main
    // window neither asked about quitting nor closed. The item is for the remark row, which needs
    // a line in the grid; the staff member gives the staff list an entry to show.
    void escapeClosesOnlyWhatIsOpen() {
        QFETCH(QString, open);
        Shell s;
        s.shop.addItem("T001", "胶卷冲洗", "卷", pd::test::samePrice(pd::Money::fromYuan(10)));
        s.shop.addStaff("cj_name", "小张");
        s.logInAsSupervisor();
        s.main.show();
        // Focus only settles in an active window, and the rows below depend on which widget has
        // it.
        QVERIFY(QTest::qWaitForWindowActive(&s.main));
        pd::intake::AcceptPage& accept = *s.main.tsAcceptWindow;
        // Forgets what the login and the opening of the window recorded, so the check for the exit
        // question sees only what Esc caused.
        s.ui.clearRecords();

        QWidget* target = nullptr;
        QTableView* grid = accept.dxDBGBusinessSecTemp->view();
        if (open == QLatin1String("pickup time") || open == QLatin1String("staff")) {
            QComboBox* list = open == QLatin1String("staff") ? accept.fcbCJ_ : accept.cbBGetTime;
            list->setFocus();
            list->showPopup();
            target = popupKeyTarget();
        } else if (open == QLatin1String("menu")) {
            accept.edtCCode->setFocus();
            s.main.pmHint->popup(accept.lbHint->mapToGlobal(QPoint(4, 4)));
            // The menu has to be on the screen before it can be the active popup that
            // popupKeyTarget looks for.
            QVERIFY(QTest::qWaitForWindowExposed(s.main.pmHint));
            target = popupKeyTarget();
        } else {
            // Return in the item code moves on to the quantity, and Return there writes the line.
            // The count below makes sure there is a row 0 to edit.
            accept.edtSCode->setFocus();
            QTest::keyClicks(accept.edtSCode, QStringLiteral("T001"));
            QTest::keyClick(accept.edtSCode, Qt::Key_Return);
            QTest::keyClick(accept.edtBNumber, Qt::Key_Return);
            QCOMPARE(s.shop.count("BusinessSec_Temp"), 1);
            // Looked up by the column's name, so the grid's columns can be rearranged without
            // touching the test.
            const int memo = accept.dxDBGBusinessSecTemp->columnIndex(
                QStringLiteral("dxDBGBusinessSecTempbMemo"));
            grid->setFocus();
            grid->edit(grid->model()->index(0, memo));
            target = QApplication::focusWidget();
            // The open editor is a child of the grid's viewport. Without this check a failed
            // edit() would leave the focus elsewhere, and Esc would test the wrong widget.
            QVERIFY(target && target->parentWidget() == grid->viewport());
        }
        QVERIFY(target);
        // keyClick delivers to the widget it is given, not to whichever has the focus, which is
        // why the target was worked out above.
        QTest::keyClick(target, Qt::Key_Escape);

        QVERIFY2(!s.ui.hasMessage(kExitQuestion), qPrintable(open));
        QVERIFY(!QApplication::activePopupWidget());
        // Lets the events posted by the key run, so that the focus is read after things have
        // settled.
        QCoreApplication::processEvents();
        // Focus on the grid itself is fine; only a widget inside the viewport, such as an editor
        // still open, fails.
        QVERIFY(!grid->viewport()->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(s.main.isVisible());
    }

    // The other half of the rule: with nothing open, Esc must still reach the window and ask. The
    // pickup-time box has the focus but its list is closed, so a box that swallowed every Esc
    // would fail here.
    void escapeOnTheWindowStillAsks() {
        Shell s;
        s.logInAsSupervisor();
        s.main.show();
        QVERIFY(QTest::qWaitForWindowActive(&s.main));
        s.main.tsAcceptWindow->cbBGetTime->setFocus();
        s.ui.clearRecords();
        // Queued before the key, because the question is answered from the queue while the key is
        // being handled. No keeps the window open, as the last check expects.
        s.ui.queueAnswer(Answer::No);
        s.press(Qt::Key_Escape);
        // Comparing the whole list also proves that the question came once and nothing else was
        // said.
        QCOMPARE(s.ui.messageTexts(), QStringList{kExitQuestion});
        QVERIFY(s.main.isVisible());
    }

    void smallWindowsShowOnlyACloseBox_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("login") << "TfrmLogin";
        QTest::newRow("quantity") << "TfrmModifyServiceNumber";
        QTest::newRow("price") << "TfrmModifyPrice";
        QTest::newRow("serial number") << "TfrmModifyBatchCode";
        QTest::newRow("append line") << "TfrmAddNewBusinessSec";
        QTest::newRow("supervisor check") << "TfrmAdminUserValidate";
        QTest::newRow("message box") << "QMessageBox";
    }
    // The windows are fetched but not shown: the title bar's buttons can be read from the flags
    // alone. A new row needs its own branch below, since a name that matches none is taken for the
    // message box.
    void smallWindowsShowOnlyACloseBox() {
        QFETCH(QString, window);
        Shell s;
        // Owns the message box; w only points at it. Declared after the Shell, it is destroyed
        // first, while s.main, its parent, still exists.
        std::unique_ptr<QMessageBox> box;
        QWidget* w = nullptr;
        if (window == QLatin1String("TfrmLogin"))
            w = &s.login;
        else if (window == QLatin1String("TfrmModifyServiceNumber"))
            w = &pd::ui::forms::get<pd::pickup::TfrmModifyServiceNumber>();
        else if (window == QLatin1String("TfrmModifyPrice"))
            w = &pd::ui::forms::get<pd::intake::TfrmModifyPrice>();
        else if (window == QLatin1String("TfrmModifyBatchCode"))
            w = &pd::ui::forms::get<pd::intake::TfrmModifyBatchCode>();
        else if (window == QLatin1String("TfrmAddNewBusinessSec"))
            w = &pd::ui::forms::get<pd::pickup::TfrmAddNewBusinessSec>();
        else if (window == QLatin1String("TfrmAdminUserValidate"))
            w = &pd::ui::forms::get<pd::operators::TfrmAdminUserValidate>();
        else {
            box = pd::ui::makeMessageBox(pd::ui::MsgKind::Information, QStringLiteral("处理完毕！"),
                                         pd::ui::Buttons::Ok, &s.main);
            w = box.get();
        }
        const Qt::WindowFlags flags = w->windowFlags();
        // CustomizeWindowHint turns off the default title bar hints, so the close button has to be
        // asked for by name and the other two stay away unless they are set.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    // "打开钱箱": a supervisor's word, one pulse, one row in the audit trail; nothing when the
    // word is not given or the printer does not answer.
    void drawerOpensWithoutASale_data() {
        QTest::addColumn<int>("grade");
        QTest::addColumn<QString>("check");  // the supervisor check: "passed", "cancelled", ""
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("allowedBy");  // empty: not opened
        QTest::newRow("a supervisor logged in") << 1 << "" << false << "超级用户本人";
        // Allowed by another person: the trail names the supervisor by name and code, here 店长 and
        // 01, not the clerk at the desk.
        QTest::newRow("a clerk, allowed by a supervisor") << 3 << "passed" << false << "店长(01)";
        QTest::newRow("a clerk, the check cancelled") << 3 << "cancelled" << false << "";
        QTest::newRow("the printer silent") << 1 << "" << true << "";
    }
    // The four rows end in three ways: opened with an audit row, not asked of the printer at all,
    // or asked and unanswered. The branch on allowedBy separates the first from the others, and
    // silent separates the last two.
    void drawerOpensWithoutASale() {
        QFETCH(int, grade);
        QFETCH(QString, check);
        QFETCH(bool, silent);
        QFETCH(QString, allowedBy);
        Shell s;
        pd::test::FakeReceiptPrinter printer(silent ? pd::test::FakeReceiptPrinter::Mode::Silent
                                                    : pd::test::FakeReceiptPrinter::Mode::Ready);
        pd::DM->settings.receiptPrinter = printer.address();
        // Drawer setting 2 has to arrive at the printer as a pulse with the value 1, which is
        // compared below.
        pd::DM->settings.cashDrawer = 2;
        // The operator is set directly instead of through a login, so each row can choose the
        // grade. Code 03 must end up in the audit row even when someone else allowed the opening.
        pd::DM->operatorName = QStringLiteral("小李");
        pd::DM->operatorCode = QStringLiteral("03");
        pd::DM->operatorGrade = grade;
        // An empty check means that no supervisor dialog is expected, so none is scripted.
        if (!check.isEmpty())
            s.ui.queueModal(QStringLiteral("TfrmAdminUserValidate"), [&](QDialog& d) {
                auto& v = static_cast<pd::operators::TfrmAdminUserValidate&>(d);
                // Name and password are filled in for the cancelled row too: the two rows differ
                // only in the code returned, and a cancelled check must not open the drawer
                // however well it was filled in.
                v.edtoUserName->setText(QString::fromUtf8(pd::test::ShopFixture::kSupervisorUser));
                v.edtoPassword->setText(
                    QString::fromUtf8(pd::test::ShopFixture::kSupervisorPassword));
                return int(check == QLatin1String("passed") ? QDialog::Accepted
                                                            : QDialog::Rejected);
            });
        s.main.miOpenDrawer->trigger();
        // Nothing left in the queue proves that the supervisor check was really shown in the rows
        // that scripted it.
        QCOMPARE(s.ui.pendingModals(), 0);
        const int rows = s.shop.scalar(QStringLiteral(
                                           "SELECT Count(*) FROM Audit WHERE auKind='打开钱箱'"))
                             .toInt();
        if (allowedBy.isEmpty()) {
            QCOMPARE(rows, 0);
            if (silent) {
                // The silent printer was contacted once and received only the status request. No
                // pulse may follow a request that got no answer, and the clerk is told which
                // printer failed.
                QVERIFY(printer.waitForVisits(1));
                QCOMPARE(pd::test::readPrintout(printer.visit(0)).commands,
                         QStringLiteral("status"));
                QCOMPARE(s.ui.messageTexts(),
                         QStringList{QStringLiteral("收银打印机“%1”没有应答(请检查打印机是否开机、"
                                                    "连接是否正常),钱箱没有打开。")
                                         .arg(printer.address())});
            } else {
                // With the check cancelled the printer is not even contacted, and the clerk, who
                // cancelled it personally, gets no message.
                QCOMPARE(printer.visitCount(), 0);
                QCOMPARE(s.ui.messageTexts(), QStringList());
            }
            return;
        }
        QCOMPARE(s.ui.messageTexts(), QStringList());
        QVERIFY(printer.waitForVisits(1));
        const pd::test::Printout out = pd::test::readPrintout(printer.visit(0));
        // The order matters: the status requests come before anything that acts, and exactly one
        // pulse ends the job.
        QCOMPARE(out.commands, QStringLiteral("status status init pulse"));
        QCOMPARE(out.pulses, QList<int>{1});  // pin 5
        QCOMPARE(rows, 1);
        // Two people can stand in one row: auAllowedBy is who gave the word, oCode who was at the
        // desk. For the clerk allowed by a supervisor that is 店长(01) and 03.
        QCOMPARE(s.shop.field("Audit", "auKind", "打开钱箱", "auAllowedBy"), allowedBy);
        QCOMPARE(s.shop.field("Audit", "auKind", "打开钱箱", "oCode"), QStringLiteral("03"));
        QCOMPARE(s.shop.field("Audit", "auKind", "打开钱箱", "auWhat"),
                 QStringLiteral("无销售打开钱箱"));
    }

    // The same form object is moved to two opposite corners and centred again each time, so a
    // position kept from the last drag would show.
    void dialogsOpenCentredEveryTime() {
        Shell s;
        auto& dialog = pd::ui::forms::get<pd::pickup::TfrmModifyServiceNumber>();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        for (const QPoint draggedTo :
             {QPoint(0, 0), QPoint(area.right() - 40, area.bottom() - 40)}) {
            dialog.move(draggedTo);
            pd::ui::centreOnScreen(dialog);
            const QPoint middle = dialog.frameGeometry().center();
            // The distance is the sum of both axes, so one pixel off across and one down still
            // passes (1 + 1 = 2). That leaves room for the rounding of centres in whole pixels.
            QVERIFY2((middle - area.center()).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1,%2").arg(middle.x()).arg(middle.y())));
        }
    }

    // Quitting with lines typed on the intake page says how many would be lost, and a hasty
    // Enter keeps the program open; with none, the plain question.
    void exitQuestionCountsTheLinesItWouldLose_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("buttons");
        QTest::newRow("no lines: the plain question")
            << 0 << kExitQuestion << int(pd::ui::Buttons::YesNo);
        // The number in the text has to be the number of lines typed, and the button set is the
        // one whose default is No.
        QTest::newRow("two lines: how many, 否 the default")
            << 2
            << "收件窗还有2条记录没有确定收件,退出后这2条记录将丢失。\n真的要退出本管理系统吗?"
            << int(pd::ui::Buttons::YesNoDefaultNo);
    }
    // Types the given number of lines, tries to close the window and answers No. The question, its
    // buttons and the untouched tables are then compared.
    void exitQuestionCountsTheLinesItWouldLose() {
        QFETCH(int, lines);
        QFETCH(QString, question);
        QFETCH(int, buttons);
        Shell s;
        s.shop.addItem("T001", "胶卷冲洗", "卷", pd::test::samePrice(pd::Money::fromYuan(10)));
        s.logInAsSupervisor();
        s.main.show();
        pd::intake::AcceptPage& accept = *s.main.tsAcceptWindow;
        // Every pass enters the same item, so two passes must give two lines, not one line with a
        // larger quantity; both the page's count and the table's are compared with lines.
        for (int i = 0; i < lines; ++i) {
            accept.edtSCode->setFocus();
            QTest::keyClicks(accept.edtSCode, QStringLiteral("T001"));
            QTest::keyClick(accept.edtSCode, Qt::Key_Return);
            QTest::keyClick(accept.edtBNumber, Qt::Key_Return);
        }
        QCOMPARE(accept.pendingLineCount(), lines);
        s.ui.clearRecords();
        s.ui.queueAnswer(Answer::No);  // what 否, the default with lines typed, answers
        // close() returns false when the window refuses to close, which is what No has to lead to.
        QVERIFY(!s.main.close());
        QCOMPARE(s.ui.messageTexts(), QStringList{question});
        QCOMPARE(int(s.ui.lastMessage().buttons), buttons);
        QCOMPARE(s.shop.count("BusinessSec_Temp"), lines);  // nothing lost
        // An exit that was called off must leave no entry in UseLog.
        QCOMPARE(s.shop.count(QStringLiteral("UseLog")), 0);
    }

    // The keys of the intake page that reach what only the mouse reached: Ctrl+T the reminder
    // list's details, Enter on 加急 the line, as Enter in the quantity does.
    void intakeKeysReachTheRemindersAndTheExpressBox() {
        Shell s;
        s.shop.addItem("T001", "胶卷冲洗", "卷", pd::test::samePrice(pd::Money::fromYuan(10)));
        s.logInAsSupervisor();
        s.main.show();
        QVERIFY(QTest::qWaitForWindowActive(&s.main));
        pd::intake::AcceptPage& accept = *s.main.tsAcceptWindow;
        s.press(Qt::Key_T, Qt::ControlModifier);
        // Nothing was cleared after the login, so the count covers everything since the Shell was
        // made: the reminder details must be the only modal window so far.
        QCOMPARE(s.ui.modals.size(), size_t(1));
        QCOMPARE(s.ui.modals[0].objectName, QStringLiteral("TfrmHint"));

        accept.edtSCode->setFocus();
        QTest::keyClicks(accept.edtSCode, QStringLiteral("T001"));
        QTest::keyClick(accept.edtSCode, Qt::Key_Return);
        // Tab leaves the quantity without entering the line, where Return would have written it
        // before the box could be ticked.
        QTest::keyClick(accept.edtBNumber, Qt::Key_Tab);
        QVERIFY(accept.chkSPress->hasFocus());
        // Space ticks the box and Return enters the line. If Return toggled the box as well,
        // bPress would be stored as 0 and the check below would fail.
        QTest::keyClick(accept.chkSPress, Qt::Key_Space);
        QTest::keyClick(accept.chkSPress, Qt::Key_Return);
        QCOMPARE(s.shop.count("BusinessSec_Temp"), 1);
        QCOMPARE(s.shop.scalar("Select bPress From BusinessSec_Temp").toInt(), 1);
        QVERIFY(accept.edtSCode->hasFocus());  // on to the next item
    }

    // A birthday greeting goes to the status bar's hint panel, in front of the page's own hint,
    // and takes no key: the card number's Enter leaves the clerk in the item code.
    void greetingGoesToTheStatusBar() {
        Shell s;
        // Born thirty years before the fixture's own date, so the birthday falls on the day the
        // test believes it is, whatever the computer's clock says.
        s.shop.addCustomer("B01", "赵六", "门市价", false, s.shop.now.date().addYears(-30));
        s.logInAsSupervisor();
        s.main.show();
        QVERIFY(QTest::qWaitForWindowActive(&s.main));
        pd::intake::AcceptPage& accept = *s.main.tsAcceptWindow;
        accept.edtCCode->setFocus();
        QTest::keyClicks(accept.edtCCode, QStringLiteral("B01"));
        QTest::keyClick(accept.edtCCode, Qt::Key_Return);
        // A message box would take the next key from the clerk, so the greeting has to be recorded
        // as a notice and not as a message.
        QVERIFY(s.ui.messages.empty());
        QCOMPARE(s.ui.notices, QStringList{QStringLiteral("赵六 , 祝你生日快乐!!!")});
        QCOMPARE(s.main.Panel0->text(), QStringLiteral("赵六 , 祝你生日快乐!!!"));
        // Sends the page's own hint the way Qt does when the mouse passes over it; the greeting
        // must still be on the panel afterwards.
        QStatusTipEvent page(accept.statusTip());
        QApplication::sendEvent(&s.main, &page);
        QCOMPARE(s.main.Panel0->text(), QStringLiteral("赵六 , 祝你生日快乐!!!"));
        QVERIFY(accept.edtSCode->hasFocus());
        // No window of its own may have become active for the greeting.
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&s.main));
    }
};

// Builds the test object on the stack and returns qExec's count of failures.
int runDeskTests(int argc, char** argv) {
    TestDesk tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_desk.moc"
