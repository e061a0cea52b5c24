// Tests of the operator window: passwords, fields, refused posts, restricted operators.
#include "DialogsTests.h"

namespace dialogs_test {

// Drives the operator window as a clerk would, by keystrokes and navigator buttons, and checks
// what ends up in the Operation table. Since openWindow() runs the window as a modal dialog, most
// tests first queue a script under its class name, then open it; the script runs inside and copies
// what it sees into local variables, and the assertions follow once the window has closed. Script
// and test share the data module's Operation query, while stored values are read back through the
// shop fixture. Data functions supply the rows for the password and refusal tests.
class OperatorWindowTest : public DialogsTestBase {
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void operatorPasswords_data() {
        QTest::addColumn<bool>("newOperator");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("verifies");
        QTest::addColumn<QString>("noLongerVerifies");
        // The new operator must not end up with the password the existing admin row has, which is
        // the text that has to fail here.
        QTest::newRow("new operator left empty gets the empty password") << true << ""
                                                                         << ""
                                                                         << "123456";
        // Just the letter case differs between the two texts, so this row also shows that
        // passwords are case-sensitive.
        QTest::newRow("new operator with a password") << true << "Abc123"
                                                      << "Abc123"
                                                      << "abc123";
        QTest::newRow("existing operator, new password") << false << "newpw"
                                                         << "newpw"
                                                         << "123456";
        // With noLongerVerifies empty the negative check is skipped; the stored hash is compared
        // as a whole instead.
        QTest::newRow("existing operator left empty keeps the password") << false << ""
                                                                         << "123456"
                                                                         << "";
    }

    void operatorPasswords() {
        QFETCH(bool, newOperator);
        QFETCH(QString, typed);
        QFETCH(QString, verifies);
        QFETCH(QString, noLongerVerifies);
        const QString user = newOperator ? QStringLiteral("clerk") : QStringLiteral("admin");
        // Both start values differ from what is expected later, an empty text and Browse, so the
        // test fails if the queued script never runs.
        QString shownAfterPost = QStringLiteral("(not run)");
        pd::Query::State stateAfterPost = pd::Query::State::Inactive;
        ui->queueModal(QStringLiteral("TfrmOperationManage"), [&](QDialog& d) {
            auto& w = as<TfrmOperationManage>(d);
            if (newOperator) {
                // Without Insert the script edits the current row, which is admin's, the single
                // operator the fixture starts with.
                w.DBNavigator1->click(DbNavigator::Button::Insert);
                QTest::keyClicks(w.DBEdit1, user);
                QTest::keyClicks(w.DBEdit4, QStringLiteral("04"));
                QTest::keyClicks(w.DBEdit5, QStringLiteral("0"));
            }
            w.DBEdit3->selectAll();
            QTest::keyClicks(w.DBEdit3, QStringLiteral("Wang"));
            QTest::keyClicks(w.DBEdit2, typed);
            w.DBNavigator1->click(DbNavigator::Button::Post);
            // Read while the window is still open: a successful post has to empty the field and
            // bring the query back to Browse.
            shownAfterPost = w.DBEdit2->text();
            stateAfterPost = dm().Operation.state();
            return int(QDialog::Rejected);
        });
        TfrmOperationManage::openWindow();

        QCOMPARE(ui->messageTexts(), QStringList());
        QCOMPARE(stateAfterPost, pd::Query::State::Browse);
        QCOMPARE(shownAfterPost, QString());
        QVERIFY(!dm().Operation.isOpen());
        QCOMPARE(shop->field("Operation", "oUserName", user, "oName"), QStringLiteral("Wang"));
        const QString stored = shop->field("Operation", "oUserName", user, "oPassword");
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        // An Argon2 string carries its own random salt, so the same password gives a different
        // text each time it is hashed; the test has to verify the password rather than compare
        // texts.
        QVERIFY(pd::TDM::verifyPassword(verifies, stored));
        if (!noLongerVerifies.isEmpty())
            QVERIFY(!pd::TDM::verifyPassword(noLongerVerifies, stored));
        // Verifying alone would also pass if the old password had been hashed again with a new
        // salt; the exact comparison shows that the column was left alone.
        if (!newOperator && typed.isEmpty())
            QCOMPARE(stored, QString::fromLatin1(ShopFixture::kSupervisorHash));
    }

    void operatorPasswordFieldNeverShowsWhatIsStored() {
        shop->addOperator(QStringLiteral("clerk"), QStringLiteral("pw"), QStringLiteral("Wang"),
                          QStringLiteral("04"), 0);
        QStringList shown;
        ui->queueModal(QStringLiteral("TfrmOperationManage"), [&](QDialog& d) {
            auto& w = as<TfrmOperationManage>(d);
            shown << w.DBEdit2->text();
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
        // In order: empty on opening, in edit after typing, empty again after Cancel, and empty
        // after Next, which has a row to move to because a second operator was added above.
        QCOMPARE(shown, (QStringList{QString(), QStringLiteral("edit"), QString(), QString()}));
        QCOMPARE(shop->field("Operation", "oUserName", "admin", "oPassword"),
                 QString::fromLatin1(ShopFixture::kSupervisorHash));
    }

    // A post the database refuses leaves the row in edit; emptying the password field before
    // posting again keeps the password the operator had.
    void operatorPasswordEmptiedAfterARefusedPost() {
        ui->queueModal(QStringLiteral("TfrmOperationManage"), [&](QDialog& d) {
            auto& w = as<TfrmOperationManage>(d);
            // This password goes along with the grade 256 in the first post. If the window kept it
            // after the refusal, the second post would store it although the field is blank by
            // then.
            QTest::keyClicks(w.DBEdit2, QStringLiteral("typo"));
            w.DBEdit5->selectAll();
            QTest::keyClicks(w.DBEdit5, QStringLiteral("256"));
            w.DBNavigator1->click(DbNavigator::Button::Post);
            w.DBEdit2->selectAll();
            QTest::keyClick(w.DBEdit2, Qt::Key_Backspace);
            w.DBEdit5->selectAll();
            QTest::keyClicks(w.DBEdit5, QStringLiteral("1"));
            w.DBNavigator1->click(DbNavigator::Button::Post);
            return int(QDialog::Rejected);
        });
        TfrmOperationManage::openWindow();
        // One message for two posts: 256 was refused, and the second post with grade 1 went
        // through.
        QCOMPARE(ui->messages.size(), size_t(1));
        QCOMPARE(shop->field("Operation", "oUserName", "admin", "oPassword"),
                 QString::fromLatin1(ShopFixture::kSupervisorHash));
    }

    void operatorFieldsHoldWhatTheirColumnsHold() {
        TfrmOperationManage w;
        QCOMPARE(w.DBEdit1->maxLength(), 12);
        QCOMPARE(w.DBEdit2->maxLength(), 12);
        QCOMPARE(w.DBEdit3->maxLength(), 8);
        QCOMPARE(w.DBEdit4->maxLength(), 2);
        QVERIFY(showsStars(*w.DBEdit2));
    }

    // What the database refuses when a row is posted comes back in an error box; the row stays
    // in edit and nothing is stored.
    void operatorPostRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");  // empty: the engine's refusal, not checked here
        // 256 and -1 lie just outside the accepted range of 0 to 255, one on either side.
        QTest::newRow("grade above 255") << "DBEdit5"
                                         << "256" << "";
        QTest::newRow("grade below 0") << "DBEdit5"
                                       << "-1" << "";
        QTest::newRow("grade in letters") << "DBEdit5"
                                          << "abc" << "";
        // In the shop's words, naming the value (and who has the code), never a column.
        QTest::newRow("login name already taken, in other letters")
            << "DBEdit1" << "BOSS" << "用户名'BOSS'已经存在,不能重复!";
        QTest::newRow("code already taken") << "DBEdit4" << "02" << "代号'02'已经被操作员'老板'使用,不能重复!";
    }

    void operatorPostRefused() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        shop->addOperator(QStringLiteral("boss"), QStringLiteral("pw"), QStringLiteral("老板"),
                          QStringLiteral("02"), 1);
        pd::Query::State stateAfterPost = pd::Query::State::Inactive;
        bool onAdmin = false;
        ui->queueModal(QStringLiteral("TfrmOperationManage"), [&](QDialog& d) {
            auto& w = as<TfrmOperationManage>(d);
            // Two operators exist here, so the script moves to admin explicitly; typing BOSS or 02
            // into boss's own row would clash with nobody. The result is checked after the window
            // has closed.
            onAdmin = dm().Operation.locate(QStringLiteral("oUserName"), QStringLiteral("admin"));
            auto* edit = w.findChild<pd::ui::DbEdit*>(field);
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            w.DBNavigator1->click(DbNavigator::Button::Post);
            stateAfterPost = dm().Operation.state();
            return int(QDialog::Rejected);
        });
        TfrmOperationManage::openWindow();
        QVERIFY(onAdmin);
        QCOMPARE(stateAfterPost, pd::Query::State::Edit);
        QCOMPARE(ui->messages.size(), size_t(1));
        QCOMPARE(ui->lastMessage().kind, MsgKind::Error);
        if (!message.isEmpty()) QCOMPARE(ui->lastMessage().text, message);
        // The supervisor's row is as it was.
        QCOMPARE(shop->field("Operation", "oUserName", "admin", "oGrade"), QStringLiteral("1"));
        QCOMPARE(shop->count("Operation"), 2);
        // The window closes the query even when it is left with a row still in edit.
        QVERIFY(!dm().Operation.isOpen());
    }

    void restrictedOperatorCannotChangeOperators() {
        dm().operatorGrade = 2;
        bool navigatorEnabled = true, postEnabled = true, editsEnabled = true;
        ui->queueModal(QStringLiteral("TfrmOperationManage"), [&](QDialog& d) {
            auto& w = as<TfrmOperationManage>(d);
            navigatorEnabled = w.DBNavigator1->isEnabled();
            postEnabled = w.DBNavigator1->isButtonEnabled(DbNavigator::Button::Insert);
            // Joined with or, so a single enabled field among these four is enough to fail the
            // test.
            editsEnabled = w.DBEdit1->isEnabled() || w.DBEdit2->isEnabled() ||
                           w.DBEdit5->isEnabled() || w.DBMemo1->isEnabled();
            return int(QDialog::Rejected);
        });
        TfrmOperationManage::openWindow();
        QVERIFY(!navigatorEnabled);
        QVERIFY(!postEnabled);
        QVERIFY(!editsEnabled);
    }
};

// Constructing this object at program start enters the class for main(), which names no test class
// itself.
const Register<OperatorWindowTest> registered;

}  // namespace dialogs_test

#include "tst_operators.moc"
