// The shell of the front desk: start-up, the login and what it fills, the use log at exit, the
// hot keys and the status bar.
#include <QStandardPaths>
#include <QTabBar>

#include "Shell.h"

#include "app/Pictures.h"
#include "app/Program.h"
#include "app/TfrmStart.h"
#include "data/Log.h"

using pd::app::TfrmMainF;
using pd::operators::LoginCheck;
using pd::operators::TfrmLogin;
using pd::ui::Answer;
using pd::ui::MsgKind;

// LoginCheck travels through QVariant when a test table stores it and QFETCH reads it back, and
// QVariant takes only types declared this way. The macro has to stand at global scope, ahead of
// the addColumn<LoginCheck>() in credentialCheck_data().
Q_DECLARE_METATYPE(LoginCheck)

using namespace app_test;

// Qt Test finds the cases by itself: private slots run in the order they are declared, and a slot
// whose name ends in _data fills the table that its namesake then runs through, once per row. A
// new test therefore needs no registration beyond its declaration here. The window tests mostly
// build a Shell, which brings a shop, scripted answers, the main window and the login together;
// the start-up tests build a bare ShopFixture instead, because there the making of the windows is
// what is being tested.
class TestApp : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test and after every row of a table, once the test's local objects are
    // gone. Several tests compare the whole window registry with an exact list or with zero, so a
    // window left over from an earlier row would make them fail.
    void cleanup() { pd::ui::forms::clear(); }

    // --- start-up ---------------------------------------------------------------------------
    void startUpOpensTheShopAndMakesEveryWindowOnce();
    void programStartShowsTheLoginBeforeTheOtherWindows_data();
    void programStartShowsTheLoginBeforeTheOtherWindows();
    void splashPictureIsKeptAndDrawnAgainWhenUnreadable();
    void startUpFailureShowsTheEngineErrorAndMakesNoWindow_data();
    void startUpFailureShowsTheEngineErrorAndMakesNoWindow();

    // --- login --------------------------------------------------------------------------------
    void credentialCheck_data();
    void credentialCheck();
    void loginWindowMessagesAndFocus_data();
    void loginWindowMessagesAndFocus();
    void loginFieldsTakeSixAndTenCharacters();
    void loginEnterMovesToPasswordThenLogsIn();
    void loginKeepsTheOperatorAndEnablesTheMainWindow();
    void gradeRestrictions_data();
    void gradeRestrictions();
    void loginFillsTheListsOfBothPages();
    void engineErrorWhileFillingStopsTheLogin();
    void reminderLine_data();
    void reminderLine();

    // --- exit and the use log ----------------------------------------------------------------
    void exitWritesTheUseLog_data();
    void exitWritesTheUseLog();
    void exitAnsweredNoKeepsTheWindowAndTheLogin();
    void exitKeepsTheWindowWhenTheUseLogCannotBeWritten();
    void cancelOnTheLoginWindowAsksToLeave();

    // --- hot keys and the shell -----------------------------------------------------------------
    void functionKeysSwitchPages();
    void scanFromThePagesTabFindsJobOne();
    void ctrlKeysReachTheActivePageThroughALineEdit();
    void keypadDigitsAreNotPickupTimes();
    void remarkColumnsTakeTheRestOfTheWidth();
    void pagesAreWiredTogether();
    void statusBarShowsClockAndLocks();
    void menuItems_data();
    void menuItems();
    void hintPanelShowsTheHintUnderTheMouse();
    void webButtonAndPictureOpenTheAddress();
    void userManagementOpensTheOperatorWindow();
    void aboutBoxIsModal();
};

// --- start-up -------------------------------------------------------------------------------

namespace {

// Every window of the program, in the shop's order.
QStringList everyWindow() {
    // The tests compare this as a list, so position counts as well as presence: a window added to
    // the program has to be added here at the place where start-up makes it. The first two names
    // are also the pair that programStartShowsTheLoginBeforeTheOtherWindows() expects before
    // anything else exists.
    return QStringList{"TfrmMainF", "TfrmLogin", "TfrmServiceManage", "TfrmCustomerManage",
                       "TfrmOperationManage", "TfrmSelectService", "TfrmSelectCustomer",
                       "TfrmModifyServiceNumber", "TfrmModifyBatchCode", "TfrmModifyPrice",
                       "TfrmAdminUserValidate", "TfrmAcceptFind", "TfrmUseLogFind", "TfrmZAccFind",
                       "TfrmAbout", "TfrmCustomerFind", "TfrmServiceFind", "TfrmServiceInput",
                       "TfrmHint", "TfrmReturnMoney", "TfrmReturnBusiness",
                       "TfrmAddNewBusinessSec", "TfrmServiceTotalF", "TfrmWareFindF",
                       "TfrmConfigF", "TfrmServiceInputFind", "TfrmHelp", "TfrmDayClose",
                       "TfrmAuditFind", "TfrmRestore", "TfrmShopSettings", "TfrmDesks",
                       "TfrmFinishJob"};
}

// Reads the registry without asking it for a particular window, so that looking does not change
// what is found.
QStringList windowsMade() {
    QStringList made;
    // The registry can hold empty entries, hence the null test. It also holds the two pages, which
    // sit inside the main window; isWindow() leaves those out, so the result can be compared with
    // everyWindow().
    for (const auto& w : pd::ui::forms::all())
        if (w && w->isWindow()) made << w->objectName();
    return made;
}

}  // namespace

void TestApp::startUpOpensTheShopAndMakesEveryWindowOnce() {
    pd::test::ShopFixture shop;
    // The fixture has the database open through its own data module. Letting go of it first means
    // that the pd::DM checked below can only be the one that startUp() opened.
    shop.dm.reset();
    // Takes the place of the real message boxes and modal windows: what would have been shown is
    // recorded, and the test goes on without a clerk. A question with no answer queued counts as
    // answered Yes.
    pd::ui::ScriptedInteraction ui;
    pd::app::Session session = pd::app::startUp(QStringLiteral("."));
    QVERIFY(session.mainWindow);
    QVERIFY(pd::DM);
    QCOMPARE(ui.messages.size(), size_t(0));
    QCOMPARE(session.mainWindow->windowTitle(), QStringLiteral("彩扩冲印店管理系统"));
    QVERIFY(!session.mainWindow->isVisible());  // shown by the program, after start-up
    QVERIFY(!session.sender);  // the shop has set up no way of sending ready notices
    // Each window once, in the shop's order, the main window first.
    QCOMPARE(windowsMade(), everyWindow());
    // Addresses are compared, not contents: the registry and the session must hand out the very
    // same main window, and the page in it must be the registered one, not a second copy.
    QCOMPARE(&pd::ui::forms::get<TfrmMainF>(), session.mainWindow);
    QCOMPARE(session.mainWindow->tsAcceptWindow, &pd::ui::forms::get<pd::intake::AcceptPage>());
}

// The program's start makes the main window's shell and the login; the pages and the other
// windows follow once the login has painted, or at once when the clerk presses a key or clicks
// before: whatever the key reaches is there.
void TestApp::programStartShowsTheLoginBeforeTheOtherWindows_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("the login painted, the event loop turning") << "";
    QTest::newRow("a key typed into the login at once") << "key";
    QTest::newRow("a click on the login at once") << "click";
}

// Follows the two ways in which the remaining windows come to exist. In the first row the event
// loop is left to turn and the test waits; in the others the input arrives before the login has
// painted, and the windows have to be made while that one event is handled. Both ways must end
// with the same list, both pages in place and the intake page in front.
void TestApp::programStartShowsTheLoginBeforeTheOtherWindows() {
    QFETCH(QString, before);
    pd::test::ShopFixture shop;
    shop.dm.reset();
    pd::ui::ScriptedInteraction ui;
    pd::app::Program program;
    QVERIFY(program.open());
    TfrmMainF& main = *program.session().mainWindow;
    // Checked before show() and before the event loop turns, so this is the state that open()
    // alone leaves: two windows and no pages.
    QCOMPARE(windowsMade(), (QStringList{"TfrmMainF", "TfrmLogin"}));
    QVERIFY(!main.tsAcceptWindow);
    QCOMPARE(main.pcMain->count(), 0);

    program.show();
    auto& login = pd::ui::forms::get<TfrmLogin>();
    if (before.isEmpty()) {
        // The QTRY macros keep the event loop running while they wait. That is needed here, since
        // painting and the making of the windows after it happen only when events are processed.
        QTRY_VERIFY(login.isVisible());
        QTRY_COMPARE(windowsMade(), everyWindow());
        // The pages go into the main window a turn after the last window is made.
        QTRY_COMPARE(main.pcMain->count(), 2);
    } else {
        // Called directly, so that the login becomes visible without a turn of the event loop. The
        // count of two below confirms that nothing has run ahead before the key or click is sent.
        main.FormActivate();  // the login shown, not yet painted
        QVERIFY(login.isVisible());
        QCOMPARE(windowsMade().size(), 2);
        if (before == QLatin1String("key"))
            QTest::keyClick(login.edtoUserName, Qt::Key_A);
        else
            QTest::mouseClick(login.edtoUserName, Qt::LeftButton);
        // A plain QCOMPARE on purpose, where the other branch waits: as soon as the key or click
        // has been delivered, every window must be there. A version that only scheduled the work
        // for later would fail here.
        QCOMPARE(windowsMade(), everyWindow());
    }
    QCOMPARE(main.pcMain->count(), 2);
    QCOMPARE(main.tsAcceptWindow, &pd::ui::forms::get<pd::intake::AcceptPage>());
    QCOMPARE(main.pcMain->currentWidget(), main.tsAcceptWindow);
    QCOMPARE(ui.messages.size(), size_t(0));
}

// The start-up picture is drawn once and kept; a kept file that does not load is drawn again.
void TestApp::splashPictureIsKeptAndDrawnAgainWhenUnreadable() {
    // Test mode points QStandardPaths at separate folders, so the picture kept by a real
    // installation on this machine is not removed or damaged. It has to be on before pictureFile()
    // is asked for the path.
    QStandardPaths::setTestModeEnabled(true);
    const QString file = pd::app::TfrmStart::pictureFile();
    QFile::remove(file);
    // QImage's comparison takes the pixel format into account as well as the pixels. A picture
    // read back from a file may come in another format than the one just drawn, so both sides are
    // brought to RGB32 first.
    const QImage drawn =
        pd::app::pictures::splash().toImage().convertToFormat(QImage::Format_RGB32);
    // Each call asks picture() afresh, so the same comparison can be made with the file missing,
    // present and damaged.
    auto shown = [] {
        return pd::app::TfrmStart::picture().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QCOMPARE(shown(), drawn);  // the first start draws it
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(shown(), drawn);  // the next ones read it
    {
        // The block ends the life of the QFile, which flushes and closes it before picture() reads
        // the file again. The file still exists and starts with the letters of a bitmap, so a
        // check for existence alone would take it for good.
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("BM not a picture");
    }
    QCOMPARE(shown(), drawn);
    // Loads the file directly instead of through picture(), which would draw a new one if need be.
    // Only a file that was really written again passes.
    QVERIFY(!QPixmap(file).isNull());  // and kept again
    QFile::remove(file);
    QStandardPaths::setTestModeEnabled(false);
}

void TestApp::startUpFailureShowsTheEngineErrorAndMakesNoWindow_data() {
    // The two rows fail at different points: the first in an empty folder with no database to
    // open, the second with a database that is there but refuses the password.
    QTest::addColumn<bool>("withDatabase");
    QTest::newRow("no DSDB.mdb in the folder") << false;
    QTest::newRow("wrong database password") << true;
}

// Either way startUp() must give back a session without a main window but with an error text, show
// that same text once, and leave the window registry empty. The log is then read from the folder
// that was passed in, so it has to be written even when no database was found there.
void TestApp::startUpFailureShowsTheEngineErrorAndMakesNoWindow() {
    QFETCH(bool, withDatabase);
    std::unique_ptr<pd::test::ShopFixture> shop;
    QTemporaryDir empty;
    QString folder = empty.path();
    if (withDatabase) {
        // The last argument is the password the database is made with. The ini file is then
        // overwritten with another one, so that start-up reads a password that does not match. The
        // data module is released before that, so the fixture's own connection plays no part.
        shop = std::make_unique<pd::test::ShopFixture>(
            pd::test::ShopFixture::defaultNow(), QStringLiteral("1"), QStringLiteral("right"));
        shop->dm.reset();
        QFile ini(shop->path(QStringLiteral("photodesk.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[General]\nDatabasePassword=wrong\n");
        ini.close();
        folder = shop->dir.path();
    }
    pd::ui::ScriptedInteraction ui;
    pd::app::Session session = pd::app::startUp(folder);
    QVERIFY(!session.mainWindow);
    QVERIFY(!session.error.isEmpty());
    QCOMPARE(ui.messages.size(), size_t(1));
    QCOMPARE(ui.lastMessage().kind, MsgKind::Error);
    QCOMPARE(ui.lastMessage().text, session.error);
    int windows = 0;
    // Counts every live entry, unlike windowsMade(), so a page left behind without its main window
    // would be noticed too.
    for (const auto& w : pd::ui::forms::all()) windows += w ? 1 : 0;
    QCOMPARE(windows, 0);

    // The refusal is in the log beside the database, which only its owner may read, and neither
    // the box nor the log shows a password.
    QFile log(QDir(folder).filePath(pd::log::fileName()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    QVERIFY2(logged.contains(QStringLiteral("\t打开数据库\t")), qPrintable(logged));
    // ReadUser and WriteUser tell what the user running the test may do, and Qt can report them on
    // top of the owner's bits. They are masked out, so that what remains must be exactly reading
    // and writing by the owner, with nothing for group or others.
    QCOMPARE(log.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Three texts are searched: the log, the text of the box and its details. In the second row
    // "wrong" is the password tried and "right" the real one; "$argon2" is how an encoded Argon2
    // hash begins, so a hash that slipped into a text is caught as well.
    for (const QString& shown : {logged, ui.lastMessage().text, ui.lastMessage().details}) {
        QVERIFY(!shown.contains(QStringLiteral("wrong")));
        QVERIFY(!shown.contains(QStringLiteral("right")));
        QVERIFY(!shown.contains(QStringLiteral("$argon2")));
    }
}

// --- login ----------------------------------------------------------------------------------

void TestApp::credentialCheck_data() {
    // The name is forgiving and the password is not. "  clerk  " and "CLERK" both find the
    // operator clerk, while "abc123" and "Abc123 " are refused for one letter's case and one
    // blank. An empty password is right only for an operator made with one. The last column is
    // blank on each refused row, because a refusal must not give away whose name was matched.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<LoginCheck>("expected");
    QTest::addColumn<QString>("name");
    QTest::newRow("name with blanks around it is found")
        << "  clerk  "
        << "Abc123" << LoginCheck::Accepted << "小王";
    QTest::newRow("name matched whatever its case") << "CLERK"
                                                    << "Abc123" << LoginCheck::Accepted << "小王";
    QTest::newRow("password case matters") << "clerk"
                                           << "abc123" << LoginCheck::WrongPassword << "";
    QTest::newRow("trailing blank in the password refused")
        << "clerk"
        << "Abc123 " << LoginCheck::WrongPassword << "";
    QTest::newRow("empty password field for a real password")
        << "clerk"
        << "" << LoginCheck::WrongPassword << "";
    QTest::newRow("operator made with an empty password") << "temp"
                                                          << "" << LoginCheck::Accepted << "临时";
    QTest::newRow("blank name") << "   "
                                << "Abc123" << LoginCheck::EmptyName << "";
    QTest::newRow("unknown name") << "nobody"
                                  << "Abc123" << LoginCheck::UnknownUser << "";
    QTest::newRow("name with a blank inside is another name")
        << "cl erk"
        << "Abc123" << LoginCheck::UnknownUser << "";
}

void TestApp::credentialCheck() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(LoginCheck, expected);
    QFETCH(QString, name);
    pd::test::ShopFixture shop;
    shop.addOperator(QStringLiteral("clerk"), QStringLiteral("Abc123"), QStringLiteral("小王"),
                     QStringLiteral("07"), 3);
    shop.addOperator(QStringLiteral("temp"), QString(), QStringLiteral("临时"),
                     QStringLiteral("08"), 3);
    // Calls the check itself, with no login window in between, so neither the six-letter limit of
    // the name field nor any message plays a part.
    const pd::operators::LoginResult result = pd::operators::checkLogin(user, password);
    QCOMPARE(result.check, expected);
    QCOMPARE(result.who.name, name);
    // The data module's Temp query has to be closed again whatever the outcome, also where the
    // check ends early on a blank or unknown name.
    QVERIFY(!pd::DM->Temp.isOpen());
}

void TestApp::loginWindowMessagesAndFocus_data() {
    // The kind is held as an int because MsgKind, unlike LoginCheck, is not declared as a metatype
    // in this test. The focus column names the field the clerk has to correct: the name for the
    // first two rows, the password only when the name was found.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    QTest::newRow("empty name") << ""
                                << "x" << int(MsgKind::Information)
                                << "用户名不能为空,请输入用户名！"
                                << "edtoUserName";
    QTest::newRow("unknown name") << "nobody"
                                  << "x" << int(MsgKind::Error) << "用户名错误,请重新输入!"
                                  << "edtoUserName";
    QTest::newRow("wrong password") << "admin"
                                    << "654321" << int(MsgKind::Error) << "密码错误,请重新输入!"
                                    << "edtoPassword";
}

void TestApp::loginWindowMessagesAndFocus() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    Shell s;
    s.logIn(user, password);
    QCOMPARE(s.ui.messageTexts(), QStringList{message});
    QCOMPARE(int(s.ui.lastMessage().kind), kind);
    // A window's focusWidget() is remembered even while the window is not the active one, so the
    // test does not depend on the desktop giving it the keyboard. The null check comes first
    // because the next line reads the widget's name.
    QVERIFY(s.login.focusWidget());
    QCOMPARE(s.login.focusWidget()->objectName(), focused);
    QVERIFY(s.login.isVisible());
    QVERIFY(!s.main.isEnabled());
    // After a refusal the data module must still look as if nobody had logged in: no name, and
    // grade 0.
    QCOMPARE(pd::DM->operatorName, QString());
    QCOMPARE(pd::DM->operatorGrade, 0);
}

void TestApp::loginFieldsTakeSixAndTenCharacters() {
    Shell s;
    QCOMPARE(s.login.windowTitle(), QStringLiteral("用户登陆"));
    QCOMPARE(s.login.edtoUserName->maxLength(), 6);
    QCOMPARE(s.login.edtoPassword->maxLength(), 10);
    QCOMPARE(s.login.edtoPassword->echoMode(), QLineEdit::Password);
    // Each typed letter shows as "*", whatever the desktop's own mask character.
    s.login.edtoPassword->setText(QStringLiteral("ab1"));
    QCOMPARE(s.login.edtoPassword->displayText(), QStringLiteral("***"));
    s.login.edtoPassword->clear();
    // A user name longer than six letters cannot be typed, so its operator cannot log in.
    s.shop.addOperatorWithHash(QStringLiteral("longname"), pd::test::ShopFixture::kSupervisorHash,
                               QStringLiteral("长名"), QStringLiteral("09"), 3);
    s.main.FormActivate();
    QTest::keyClicks(s.login.edtoUserName, QStringLiteral("longname"));
    QCOMPARE(s.login.edtoUserName->text(), QStringLiteral("longna"));
    s.login.edtoPassword->setText(QString::fromUtf8(pd::test::ShopFixture::kSupervisorPassword));
    s.login.bbtnLogin->click();
    QCOMPARE(s.ui.messageTexts(), QStringList{QStringLiteral("用户名错误,请重新输入!")});
}

void TestApp::loginEnterMovesToPasswordThenLogsIn() {
    Shell s;
    // The first activation of the main window disables it and shows the login. The keys below then
    // go the clerk's way: Enter in the name field only moves on, Enter in the password field logs
    // in.
    s.main.FormActivate();
    QVERIFY(!s.main.isEnabled());
    QVERIFY(s.login.isVisible());
    QTest::keyClicks(s.login.edtoUserName, QStringLiteral("admin"));
    QTest::keyClick(s.login.edtoUserName, Qt::Key_Return);
    QCOMPARE(s.login.focusWidget(), s.login.edtoPassword);
    QTest::keyClicks(s.login.edtoPassword,
                     QString::fromUtf8(pd::test::ShopFixture::kSupervisorPassword));
    QTest::keyClick(s.login.edtoPassword, Qt::Key_Return);
    QCOMPARE(s.ui.messages.size(), size_t(0));
    QVERIFY(s.main.isEnabled());
    QVERIFY(!s.login.isVisible());
}

void TestApp::loginKeepsTheOperatorAndEnablesTheMainWindow() {
    // A time with odd seconds shows that loginTime keeps them, although the use log later writes
    // hours and minutes only.
    Shell s(QDateTime(QDate(2026, 3, 17), QTime(9, 41, 27)));
    QCOMPARE(s.main.Panel5->text(), QString());
    s.logInAsSupervisor();
    QCOMPARE(s.ui.messages.size(), size_t(0));
    QCOMPARE(pd::DM->operatorName, QStringLiteral("店长"));
    QCOMPARE(pd::DM->operatorCode, QStringLiteral("01"));
    QCOMPARE(pd::DM->operatorGrade, 1);
    QCOMPARE(pd::DM->loginTime, QTime(9, 41, 27));
    QCOMPARE(s.main.Panel5->text(), QStringLiteral("操作员:店长 操作号:01"));
    QVERIFY(s.main.isEnabled());
    QVERIFY(!s.login.isVisible());
    // The password must not stay in the hidden window, where the next person to see the login
    // would find it filled in.
    QVERIFY(s.login.edtoPassword->text().isEmpty());
    // The clerk's first key after logging in goes into the customer code.
    QCOMPARE(s.main.focusWidget(), static_cast<QWidget*>(s.main.tsAcceptWindow->edtCCode));
    // The first activation happens once.
    s.main.FormActivate();
    QVERIFY(s.main.isEnabled());
}

void TestApp::gradeRestrictions_data() {
    // Only grade 2 is restricted; this is no scale on which a higher number means fewer rights. A
    // condition such as "grade 2 and above" would fail the row for 3, and "anything but 1" would
    // fail the rows for 3 and 0.
    QTest::addColumn<int>("grade");
    QTest::addColumn<bool>("restricted");
    QTest::newRow("supervisor keeps everything") << 1 << false;
    QTest::newRow("restricted operator") << 2 << true;
    QTest::newRow("ordinary operator keeps everything") << 3 << false;
    QTest::newRow("grade 0 keeps everything") << 0 << false;
}

void TestApp::gradeRestrictions() {
    QFETCH(int, grade);
    QFETCH(bool, restricted);
    Shell s;
    s.shop.addOperatorWithHash(QStringLiteral("op"), pd::test::ShopFixture::kSupervisorHash,
                               QStringLiteral("操作员"), QStringLiteral("05"), grade);
    s.logIn(QStringLiteral("op"), QString::fromUtf8(pd::test::ShopFixture::kSupervisorPassword));
    QCOMPARE(pd::DM->operatorGrade, grade);
    // Two kinds of restriction are in play: the business query and the chart disappear from the
    // menu, while user management and the data reset stay visible but disabled. The toolbar button
    // has to follow its menu item, or it would remain a second way in.
    QCOMPARE(s.main.miZAccFind->isVisible(), !restricted);
    QCOMPARE(s.main.miBusinessChart->isVisible(), !restricted);
    QCOMPARE(s.main.miUserManage->isEnabled(), !restricted);
    QCOMPARE(s.main.miInitData->isEnabled(), !restricted);
    QCOMPARE(s.main.sbtnUserManage->isEnabled(), !restricted);
    // Everything else stays.
    QVERIFY(s.main.N7->isEnabled());
    QVERIFY(s.main.miBackupDataBase->isVisible());
}

void TestApp::loginFillsTheListsOfBothPages() {
    Shell s;
    // The jobs go in out of order, as 20, 11, 12, and must come out as 11, 12, 20. Job 11 has no
    // customer, so the lists of codes and names are also tried with a blank among their sources;
    // one blank entry is expected at the top.
    addOpenJob(s.shop, QStringLiteral("20"), QStringLiteral("C002"), QStringLiteral("李四"));
    addOpenJob(s.shop, QStringLiteral("11"), QString(), QString());
    addOpenJob(s.shop, QStringLiteral("12"), QStringLiteral("C001"), QStringLiteral("张三"));
    s.shop.addStaff(QStringLiteral("jf_name"), QStringLiteral("老周"));
    s.shop.addStaff(QStringLiteral("cj_name"), QStringLiteral("阿明"));
    s.shop.addStaff(QStringLiteral("cj_name"), QStringLiteral("阿亮"));
    s.shop.addStaff(QStringLiteral("sy_name"), QStringLiteral("小林"));
    addReminder(s.shop, QStringLiteral("20"), QStringLiteral("李四"),
                QStringLiteral("2026-03-18 09:00:00"));
    addReminder(s.shop, QStringLiteral("12"), QStringLiteral("张三"),
                QStringLiteral("2026-03-17 15:05:00"));
    s.logInAsSupervisor();
    QCOMPARE(s.ui.messages.size(), size_t(0));

    const pd::pickup::GetPage& get = *s.main.tsGetWindow;
    QCOMPARE(Shell::items(get.cbBatchCode), (QStringList{"11", "12", "20"}));
    QCOMPARE(Shell::items(get.fcbCCode), (QStringList{"", "C001", "C002"}));
    QCOMPARE(Shell::items(get.fcbCName), (QStringList{"", "张三", "李四"}));

    const pd::intake::AcceptPage& accept = *s.main.tsAcceptWindow;
    // Each kind of staff fills a list on both pages: cj_name the two CJ boxes, jf_name the JF
    // boxes, sy_name the SY boxes. No dn staff was added, so the DN boxes must be empty and must
    // not pick up another kind's names.
    QCOMPARE(Shell::items(accept.fcbCJ_), (QStringList{"阿明", "阿亮"}));
    QCOMPARE(Shell::items(get.fcbCJ), (QStringList{"阿明", "阿亮"}));
    QCOMPARE(Shell::items(accept.fcbJF_), QStringList{"老周"});
    QCOMPARE(Shell::items(get.fcbJF), QStringList{"老周"});
    QCOMPARE(Shell::items(accept.fcbDN_), QStringList{});
    QCOMPARE(Shell::items(get.fcbDN), QStringList{});
    QCOMPARE(Shell::items(accept.fcbSY_), QStringList{"小林"});
    QCOMPARE(Shell::items(get.fcbSY), QStringList{"小林"});

    // The reminders were stored with the later one first. The list shows the one for 17 March
    // above the one for 18 March, so it goes by the time due and not by the order of entry.
    QCOMPARE(s.lines(accept.lbHint),
             (QStringList{"【12 张三  】【03-17 15:05】", "【20 李四  】【03-18 09:00】"}));
}

void TestApp::engineErrorWhileFillingStopsTheLogin() {
    Shell s;
    s.shop.addStaff(QStringLiteral("cj_name"), QStringLiteral("阿明"));
    s.main.FormActivate();
    // Makes the next statement that reads the reminders fail, and only that one. It is armed after
    // the first activation, so the failure falls into the filling that a login starts.
    pd::DM->DSDB.failNextStatementContaining(QStringLiteral("From Hint"));
    s.logInAsSupervisor();
    QCOMPARE(s.ui.messages.size(), size_t(1));
    QCOMPARE(s.ui.lastMessage().kind, MsgKind::Error);
    QVERIFY(!s.main.isEnabled());
    QVERIFY(s.login.isVisible());
    // The login is all or nothing. Although the password was right, no operator is kept, the
    // status bar stays blank and the staff lists are empty, so a half-filled main window can never
    // be worked with.
    QCOMPARE(s.main.Panel5->text(), QString());
    QCOMPARE(pd::DM->operatorName, QString());
    QCOMPARE(s.main.tsAcceptWindow->fcbCJ_->count(), 0);
    // The next attempt goes through, with each staff name once.
    s.login.bbtnLogin->click();
    QVERIFY(s.main.isEnabled());
    QCOMPARE(Shell::items(s.main.tsAcceptWindow->fcbCJ_), QStringList{"阿明"});
}

void TestApp::reminderLine_data() {
    // The name is padded to six columns, a Chinese character taking two and a Latin letter one. 张三
    // takes four and gets two spaces, 欧阳修 takes all six and gets none, Tom gets three. An empty
    // name gives six spaces, which with the one after the job number makes seven in the expected
    // line.
    QTest::addColumn<QString>("batchCode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("line");
    const QDate ninth(2026, 3, 9);
    QTest::newRow("two Chinese characters get two spaces, afternoon")
        << "123"
        << "张三" << QDateTime(ninth, QTime(15, 5)) << "【123 张三  】【03-09 15:05】";
    QTest::newRow("empty name gives six spaces")
        << "7"
        << "" << QDateTime(ninth, QTime(10, 0)) << "【7       】【03-09 10:00】";
    QTest::newRow("three Chinese characters fill the width")
        << "8"
        << "欧阳修" << QDateTime(ninth, QTime(11, 59)) << "【8 欧阳修】【03-09 11:59】";
    QTest::newRow("latin name padded by letters")
        << "9"
        << "Tom" << QDateTime(ninth, QTime(12, 0)) << "【9 Tom   】【03-09 12:00】";
    QTest::newRow("just after midnight on the 24-hour clock, no AM or PM")
        << "10"
        << "王五" << QDateTime(QDate(2026, 3, 21), QTime(0, 30)) << "【10 王五  】【03-21 00:30】";
}

void TestApp::reminderLine() {
    QFETCH(QString, batchCode);
    QFETCH(QString, name);
    QFETCH(QDateTime, when);
    QFETCH(QString, line);
    QCOMPARE(pd::intake::reminderListEntry(batchCode, name, when), line);
}

// --- exit and the use log ------------------------------------------------------------------

void TestApp::exitWritesTheUseLog_data() {
    // Leaving without a login is logged too, with a blank code and name and the login time 00:00.
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("loginTime");
    QTest::newRow("after a login") << true << "01"
                                   << "店长"
                                   << "08:15";
    QTest::newRow("nobody logged in") << false << ""
                                      << ""
                                      << "00:00";
}

void TestApp::exitWritesTheUseLog() {
    QFETCH(bool, loggedIn);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, loginTime);
    // The login falls at 08:15:59 and is expected as 08:15, so the seconds are cut off and not
    // rounded up to 08:16.
    Shell s(QDateTime(QDate(2026, 3, 17), QTime(8, 15, 59)));
    if (loggedIn)
        s.logInAsSupervisor();
    else
        s.main.FormActivate();
    // Moves the clock on between login and exit. With one fixed time for both, a log that mixed up
    // the two columns would still pass.
    pd::clock::setFixed(QDateTime(QDate(2026, 3, 17), QTime(18, 2, 30)));
    QSignalSpy ended(&s.main, &TfrmMainF::exitConfirmed);
    s.main.show();
    // close() returns true only if the window accepted the close event, that is, after the
    // question was answered Yes and the log was written.
    QVERIFY(s.main.close());
    QCOMPARE(s.ui.messageTexts(), QStringList{QStringLiteral("真的要退出本管理系统吗?")});
    QCOMPARE(s.ui.lastMessage().kind, MsgKind::Information);
    QCOMPARE(s.ui.lastMessage().buttons, pd::ui::Buttons::YesNo);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!s.login.isVisible());
    QCOMPARE(s.shop.count(QStringLiteral("UseLog")), 1);
    // Joins the columns into one text so that one comparison covers the whole row. After a login
    // it reads "01/店长/2026-03-17/08:15/18:02"; with nobody logged in it begins with the slashes of
    // two blank columns, "//2026-03-17/00:00/18:02".
    QCOMPARE(
        s.shop
            .scalar(QStringLiteral("Select oCode || '/' || oName || '/' || lDate || '/' || "
                                   "lLoginTime || '/' || lLogoutTime From UseLog"))
            .toString(),
        QStringList({code, name, QStringLiteral("2026-03-17"), loginTime, QStringLiteral("18:02")})
            .join(QLatin1Char('/')));
}

void TestApp::exitAnsweredNoKeepsTheWindowAndTheLogin() {
    Shell s;
    s.main.show();
    s.main.FormActivate();
    // The answer has to be queued before close(), because the question is asked and answered
    // inside that call.
    s.ui.queueAnswer(Answer::No);
    QVERIFY(!s.main.close());
    QVERIFY(s.main.isVisible());
    // The main window was waiting for a login and must go on waiting: saying No may neither enable
    // it nor hide the login. No use log row may appear either, as the clerk has not left.
    QVERIFY(!s.main.isEnabled());
    QVERIFY(s.login.isVisible());
    QCOMPARE(s.shop.count(QStringLiteral("UseLog")), 0);
}

void TestApp::exitKeepsTheWindowWhenTheUseLogCannotBeWritten() {
    Shell s;
    s.logInAsSupervisor();
    s.main.show();
    QSignalSpy ended(&s.main, &TfrmMainF::exitConfirmed);
    pd::DM->DSDB.failNextStatementContaining(QStringLiteral("Insert Into UseLog"));
    QVERIFY(!s.main.close());
    // The first message is the question whether to leave, the second the error from the failed
    // insert. The window stays open and exitConfirmed is not sent, so the program cannot end with
    // the session unlogged.
    QCOMPARE(s.ui.messages.size(), size_t(2));
    QCOMPARE(s.ui.lastMessage().kind, MsgKind::Error);
    QVERIFY(s.main.isVisible());
    QCOMPARE(ended.count(), 0);
    // Once the database answers again, leaving works.
    QVERIFY(s.main.close());
    // One row, not two: the failed attempt left nothing in the table.
    QCOMPARE(s.shop.count(QStringLiteral("UseLog")), 1);
}

void TestApp::cancelOnTheLoginWindowAsksToLeave() {
    Shell s;
    s.main.show();
    s.main.FormActivate();
    QSignalSpy ended(&s.main, &TfrmMainF::exitConfirmed);
    // One answer is queued for each question. Escape and the close box are both answered No and
    // must leave the login standing; the button at the end has nothing queued and so gets Yes.
    s.ui.queueAnswer(Answer::No);
    QTest::keyClick(s.login.edtoUserName, Qt::Key_Escape);
    QCOMPARE(s.ui.messageTexts(), QStringList{QStringLiteral("真的要退出本管理系统吗?")});
    QVERIFY(s.login.isVisible());
    QCOMPARE(ended.count(), 0);
    s.ui.queueAnswer(Answer::No);
    QVERIFY(!s.login.close());  // the close box asks the same
    QVERIFY(s.login.isVisible());
    s.login.bbtnCancel->click();  // answered Yes
    QCOMPARE(ended.count(), 1);
    QVERIFY(!s.login.isVisible());
    // Leaving from the login goes through the same exit as the main window and writes the same
    // row, here without an operator.
    QCOMPARE(s.shop.scalar(QStringLiteral("Select lLoginTime From UseLog")).toString(),
             QStringLiteral("00:00"));
}

// --- hot keys and the shell -------------------------------------------------------------------

void TestApp::functionKeysSwitchPages() {
    Shell s;
    s.logInAsSupervisor();
    s.main.show();
    pd::intake::AcceptPage& accept = *s.main.tsAcceptWindow;
    pd::pickup::GetPage& get = *s.main.tsGetWindow;
    // Puts the focus on a field other than the customer code. Otherwise the check after F2 could
    // not tell a focus that was kept from one that was moved there.
    accept.edtSCode->setFocus();
    s.press(Qt::Key_F3);
    QCOMPARE(s.main.pcMain->currentWidget(), &get);
    s.press(Qt::Key_F2);
    QCOMPARE(s.main.pcMain->currentWidget(), &accept);
    // F2 alone leaves the focus where it was; Ctrl+F2 puts it into the customer code.
    QCOMPARE(s.main.focusWidget(), static_cast<QWidget*>(accept.edtSCode));
    s.press(Qt::Key_F2, Qt::ControlModifier);
    QCOMPARE(s.main.focusWidget(), static_cast<QWidget*>(accept.edtCCode));
    s.press(Qt::Key_F3, Qt::ControlModifier);
    QCOMPARE(s.main.pcMain->currentWidget(), &get);
    // The focus may rest on the combo box itself or on the line edit inside it, and either means
    // that typing goes into the job number.
    QVERIFY(s.main.focusWidget() == get.cbBatchCode ||
            get.cbBatchCode->isAncestorOf(s.main.focusWidget()));
}

// A scanner's burst finds its job from anywhere on the pickup page, its tab included, also a
// job of one digit; with the intake page shown the same keys are the intake page's.
void TestApp::scanFromThePagesTabFindsJobOne() {
    Shell s;
    addOpenJob(s.shop, QStringLiteral("1"), QStringLiteral(""), QStringLiteral(""));
    s.logInAsSupervisor();
    s.main.show();
    QVERIFY(QTest::qWaitForWindowActive(&s.main));
    pd::pickup::GetPage& get = *s.main.tsGetWindow;
    // Sends the digit and Enter with timestamps of its own, three milliseconds from one press to
    // the next, so the burst looks like a scanner's however slowly the test machine runs. Starting
    // at 5000000, the digit is pressed at 5000000 and released at 5000001; Enter follows at
    // 5000003 and 5000004.
    auto scan = [&](QWidget* at, quint64 t) {
        for (auto [key, text] : {std::pair{Qt::Key_1, "1"}, std::pair{Qt::Key_Return, "\r"}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
            press.setTimestamp(t);
            QApplication::sendEvent(at, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString::fromLatin1(text));
            release.setTimestamp(t + 1);
            QApplication::sendEvent(at, &release);
            t += 3;
        }
    };
    s.press(Qt::Key_F3);
    // Empties the box first, so that a "1" in it afterwards can only have come from the scan.
    get.cbBatchCode->setCurrentIndex(-1);
    s.main.pcMain->tabBar()->setFocus();
    scan(s.main.pcMain->tabBar(), 5000000);
    QCOMPARE(get.cbBatchCode->currentText(), QStringLiteral("1"));

    s.press(Qt::Key_F2);
    get.cbBatchCode->setCurrentIndex(-1);
    // Starts far later than the first burst, so the two cannot be taken for one. With the intake
    // page in front the pickup page's box must stay empty.
    scan(s.main.pcMain->tabBar(), 6000000);
    QCOMPARE(get.cbBatchCode->currentText(), QString());
}

void TestApp::ctrlKeysReachTheActivePageThroughALineEdit() {
    Shell s;
    s.logInAsSupervisor();
    s.main.show();
    pd::intake::AcceptPage& accept = *s.main.tsAcceptWindow;
    pd::pickup::GetPage& get = *s.main.tsGetWindow;
    accept.edtCCode->setFocus();
    // The test means something only if a line edit really has the focus, since that is the widget
    // which might swallow the key or type it.
    QVERIFY(qobject_cast<QLineEdit*>(s.main.focusWidget()));
    const bool hint = accept.chkBHint->isChecked();
    s.press(Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(accept.chkBHint->isChecked(), !hint);
    QVERIFY(!accept.edtCCode->text().contains(QLatin1Char('h'), Qt::CaseInsensitive));
    s.press(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(accept.cbP->currentIndex(), 1);

    // On the pickup page the same keys go to its own controls, never to the intake page's.
    s.press(Qt::Key_F3);
    // Both boxes start from the first entry, so the step to the second shows which page took the
    // key.
    get.cbP_->setCurrentIndex(0);
    accept.cbP->setCurrentIndex(0);
    get.fedtMemo->setFocus();
    QCOMPARE(s.main.focusWidget(), static_cast<QWidget*>(get.fedtMemo));
    s.press(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(get.cbP_->currentIndex(), 1);
    QCOMPARE(accept.cbP->currentIndex(), 0);
    // On the intake page Ctrl+1 would set this box to its first entry, as
    // keypadDigitsAreNotPickupTimes() shows. Starting from index 3 makes it visible if the key got
    // through to the hidden page.
    accept.cbBGetTime->setCurrentIndex(3);
    s.press(Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(accept.cbBGetTime->currentIndex(), 3);
    // Ctrl+A, which a line edit keeps for itself as "select all", still reaches the pickup page.
    QSignalSpy appended(get.sbtnAddNewBussinessSec, &QAbstractButton::clicked);
    // The field needs some text: with nothing in it, the selection would be empty even if the line
    // edit had taken the key as "select all".
    get.fedtMemo->setText(QStringLiteral("备注"));
    s.press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(appended.count(), 1);
    QCOMPARE(get.fedtMemo->selectedText(), QString());
}

void TestApp::keypadDigitsAreNotPickupTimes() {
    Shell s;
    s.logInAsSupervisor();
    s.main.show();
    pd::intake::AcceptPage& accept = *s.main.tsAcceptWindow;
    accept.edtCCode->setFocus();
    accept.cbBGetTime->setCurrentIndex(3);
    // A digit from the keypad carries an extra modifier, and that alone tells it from the same
    // digit in the top row. The index stays at 3 here and goes to 0 with the plain Ctrl+1 below,
    // which also moves the focus to the box.
    s.press(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(accept.cbBGetTime->currentIndex(), 3);
    s.press(Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(accept.cbBGetTime->currentIndex(), 0);
    QCOMPARE(accept.cbBGetTime->currentText(), QStringLiteral("一小时"));
    QCOMPARE(s.main.focusWidget(), static_cast<QWidget*>(accept.cbBGetTime));
}

void TestApp::remarkColumnsTakeTheRestOfTheWidth() {
    Shell s;
    pd::ui::DbGrid& intakeLines = *s.main.tsAcceptWindow->dxDBGBusinessSecTemp;
    pd::ui::DbGrid& pickupLines = *s.main.tsGetWindow->dxDBGBusinessSec;
    const int intakeMemo = intakeLines.columnIndex(QStringLiteral("dxDBGBusinessSecTempbMemo"));
    const int pickupMemo = pickupLines.columnIndex(QStringLiteral("dxDBGridMemobMemo"));
    // The columns are looked up by name, and a negative index means that there is no such column.
    // Checking this first keeps a renamed column from showing up as a wrong width.
    QVERIFY(intakeMemo >= 0);
    QVERIFY(pickupMemo >= 0);
    s.main.show();
    s.main.resize(1200, 700);
    // Makes sure that the window really took the size asked for, as the expected widths hold only
    // for it.
    QCOMPARE(s.main.width(), 1200);
    QCOMPARE(intakeLines.columnWidth(intakeMemo), 514);
    QCOMPARE(pickupLines.columnWidth(pickupMemo), 514);
    s.main.resize(1366, 700);
    // The window grew by 166, from 1200 to 1366, and the remark column by the same 166, from 514
    // to 680. The other 686 pixels are unchanged, so no other column may take a share of the extra
    // room.
    QCOMPARE(intakeLines.columnWidth(intakeMemo), 680);
    QCOMPARE(pickupLines.columnWidth(pickupMemo), 680);
}

void TestApp::pagesAreWiredTogether() {
    Shell s;
    addReminder(s.shop, QStringLiteral("12"), QStringLiteral("张三"),
                QStringLiteral("2026-03-17 15:05:00"));
    addReminder(s.shop, QStringLiteral("123"), QStringLiteral("李四"),
                QStringLiteral("2026-03-17 16:00:00"));
    addReminder(s.shop, QStringLiteral("12"), QStringLiteral("张三"),
                QStringLiteral("2026-03-17 17:00:00"));
    s.logInAsSupervisor();
    pd::intake::AcceptPage& accept = *s.main.tsAcceptWindow;
    pd::pickup::GetPage& get = *s.main.tsGetWindow;
    // Sends the page's signal directly, without taking in a job, so that only the connection
    // between the pages is tried. The new entries are expected at the end of the lists.
    emit accept.openJobAdded(QStringLiteral("31"), QStringLiteral("C003"), QStringLiteral("王五"));
    QCOMPARE(get.cbBatchCode->itemText(get.cbBatchCode->count() - 1), QStringLiteral("31"));
    QCOMPARE(get.fcbCName->itemText(get.fcbCName->count() - 1), QStringLiteral("王五"));
    // Settling job 12 takes its first line away, not job 123's.
    emit get.jobSettled(QStringLiteral("12"));
    QCOMPARE(s.lines(accept.lbHint),
             (QStringList{"【123 李四  】【03-17 16:00】", "【12 张三  】【03-17 17:00】"}));
    emit get.jobSettled(QStringLiteral("99"));
    QCOMPARE(accept.lbHint->count(), 2);
}

void TestApp::statusBarShowsClockAndLocks() {
    Shell s(QDateTime(QDate(2026, 3, 17), QTime(14, 7, 3)));
    // Calls the refresh by hand instead of waiting for it to come round, so the text depends only
    // on the fixed clock.
    s.main.updateStatusPanels();
    QCOMPARE(s.main.Panel3->text(), QStringLiteral("2026-03-17 14:07:03"));
    pd::clock::advance(60);
    s.main.updateStatusPanels();
    QCOMPARE(s.main.Panel3->text(), QStringLiteral("2026-03-17 14:08:03"));
    QCOMPARE(s.main.Panel0->width(), 300);
    QCOMPARE(s.main.Panel5->width(), 160);
    // Where the program reads the real lamps, the simulated keys below would not change them, so
    // the rest can be tried only where it keeps count of the presses itself.
    if (s.main.keyboard().readsKeyboard()) QSKIP("the keyboard's own lamps are read here");
    s.logInAsSupervisor();
    s.main.show();
    QCOMPARE(s.main.Panel2->text(), QString());
    s.press(Qt::Key_CapsLock);
    QCOMPARE(s.main.Panel2->text(), QStringLiteral("Caps"));
    s.press(Qt::Key_NumLock);
    QCOMPARE(s.main.Panel1->text(), QStringLiteral("Num"));
    s.press(Qt::Key_CapsLock);
    QCOMPARE(s.main.Panel2->text(), QString());
    // The regular refresh must keep the lock state that the key press set, and not blank the panel
    // again.
    s.main.updateStatusPanels();
    QCOMPARE(s.main.Panel1->text(), QStringLiteral("Num"));
}

void TestApp::menuItems_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("hint");
    // The object name also serves as the name of the row. Leaving out the shortcut or the hint is
    // a claim of its own: the item must then have none. Captions are compared letter by letter,
    // with their dots, spaces and "&".
    const auto row = [](const char* item, const char* caption, QKeySequence shortcut = {},
                        const char* hint = "") {
        QTest::newRow(item) << QString::fromLatin1(item) << QString::fromUtf8(caption) << shortcut
                            << QString::fromUtf8(hint);
    };
    row("miUserManage", "用户管理...");
    row("N10", "人员设置...");
    row("miMidofyBatchCode", "修改流水号...");
    row("miInitData", "数据初始化");
    row("N7", "备份数据库");
    row("miExit", "退出", QKeySequence(Qt::Key_Escape), "退出系统");
    row("miCustomerManage", "会员管理...", QKeySequence(Qt::Key_F4));
    row("miCustomerFind", "会员查询...");
    row("miServiceManage", "商品管理...", QKeySequence(Qt::Key_F5));
    row("miServiceFind", "商品查询...");
    row("miServiceInput", "商品进仓登记...", QKeySequence(Qt::Key_F6));
    row("miServiceInputFind", "商品进仓查询...", QKeySequence(Qt::Key_F7));
    row("N4", "还款处理...", QKeySequence(Qt::Key_F8));
    row("N6", "退件处理...", QKeySequence(Qt::Key_F9));
    row("miAcceptFind", "收件数据查询...", QKeySequence(Qt::Key_F10));
    // Object names do not always fit their captions: this item opens the query of pickup data,
    // while the backup of the database is N7. Go by the caption when looking for an item.
    row("miBackupDataBase", "取件数据查询...");
    row("N8", "消费情况排行...");
    row("N9", "商品销售查询...");
    row("miUseLogFind", "登陆日志查询...");
    row("miZAccFind", "营业情况查询...", QKeySequence(Qt::Key_F11));
    row("miBusinessChart", "经营图表...", QKeySequence(Qt::CTRL | Qt::Key_F11),
        "按日、按月、按营业员和业务类别查看收入图表");
    row("miFinishJob", "完工登记...", QKeySequence(Qt::Key_F12),
        "扫描或输入流水号,登记冲印完成的业务并通知客户取件");
    row("N3", "帮助", QKeySequence(Qt::Key_F1));
    row("TipsItem", "使用说明");
    row("AboutItem", "关于    (&A)", {}, "关于本系统");
    row("miHint", "详细信息", QKeySequence(Qt::CTRL | Qt::Key_T));
}

void TestApp::menuItems() {
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, hint);
    Shell s;
    const QList<QAction*> found = s.main.findChildren<QAction*>(item);
    // Exactly one action may bear the name. The check also guards the lines below, since first()
    // needs a list that is not empty.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first()->text(), caption);
    QCOMPARE(found.first()->shortcut(), shortcut);
    QCOMPARE(found.first()->statusTip(), hint);
}

void TestApp::hintPanelShowsTheHintUnderTheMouse() {
    Shell s;
    s.logInAsSupervisor();
    s.main.show();
    // A menu item's hint while it is highlighted.
    s.main.miExit->showStatusText(s.main.menuBar());
    QCOMPARE(s.main.Panel0->text(), QStringLiteral("退出系统"));
    // A control without a hint of its own shows the hint of what it sits on.
    QWidget* plain = new QWidget(s.main.tsGetWindow);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(plain, &enter);
    QCOMPARE(s.main.Panel0->text(), QStringLiteral("取件窗(快捷键F3)"));
    QApplication::sendEvent(s.main.sbtnExit, &enter);
    QCOMPARE(s.main.Panel0->text(), QStringLiteral("退出系统"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s.main.sbtnExit, &leave);
    QCOMPARE(s.main.Panel0->text(), QString());
}

void TestApp::webButtonAndPictureOpenTheAddress() {
    Shell s;
    s.logInAsSupervisor();
    // None set yet: the clerk is told where a supervisor sets it.
    s.main.sbtnWWW->click();
    QVERIFY(s.ui.openedUrls.isEmpty());
    QVERIFY(s.ui.lastMessage().text.contains(QStringLiteral("本店信息")));
    pd::DM->shop.webAddress = QStringLiteral("https://shop.example.org/");
    s.main.sbtnWWW->click();
    // The picture beside the button is a second way to the same address, hence two opened
    // addresses in all.
    QTest::mouseClick(s.main.Panel4, Qt::LeftButton);
    QCOMPARE(s.ui.openedUrls.size(), 2);
    QCOMPARE(s.ui.openedUrls.first(), QUrl::fromUserInput(pd::DM->shop.webAddress));
}

void TestApp::userManagementOpensTheOperatorWindow() {
    Shell s;
    s.logInAsSupervisor();
    // The menu item and the toolbar button are tried one after the other. The modal windows are
    // only recorded, so the second can be pressed without anyone closing the first.
    s.main.miUserManage->trigger();
    s.main.sbtnUserManage->click();
    QCOMPARE(s.ui.modals.size(), size_t(2));
    QCOMPARE(s.ui.modals.front().objectName, QStringLiteral("TfrmOperationManage"));
    QCOMPARE(s.ui.modals.back().objectName, QStringLiteral("TfrmOperationManage"));
}

void TestApp::aboutBoxIsModal() {
    Shell s;
    s.logInAsSupervisor();
    s.main.AboutItem->trigger();
    QCOMPARE(s.ui.modals.size(), size_t(1));
    QCOMPARE(s.ui.modals.front().objectName, QStringLiteral("TfrmAbout"));
    QCOMPARE(s.ui.modals.front().windowTitle, QStringLiteral("关于本软件"));
}


// Needs the QApplication that main() makes beforehand. The value returned is the number of failed
// tests, which main() adds to those of the other groups, so anything but zero makes the whole
// program fail.
int runAppTests(int argc, char** argv) {
    TestApp tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_app.moc"
