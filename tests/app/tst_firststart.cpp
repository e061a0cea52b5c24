// The first start: where the program looks for the shop, the welcome window's three ways to a
// shop (a new one, the data of the old computer or the shop's server, a backup), each followed
// by the login, every refusal leaving nothing behind; and an older file found in the shop's
// folder brought up to date with a copy saved first.
#include <sqlite3.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include "app/Restore.h"
#include "app/ShopFolder.h"
#include "app/Startup.h"
#include "app/TfrmMainF.h"
#include "app/TfrmWelcome.h"
#include "data/DataModule.h"
#include "data/Database.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/ShopDetails.h"
#include "data/engine/DatabaseImpl.h"
#include "data/schema/SchemaSteps.h"
#include "datamodule/SchemaV0.h"
#include "masterdata/ShopDetailsFields.h"
#include "operators/TfrmLogin.h"
#include "support/Server.h"
#include "support/ShopFixture.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"

using pd::app::TfrmWelcome;
using pd::ui::MsgKind;
using pd::ui::ScriptedInteraction;
namespace shopfolder = pd::app::shopfolder;

namespace {

// A computer of its own for one test: a home with its XDG folders (the shop's default folder
// and the user's settings), an empty working folder to start in, PHOTODESK_HOME unset.
struct Computer {
    // Deleted with everything in it when the Computer goes. As the first member it is destroyed
    // last, after the session and the scripted interaction.
    QTemporaryDir home;
    // Read by the initializer before the constructor's body changes the working folder, so it
    // holds the folder the tests were started in.
    QString previousDir = QDir::currentPath();
    ScriptedInteraction ui;
    pd::app::Session session;  // the program started after the first start, when logged in

    // Both XDG folders are pointed into the temporary home, so the tests neither read nor change
    // the real user's shop and settings. Only "work" is created; "data" and "config" stay missing,
    // so leftBehind can tell whether the program made something there.
    Computer() {
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        qunsetenv("PHOTODESK_HOME");
        QDir().mkpath(path("work"));
        QDir::setCurrent(path("work"));
    }
    ~Computer() {
        // The order matters: the program is ended first, then the remaining forms go, and the
        // working folder is left before the temporary home is deleted.
        session = pd::app::Session();
        pd::ui::forms::clear();
        QDir::setCurrent(previousDir);
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("PHOTODESK_HOME");
    }
    QString path(const QString& name) const { return home.filePath(name); }
    // Where the program must end up when nothing else decides: XDG_DATA_HOME followed by
    // photodesk. Spelled out here instead of asked of the program, so a changed default would be
    // noticed.
    QString defaultFolder() const { return path("data/photodesk"); }

    // Runs the welcome window through `script` (which ends it as the clerk would), as the
    // program's start does when the shop's folder holds no shop.
    std::optional<QString> firstStart(const std::function<void(TfrmWelcome&)>& script) {
        // The queued function refers to script by reference, which holds because enterShopFolder
        // runs it before firstStart returns.
        ui.queueModal(QStringLiteral("TfrmWelcome"), [&](QDialog& d) {
            auto& w = static_cast<TfrmWelcome&>(d);
            script(w);
            // A refusal leaves the window open without a result. Rejecting it here stands for the
            // clerk giving up, and firstStart then returns an empty optional.
            if (w.result() != QDialog::Accepted) w.reject();
            return ScriptedInteraction::kDialogResult;
        });
        return pd::app::enterShopFolder();
    }

    // The login window after the start, with the supervisor's name and password: true when the
    // main window is open for work (the program stays, DM on the shop, until the next start).
    bool logsIn(const QString& user, const QString& password) {
        // The current folder is used as the shop's, so enterShopFolder must have succeeded first:
        // it is what makes the shop's folder current.
        session = pd::app::startUp(QStringLiteral("."));
        if (!session.mainWindow) return false;
        session.mainWindow->FormActivate();
        auto& login = pd::ui::forms::get<pd::operators::TfrmLogin>();
        login.edtoUserName->setText(user);
        login.edtoPassword->setText(password);
        login.bbtnLogin->click();
        // Both are needed: an enabled main window shows that the login was accepted, and grade 1
        // that the account is a supervisor's.
        return session.mainWindow->isEnabled() && pd::DM->operatorGrade == 1;
    }
};

// A shop's file as the program makes it, with the fixtures' supervisor (admin / 123456).
void makeShopFile(const QString& path, const QString& databasePassword = QString()) {
    // The parent folders are made first, so a test can name a path such as
    // stick/Bak/DSDB_26031710.mdb in an empty home.
    QDir().mkpath(QFileInfo(path).path());
    pd::Database db;
    db.create(path);
    pd::schema::create(db, databasePassword);
    pd::Query q(db, QStringLiteral("Test"));
    // The table holds the hash of the password, not the password itself; the tests type 123456 in
    // the login window and the program compares.
    q.setSql(
        QStringLiteral("INSERT INTO Operation (oUserName, oPassword, oName, oCode, oGrade) "
                       "VALUES ('admin', :_oPassword, '店长', '01', 1)"));
    q.bindText(QStringLiteral("_oPassword"),
               QString::fromUtf8(pd::test::ShopFixture::kSupervisorHash));
    q.execSql();
    // The shop's name is how later tests recognise that the login reached this very file and not a
    // new, empty shop.
    pd::ShopDetails::write(db, {QStringLiteral("老店"), QString(), QString(), QString()});
}

// Replaces whatever the file held. Empty bytes still create the file, which is all that
// shopFolderOrder needs: there only the name counts.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A shop's file with a page in the middle overwritten: every page is checked before it serves.
void makeDamagedFile(const QString& path) {
    makeShopFile(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Whole-number division puts the damage on a multiple of 4096: a file of 81920 bytes has 20
    // such blocks, so block 10 at offset 40960 is overwritten. The start of the file stays intact,
    // so it still looks like a database and has to be refused as damaged, not as foreign.
    const qint64 middle = (f.size() / 4096 / 2) * 4096;
    f.seek(middle);
    f.write(QByteArray(4096, '\x5a'));
}

// Asks SQLite directly and opens read-only, so that looking at a backup cannot upgrade or change
// it. A file that cannot be opened or read gives -1, which no expected version equals.
int fileVersion(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    // Finalizing or closing a null pointer does nothing in SQLite, so this also serves when the
    // open or the prepare failed.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return version;
}

// Everything a failed attempt could have left: the shop's folder, the user's settings.
QStringList leftBehind(const Computer& c) {
    // Returns the paths instead of a yes or no, so a failing comparison with the empty list prints
    // what was left.
    QStringList left;
    for (const QString& p : {c.defaultFolder(), shopfolder::userSettingsPath()})
        if (QFileInfo::exists(p)) left << p;
    return left;
}

// Opens the page for a new shop and fills every field that has to be filled, but does not press
// OK. A refusal test can then spoil a single field and know that nothing else is the cause.
void fillNewShop(TfrmWelcome& w, const QString& password, const QString& again) {
    w.btnNewShop->click();
    w.shopFields->edtShopName->setText(QStringLiteral("光明彩扩"));
    w.shopFields->edtShopAddress->setText(QStringLiteral("北京路12号, 二楼"));
    w.shopFields->edtShopTelephone->setText(QStringLiteral("010-1234"));
    w.edtSupervisorUser->setText(QStringLiteral("boss"));
    w.edtSupervisorPassword->setText(password);
    w.edtSupervisorPasswordAgain->setText(again);
}

}  // namespace

// Every test makes a Computer, lays out files or settings on it, plays the clerk through
// firstStart and then looks at the folder returned, the messages and the disk. Successful ways end
// with logsIn, which proves that the shop can be worked with; refused ones end with leftBehind.
class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    // Runs after every data row too. The Computer's destructor clears the forms as well, but only
    // for tests that made one.
    void cleanup() { pd::ui::forms::clear(); }

    void shopFolderOrder_data();
    void shopFolderOrder();

    void newShopLeadsToTheLogin();
    void newShopRefusals_data();
    void newShopRefusals();

    void existingFolderIsUsedWhereItIs();
    void existingFolderRefusals_data();
    void existingFolderRefusals();
    void serverRefusals_data();
    void serverRefusals();
    void serverDeskIsKept();

    void restoreFromABackup();
    void restoreRefusals_data();
    void restoreRefusals();

    void olderFileInTheShopsFolderIsUpgradedAfterACopy();
};

// --- where the program looks -----------------------------------------------------------------

void TestFirstStart::shopFolderOrder_data() {
    QTest::addColumn<QString>("working");  // "", "DSDB.mdb" or "photodesk.ini": what it holds
    QTest::addColumn<bool>("home");        // PHOTODESK_HOME set
    QTest::addColumn<QString>("chosen");   // "", "there" or "gone"
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("folder");  // "work", "home", "chosen" or "default"
    using S = shopfolder::Source;
    // The rows go down the order of precedence: the working folder, PHOTODESK_HOME, the folder
    // chosen earlier, the default. The upper rows also set the lower-ranked sources, so they show
    // which one wins and not merely that it works.
    QTest::newRow("a working folder with DSDB.mdb, as the README's commands start it")
        << "DSDB.mdb" << true << "there" << int(S::WorkingFolder) << "work";
    QTest::newRow("a working folder with photodesk.ini (a server's desk)")
        << "photodesk.ini" << true << "there" << int(S::WorkingFolder) << "work";
    QTest::newRow("PHOTODESK_HOME before the folder chosen earlier")
        << "" << true << "there" << int(S::Environment) << "home";
    QTest::newRow("the folder chosen earlier before the default")
        << "" << false << "there" << int(S::Chosen) << "chosen";
    QTest::newRow("a folder chosen earlier that is gone: the default")
        << "" << false << "gone" << int(S::Default) << "default";
    QTest::newRow("nothing anywhere: ~/.local/share/photodesk")
        << "" << false << "" << int(S::Default) << "default";
}

// Sets up only the sources that the row names and compares the kind of source as well as the
// folder, since a right folder found for the wrong reason would hide a changed order.
void TestFirstStart::shopFolderOrder() {
    QFETCH(QString, working);
    QFETCH(bool, home);
    QFETCH(QString, chosen);
    QFETCH(int, source);
    QFETCH(QString, folder);
    Computer c;
    if (!working.isEmpty()) writeFile(c.path("work/" + working), "");
    // The folder is named but not created: the variable is followed even when its folder does not
    // exist yet.
    if (home) qputenv("PHOTODESK_HOME", QFile::encodeName(c.path("home")));
    if (!chosen.isEmpty()) {
        // For "gone" the folder is remembered without being made, like a shop on a disk that is no
        // longer there.
        if (chosen == "there") QDir().mkpath(c.path("chosen"));
        shopfolder::remember(c.path("chosen"));
    }
    const shopfolder::Choice choice = shopfolder::find(QDir::currentPath());
    QCOMPARE(int(choice.source), source);
    QCOMPARE(choice.folder, folder == "default" ? c.defaultFolder() : c.path(folder));
    // Only the "gone" row may report a missing folder. Falling back to the default has to be
    // noticeable, as the clerk may be expecting the old shop.
    QCOMPARE(choice.missingChosen.isEmpty(), chosen != "gone");
}

// --- 新建店铺 --------------------------------------------------------------------------------

void TestFirstStart::newShopLeadsToTheLogin() {
    // Follows a new shop from the filled-in window to the login and then through a second start,
    // which must ask nothing.
    Computer c;
    const auto folder = c.firstStart([](TfrmWelcome& w) {
        QVERIFY(w.lblWhere->text().contains(QStringLiteral("本机还没有店铺的数据")));
        fillNewShop(w, QStringLiteral("Fuji-200"), QStringLiteral("Fuji-200"));
        w.chkDemo->setChecked(true);
        w.bbtnOK->click();
    });
    QCOMPARE(folder.value_or(QString()), c.defaultFolder());
    // Later steps open the shop through ".", so the working folder has to have moved along with
    // the choice.
    QCOMPARE(QDir::currentPath(), c.defaultFolder());
    QCOMPARE(
        c.ui.lastMessage().text,
        QStringLiteral("店铺“光明彩扩”已经建立。请用店长的用户名“boss”和刚才设定的密码登录。"));
    // Qt reports the current user's rights beside the owner's, so the User bits are masked out
    // first. What remains must be exactly read, write and enter for the owner, with nothing for
    // the group or others.
    QCOMPARE(QFile::permissions(c.defaultFolder()) &
                 ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(shopfolder::remembered(), c.defaultFolder());
    // The settings file stays unwritten for a shop on this computer.
    QVERIFY(!QFileInfo::exists(pd::Settings::fileName()));

    QVERIFY(c.logsIn(QStringLiteral("boss"), QStringLiteral("Fuji-200")));
    QCOMPARE(pd::DM->shop,
             (pd::ShopDetails{QStringLiteral("光明彩扩"), QStringLiteral("北京路12号, 二楼"),
                              QStringLiteral("010-1234"), QString()}));
    // The item C001 comes from the demo data, so finding it proves that the ticked box had an
    // effect.
    QVERIFY(pd::DM->RecIfExist(QStringLiteral("Service"), QStringLiteral("sCode"),
                               QStringLiteral("C001")));
    // The program is ended first, so the next start begins as if it had been launched anew.
    c.session = pd::app::Session();

    // The next start finds the shop there without a word.
    QDir::setCurrent(c.path("work"));
    // Without this the welcome window of the first start would still be among the recorded modals
    // and the last check would fail.
    c.ui.clearRecords();
    QCOMPARE(pd::app::enterShopFolder().value_or(QString()), c.defaultFolder());
    QVERIFY(c.ui.modals.empty());
}

void TestFirstStart::newShopRefusals_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unwritableFolder");
    QTest::addColumn<QString>("message");
    // The second password ends in two letters O where the first has two zeros, a slip that only a
    // comparison of the two fields can catch.
    QTest::newRow("passwords that differ")
        << "Fuji-200"
        << "Fuji-2OO"
        << "boss"
        << "光明彩扩" << false << "两次输入的店长密码不一致,请重新输入!";
    QTest::newRow("an empty password") << ""
                                       << ""
                                       << "boss"
                                       << "光明彩扩" << false << "店长的密码不能为空!";
    // Two blanks, not an empty string: a user name made of blanks has to count as no name.
    QTest::newRow("an empty user name") << "Fuji-200"
                                        << "Fuji-200"
                                        << "  "
                                        << "光明彩扩" << false << "店长的用户名不能为空!";
    QTest::newRow("no shop name") << "Fuji-200"
                                  << "Fuji-200"
                                  << "boss"
                                  << "" << false << "请输入店名,它印在每张单据上!";
    QTest::newRow("a folder that cannot be written") << "Fuji-200"
                                                     << "Fuji-200"
                                                     << "boss"
                                                     << "光明彩扩" << true << "无法建立或不能写入";
}

// Fills in a valid form, spoils what the row names, presses OK and expects the same page with a
// message. Afterwards there must be no folder and no remembered choice.
void TestFirstStart::newShopRefusals() {
    QFETCH(QString, password);
    QFETCH(QString, again);
    QFETCH(QString, user);
    QFETCH(QString, name);
    QFETCH(bool, unwritableFolder);
    QFETCH(QString, message);
    Computer c;
    // A folder beneath a file can be made by nobody, root included.
    writeFile(c.path("a-file"), "not a folder");
    const QString unwritable = c.path("a-file/shop");
    const auto folder = c.firstStart([&](TfrmWelcome& w) {
        fillNewShop(w, password, again);
        // Overwrites the valid values from fillNewShop; for most rows these are the same again.
        w.edtSupervisorUser->setText(user);
        w.shopFields->edtShopName->setText(name);
        if (unwritableFolder) w.edtNewFolder->setText(unwritable);
        w.bbtnOK->click();
        // Rejected is also the result of a dialog that nobody has ended, so this says that OK did
        // not accept the form. It has to be read inside the script, before firstStart rejects the
        // window itself.
        QCOMPARE(w.result(), int(QDialog::Rejected));  // the window stays
        QCOMPARE(w.pages->currentWidget(), w.pageNewShop);
        // After a mismatch neither entry can be relied on, so the password field must be empty for
        // typing it anew.
        if (again != password) QVERIFY(w.edtSupervisorPassword->text().isEmpty());
    });
    QVERIFY(!folder);
    QVERIFY2(c.ui.lastMessage().text.contains(message), qPrintable(c.ui.lastMessage().text));
    // Checked for every row: a refusal that came after the folder was made, or after the choice
    // was remembered, would be found here.
    QCOMPARE(leftBehind(c), QStringList());
    QVERIFY(!QFileInfo::exists(unwritable));
}

// --- 打开已有数据 ----------------------------------------------------------------------------

void TestFirstStart::existingFolderIsUsedWhereItIs() {
    // The clerk points at a folder with a shop in it, and the program works there from then on
    // without copying it.
    Computer c;
    const QString old = c.path("from-the-old-computer");
    makeShopFile(old + "/DSDB.mdb");
    // Queued before the window opens: the folder dialog takes this path as its answer when the
    // button is clicked.
    c.ui.queueChosenPath(old);
    const auto folder = c.firstStart([](TfrmWelcome& w) {
        w.btnOpenExisting->click();
        w.btnExistingFolder->click();  // the folder dialog
        w.bbtnOK->click();
    });
    QCOMPARE(folder.value_or(QString()), old);
    QCOMPARE(c.ui.chooseDialogs.size(), size_t(1));
    // The choice is kept in the user's settings, so the next start goes straight to this folder.
    QCOMPARE(shopfolder::remembered(), old);
    QVERIFY(!QFileInfo::exists(c.defaultFolder()));  // nothing copied anywhere
    QVERIFY(c.logsIn(QStringLiteral("admin"), QStringLiteral("123456")));
    QCOMPARE(pd::DM->shop.name, QStringLiteral("老店"));
}

void TestFirstStart::existingFolderRefusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder without DSDB.mdb") << "empty"
                                               << "中没有店铺的数据库文件 DSDB.mdb";
    QTest::newRow("a foreign file") << "foreign"
                                    << "该文件不是本系统的数据库";
    QTest::newRow("a damaged file") << "damaged"
                                    << "损坏";
    QTest::newRow("a database password that does not match") << "password"
                                                             << "数据库密码不正确";
    // PHOTODESK_HOME ranks above a folder chosen earlier, so a choice elsewhere would be ignored
    // at the next start. It is therefore refused, with the variable named in the message.
    QTest::newRow("another folder than the one PHOTODESK_HOME names") << "home"
                                                                      << "PHOTODESK_HOME";
}

// Each kind prepares the same folder differently, and "empty" leaves it without a file. All of
// them must end in an error message with the folder as it was.
void TestFirstStart::existingFolderRefusals() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Computer c;
    const QString old = c.path("old");
    QDir().mkpath(old);
    if (kind == "foreign") writeFile(old + "/DSDB.mdb", "a letter to the shop, not a database");
    if (kind == "damaged") makeDamagedFile(old + "/DSDB.mdb");
    if (kind == "password") {
        // The file is made with one password while the settings beside it give another, so the
        // database itself is sound and only the password can be the reason.
        makeShopFile(old + "/DSDB.mdb", QStringLiteral("Kodak-400"));
        writeFile(old + "/photodesk.ini", "[General]\nDatabasePassword=Kodak-200\n");
    }
    if (kind == "home") {
        makeShopFile(old + "/DSDB.mdb");
        qputenv("PHOTODESK_HOME", QFile::encodeName(c.path("home")));
    }
    // The bytes before and after are compared, since merely looking at a file that is then refused
    // must not change it. Without a file there is nothing to compare.
    QByteArray before;
    if (QFile f(old + "/DSDB.mdb"); f.open(QIODevice::ReadOnly)) before = f.readAll();
    const auto folder = c.firstStart([&](TfrmWelcome& w) {
        w.btnOpenExisting->click();
        w.edtExistingFolder->setText(old);
        w.bbtnOK->click();
    });
    QVERIFY(!folder);
    QCOMPARE(c.ui.lastMessage().kind, MsgKind::Error);
    QVERIFY2(c.ui.lastMessage().text.contains(message), qPrintable(c.ui.lastMessage().text));
    QCOMPARE(leftBehind(c), QStringList());
    // The folder named by the variable must not have been created along the way either.
    QVERIFY(!QFileInfo::exists(c.path("home")));
    if (QFile f(old + "/DSDB.mdb"); f.open(QIODevice::ReadOnly)) QCOMPARE(f.readAll(), before);
}

void TestFirstStart::serverRefusals_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("message");
    // The password in the address must be refused and must not come back in the answer: Secret-1
    // is searched for in the text and in the details.
    QTest::newRow("a URL carrying a password")
        << "postgresql://127.0.0.1:1/photodesk?user=photodesk&password=Secret-1"
        << "密码";
    // The address is on this computer and nothing is expected to listen on port 1, so the attempt
    // needs no network. The message has to name the host that was tried.
    QTest::newRow("a server nobody answers at")
        << "postgresql://127.0.0.1:1/photodesk?user=photodesk"
        << "127.0.0.1";
    QTest::newRow("not a server's address") << "http://shop-server/photodesk"
                                            << "不是 PostgreSQL";
    // Blanks alone count as nothing typed, as with the supervisor's user name.
    QTest::newRow("nothing typed") << "  "
                                   << "请输入数据库服务器的地址";
}

void TestFirstStart::serverRefusals() {
    QFETCH(QString, url);
    QFETCH(QString, message);
    Computer c;
    const auto folder = c.firstStart([&](TfrmWelcome& w) {
        w.btnOpenExisting->click();
        w.edtServerUrl->setText(url);
        w.rbServer->setChecked(true);
        w.bbtnOK->click();
    });
    QVERIFY(!folder);
    const ScriptedInteraction::Message& m = c.ui.lastMessage();
    QVERIFY2(m.text.contains(message), qPrintable(m.text));
    // Checked for every row, though only the first carries the password. The details count too,
    // because an error passed on from below could quote the whole address.
    QVERIFY(!m.text.contains(QStringLiteral("Secret-1")) &&
            !m.details.contains(QStringLiteral("Secret-1")));
    QCOMPARE(leftBehind(c), QStringList());
}

// A desk of a shop whose database is on the server: the settings naming it are kept in the
// shop's folder only once the server has been reached and holds a shop.
void TestFirstStart::serverDeskIsKept() {
    if (!pd::test::onTestServer()) QSKIP("needs the test server");
    Computer c;
    const QString empty = pd::test::shopLocation(QString());
    // One attempt through the window with the given address. It is used twice, first for a
    // database without a shop and then for one with a shop, so the two differ in nothing else.
    auto connect = [&](const QString& url) {
        return c.firstStart([&](TfrmWelcome& w) {
            w.btnOpenExisting->click();
            w.rbServer->setChecked(true);
            w.edtServerUrl->setText(url);
            w.bbtnOK->click();
        });
    };
    // The server answers but its database holds no shop. Reaching it is not enough, and no
    // settings may be written yet.
    QVERIFY(!connect(empty));
    QVERIFY2(c.ui.lastMessage().text.contains(QStringLiteral("不是本系统的数据库")),
             qPrintable(c.ui.lastMessage().text));
    QCOMPARE(leftBehind(c), QStringList());

    // A second location, this time filled with a shop before the window is asked to connect to it.
    const QString shop = pd::test::shopLocation(QString());
    makeShopFile(shop);
    QCOMPARE(connect(shop).value_or(QString()), c.defaultFolder());
    const QString ini = c.defaultFolder() + "/photodesk.ini";
    // Read back from the disk: the address typed in the window has to be what the next start will
    // load.
    QCOMPARE(pd::Settings::load(c.defaultFolder()).database, shop);
    // Other users of the computer must not be able to open the settings that lead to the shop's
    // server.
    QVERIFY(!pd::Settings::isOpenToOthers(ini));
    // A folder with settings naming a server counts as holding a shop, so the next start does not
    // show the welcome window again.
    QVERIFY(shopfolder::holdsShop(c.defaultFolder()));
    QVERIFY(c.logsIn(QStringLiteral("admin"), QStringLiteral("123456")));
    // Makes sure that the login worked on the server's database and not on a file made in the
    // folder.
    QVERIFY(pd::DM->DSDB.onServer());
}

// --- 从备份恢复 ------------------------------------------------------------------------------

void TestFirstStart::restoreFromABackup() {
    // The backup lies outside the shop's folder, as on a stick, and is restored into the default
    // folder, which does not exist yet.
    Computer c;
    const QString copy = c.path("stick/Bak/DSDB_26031710.mdb");
    makeShopFile(copy);
    c.ui.queueChosenPath(copy);
    const auto folder = c.firstStart([](TfrmWelcome& w) {
        w.btnRestore->click();
        w.btnCopyFile->click();  // the file dialog
        // Converting the shown path to native separators must change nothing, which means that it
        // is already shown the way the system writes paths.
        QCOMPARE(w.edtRestoreFolder->text(), QDir::toNativeSeparators(w.edtRestoreFolder->text()));
        w.bbtnOK->click();
    });
    QCOMPARE(folder.value_or(QString()), c.defaultFolder());
    const QString database = c.defaultFolder() + "/DSDB.mdb";
    // As with the new shop's folder, the User bits are masked out; the restored file must be
    // readable and writable by its owner alone, whatever rights the copy had.
    QCOMPARE(QFile::permissions(database) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(QFileInfo::exists(copy));  // the copy stays where it was
    // Only the file's name appears in the message, without the path it came from.
    QCOMPARE(c.ui.lastMessage().text,
             QStringLiteral("数据已用备份“DSDB_26031710.mdb”恢复。请登录。"));
    QVERIFY(c.logsIn(QStringLiteral("admin"), QStringLiteral("123456")));
    QCOMPARE(pd::DM->shop.name, QStringLiteral("老店"));
}

void TestFirstStart::restoreRefusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file chosen") << "none"
                                    << "请选择要恢复的备份文件";
    QTest::newRow("a foreign file") << "foreign"
                                    << "不是数据库文件";
    QTest::newRow("a damaged file") << "damaged"
                                    << "备份文件已损坏";
    // The copy was made with a database password and the script types none, so the message has to
    // mention the password instead of calling the copy damaged.
    QTest::newRow("a copy with a database password not typed") << "password"
                                                               << "数据库密码";
}

// The same OK button is pressed for a missing, a foreign, a damaged and a locked copy. Each must
// get its own reason, and none may leave a half-made shop in the default folder.
void TestFirstStart::restoreRefusals() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Computer c;
    const QString copy = c.path("stick/Bak/DSDB_26031710.mdb");
    // 8192 bytes of one letter: large enough for a small database, but without the header that
    // SQLite files begin with.
    if (kind == "foreign") writeFile(copy, QByteArray(8192, 'x'));
    if (kind == "damaged") makeDamagedFile(copy);
    if (kind == "password") makeShopFile(copy, QStringLiteral("Kodak-400"));
    const auto folder = c.firstStart([&](TfrmWelcome& w) {
        w.btnRestore->click();
        // Skipped for "none", so the field keeps what the window put there itself and OK has to
        // ask for a file.
        if (kind != "none") w.edtCopyFile->setText(copy);
        w.bbtnOK->click();
    });
    QVERIFY(!folder);
    QVERIFY2(c.ui.lastMessage().text.contains(message), qPrintable(c.ui.lastMessage().text));
    QCOMPARE(leftBehind(c), QStringList());
}

// --- an upgrade --------------------------------------------------------------------------------

// A newer program finds the shop's file of an earlier version in the shop's folder: a copy of it
// as it was goes to Bak, then the steps bring it up to date.
void TestFirstStart::olderFileInTheShopsFolderIsUpgradedAfterACopy() {
    PD_FILE_ONLY("a file of an earlier version");
    Computer c;
    const QString shop = c.path("shop");
    QDir().mkpath(shop);
    {
        // The old file is built with SQLite directly, because schema::create makes a file of the
        // current version.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(shop + "/DSDB.mdb").constData(), &db);
        // The application id marks the file as this program's own; without it the file would be a
        // foreign one and not an old one. The two Config rows are added by hand to the earlier
        // tables.
        const QString script =
            QStringLiteral("PRAGMA application_id=%1; PRAGMA journal_mode=DELETE;")
                .arg(pd::kApplicationId) +
            QString::fromUtf8(kSchemaVersion0) +
            "INSERT INTO Config (CfgName, CfgValue) VALUES ('_batchcode', '1');"
            "INSERT INTO Config (CfgName, CfgValue) VALUES ('_dbpassword', '');";
        QCOMPARE(sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }
    // The shop is found through the variable this time, so no welcome window may appear, as the
    // empty list of modals confirms.
    qputenv("PHOTODESK_HOME", QFile::encodeName(shop));
    QCOMPARE(pd::app::enterShopFolder().value_or(QString()), shop);
    QVERIFY(c.ui.modals.empty());
    {
        // Opening the data module on the current folder is what brings the file up to date. The
        // inner block closes it again before the copies are counted.
        pd::TDM dm(QStringLiteral("."));
        QCOMPARE(pd::schema::fileVersion(dm.DSDB), pd::schema::currentVersion());
    }
    const QStringList copies = QDir(shop + "/Bak").entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    // The name has to carry a moment that the program can read back, as in DSDB_26031710.mdb.
    QVERIFY(pd::app::momentOfBackupName(copies.first()).isValid());
    // Version 0 in the copy proves the order: it was saved before the first upgrade step ran. A
    // copy taken afterwards would show the current version and be of no use for going back.
    QCOMPARE(fileVersion(shop + "/Bak/" + copies.first()), 0);
    // Opened again, a current file is not copied again.
    { pd::TDM dm(QStringLiteral(".")); }
    // Still one file: the copy belongs to the upgrade, not to every opening of the shop.
    QCOMPARE(QDir(shop + "/Bak").entryList(QDir::Files).size(), 1);
}

// As in the other test files, the count of failed tests goes back to the caller.
int runFirstStartTests(int argc, char** argv) {
    TestFirstStart tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_firststart.moc"
