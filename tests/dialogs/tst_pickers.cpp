// Tests of the item and customer pickers.
#include "DialogsTests.h"

namespace dialogs_test {

// Checks which rows the item and customer pickers list and how a chosen code reaches whoever asked
// for it. The list tests build a picker directly, press a button or search by code or name, then
// read the codes from the data module's SelectService or SelectCustomer query and compare the
// grid's row count with them. The hand-back tests register receivers and queue a script before the
// picker opens as a modal dialog; the script chooses or leaves, and the calls recorded by the
// receivers are compared after it closes. These go through the shared form instance, not a local
// one.
class PickerTest : public DialogsTestBase {
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void itemPickerLists_data() {
        QTest::addColumn<QString>("action");  // a button's name, or "code:" / "name:" and a text
        QTest::addColumn<int>("times");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("retail goods button") << "sbtnC" << 1 << QStringList{"C001", "C002"};
        // Pressing a second time must give the same list again, neither adding rows nor switching
        // the filter off.
        QTest::newRow("film button pressed twice") << "sbtnT" << 2 << QStringList{"T001", "T002"};
        QTest::newRow("services button") << "sbtnS" << 1 << QStringList{"S001"};
        // 02 stands at the end of both codes, so a search that matched from the start would find
        // nothing.
        QTest::newRow("code search matches anywhere")
            << "code:02" << 1 << QStringList{"C002", "T002"};
        QTest::newRow("code search ignores letter case") << "code:d" << 1 << QStringList{"D001"};
        QTest::newRow("name search matches anywhere")
            << "name:柯达" << 1 << QStringList{"C001", "T001"};
        QTest::newRow("name search without a match") << "name:全景" << 1 << QStringList{};
        // KD are the pinyin initials of 柯达, so this finds the same items as the search two rows
        // up.
        QTest::newRow("name search by initials") << "name:KD" << 1 << QStringList{"C001", "T001"};
        QTest::newRow("name search by initials anywhere")
            << "name:JJCX" << 1 << QStringList{"T001", "T002"};
        QTest::newRow("empty code search lists every item")
            << "code:" << 1 << QStringList{"C001", "C002", "D001", "R001", "S001", "T001", "T002"};
    }

    void itemPickerLists() {
        QFETCH(QString, action);
        QFETCH(int, times);
        QFETCH(QStringList, codes);
        addItems();
        loadAllItems();
        TfrmSelectService picker;
        for (int i = 0; i < times; ++i) {
            if (action.startsWith(QLatin1String("sbtn"))) {
                picker.findChild<QToolButton*>(action)->click();
            } else {
                QComboBox* box =
                    action.startsWith(QLatin1String("code:")) ? picker.cbSCode : picker.cbSName;
                // Both prefixes are five characters long: "code:02" puts 02 into the box, and
                // "code:" alone leaves it empty.
                box->setEditText(action.mid(5));
                QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            }
        }
        // The lists are compared in order, so the rows must also come back sorted by code.
        QCOMPARE(column(dm().SelectService, QStringLiteral("sCode")), codes);
        QCOMPARE(picker.dxdbgService->rowCount(), int(codes.size()));
        QCOMPARE(ui->messageTexts(), QStringList());
    }

    void itemPickerHandsTheCodeBack_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("received");  // "TAG=CODE", empty: nobody
        QTest::addColumn<bool>("closed");
        QTest::newRow("enter in the grid goes to the intake page") << "MAIN"
                                                                   << "enter"
                                                                   << "MAIN=D001" << true;
        QTest::newRow("double-click goes to the append-line dialog") << "ADDNEW"
                                                                     << "double-click"
                                                                     << "ADDNEW=D001" << true;
        QTest::newRow("enter goes to the stock-in window") << "INPUT"
                                                           << "enter"
                                                           << "INPUT=D001" << true;
        // No receiver is registered under OTHER, so Enter finds nobody to hand the code to and the
        // picker must stay open.
        QTest::newRow("an unknown tag keeps the picker open") << "OTHER"
                                                              << "enter"
                                                              << "" << false;
        QTest::newRow("escape closes without a choice") << "MAIN"
                                                        << "escape"
                                                        << "" << true;
        QTest::newRow("close button closes without a choice") << "MAIN"
                                                              << "close"
                                                              << "" << true;
    }

    void itemPickerHandsTheCodeBack() {
        QFETCH(QString, tag);
        QFETCH(QString, how);
        QFETCH(QString, received);
        QFETCH(bool, closed);
        addItems();
        loadAllItems();
        QStringList calls;
        bool pickerVisibleInReceiver = true;
        // Each receiver writes its own tag in front of the code, so a code delivered to the wrong
        // place shows up as, say, INPUT=D001 instead of MAIN=D001. The tag is captured by value
        // because the loop variable is gone by the time a receiver is called.
        for (const QString t :
             {QStringLiteral("MAIN"), QStringLiteral("INPUT"), QStringLiteral("ADDNEW")})
            TfrmSelectService::setReceiver(t, [&, t](const QString& code) {
                calls << t + QLatin1Char('=') + code;
                pickerVisibleInReceiver = pd::ui::forms::get<TfrmSelectService>().isVisible();
            });
        dm().pickerCallerTag = tag;
        bool visibleAfterChoice = false;
        QColor even, odd;
        ui->queueModal(QStringLiteral("TfrmSelectService"), [&](QDialog& d) {
            auto& picker = as<TfrmSelectService>(d);
            pd::ui::DbGrid& grid = *picker.dxdbgService;
            // Query rows count from 0: C001, C002, D001. rowOfQueryRow() turns that position into
            // the grid's own row number.
            const int row = grid.rowOfQueryRow(2);  // D001
            // A double-click chooses the row it lands on; the keys act on the selected row.
            if (how != QLatin1String("double-click")) grid.setCurrentRow(row);
            // Background colours of the first two rows, read while the dialog is up and compared
            // at the end: neighbouring rows are striped differently.
            even = grid.view()->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>();
            odd = grid.view()->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>();
            if (how == QLatin1String("enter"))
                QTest::keyClick(grid.view(), Qt::Key_Return);
            else if (how == QLatin1String("double-click"))
                doubleClickCell(grid, row, 0);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(grid.view(), Qt::Key_Escape);
            else
                picker.bbtnClose->click();
            visibleAfterChoice = picker.isVisible();
            // With an unknown tag the picker is still open, so the script has to end it with
            // Rejected. Otherwise kDialogResult lets through the result the picker set itself,
            // which is how Accepted can reach the check below.
            return visibleAfterChoice ? int(QDialog::Rejected) : ScriptedInteraction::kDialogResult;
        });
        const int result = TfrmSelectService::showPicker();

        QCOMPARE(calls, received.isEmpty() ? QStringList() : QStringList{received});
        QCOMPARE(visibleAfterChoice, !closed);
        QCOMPARE(result, received.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
        // The flag starts as true and is changed by a receiver alone, so it is checked just in the
        // rows where a code is delivered.
        if (!received.isEmpty()) QVERIFY(!pickerVisibleInReceiver);
        // The shared form keeps the choice after closing; leaving by Escape or the button, or
        // finding no receiver, must leave it empty.
        QCOMPARE(pd::ui::forms::get<TfrmSelectService>().chosenCode(),
                 received.isEmpty() ? QString() : QStringLiteral("D001"));
        QCOMPARE(even, QColor(236, 242, 244));
        QCOMPARE(odd, QColor(243, 238, 220));
    }

    void customerPickerLists_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("times");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("member button pressed twice") << "sbtnM" << 2 << QStringList{"C001", "C003"};
        QTest::newRow("walk-in button") << "sbtnN" << 1 << QStringList{"C002", "X001"};
        QTest::newRow("trade button") << "sbtnT" << 1 << QStringList{"C004"};
        QTest::newRow("a family name found anywhere in the name")
            << "name:张" << 1 << QStringList{"C001", "C002"};
        QTest::newRow("code search matches anywhere")
            << "code:00" << 1 << QStringList{"C001", "C002", "C003", "C004", "X001"};
        QTest::newRow("name search by initials") << "name:XZ" << 1 << QStringList{"C002"};
        // In SQL LIKE a bare % matches any text, so an unescaped search would list every customer
        // here instead of none.
        QTest::newRow("% in the code search is no wildcard") << "code:%" << 1 << QStringList{};
        // X001 is the customer without a name: it appears in the code search above but not here.
        QTest::newRow("empty name search skips customers without a name")
            << "name:" << 1 << QStringList{"C001", "C002", "C003", "C004"};
    }

    void customerPickerLists() {
        QFETCH(QString, action);
        QFETCH(int, times);
        QFETCH(QStringList, codes);
        addCustomers();
        TfrmSelectCustomer picker;
        for (int i = 0; i < times; ++i) {
            if (action.startsWith(QLatin1String("sbtn"))) {
                picker.findChild<QToolButton*>(action)->click();
            } else {
                QComboBox* box =
                    action.startsWith(QLatin1String("code:")) ? picker.cbCCode : picker.cbCName;
                box->setEditText(action.mid(5));
                QTest::keyClick(box, Qt::Key_Enter);
            }
        }
        QCOMPARE(column(dm().SelectCustomer, QStringLiteral("cCode")), codes);
        QCOMPARE(picker.dxdbgCustomer->rowCount(), int(codes.size()));
    }

    // The name box searches as the clerk types, one key after another, without Enter.
    void nameSearchFollowsTheTyping() {
        addCustomers();
        TfrmSelectCustomer picker;
        picker.cbCName->lineEdit()->setFocus();
        QTest::keyClicks(picker.cbCName->lineEdit(), QStringLiteral("z"));
        // The list may follow the keystroke with a delay, so QTRY_COMPARE keeps checking while
        // events are processed, up to its timeout.
        QTRY_COMPARE(column(dm().SelectCustomer, QStringLiteral("cCode")),
                     (QStringList{"C001", "C002"}));
        QTest::keyClicks(picker.cbCName->lineEdit(), QStringLiteral("s"));
        // Typed in lower case, shown in capitals at once, which is why this check does not wait.
        QCOMPARE(picker.cbCName->currentText(), QStringLiteral("ZS"));
        QTRY_COMPARE(column(dm().SelectCustomer, QStringLiteral("cCode")), QStringList{"C001"});
        QTest::keyClick(picker.cbCName->lineEdit(), Qt::Key_Backspace);
        QTRY_COMPARE(column(dm().SelectCustomer, QStringLiteral("cCode")),
                     (QStringList{"C001", "C002"}));
        QCOMPARE(picker.dxdbgCustomer->rowCount(), 2);
    }

    void customerPickerHandsTheCodeBack_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("withReceiver");
        QTest::addColumn<QString>("received");
        QTest::addColumn<bool>("closed");
        QTest::newRow("enter in the grid") << "enter" << true << "C003" << true;
        QTest::newRow("double-click") << "double-click" << true << "C003" << true;
        QTest::newRow("escape closes without a choice") << "escape" << true << "" << true;
        // Like the unknown tag of the item picker: a choice without a receiver must not close the
        // window and lose the code.
        QTest::newRow("nobody to receive keeps it open") << "enter" << false << "" << false;
    }

    void customerPickerHandsTheCodeBack() {
        QFETCH(QString, how);
        QFETCH(bool, withReceiver);
        QFETCH(QString, received);
        QFETCH(bool, closed);
        addCustomers();
        // The intake page loads every customer before it opens the picker.
        dm().SelectCustomer.setSql(QStringLiteral("Select * From Customer Order By cCode"));
        dm().SelectCustomer.open();
        QStringList calls;
        // There is one receiver and no tag here; leaving it out gives the case of nobody
        // listening. The lambda refers to calls, so that list must outlive the dialog.
        if (withReceiver)
            TfrmSelectCustomer::setReceiver([&](const QString& code) { calls << code; });
        bool visibleAfterChoice = false;
        ui->queueModal(QStringLiteral("TfrmSelectCustomer"), [&](QDialog& d) {
            auto& picker = as<TfrmSelectCustomer>(d);
            pd::ui::DbGrid& grid = *picker.dxdbgCustomer;
            const int row = grid.rowOfQueryRow(2);  // C003
            // A double-click chooses the row it lands on; the keys act on the selected row.
            if (how != QLatin1String("double-click")) grid.setCurrentRow(row);
            // The double-click lands on the name column, yet the receiver must get the cCode.
            const int nameColumn = grid.columnIndex(QStringLiteral("cName"));
            if (how == QLatin1String("enter"))
                QTest::keyClick(grid.view(), Qt::Key_Return);
            else if (how == QLatin1String("double-click"))
                doubleClickCell(grid, row, nameColumn);
            else
                QTest::keyClick(grid.view(), Qt::Key_Escape);
            visibleAfterChoice = picker.isVisible();
            return visibleAfterChoice ? int(QDialog::Rejected) : ScriptedInteraction::kDialogResult;
        });
        // Shown the way a caller may show it: straight through the Interaction.
        pd::ui::Interaction::instance().execModal(pd::ui::forms::get<TfrmSelectCustomer>());
        QCOMPARE(calls, received.isEmpty() ? QStringList() : QStringList{received});
        // This tells Escape from the missing receiver, since both leave calls empty: the picker is
        // closed in one case and open in the other.
        QCOMPARE(visibleAfterChoice, !closed);
    }
};

// Enters the class at program start, as in the operator tests.
const Register<PickerTest> registered;

}  // namespace dialogs_test

#include "tst_pickers.moc"
