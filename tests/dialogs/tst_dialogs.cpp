// The front desk's small windows: the supervisor check, the operator window, the serial-number
// and price-override dialogs and the two pickers, each driven headless through the scripted
// Interaction.
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "data/DataModule.h"
#include "intake/TfrmModifyBatchCode.h"
#include "intake/TfrmModifyPrice.h"
#include "intake/TfrmSelectCustomer.h"
#include "intake/TfrmSelectService.h"
#include "operators/SupervisorCheck.h"
#include "operators/TfrmAdminUserValidate.h"
#include "operators/TfrmOperationManage.h"
#include "support/ShopFixture.h"
#include "ui/Colors.h"
#include "ui/DbEdits.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"
#include "ui/SpinEdit.h"

using pd::intake::TfrmModifyBatchCode;
using pd::intake::TfrmModifyPrice;
using pd::intake::TfrmSelectCustomer;
using pd::intake::TfrmSelectService;
using pd::operators::TfrmAdminUserValidate;
using pd::operators::TfrmOperationManage;
using pd::test::ShopFixture;
using pd::ui::DbNavigator;
using pd::ui::MsgKind;
using pd::ui::ScriptedInteraction;

namespace {

// One text serves every refusal: a wrong password, an unknown user and a valid login of too low a
// rank are all expected to show exactly this, so the message doesn't tell which of them happened.
const QString kRefused = QStringLiteral("该超级帐号不存在,请重试!");

// Scripts receive a plain QDialog and need the concrete window to reach its widgets. The cast
// relies on Qt's meta-object, so T must be a Q_OBJECT class. A mismatch throws rather than letting
// the script go on with a null pointer.
template <class T>
T& as(QDialog& dialog) {
    auto* typed = qobject_cast<T*>(&dialog);
    if (!typed) throw std::logic_error("another window was shown");
    return *typed;
}

// The values of one field over every row of a dataset, in its order.
QStringList column(pd::Query& query, const QString& field) {
    // An empty dataset skips the loop and gives an empty list, which is what the searches without
    // a match compare against.
    QStringList values;
    for (int row = 0; row < query.recordCount(); ++row)
        values << query.textAt(row, query.fieldIndex(field));
    return values;
}

// A double-click as the mouse makes it: a click, then the second press.
void doubleClickCell(pd::ui::DbGrid& grid, int row, int col) {
    QTableView* view = grid.view();
    // Let the freshly shown view lay out its header sections.
    QCoreApplication::processEvents();
    // visualRect answers in viewport coordinates, so the clicks below go to the viewport and not
    // to the view. The rectangle is only meaningful after the events above have been handled,
    // since the layout decides where the cell lies.
    const QPoint centre = view->visualRect(view->model()->index(row, col)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

// A password field that shows "*" for every character typed, as the shop's windows always did.
bool showsStars(QLineEdit& field) {
    // The echo mode alone isn't enough, because the style chooses the masking character and many
    // draw a dot. The field itself is passed along so that a style answering per widget is asked
    // about this one.
    return field.echoMode() == QLineEdit::Password &&
           field.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &field) ==
               int(u'*');
}

}  // namespace

// Runs each window against a shop of its own. Qt Test calls init before and cleanup after every
// test function and every row of its data table, so nothing carries over between rows. A typical
// test queues a script under the window's class name, calls the production entry point, lets the
// script work the widgets and note what it saw, and then compares those notes with the dialog's
// result, the recorded messages and the stored rows.
class DialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ShopFixture> shop;
    // Declared after the shop, so it is destroyed first even if cleanup never gets to run.
    std::unique_ptr<ScriptedInteraction> ui;

    pd::TDM& dm() { return shop->data(); }

    // The supervisor check with the dialog filled and closed as the script says.
    bool runCheck(const QString& user, const QString& password, const QString& how) {
        // Queued first because supervisorCheck() below doesn't return until its dialog is closed,
        // and the script is what closes it. Capturing by value keeps the three strings valid
        // however long the script is held.
        ui->queueModal(QStringLiteral("TfrmAdminUserValidate"), [=](QDialog& d) {
            auto& v = as<TfrmAdminUserValidate>(d);
            QTest::keyClicks(v.edtoUserName, user);
            QTest::keyClicks(v.edtoPassword, password);
            if (how == QLatin1String("button"))
                v.bbtnLogin->click();
            else if (how == QLatin1String("enter in name"))
                QTest::keyClick(v.edtoUserName, Qt::Key_Return);
            else if (how == QLatin1String("enter in password"))
                QTest::keyClick(v.edtoPassword, Qt::Key_Enter);
            else if (how == QLatin1String("cancel"))
                v.bbtnCancel->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(v.edtoPassword, Qt::Key_Escape);
            else if (how == QLatin1String("close box"))
                v.close();
            // Lets the dialog's own way of closing decide the outcome, so a click on the button
            // and a press of Escape lead to different answers without the script naming either.
            return ScriptedInteraction::kDialogResult;
        });
        return pd::operators::supervisorCheck();
    }

private slots:
    // A new shop for each data row lets a test add the same operator names on every row without
    // meeting the ones from the row before.
    void init() {
        shop = std::make_unique<ShopFixture>(ShopFixture::defaultNow(), QStringLiteral("100"));
        ui = std::make_unique<ScriptedInteraction>();
    }

    void cleanup() {
        // The receivers are static, and those set by the tests below capture local variables by
        // reference. Left in place, they would point into a stack frame that has ended, so all
        // three tags are emptied here even after a failed test.
        TfrmSelectService::setReceiver(QStringLiteral("MAIN"), {});
        TfrmSelectService::setReceiver(QStringLiteral("ADDNEW"), {});
        TfrmSelectService::setReceiver(QStringLiteral("INPUT"), {});
        TfrmSelectCustomer::setReceiver({});
        // Windows are dropped before the Interaction and the shop, so that whatever they use while
        // being destroyed is still there.
        pd::ui::forms::clear();
        ui.reset();
        shop.reset();
    }

    // --- supervisor check ---

    void supervisorCheck_data() {
        // passes and refusedMessage are never both true, but both are false when the user backs
        // out: leaving the dialog is a plain "no" with no error box. The column order and types
        // must match the values streamed into each row and the QFETCH calls. The admin login isn't
        // added by the test; it comes with the shop fixture.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<bool>("refusedMessage");
        QTest::newRow("supervisor with the button") << "admin"
                                                    << "123456"
                                                    << "button" << true << false;
        QTest::newRow("enter in the name presses 验证") << "admin"
                                                        << "123456"
                                                        << "enter in name" << true << false;
        QTest::newRow("enter in the password presses 验证") << "admin"
                                                            << "123456"
                                                            << "enter in password" << true << false;
        // Together with the "boss" row below this fixes the rule for letter case: the login name
        // is matched without regard to it, the password with it.
        QTest::newRow("user name in capitals still matches") << "ADMIN"
                                                             << "123456"
                                                             << "button" << true << false;
        QTest::newRow("wrong password") << "admin"
                                        << "654321"
                                        << "button" << false << true;
        // The stored password is "secret", so only the case differs. The login belongs to a
        // grade-1 operator, which leaves the password as the sole reason for the refusal.
        QTest::newRow("password is compared exactly") << "boss"
                                                      << "SECRET"
                                                      << "button" << false << true;
        // The password here is right. Grade 2 isn't enough, and neither is grade 0 in the next
        // row, so a higher number doesn't mean more rights: grade 1 is the one that passes.
        QTest::newRow("grade-2 operator's own login") << "clerk"
                                                      << "pw"
                                                      << "button" << false << true;
        QTest::newRow("ordinary operator's own login") << "op"
                                                       << "pw"
                                                       << "button" << false << true;
        QTest::newRow("unknown user") << "nobody"
                                      << "123456"
                                      << "button" << false << true;
        // No keys are typed at all, and pressing the button still counts as a failed attempt with
        // a message, unlike closing the dialog.
        QTest::newRow("empty fields") << ""
                                      << ""
                                      << "button" << false << true;
        // In this row and the two after it the typed login would pass. That shows the answer
        // depends on how the dialog was closed and not merely on what its fields hold.
        QTest::newRow("cancel says nothing") << "admin"
                                             << "123456"
                                             << "cancel" << false << false;
        QTest::newRow("escape says nothing") << "admin"
                                             << "123456"
                                             << "escape" << false << false;
        QTest::newRow("close box says nothing") << "admin"
                                                << "123456"
                                                << "close box" << false << false;
    }

    void supervisorCheck() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, how);
        QFETCH(bool, passes);
        QFETCH(bool, refusedMessage);
        // The last argument is the grade: 1 for boss, 2 for clerk and 0 for op. All three exist on
        // every row, so the unknown-user row fails because of its name and not because the table
        // is empty.
        shop->addOperator(QStringLiteral("boss"), QStringLiteral("secret"), QStringLiteral("老板"),
                          QStringLiteral("02"), 1);
        shop->addOperator(QStringLiteral("clerk"), QStringLiteral("pw"), QStringLiteral("小王"),
                          QStringLiteral("04"), 2);
        shop->addOperator(QStringLiteral("op"), QStringLiteral("pw"), QStringLiteral("小李"),
                          QStringLiteral("05"), 0);

        QCOMPARE(runCheck(user, password, how), passes);
        // Exactly one dialog was shown, so a refused login ends the check instead of opening the
        // dialog for another attempt.
        QCOMPARE(ui->modals.size(), size_t(1));
        if (refusedMessage) {
            QCOMPARE(ui->messages.size(), size_t(1));
            QCOMPARE(ui->lastMessage().kind, MsgKind::Error);
            QCOMPARE(ui->lastMessage().text, kRefused);
        } else {
            QCOMPARE(ui->messages.size(), size_t(0));
        }
    }

    void supervisorCheckOpensEmptyEveryTime() {
        // Two earlier runs, one accepted and one refused, each leave text typed in the dialog.
        // Only then does the third opening show whether anything of it is kept.
        QVERIFY(
            runCheck(QStringLiteral("admin"), QStringLiteral("123456"), QStringLiteral("button")));
        QVERIFY(!runCheck(QStringLiteral("admin"), QStringLiteral("x"), QStringLiteral("button")));
        QString shownName, shownPassword;
        // The flags start as false and are filled in by the script, so a script that never ran
        // can't make the checks at the end succeed.
        bool nameFocused = false, onlyLoginIsDefault = false, masked = false;
        // The script only gathers values. QVERIFY and QCOMPARE leave the enclosing function with a
        // bare return, which a lambda that must return an int can't contain, so the comparisons
        // wait until the dialog is closed. Capturing by reference works because the locals outlive
        // the modal call.
        ui->queueModal(QStringLiteral("TfrmAdminUserValidate"), [&](QDialog& d) {
            auto& v = as<TfrmAdminUserValidate>(d);
            shownName = v.edtoUserName->text();
            shownPassword = v.edtoPassword->text();
            nameFocused = v.focusWidget() == v.edtoUserName;
            // In a QDialog a button with autoDefault becomes the default while it has the focus.
            // Cancel must therefore have that switched off too, or Enter pressed there would no
            // longer mean the login button.
            onlyLoginIsDefault = v.bbtnLogin->isDefault() && !v.bbtnCancel->isDefault() &&
                                 !v.bbtnCancel->autoDefault();
            masked = showsStars(*v.edtoPassword);
            return int(QDialog::Rejected);
        });
        QVERIFY(!pd::operators::supervisorCheck());
        // Confirms the queued script was used up. Without it the two empty-text comparisons below
        // would also hold if the dialog had never opened, since both strings start empty.
        QCOMPARE(ui->pendingModals(), 0);
        QCOMPARE(shownName, QString());
        QCOMPARE(shownPassword, QString());
        QVERIFY(nameFocused);
        QVERIFY(onlyLoginIsDefault);
        QVERIFY(masked);
    }

    void overrideWithoutCheck_data() {
        // Either condition is enough by itself. A free-price item lets grade 0 through, and grade
        // 1 passes for an ordinary item; an ordinary item with grade 0 or 2 still needs the
        // supervisor.
        QTest::addColumn<bool>("freePrice");
        QTest::addColumn<int>("grade");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("free-price item, ordinary operator") << true << 0 << true;
        QTest::newRow("supervisor logged in") << false << 1 << true;
        QTest::newRow("ordinary operator") << false << 0 << false;
        QTest::newRow("restricted operator") << false << 2 << false;
    }

    void overrideWithoutCheck() {
        QFETCH(bool, freePrice);
        QFETCH(int, grade);
        QFETCH(bool, skipped);
        // The grade is set directly on the data module, which stands for the logged-in operator,
        // so no login dialog is needed.
        dm().operatorGrade = grade;
        QCOMPARE(pd::operators::overrideAllowedWithoutCheck(freePrice), skipped);
    }

    // --- operator window ---

    void operatorPasswords_data() {
        // verifies is the password that must open the stored hash afterwards, and noLongerVerifies
        // is one that must not. An empty noLongerVerifies means there is nothing to test on that
        // side.
        QTest::addColumn<bool>("newOperator");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("verifies");
        QTest::addColumn<QString>("noLongerVerifies");
        // An empty password field means two different things. For a new operator it stores a hash
        // of the empty password, while for an existing one, in the last row, it means "leave the
        // password alone".
        QTest::newRow("new operator left empty gets the empty password") << true << ""
                                                                         << ""
                                                                         << "123456";
        QTest::newRow("new operator with a password") << true << "Abc123"
                                                      << "Abc123"
                                                      << "abc123";
        QTest::newRow("existing operator, new password") << false << "newpw"
                                                         << "newpw"
                                                         << "123456";
        QTest::newRow("existing operator left empty keeps the password") << false << ""
                                                                         << "123456"
                                                                         << "";
    }

    void operatorPasswords() {
        QFETCH(bool, newOperator);
        QFETCH(QString, typed);
        QFETCH(QString, verifies);
        QFETCH(QString, noLongerVerifies);
        // The existing-operator rows use admin, the only operator in a fresh shop, so the window
        // is already on that row when it opens and the script needn't search for it.
        const QString user = newOperator ? QStringLiteral("clerk") : QStringLiteral("admin");
        QString shownAfterPost = QStringLiteral("(not run)");
        pd::Query::State stateAfterPost = pd::Query::State::Inactive;
        ui->queueModal(QStringLiteral("TfrmOperationManage"), [&](QDialog& d) {
            auto& w = as<TfrmOperationManage>(d);
            // A new row needs its login name, its code and a grade; an existing one already has
            // them, so only the insert case types them.
            if (newOperator) {
                w.DBNavigator1->click(DbNavigator::Button::Insert);
                QTest::keyClicks(w.DBEdit1, user);
                QTest::keyClicks(w.DBEdit4, QStringLiteral("04"));
                QTest::keyClicks(w.DBEdit5, QStringLiteral("0"));
            }
            // Selecting first makes the typed name replace the old one instead of being added to
            // it. The name is changed in every case, so there is something to post even when no
            // password is typed.
            w.DBEdit3->selectAll();
            QTest::keyClicks(w.DBEdit3, QStringLiteral("Wang"));
            QTest::keyClicks(w.DBEdit2, typed);
            w.DBNavigator1->click(DbNavigator::Button::Post);
            // Read while the window is still open, because the point is that posting empties the
            // password field at once.
            shownAfterPost = w.DBEdit2->text();
            stateAfterPost = dm().Operation.state();
            return int(QDialog::Rejected);
        });
        TfrmOperationManage::openWindow();

        QCOMPARE(ui->messageTexts(), QStringList());
        QCOMPARE(stateAfterPost, pd::Query::State::Browse);
        QCOMPARE(shownAfterPost, QString());
        // Closing the window also closes the dataset it was editing.
        QVERIFY(!dm().Operation.isOpen());
        QCOMPARE(shop->field("Operation", "oUserName", user, "oName"), QStringLiteral("Wang"));
        const QString stored = shop->field("Operation", "oUserName", user, "oPassword");
        // The prefix marks an encoded Argon2id hash. Such a hash carries a random salt, so equal
        // passwords give different texts; the test has to verify a password against it and can't
        // compare it with an expected string.
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(pd::TDM::verifyPassword(verifies, stored));
        if (!noLongerVerifies.isEmpty())
            QVERIFY(!pd::TDM::verifyPassword(noLongerVerifies, stored));
        // Here the exact text is compared on purpose. Hashing the old password again would still
        // verify but would change the salt, so only an identical string proves that the column was
        // left untouched.
        if (!newOperator && typed.isEmpty())
            QCOMPARE(stored, QString::fromLatin1(ShopFixture::kSupervisorHash));
    }

    void operatorPasswordFieldNeverShowsWhatIsStored() {
        // Gives the navigator a second row to move to, so the Next step further down has somewhere
        // to go.
        shop->addOperator(QStringLiteral("clerk"), QStringLiteral("pw"), QStringLiteral("Wang"),
                          QStringLiteral("04"), 0);
        // Collects four observations in order: the field on opening, the dataset state after
        // typing, the field after Cancel and the field on the next row. The expected list is
        // empty, "edit", empty, empty.
        QStringList shown;
        ui->queueModal(QStringLiteral("TfrmOperationManage"), [&](QDialog& d) {
            auto& w = as<TfrmOperationManage>(d);
            shown << w.DBEdit2->text();
            // Typing alone must put the dataset into edit, otherwise Cancel would have nothing to
            // undo and the typo could stay in the field.
            QTest::keyClicks(w.DBEdit2, QStringLiteral("typo"));
            shown << (dm().Operation.state() == pd::Query::State::Edit ? QStringLiteral("edit")
                                                                       : QStringLiteral("browse"));
            w.DBNavigator1->click(DbNavigator::Button::Cancel);
            shown << w.DBEdit2->text();
            w.DBNavigator1->click(DbNavigator::Button::Next);
            shown << w.DBEdit2->text();
            return int(QDialog::Rejected);
        });
        TfrmOperationManage::openWindow();
        QCOMPARE(shown, (QStringList{QString(), QStringLiteral("edit"), QString(), QString()}));
        // The cancelled typing must not have reached the table, so the supervisor's hash is still
        // the very text the fixture stored.
        QCOMPARE(shop->field("Operation", "oUserName", "admin", "oPassword"),
                 QString::fromLatin1(ShopFixture::kSupervisorHash));
    }

    // A post the database refuses leaves the row in edit; emptying the password field before
    // posting again keeps the password the operator had.
    void operatorPasswordEmptiedAfterARefusedPost() {
        ui->queueModal(QStringLiteral("TfrmOperationManage"), [&](QDialog& d) {
            auto& w = as<TfrmOperationManage>(d);
            // This typed password is part of the first post, which fails because of the grade. The
            // danger tested is that it, or a hash made from it, stays in the pending row and is
            // written by the second post.
            QTest::keyClicks(w.DBEdit2, QStringLiteral("typo"));
            w.DBEdit5->selectAll();
            // One above the highest grade accepted, 255, which makes the database refuse the row
            // while everything else in it is valid.
            QTest::keyClicks(w.DBEdit5, QStringLiteral("256"));
            w.DBNavigator1->click(DbNavigator::Button::Post);
            w.DBEdit2->selectAll();
            // Backspace over the selection empties the field, which for an existing operator means
            // "keep the password".
            QTest::keyClick(w.DBEdit2, Qt::Key_Backspace);
            w.DBEdit5->selectAll();
            // Puts back admin's own grade, so the second post is accepted and leaves the row as it
            // was.
            QTest::keyClicks(w.DBEdit5, QStringLiteral("1"));
            w.DBNavigator1->click(DbNavigator::Button::Post);
            return int(QDialog::Rejected);
        });
        TfrmOperationManage::openWindow();
        // The one message belongs to the refused post; a second would mean that the corrected row
        // was turned down too.
        QCOMPARE(ui->messages.size(), size_t(1));
        QCOMPARE(shop->field("Operation", "oUserName", "admin", "oPassword"),
                 QString::fromLatin1(ShopFixture::kSupervisorHash));
    }

    void operatorFieldsHoldWhatTheirColumnsHold() {
        // Built directly rather than shown, because the limits and the masking are set up by the
        // constructor.
        TfrmOperationManage w;
        QCOMPARE(w.DBEdit1->maxLength(), 12);
        // This limits what is typed, not what is stored: the column holds an encoded hash, which
        // is much longer than twelve characters.
        QCOMPARE(w.DBEdit2->maxLength(), 12);
        QCOMPARE(w.DBEdit3->maxLength(), 8);
        QCOMPARE(w.DBEdit4->maxLength(), 2);
        QVERIFY(showsStars(*w.DBEdit2));
    }

    // What the database refuses when a row is posted comes back in an error box; the row stays
    // in edit and nothing is stored.
    void operatorPostRefused_data() {
        // field is the object name of the edit that gets the bad value, so one script serves all
        // the rows. 256 and -1 lie just outside the accepted grades 0 to 255, "abc" isn't a
        // number, and "boss" collides with the operator added by the test.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("grade above 255") << "DBEdit5"
                                         << "256";
        QTest::newRow("grade below 0") << "DBEdit5"
                                       << "-1";
        QTest::newRow("grade in letters") << "DBEdit5"
                                          << "abc";
        QTest::newRow("login name already taken") << "DBEdit1"
                                                  << "boss";
    }

    void operatorPostRefused() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        shop->addOperator(QStringLiteral("boss"), QStringLiteral("pw"), QStringLiteral("老板"),
                          QStringLiteral("02"), 1);
        pd::Query::State stateAfterPost = pd::Query::State::Inactive;
        bool onAdmin = false;
        ui->queueModal(QStringLiteral("TfrmOperationManage"), [&](QDialog& d) {
            auto& w = as<TfrmOperationManage>(d);
            // Two operators exist here, so the row to be spoilt is chosen explicitly. The outcome
            // is kept and checked afterwards, because without it the test might be editing boss.
            onAdmin = dm().Operation.locate(QStringLiteral("oUserName"), QStringLiteral("admin"));
            // The name from the data table must be that of a DbEdit in this window; findChild
            // returns null for anything else.
            auto* edit = w.findChild<pd::ui::DbEdit*>(field);
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            w.DBNavigator1->click(DbNavigator::Button::Post);
            stateAfterPost = dm().Operation.state();
            return int(QDialog::Rejected);
        });
        TfrmOperationManage::openWindow();
        QVERIFY(onAdmin);
        // Still in edit means the typed values aren't lost and the operator can correct them. The
        // script then closes the window with the row unposted.
        QCOMPARE(stateAfterPost, pd::Query::State::Edit);
        QCOMPARE(ui->messages.size(), size_t(1));
        QCOMPARE(ui->lastMessage().kind, MsgKind::Error);
        // The supervisor's row is as it was.
        QCOMPARE(shop->field("Operation", "oUserName", "admin", "oGrade"), QStringLiteral("1"));
        // Only admin and boss are there: the refused post added no row, and closing the window in
        // mid-edit didn't either.
        QCOMPARE(shop->count("Operation"), 2);
        QVERIFY(!dm().Operation.isOpen());
    }

    void restrictedOperatorCannotChangeOperators() {
        // Set before the window opens, since the window is expected to come up already locked for
        // this grade.
        dm().operatorGrade = 2;
        // Starting at true makes the test fail if the script never runs, because every check at
        // the end expects false.
        bool navigatorEnabled = true, postEnabled = true, editsEnabled = true;
        ui->queueModal(QStringLiteral("TfrmOperationManage"), [&](QDialog& d) {
            auto& w = as<TfrmOperationManage>(d);
            navigatorEnabled = w.DBNavigator1->isEnabled();
            // postEnabled records the state of the Insert button. It is asked separately from
            // isEnabled() on the whole navigator, so both levels have to be off.
            postEnabled = w.DBNavigator1->isButtonEnabled(DbNavigator::Button::Insert);
            // Joined with "or", so a single field left open for typing is enough to fail the test.
            editsEnabled = w.DBEdit1->isEnabled() || w.DBEdit2->isEnabled() ||
                           w.DBEdit5->isEnabled() || w.DBMemo1->isEnabled();
            return int(QDialog::Rejected);
        });
        TfrmOperationManage::openWindow();
        QVERIFY(!navigatorEnabled);
        QVERIFY(!postEnabled);
        QVERIFY(!editsEnabled);
    }

    // --- serial-number dialog ---

    void serialNumberChange_data() {
        // stored is the number expected afterwards, for the shop as well as for the pending lines.
        // Where it is "100", the starting number, nothing may have changed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("stored");
        QTest::newRow("new number moves the pending lines") << "500" << true << "500";
        QTest::newRow("blanks around the number are dropped") << " 77 " << true << "77";
        // OK with an empty field is treated like Cancel: no change, no message and no result.
        QTest::newRow("empty number changes nothing") << "" << true << "100";
        QTest::newRow("cancel changes nothing") << "500" << false << "100";
    }

    void serialNumberChange() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, stored);
        // Derived from the expected number: "500" and "77" differ from "100" and count as changes,
        // while the empty and the cancelled rows expect "100" and don't.
        const bool changes = stored != QLatin1String("100");
        // This desk's two lines, and one of another desk that must keep its number.
        shop->exec(QStringLiteral(
            "INSERT INTO BusinessSec_Temp (bBatchCode, sCode, sName, bNumber, bDeskKey) VALUES "
            "('100', 'T001', 'Film', 1, '%1'); INSERT INTO BusinessSec_Temp (bBatchCode, sCode, "
            "sName, bNumber, bDeskKey) VALUES ('100', 'C001', 'Album', 2, '%1'); "
            "INSERT INTO BusinessSec_Temp (bBatchCode, sCode, sName, bNumber, bDeskKey) VALUES "
            "('100', 'T001', 'Film', 3, 'another desk')").arg(dm().deskKey()));
        // Opened before the change, so that the last comparison shows whether an already open
        // dataset is brought up to date.
        dm().BusinessSec_Temp.open();
        // The spy has to watch the very window that change() shows, so the shared instance is
        // fetched here instead of building a new one.
        auto& dialog = pd::ui::forms::get<TfrmModifyBatchCode>();
        QSignalSpy changed(&dialog, &TfrmModifyBatchCode::batchCodeChanged);
        QString label, shownNumber;
        ui->queueModal(QStringLiteral("TfrmModifyBatchCode"), [&](QDialog& d) {
            auto& w = as<TfrmModifyBatchCode>(d);
            label = w.labModify->text();
            shownNumber = w.edtNewBatchCode->text();
            // Set as text and not typed, because the field drops blanks at the keyboard and " 77 "
            // could otherwise never reach the trimming under test.
            w.edtNewBatchCode->setText(typed);
            (ok ? w.bbtnOK : w.bbtnCancel)->click();
            return ScriptedInteraction::kDialogResult;
        });
        const std::optional<QString> result = TfrmModifyBatchCode::change();

        QCOMPARE(label, QStringLiteral("当前的流水号: 100"));
        QCOMPARE(shownNumber, QStringLiteral("100"));
        QCOMPARE(dm().GetBatchCode(), stored);
        // Renumbering must update the lines in place: three before and three after, none lost or
        // doubled.
        QCOMPARE(shop->count("BusinessSec_Temp"), 3);
        QCOMPARE(shop->scalar(QStringLiteral(
                                  "SELECT Count(*) FROM BusinessSec_Temp WHERE bBatchCode='") +
                              stored + "' AND bDeskKey<>'another desk'")
                     .toInt(),
                 2);
        // The other desk's line began with the same number, 100, so this fails if the update
        // selects by number alone and forgets the desk.
        QCOMPARE(shop->scalar(QStringLiteral(
                                  "SELECT bBatchCode FROM BusinessSec_Temp WHERE bDeskKey='another desk'"))
                     .toString(),
                 QStringLiteral("100"));
        // The pending grid's dataset shows the lines under their number.
        QCOMPARE(column(dm().BusinessSec_Temp, QStringLiteral("bBatchCode")),
                 (QStringList{stored, stored}));
        // The result is empty whenever nothing changed, including after OK with an empty field, so
        // a caller can act on it without comparing numbers.
        QCOMPARE(result.has_value(), changes);
        QCOMPARE(changed.count(), changes ? 1 : 0);
        if (changes) {
            QCOMPARE(*result, stored);
            // The signal carries the trimmed number: " 77 " typed is announced as "77".
            QCOMPARE(changed.at(0).at(0).toString(), stored);
            QCOMPARE(ui->messages.size(), size_t(1));
            QCOMPARE(ui->lastMessage().kind, MsgKind::Information);
            QCOMPARE(ui->lastMessage().text, QStringLiteral("设置成功!"));
        } else {
            QCOMPARE(ui->messages.size(), size_t(0));
        }
    }

    void serialNumberFailureChangesNothing() {
        shop->exec(QStringLiteral(
            "INSERT INTO BusinessSec_Temp (bBatchCode, sCode, sName, bNumber) VALUES "
            "('100', 'T001', 'Film', 1)"));
        // Armed before the call, so the next statement that contains this text fails and the
        // change breaks off while it is moving the pending lines.
        dm().DSDB.failNextStatementContaining(QStringLiteral("Update BusinessSec_Temp"));
        QVERIFY_THROWS_EXCEPTION(pd::DbError,
                                 TfrmModifyBatchCode::applyBatchCode(QStringLiteral("500")));
        // The number and the lines must agree after a failure. If the new number were kept while
        // the lines stayed at 100, they would no longer be found under the current one.
        QCOMPARE(dm().GetBatchCode(), QStringLiteral("100"));
        QCOMPARE(shop->field("BusinessSec_Temp", "sCode", "T001", "bBatchCode"),
                 QStringLiteral("100"));
    }

    void serialNumberKeys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        // shown is what remains after the keys are filtered one by one: an unwanted character is
        // skipped and those after it still count, so "12a-3.4 5" leaves "12345".
        QTest::newRow("digits pass") << "2026031701"
                                     << "2026031701";
        QTest::newRow("letters, signs and points are dropped") << "12a-3.4 5"
                                                               << "12345";
        // Fourteen digits are typed and the last two are dropped; the field doesn't shift to make
        // room for them.
        QTest::newRow("at most twelve digits") << "12345678901234"
                                               << "123456789012";
        // Typing 123, removing the 3 and typing 4 gives 124, so the filter must not swallow the
        // editing keys along with the letters.
        QTest::newRow("backspace passes") << "123\b4"
                                          << "124";
    }

    void serialNumberKeys() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TfrmModifyBatchCode dialog;
        // The field may start with a number in it, which would come before the typed digits in the
        // result.
        dialog.edtNewBatchCode->clear();
        for (QChar c : keys) {
            // Backspace is sent as a key of its own, because the field reacts to the key code and
            // not to a printable character.
            if (c == QLatin1Char('\b'))
                QTest::keyClick(dialog.edtNewBatchCode, Qt::Key_Backspace);
            else
                QTest::keyClicks(dialog.edtNewBatchCode, QString(c));
        }
        QCOMPARE(dialog.edtNewBatchCode->text(), shown);
    }

    // --- price override ---

    void priceKeys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        // These rows cover only what the field accepts key by key. Whether the finished text is a
        // valid price is decided later by priceValue, which is why the odd text "5-" may stand
        // here.
        QTest::newRow("minus five") << "-5"
                                    << "-5";
        QTest::newRow("twelve and a half") << "12.5"
                                           << "12.5";
        // The second point is skipped but the 3 after it is kept, so "1.2" grows into "1.23".
        QTest::newRow("a second point is refused") << "1.2.3"
                                                   << "1.23";
        // A point needs a digit before it. It is dropped in the empty field and the 5 is then
        // taken, which gives 5 and not 0.5.
        QTest::newRow("a point into a blank field is refused") << ".5"
                                                               << "5";
        QTest::newRow("letters and blanks are dropped") << "a1 b2"
                                                        << "12";
        QTest::newRow("minus is taken anywhere") << "5-"
                                                 << "5-";
    }

    void priceKeys() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TfrmModifyPrice dialog;
        // Sets the text and not a value, since a spin field with a value in it can't be blank, and
        // the blank field is the starting point for the ".5" row.
        dialog.edtNewPrice->setTextValue(QString());
        QTest::keyClicks(dialog.edtNewPrice, keys);
        QCOMPARE(dialog.newPriceText(), shown);
    }

    void priceOverride_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        // Null and empty differ here: QString() is null and stands for a cancelled dialog, while
        // any text, even one that is no price, stands for an answer.
        QTest::addColumn<QString>("result");  // null: cancelled
        QTest::newRow("ok button") << "30"
                                   << "button"
                                   << "30";
        QTest::newRow("enter in the price presses 确定") << "28.5"
                                                         << "enter"
                                                         << "28.5";
        QTest::newRow("cancel keeps the price") << "30"
                                                << "cancel" << QString();
        QTest::newRow("escape keeps the price") << "30"
                                                << "escape" << QString();
        // The dialog hands back the text unjudged, so a caller has to run it through priceValue
        // before using it as a price.
        QTest::newRow("a text that is no number comes back as typed") << "-"
                                                                      << "button"
                                                                      << "-";
        // A spin field would normally pull a typed number back into its range. An override may lie
        // outside what the arrows reach, so 150 here and -5 in the next row must come back
        // unchanged.
        QTest::newRow("a price beyond the arrows' range is not clamped") << "150"
                                                                         << "enter"
                                                                         << "150";
        QTest::newRow("a negative price is not clamped") << "-5"
                                                         << "enter"
                                                         << "-5";
    }

    void priceOverride() {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, result);
        QString label, shown;
        ui->queueModal(QStringLiteral("TfrmModifyPrice"), [&](QDialog& d) {
            auto& w = as<TfrmModifyPrice>(d);
            label = w.labModify->text();
            shown = w.newPriceText();
            // The field opens with the current price, 35. Without emptying it the typed keys would
            // join that text instead of replacing it.
            w.edtNewPrice->setTextValue(QString());
            QTest::keyClicks(w.edtNewPrice, typed);
            if (how == QLatin1String("button"))
                w.bbtnOK->click();
            else if (how == QLatin1String("enter"))
                QTest::keyClick(w.edtNewPrice, Qt::Key_Return);
            else if (how == QLatin1String("cancel"))
                w.bbtnCancel->click();
            else
                QTest::keyClick(w.edtNewPrice, Qt::Key_Escape);
            // The button or key above has already closed the dialog, so its own result stands.
            return ScriptedInteraction::kDialogResult;
        });
        const std::optional<QString> answer =
            TfrmModifyPrice::ask(QStringLiteral("柯达胶卷"), QStringLiteral("35"));
        QCOMPARE(label, QStringLiteral("名称:柯达胶卷  单价:35"));
        QCOMPARE(shown, QStringLiteral("35"));
        // Tests for null and not for empty, in line with the way the table marks a cancelled row.
        QCOMPARE(answer.has_value(), !result.isNull());
        if (answer) QCOMPARE(*answer, result);
    }

    void priceValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        // Money counts in ten-thousandths: 12.5 becomes 125000 units and -5 becomes -50000. The
        // zeros in the refused rows only fill the column and are never compared.
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("refusal");
        const QString noNumber = QStringLiteral("单价不是有效的数字,请重新输入!");
        QTest::newRow("twelve and a half") << "12.5" << true << qint64(125000) << "";
        QTest::newRow("minus five") << "-5" << true << qint64(-50000) << "";
        QTest::newRow("empty") << "" << false << qint64(0) << noNumber;
        QTest::newRow("minus alone") << "-" << false << qint64(0) << noNumber;
        // The price field lets this text be typed, as a minus is taken anywhere, so the refusal
        // has to come from here.
        QTest::newRow("minus inside") << "5-3" << false << qint64(0) << noNumber;
        // In ten-thousandths this would be about 10^20, beyond the roughly 9.2 x 10^18 that a
        // qint64 can hold. It gets a message of its own, because the text is a proper number and
        // "not a number" would mislead.
        QTest::newRow("too large for the books")
            << "9999999999999999" << false << qint64(0) << "单价太大,超出允许的范围,请重新输入!";
    }

    void priceValue() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(qint64, units);
        QFETCH(QString, refusal);
        // Each row compares either the units or the refusal, never both: the message is only asked
        // for when there is no value.
        const std::optional<pd::Money> value = TfrmModifyPrice::priceValue(text);
        QCOMPARE(value.has_value(), isNumber);
        if (value) QCOMPARE(value->units(), units);
        else QCOMPARE(TfrmModifyPrice::invalidPriceMessage(text), refusal);
    }

    // --- pickers ---

    void itemPickerLists_data() {
        // For the searches, everything after the five-character prefix is the text to look for, so
        // "code:02" searches for "02" and "code:" searches for nothing.
        QTest::addColumn<QString>("action");  // a button's name, or "code:" / "name:" and a text
        QTest::addColumn<int>("times");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("retail goods button") << "sbtnC" << 1 << QStringList{"C001", "C002"};
        // A second press must give the same list again; it would come out empty or doubled if each
        // press built on the query left by the last.
        QTest::newRow("film button pressed twice") << "sbtnT" << 2 << QStringList{"T001", "T002"};
        QTest::newRow("services button") << "sbtnS" << 1 << QStringList{"S001"};
        // "02" ends both C002 and T002, so a search that looked only at the beginning of the code
        // would find neither.
        QTest::newRow("code search matches anywhere")
            << "code:02" << 1 << QStringList{"C002", "T002"};
        QTest::newRow("code search ignores letter case") << "code:d" << 1 << QStringList{"D001"};
        QTest::newRow("name search matches anywhere")
            << "name:柯达" << 1 << QStringList{"C001", "T001"};
        QTest::newRow("name search without a match") << "name:全景" << 1 << QStringList{};
        // All seven items in code order. An empty search acts as "show everything" and not as "no
        // match".
        QTest::newRow("empty code search lists every item")
            << "code:" << 1 << QStringList{"C001", "C002", "D001", "R001", "S001", "T001", "T002"};
    }

    void itemPickerLists() {
        QFETCH(QString, action);
        QFETCH(int, times);
        QFETCH(QStringList, codes);
        addItems();
        // Loaded after the items exist, so the picker starts with the full list and each action
        // has to narrow it by itself.
        loadAllItems();
        TfrmSelectService picker;
        for (int i = 0; i < times; ++i) {
            if (action.startsWith(QLatin1String("sbtn"))) {
                picker.findChild<QToolButton*>(action)->click();
            } else {
                QComboBox* box =
                    action.startsWith(QLatin1String("code:")) ? picker.cbSCode : picker.cbSName;
                // Both prefixes, "code:" and "name:", are five characters long, so one offset
                // serves both.
                box->setEditText(action.mid(5));
                QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            }
        }
        QCOMPARE(column(dm().SelectService, QStringLiteral("sCode")), codes);
        // The grid is compared as well as the dataset, since a query that reran without the grid
        // following would pass the check above.
        QCOMPARE(picker.dxdbgService->rowCount(), int(codes.size()));
        QCOMPARE(ui->messageTexts(), QStringList());
    }

    void itemPickerHandsTheCodeBack_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("received");  // "TAG=CODE", empty: nobody
        QTest::addColumn<bool>("closed");
        // The caller's tag decides who gets the code. Each tag has a receiver in the test, so a
        // code sent to the wrong one shows up under the wrong name instead of going unnoticed.
        QTest::newRow("enter in the grid goes to the intake page") << "MAIN"
                                                                   << "enter"
                                                                   << "MAIN=D001" << true;
        QTest::newRow("double-click goes to the append-line dialog") << "ADDNEW"
                                                                     << "double-click"
                                                                     << "ADDNEW=D001" << true;
        QTest::newRow("enter goes to the stock-in window") << "INPUT"
                                                           << "enter"
                                                           << "INPUT=D001" << true;
        // Nobody is registered under this tag. The choice must not be lost silently, so the picker
        // stays on the screen and no code counts as chosen.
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
        for (const QString t :
             {QStringLiteral("MAIN"), QStringLiteral("INPUT"), QStringLiteral("ADDNEW")})
            TfrmSelectService::setReceiver(t, [&, t](const QString& code) {
                calls << t + QLatin1Char('=') + code;
                // Noted at the moment of the call: the picker has to be hidden before the receiver
                // runs, so that a receiver which opens a window of its own doesn't do so on top of
                // the picker.
                pickerVisibleInReceiver = pd::ui::forms::get<TfrmSelectService>().isVisible();
            });
        dm().pickerCallerTag = tag;
        bool visibleAfterChoice = false;
        QColor even, odd;
        ui->queueModal(QStringLiteral("TfrmSelectService"), [&](QDialog& d) {
            auto& picker = as<TfrmSelectService>(d);
            pd::ui::DbGrid& grid = *picker.dxdbgService;
            // Row 2 counts from zero in the dataset's code order C001, C002, D001. The grid
            // translates it, because its own row numbers need not be the same.
            const int row = grid.rowOfQueryRow(2);  // D001
            // A double-click chooses the row it lands on; the keys act on the selected row.
            if (how != QLatin1String("double-click")) grid.setCurrentRow(row);
            // Taken from rows 0 and 1, which give one sample of each of the two alternating
            // colours.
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
            // If the picker is still open, the script has to end the modal call itself, with
            // Rejected; otherwise the result the picker closed with is passed on.
            return visibleAfterChoice ? int(QDialog::Rejected) : ScriptedInteraction::kDialogResult;
        });
        const int result = TfrmSelectService::showPicker();

        QCOMPARE(calls, received.isEmpty() ? QStringList() : QStringList{received});
        QCOMPARE(visibleAfterChoice, !closed);
        // Accepted is returned only when a code was delivered, so the unknown tag, Escape and the
        // close button all look the same to the caller.
        QCOMPARE(result, received.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
        // The flag starts at true and is only set inside a receiver, so it has a meaning only on
        // the rows where one was called.
        if (!received.isEmpty()) QVERIFY(!pickerVisibleInReceiver);
        QCOMPARE(pd::ui::forms::get<TfrmSelectService>().chosenCode(),
                 received.isEmpty() ? QString() : QStringLiteral("D001"));
        QCOMPARE(even, QColor(236, 242, 244));
        QCOMPARE(odd, QColor(243, 238, 220));
    }

    void customerPickerLists_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("times");
        QTest::addColumn<QStringList>("codes");
        // Each button filters on the price type: C001 and C003 carry 会员价, C002 and the nameless
        // X001 carry 门市价, and C004 carries 行业价. Pressing the member button twice must not change
        // its list.
        QTest::newRow("member button pressed twice") << "sbtnM" << 2 << QStringList{"C001", "C003"};
        QTest::newRow("walk-in button") << "sbtnN" << 1 << QStringList{"C002", "X001"};
        QTest::newRow("trade button") << "sbtnT" << 1 << QStringList{"C004"};
        // The character begins the name 张三 and ends 小张, so this needs a match anywhere in the
        // name.
        QTest::newRow("a family name found anywhere in the name")
            << "name:张" << 1 << QStringList{"C001", "C002"};
        QTest::newRow("code search matches anywhere")
            << "code:00" << 1 << QStringList{"C001", "C002", "C003", "C004", "X001"};
        // X001 has a NULL name, and in SQL a comparison with NULL is never true, so it drops out
        // even for an empty text. The empty code search of the item picker lists every row because
        // every item has a code.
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
                // Sent to the combo box itself and with the keypad's Enter, where the item
                // picker's test sends Return to the line edit, so between them the two tests cover
                // both keys and both targets.
                QTest::keyClick(box, Qt::Key_Enter);
            }
        }
        QCOMPARE(column(dm().SelectCustomer, QStringLiteral("cCode")), codes);
        QCOMPARE(picker.dxdbgCustomer->rowCount(), int(codes.size()));
    }

    void customerPickerHandsTheCodeBack_data() {
        QTest::addColumn<QString>("how");
        // This picker has a single receiver and no caller tag, so the case of nobody listening is
        // made by setting none.
        QTest::addColumn<bool>("withReceiver");
        QTest::addColumn<QString>("received");
        QTest::addColumn<bool>("closed");
        QTest::newRow("enter in the grid") << "enter" << true << "C003" << true;
        QTest::newRow("double-click") << "double-click" << true << "C003" << true;
        QTest::newRow("escape closes without a choice") << "escape" << true << "" << true;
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
        // Without this call no receiver exists, because cleanup empties it after every test and
        // every row.
        if (withReceiver)
            TfrmSelectCustomer::setReceiver([&](const QString& code) { calls << code; });
        bool visibleAfterChoice = false;
        ui->queueModal(QStringLiteral("TfrmSelectCustomer"), [&](QDialog& d) {
            auto& picker = as<TfrmSelectCustomer>(d);
            pd::ui::DbGrid& grid = *picker.dxdbgCustomer;
            // Zero-based again: the customers sort as C001, C002, C003, C004, X001.
            const int row = grid.rowOfQueryRow(2);  // C003
            // A double-click chooses the row it lands on; the keys act on the selected row.
            if (how != QLatin1String("double-click")) grid.setCurrentRow(row);
            // The name column is looked up by its field, so the double-click still lands on it if
            // the columns are rearranged. It also shows that a click outside the first column
            // chooses the row.
            const int nameColumn = grid.columnIndex(QStringLiteral("cName"));
            if (how == QLatin1String("enter"))
                QTest::keyClick(grid.view(), Qt::Key_Return);
            else if (how == QLatin1String("double-click"))
                doubleClickCell(grid, row, nameColumn);
            else
                QTest::keyClick(grid.view(), Qt::Key_Escape);
            // Asked before returning, because ending the script also ends the modal call and would
            // hide the difference between a picker that closed itself and one that stayed open.
            visibleAfterChoice = picker.isVisible();
            return visibleAfterChoice ? int(QDialog::Rejected) : ScriptedInteraction::kDialogResult;
        });
        // Shown the way a caller may show it: straight through the Interaction.
        pd::ui::Interaction::instance().execModal(pd::ui::forms::get<TfrmSelectCustomer>());
        // The receiver is the only way the code gets out here, since the caller goes round the
        // picker's own entry point and ignores the modal result.
        QCOMPARE(calls, received.isEmpty() ? QStringList() : QStringList{received});
        QCOMPARE(visibleAfterChoice, !closed);
    }

private:
    void addItems() {
        // All items cost the same at every price level, so no list in these tests can depend on a
        // price.
        const auto price = pd::test::samePrice(pd::Money::fromYuan(10));
        shop->addItem(QStringLiteral("T001"), QStringLiteral("柯达胶卷冲洗"), QStringLiteral("卷"),
                      price);
        shop->addItem(QStringLiteral("T002"), QStringLiteral("富士胶卷冲洗"), QStringLiteral("卷"),
                      price);
        shop->addItem(QStringLiteral("D001"), QStringLiteral("数码冲印5寸"), QStringLiteral("张"),
                      price);
        shop->addItem(QStringLiteral("C001"), QStringLiteral("柯达相册"), QStringLiteral("本"),
                      price, 5);
        shop->addItem(QStringLiteral("C002"), QStringLiteral("电池"), QStringLiteral("节"), price,
                      9);
        shop->addItem(QStringLiteral("R001"), QStringLiteral("反转片冲洗"), QStringLiteral("卷"),
                      price);
        shop->addItem(QStringLiteral("S001"), QStringLiteral("证照制作"), QStringLiteral("张"),
                      price);
    }

    void loadAllItems() {
        // The order by code is what makes row 2 of the list D001 in the hand-back test; another
        // order would choose another item.
        dm().SelectService.setSql(QStringLiteral("Select * From Service Order By sCode"));
        dm().SelectService.open();
    }

    void addCustomers() {
        shop->addCustomer(QStringLiteral("C001"), QStringLiteral("张三"), QStringLiteral("会员价"));
        shop->addCustomer(QStringLiteral("C002"), QStringLiteral("小张"), QStringLiteral("门市价"));
        shop->addCustomer(QStringLiteral("C003"), QStringLiteral("李四"), QStringLiteral("会员价"));
        shop->addCustomer(QStringLiteral("C004"), QStringLiteral("王五"), QStringLiteral("行业价"));
        // Inserted by hand so that the name is a true NULL and not an empty text, which is what
        // the empty name search depends on.
        shop->exec(QStringLiteral(
            "INSERT INTO Customer (cCode, cName, cPriceType) VALUES ('X001', NULL, '门市价')"));
    }
};

// Supplies this program's main with the application object the widgets need. The moc output is
// included below because a Q_OBJECT class defined in a source file has its meta-object code
// compiled along with it.
QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
