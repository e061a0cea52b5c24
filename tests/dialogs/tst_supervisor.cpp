// Tests of the supervisor check that allows a price override or a change of the serial number.
#include "DialogsTests.h"

namespace dialogs_test {

// Checks who gets past the supervisor dialog, what the dialog shows each time it opens, and when
// the check is not needed at all. The outcome has two parts that are tested apart: whether the
// check passes, and whether an error message appears. A refusal gives a message, while leaving the
// dialog by cancel, escape or the close box stays silent. The last test needs no dialog and covers
// the rule by grade and free price.
class SupervisorCheckTest : public DialogsTestBase {
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Two flags are needed because there are three outcomes: passed (true, false), refused with a
    // message (false, true) and left by the user (false, false).
    void supervisorCheck_data() {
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
        // The name is compared without regard to case. The password is not, as the "SECRET" row
        // shows.
        QTest::newRow("user name in capitals still matches") << "ADMIN"
                                                             << "123456"
                                                             << "button" << true << false;
        QTest::newRow("wrong password") << "admin"
                                        << "654321"
                                        << "button" << false << true;
        // boss has the password "secret" and grade 1, so the capitals are the one thing that can
        // make this fail.
        QTest::newRow("password is compared exactly") << "boss"
                                                      << "SECRET"
                                                      << "button" << false << true;
        // Name and password are both right here, so the refusal can come only from the grade. The
        // same holds for the op row below.
        QTest::newRow("grade-2 operator's own login") << "clerk"
                                                      << "pw"
                                                      << "button" << false << true;
        QTest::newRow("ordinary operator's own login") << "op"
                                                       << "pw"
                                                       << "button" << false << true;
        QTest::newRow("unknown user") << "nobody"
                                      << "123456"
                                      << "button" << false << true;
        QTest::newRow("empty fields") << ""
                                      << ""
                                      << "button" << false << true;
        // The login would be valid, which proves that cancelling alone decides the result. The
        // escape and close box rows do the same.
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
        // The three operators differ in the last argument, their grade: 1 for boss, 2 for clerk
        // and 0 for op. Grade 1 is the one that may approve, so a higher number does not mean more
        // rights.
        shop->addOperator(QStringLiteral("boss"), QStringLiteral("secret"), QStringLiteral("老板"),
                          QStringLiteral("02"), 1);
        shop->addOperator(QStringLiteral("clerk"), QStringLiteral("pw"), QStringLiteral("小王"),
                          QStringLiteral("04"), 2);
        shop->addOperator(QStringLiteral("op"), QStringLiteral("pw"), QStringLiteral("小李"),
                          QStringLiteral("05"), 0);

        QCOMPARE(runCheck(user, password, how), passes);
        // One dialog per check, even after a refusal: the user is not asked again within the same
        // call.
        QCOMPARE(ui->modals.size(), size_t(1));
        if (refusedMessage) {
            QCOMPARE(ui->messages.size(), size_t(1));
            QCOMPARE(ui->lastMessage().kind, MsgKind::Error);
            QCOMPARE(ui->lastMessage().text, kRefused);
        } else {
            QCOMPARE(ui->messages.size(), size_t(0));
        }
    }

    // Runs one accepted and one refused check first, so that a name and a password have been typed
    // both ways before the third opening is examined. Text left over from either would show up
    // there.
    void supervisorCheckOpensEmptyEveryTime() {
        QVERIFY(
            runCheck(QStringLiteral("admin"), QStringLiteral("123456"), QStringLiteral("button")));
        QVERIFY(!runCheck(QStringLiteral("admin"), QStringLiteral("x"), QStringLiteral("button")));
        QString shownName, shownPassword;
        bool nameFocused = false, onlyLoginIsDefault = false, masked = false;
        ui->queueModal(QStringLiteral("TfrmAdminUserValidate"), [&](QDialog& d) {
            auto& v = as<TfrmAdminUserValidate>(d);
            shownName = v.edtoUserName->text();
            shownPassword = v.edtoPassword->text();
            // focusWidget() names the child that has or would get the focus in this window, so the
            // check does not need the window to be active on the desktop.
            nameFocused = v.focusWidget() == v.edtoUserName;
            // autoDefault matters as well as isDefault: in a QDialog an auto-default button
            // becomes the default when it gets the focus, and Enter would then press cancel.
            onlyLoginIsDefault = v.bbtnLogin->isDefault() && !v.bbtnCancel->isDefault() &&
                                 !v.bbtnCancel->autoDefault();
            masked = showsStars(*v.edtoPassword);
            // The handler only looks and touches no button, so it must give the result itself.
            // Rejected makes the check below come out false.
            return int(QDialog::Rejected);
        });
        QVERIFY(!pd::operators::supervisorCheck());
        // Shows that the handler was used up. Otherwise the values compared next would just be
        // their initial ones, and the empty texts would pass unseen.
        QCOMPARE(ui->pendingModals(), 0);
        QCOMPARE(shownName, QString());
        QCOMPARE(shownPassword, QString());
        QVERIFY(nameFocused);
        QVERIFY(onlyLoginIsDefault);
        QVERIFY(masked);
    }

    // The check is skipped for a free-price item or for grade 1. Each of the two is enough alone:
    // a free price with grade 0 skips it, and so does a fixed price with grade 1. Grade 2 gains
    // nothing over grade 0.
    void overrideWithoutCheck_data() {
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
        // The grade is set directly, as no login is needed for a rule that depends on the current
        // operator's grade and the item.
        dm().operatorGrade = grade;
        QCOMPARE(pd::operators::overrideAllowedWithoutCheck(freePrice), skipped);
    }
};

const Register<SupervisorCheckTest> registered;

}  // namespace dialogs_test

#include "tst_supervisor.moc"
