// Looking after the shop's database from the shell: the backups (at login and from the menu)
// and the data initialisation, with what the pages show afterwards; the modes of the files the
// program makes, and a database found damaged after the opening.
#include "support/Server.h"
#include "Shell.h"

#include <QStatusTipEvent>

#include <sys/stat.h>

#include "app/Restore.h"
#include "data/Log.h"
#include "data/PrivateFiles.h"
#include "data/Settings.h"
#include "support/Damage.h"
#include "support/OtherDesk.h"
#include "ui/CurrencyEdit.h"
#include "ui/SpinEdit.h"

using pd::ui::Answer;
using pd::ui::MsgKind;

using namespace app_test;

class TestMaintenance : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { pd::ui::forms::clear(); }

    // --- backups ------------------------------------------------------------------------------
    void backupNames();
    void automaticBackupOncePerHourAndOnlyIntoBak();
    void manualBackupCreatesBakAndOverwritesInTheSameSecond();
    void manualBackupFailureIsReportedInsteadOfSuccess();
    void manualBackupWhileAnotherDeskWrites_data();
    void manualBackupWhileAnotherDeskWrites();
    void failedAutomaticBackupIsShownInTheHintPanel();

    // --- data initialisation --------------------------------------------------------------------
    void initialisationAnsweredNoKeepsEverything();
    void initialisationClearsBusinessDataOnly();
    void initialisationStopsAtAFailingDelete();
    void initialisationDropsTheJobsOnTheDesk();

    // --- the settings file of a new database ---------------------------------------------------
    void newDatabaseMakesNoSettingsFile();

    // --- the shop's files and the damage check -------------------------------------------------
    void filesTheProgramMakesAreItsOwnersOnly();
    void filesOthersMayReadAreWarnedAboutAtStart();
    void aDamagedDatabaseStopsTheDeskAndSaysWhy();
};

// --- backups --------------------------------------------------------------------------------

void TestMaintenance::backupNames() {
    // Single-digit parts show the zero padding: 7 March 2026, 8:05:09 gives 26 03 07 08 for the
    // automatic name, and the manual one adds 05 09. So automatic names change once an hour,
    // manual ones every second.
    const QDateTime moment(QDate(2026, 3, 7), QTime(8, 5, 9));
    QCOMPARE(pd::app::automaticBackupName(moment), QStringLiteral("Bak/DSDB_26030708.mdb"));
    QCOMPARE(pd::app::manualBackupName(moment), QStringLiteral("Bak/DSDB_260307080509.mdb"));
}

void TestMaintenance::automaticBackupOncePerHourAndOnlyIntoBak() {
    PD_FILE_ONLY("a copy of the file in Bak (the server's is pg_dump's, tested with the engine)");
    Shell s(QDateTime(QDate(2026, 3, 17), QTime(10, 5, 0)));
    // A new shop has no folder: the first login makes it and the hour's copy, without a word.
    QVERIFY(!QFileInfo::exists(QStringLiteral("Bak")));
    s.logInAsSupervisor();
    QCOMPARE(s.ui.messages.size(), size_t(0));
    QVERIFY(QFileInfo(QStringLiteral("Bak")).isDir());
    QCOMPARE(backupFiles(), QStringList{QStringLiteral("DSDB_26031710.mdb")});
    QVERIFY(s.main.standingNotice().isEmpty());

    pd::clock::advance(50 * 60);  // 10:55, the same clock hour
    QCOMPARE(pd::app::makeAutomaticBackup(), QString());
    pd::clock::advance(10 * 60);  // 11:05
    QCOMPARE(pd::app::makeAutomaticBackup(), QStringLiteral("Bak/DSDB_26031711.mdb"));
    QCOMPARE(backupFiles(), (QStringList{"DSDB_26031710.mdb", "DSDB_26031711.mdb"}));

    // The copy is the shop's database, readable on its own.
    pd::Database copy;
    copy.open(QStringLiteral("Bak/DSDB_26031711.mdb"));
    pd::Query q(copy, QStringLiteral("check"));
    q.setSql(QStringLiteral("Select oUserName From Operation"));
    q.open();
    QCOMPARE(q.text(QStringLiteral("oUserName")), QStringLiteral("admin"));
}

void TestMaintenance::manualBackupCreatesBakAndOverwritesInTheSameSecond() {
    PD_FILE_ONLY("a copy of the file in Bak (the server's is pg_dump's, tested with the engine)");
    Shell s(QDateTime(QDate(2026, 3, 17), QTime(10, 30, 45)));
    s.logInAsSupervisor();
    // The folder has gone since the login's copy (cleared by hand): the menu makes it again.
    QVERIFY(QDir(QStringLiteral("Bak")).removeRecursively());
    s.main.N7->trigger();
    QCOMPARE(s.ui.messageTexts(), QStringList{QStringLiteral("数据备份成功!")});
    QCOMPARE(s.ui.lastMessage().kind, MsgKind::Information);
    QCOMPARE(backupFiles(), QStringList{QStringLiteral("DSDB_260317103045.mdb")});
    QCOMPARE(s.main.Panel0->text(), QString());
    s.shop.addCustomer(QStringLiteral("C009"), QStringLiteral("新客"));
    s.main.N7->trigger();
    QCOMPARE(backupFiles(), QStringList{QStringLiteral("DSDB_260317103045.mdb")});
    pd::Database copy;
    copy.open(QStringLiteral("Bak/DSDB_260317103045.mdb"));
    pd::Query q(copy, QStringLiteral("check"));
    q.setSql(QStringLiteral("Select cCode From Customer"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(pd::app::makeAutomaticBackup(), QStringLiteral("Bak/DSDB_26031710.mdb"));
}

void TestMaintenance::manualBackupFailureIsReportedInsteadOfSuccess() {
    Shell s;
    s.logInAsSupervisor();
    QVERIFY(QDir(QStringLiteral("Bak")).removeRecursively());
    QFile blocker(QStringLiteral("Bak"));  // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    s.main.N7->trigger();
    QCOMPARE(s.ui.messages.size(), size_t(1));
    QCOMPARE(s.ui.lastMessage().kind, MsgKind::Error);
    QVERIFY(s.ui.lastMessage().text.startsWith(QStringLiteral("数据备份失败!")));
    QVERIFY(!s.ui.hasMessage(QStringLiteral("数据备份成功!")));
    QCOMPARE(s.main.Panel0->text(), QString());
}

void TestMaintenance::manualBackupWhileAnotherDeskWrites_data() {
    QTest::addColumn<bool>("released");  // the other desk commits while the backup waits
    QTest::newRow("a copy once the other desk has committed") << true;
    QTest::newRow("the other desk holds on past the time limit") << false;
}

void TestMaintenance::manualBackupWhileAnotherDeskWrites() {
    PD_FILE_ONLY("a copy of the file in Bak (the server's is pg_dump's, tested with the engine)");
    QFETCH(bool, released);
    Shell s(QDateTime(QDate(2026, 3, 17), QTime(10, 30, 45)));
    s.logInAsSupervisor();
    pd::test::OtherDesk other(s.shop.path(QStringLiteral("DSDB.mdb")));
    QCOMPARE(other.run("BEGIN EXCLUSIVE"), SQLITE_OK);
    QCOMPARE(other.run("INSERT INTO Customer (cCode, cName) VALUES ('C077', '王五')"), SQLITE_OK);
    int waits = 0;
    {
        pd::test::BusyWaits whileWaiting([&](int) {
            ++waits;
            if (!released) return false;
            other.run("COMMIT");
            return true;
        });
        s.main.N7->trigger();
    }
    QVERIFY(waits >= 1);
    QCOMPARE(s.ui.messages.size(), size_t(1));
    if (!released) {
        QCOMPARE(s.ui.lastMessage().kind, MsgKind::Error);
        QVERIFY2(s.ui.lastMessage().text.startsWith(QStringLiteral("数据备份失败!")) &&
                     s.ui.lastMessage().text.contains(QStringLiteral("另一台电脑或程序使用")),
                 qPrintable(s.ui.lastMessage().text));
        QVERIFY(!s.ui.lastMessage().details.isEmpty());
        // The login's hourly copy only: no half-made one is left.
        QCOMPARE(backupFiles(), QStringList{QStringLiteral("DSDB_26031710.mdb")});
        other.run("ROLLBACK");
        return;
    }
    QCOMPARE(s.ui.lastMessage().text, QStringLiteral("数据备份成功!"));
    // The copy is consistent and of the moment after the other desk's commit.
    pd::Database copy;
    copy.open(QStringLiteral("Bak/DSDB_260317103045.mdb"));
    pd::Query q(copy, QStringLiteral("check"));
    q.setSql(QStringLiteral("Select cName From Customer Where cCode='C077'"));
    q.open();
    QCOMPARE(q.text(QStringLiteral("cName")), QStringLiteral("王五"));
}

void TestMaintenance::failedAutomaticBackupIsShownInTheHintPanel() {
    Shell s(QDateTime(QDate(2026, 3, 17), QTime(10, 5, 0)));
    // Without the folder the login would skip the copy, and there would be nothing to fail.
    QVERIFY(QDir().mkdir(QStringLiteral("Bak")));
    // Must be set before the login, which starts the automatic copy. It hits one statement only,
    // so the copy from the menu at the end goes through.
    pd::DM->DSDB.failNextStatementContaining(QStringLiteral("backup "));
    s.logInAsSupervisor();
    QVERIFY(s.main.isEnabled());  // the login itself went through
    // The failure does not stop the clerk with a message box; it goes to the panel and to the log.
    QCOMPARE(s.ui.messages.size(), size_t(0));
    QVERIFY2(s.main.Panel0->text().startsWith(QStringLiteral("自动备份失败")),
             qPrintable(s.main.Panel0->text()));
    QCOMPARE(backupFiles(), QStringList());
    QFile logFile(pd::log::path());
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    // The log keeps the cause itself, in tab-separated fields, while the panel shows the clerk a
    // notice.
    QVERIFY2(log.contains(QStringLiteral("\t01\t自动备份\tinjected failure")), qPrintable(log));

    // A control's hint takes the panel while it is pointed at; the notice comes back after,
    // and stands above the hint that covers a whole page.
    QStatusTipEvent hint(QStringLiteral("保存收件记录,并打印单据(快捷键:Ctrl+P)"));
    // Qt sends such an event when the pointer enters a control; sending it directly spares the
    // test any mouse movement.
    QApplication::sendEvent(&s.main, &hint);
    QCOMPARE(s.main.Panel0->text(), QStringLiteral("保存收件记录,并打印单据(快捷键:Ctrl+P)"));
    QStatusTipEvent page(QStringLiteral("收件窗(快捷键F2)"));
    QApplication::sendEvent(&s.main, &page);
    QVERIFY(s.main.Panel0->text().startsWith(QStringLiteral("自动备份失败")));
    // Puts the control's hint back first. Otherwise the notice would already be showing, and the
    // empty tip that follows would have nothing to clear.
    QApplication::sendEvent(&s.main, &hint);
    // Qt sends an empty tip when the pointer leaves. The braces matter: with round brackets this
    // line would declare a function.
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(&s.main, &none);
    QVERIFY(s.main.Panel0->text().startsWith(QStringLiteral("自动备份失败")));

    // A copy from the menu puts the shop's mind at rest.
    s.main.N7->trigger();
    QCOMPARE(s.ui.lastMessage().text, QStringLiteral("数据备份成功!"));
    QCOMPARE(s.main.Panel0->text(), QString());
}

// --- data initialisation --------------------------------------------------------------------

namespace {
// The order matters: the test with the failing delete splits this list at Hint, so it has to
// follow the order in which the initialisation empties the tables. The tables of job lines are not
// listed and are checked separately.
const QStringList kBusinessTables{
    "BusinessMain", "BusinessMainBAK", "ReturnMain", "BusinessSec_Temp",
    "Hint",         "ServiceInput",    "UseLog",     "ZAcc"};

// Leaves exactly one row in each table of kBusinessTables, which the tests count on. Beyond that
// it adds job lines, which must go with their headers, and a MonthPay row, a customer, an item and
// a staff name, which must survive.
void fillBusinessData(pd::test::ShopFixture& shop) {
    addOpenJob(shop, QStringLiteral("1"), QStringLiteral("C001"), QStringLiteral("张三"));
    shop.exec(QStringLiteral("INSERT INTO BusinessMainBAK (bBatchCode) VALUES ('2')"));
    shop.exec(
        QStringLiteral("INSERT INTO BusinessSecBAK (bBatchCode, sCode) VALUES ('2', 'T001')"));
    shop.exec(QStringLiteral("INSERT INTO ReturnMain (bBatchCode) VALUES ('3')"));
    shop.exec(QStringLiteral("INSERT INTO ReturnSec (bBatchCode, sCode) VALUES ('3', 'T001')"));
    shop.exec(
        QStringLiteral("INSERT INTO BusinessSec_Temp (bBatchCode, sCode) VALUES ('4', 'T001')"));
    addReminder(shop, QStringLiteral("1"), QStringLiteral("张三"),
                QStringLiteral("2026-03-17 15:00:00"));
    shop.exec(QStringLiteral("INSERT INTO ServiceInput (siCode, siNumber) VALUES ('C001', 5)"));
    shop.exec(QStringLiteral("INSERT INTO UseLog (oCode, oName) VALUES ('01', '店长')"));
    shop.exec(QStringLiteral("INSERT INTO ZAcc (aBatchCode, aSumMoney) VALUES ('2', 100)"));
    shop.exec(QStringLiteral("INSERT INTO MonthPay (CCode, pMoney) VALUES ('C001', 100)"));
    shop.addCustomer(QStringLiteral("C001"), QStringLiteral("张三"));
    // The item's code equals the customer's, but they live in different tables. Later checks rely
    // on the first price, 10, and on the stock of 12.
    shop.addItem(QStringLiteral("C001"), QStringLiteral("相册"), QStringLiteral("本"),
                 pd::test::prices(10, 9, 8, 7, 6, 5), 12);
    shop.addStaff(QStringLiteral("cj_name"), QStringLiteral("阿明"));
}
}  // namespace

void TestMaintenance::initialisationAnsweredNoKeepsEverything() {
    Shell s;
    fillBusinessData(s.shop);
    s.logInAsSupervisor();
    // Queued in advance, since the question is asked and answered inside trigger().
    s.ui.queueAnswer(Answer::No);
    s.main.miInitData->trigger();
    QCOMPARE(s.ui.messageTexts(),
             QStringList{QStringLiteral("真的要初始化数据库吗?初始化后所有的业务数据将被清空!")});
    QCOMPARE(s.ui.lastMessage().kind, MsgKind::Warning);
    QCOMPARE(s.ui.lastMessage().buttons, pd::ui::Buttons::YesNo);
    // The count is exactly 1, so neither the login nor the refused question added or removed a
    // row.
    for (const QString& table : kBusinessTables) QCOMPARE(s.shop.count(table), 1);
}

void TestMaintenance::initialisationClearsBusinessDataOnly() {
    Shell s(pd::test::ShopFixture::defaultNow());
    fillBusinessData(s.shop);
    // A value that stands out, so that a counter set back by the initialisation would be noticed.
    pd::DM->SetBatchCode(QStringLiteral("57"));
    s.logInAsSupervisor();
    // No answer is queued this time, and the recorder's default lets the initialisation go ahead.
    s.main.miInitData->trigger();
    QCOMPARE(s.ui.messageTexts(),
             (QStringList{QStringLiteral("真的要初始化数据库吗?初始化后所有的业务数据将被清空!"),
                          QStringLiteral("数据初始化完毕!")}));
    QCOMPARE(s.ui.lastMessage().kind, MsgKind::Information);
    for (const QString& table : kBusinessTables) QCOMPARE(s.shop.count(table), 0);
    // The lines of the cleared jobs go with their headers.
    QCOMPARE(s.shop.count(QStringLiteral("BusinessSec")), 0);
    // These rows belong to jobs 2 and 3, entered by the fixture along with their headers.
    QCOMPARE(s.shop.count(QStringLiteral("BusinessSecBAK")), 0);
    QCOMPARE(s.shop.count(QStringLiteral("ReturnSec")), 0);
    // What the shop keeps.
    QCOMPARE(pd::DM->GetBatchCode(), QStringLiteral("57"));
    QCOMPARE(s.shop.field("Customer", "cCode", "C001", "cName"), QStringLiteral("张三"));
    QCOMPARE(s.shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("12"));
    // The supervisor's account stays, so the shop can still log in afterwards.
    QCOMPARE(s.shop.count(QStringLiteral("Operation")), 1);
    QCOMPARE(s.shop.count(QStringLiteral("MonthPay")), 1);
    QCOMPARE(s.shop.field("Config", "CfgName", "cj_name", "CfgValue"), QStringLiteral("阿明"));
    // The lists on screen hold no job that is gone.
    QCOMPARE(s.main.tsGetWindow->cbBatchCode->count(), 0);
    // The fixture's reminder was in Hint, so the list on the accept page has to be emptied along
    // with the table.
    QCOMPARE(s.main.tsAcceptWindow->lbHint->count(), 0);
}

void TestMaintenance::initialisationStopsAtAFailingDelete() {
    Shell s;
    fillBusinessData(s.shop);
    s.logInAsSupervisor();
    // Hint is fifth in kBusinessTables, so four deletes have already run when this one fails.
    pd::DM->DSDB.failNextStatementContaining(QStringLiteral("Delete From Hint"));
    s.main.miInitData->trigger();
    QCOMPARE(s.ui.messages.size(), size_t(3));
    QCOMPARE(s.ui.messages[1].text, QStringLiteral("数据初始化完毕!"));
    QCOMPARE(s.ui.messages[2].kind, MsgKind::Error);
    // The first four tables stay empty: the deletes done before the failure are not taken back.
    // Hint, ServiceInput, UseLog and ZAcc keep their single row.
    for (const QString& table : kBusinessTables.mid(0, 4)) QCOMPARE(s.shop.count(table), 0);
    for (const QString& table : kBusinessTables.mid(4)) QCOMPARE(s.shop.count(table), 1);
}


// The lines, total and lists on the desk belonged to jobs that are gone: a commit afterwards
// must not lower the stock or write a total from them, nor a pickup settle a cleared job.
void TestMaintenance::initialisationDropsTheJobsOnTheDesk() {
    Shell s;
    fillBusinessData(s.shop);
    s.logInAsSupervisor();
    pd::intake::AcceptPage& accept = *s.main.tsAcceptWindow;
    accept.edtSCode->setText(QStringLiteral("C001"));
    // The handler is called directly with a carriage return, as if Return had been pressed in the
    // code field.
    accept.edtSCodeKeyPress(QLatin1Char('\r'));
    accept.edtBNumber->setTextValue(QStringLiteral("2"));
    accept.SaveToSecTemp();
    // Two pieces at the fixture's first price of 10 yuan make 20. This confirms that there is a
    // total to lose before the initialisation runs.
    QCOMPARE(accept.runningTotal(), pd::Money::fromYuan(20));
    pd::pickup::GetPage& get = *s.main.tsGetWindow;
    // Index 0 is job 1, the fixture's only open job. Choosing it opens the BusinessSec dataset,
    // which must be closed again later.
    get.cbBatchCode->setCurrentIndex(0);
    get.cbBatchCodeChange();
    QVERIFY(pd::DM->BusinessSec.isOpen());

    s.main.miInitData->trigger();
    QCOMPARE(s.ui.lastMessage().text, QStringLiteral("数据初始化完毕!"));
    QCOMPARE(accept.runningTotal(), pd::Money());
    QVERIFY(accept.edtBSumMoney->isBlank());
    // Emptying the tables is not enough: a dataset left open could still hold the old lines, so
    // both must be closed.
    QVERIFY(!pd::DM->BusinessSec_Temp.isOpen());
    QCOMPARE(get.cbBatchCode->count(), 0);
    QCOMPARE(get.fcbCName->count(), 0);
    QVERIFY(!pd::DM->BusinessSec.isOpen());

    s.ui.clearRecords();
    // With a pickup time chosen, the empty list of lines is what stops the click.
    accept.cbBGetTime->setCurrentIndex(0);
    accept.bbtnAccept->click();
    QCOMPARE(s.ui.messageTexts(), QStringList{QStringLiteral("商品列表为空,请输入!")});
    // Had the old line of two pieces been committed, the stock would have dropped from 12 to 10.
    QCOMPARE(s.shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("12"));
    s.ui.clearRecords();
    get.bbtnGet->click();
    QCOMPARE(s.ui.messageTexts(), QStringList{QStringLiteral("请选择流水号!")});
    // The initialisation emptied this table, so a row here now could only have come from the
    // pickup click.
    QCOMPARE(s.shop.count(QStringLiteral("BusinessMainBAK")), 0);
}

// --- the settings file of a new database -----------------------------------------------------

// The demo shop's details go into its database: no settings file is made, which would hold the
// database password in the clear once the owner wrote one in.
void TestMaintenance::newDatabaseMakesNoSettingsFile() {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    qputenv("PHOTODESK_SUPERVISOR_USER", "boss");
    qputenv("PHOTODESK_SUPERVISOR_PASSWORD", "Fuji-200x");
    const int code = pd::app::runCreateDatabaseCommand(
        {QStringLiteral("photodesk"), QStringLiteral("--create-database"), QStringLiteral("--demo")});
    qunsetenv("PHOTODESK_SUPERVISOR_USER");
    qunsetenv("PHOTODESK_SUPERVISOR_PASSWORD");
    QDir::setCurrent(before);
    QCOMPARE(code, 0);
    QVERIFY(!QFile::exists(dir.filePath(pd::Settings::fileName())));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("DSDB.mdb"))));
}

// --- the shop's files and the damage check --------------------------------------------------

namespace {

QFileDevice::Permissions modeOf(const QString& path) {
    // Qt adds the "user" bits of the process that asks; the mode is in the owner and other bits.
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}
constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderMode = kFileMode | QFileDevice::ExeOwner;

// The umask of a shop computer's account as it usually is (022: new files readable by all),
// while it lives: the program must not count on a stricter one.
struct UsualUmask {
    mode_t saved = ::umask(022);
    ~UsualUmask() { ::umask(saved); }
};

}  // namespace

// The database, every copy in Bak (the server's dump archives too), the log and the staged copy
// of a restore are their owner's only, folders 0700, whatever the account's umask.
void TestMaintenance::filesTheProgramMakesAreItsOwnersOnly() {
    UsualUmask usual;
    Shell s(QDateTime(QDate(2026, 3, 17), QTime(10, 30, 45)));
    s.logInAsSupervisor();
    s.main.N7->trigger();
    QCOMPARE(s.ui.lastMessage().text, QStringLiteral("数据备份成功!"));
    QCOMPARE(modeOf(QStringLiteral("Bak")), kFolderMode);
    const QStringList copies = backupFiles();  // the login's hourly copy and the manual one
    QCOMPARE(copies.size(), 2);
    for (const QString& copy : copies) QCOMPARE(modeOf(QStringLiteral("Bak/") + copy), kFileMode);
    pd::log::write(QStringLiteral("测试"), QStringLiteral("一行"));
    QCOMPARE(modeOf(pd::log::path()), kFileMode);
    if (pd::test::onTestServer()) return;
    QCOMPARE(modeOf(QStringLiteral("DSDB.mdb")), kFileMode);
    QCOMPARE(modeOf(QStringLiteral(".DSDB.mdb.hold")), kFileMode);
    // A copy that came from elsewhere, readable by all, becomes the owner's only in place.
    const QString copy = QStringLiteral("Bak/") + copies.first();
    QVERIFY(QFile::setPermissions(copy, kFileMode | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    pd::ui::forms::clear();
    s.shop.dm.reset();
    pd::app::swapIn(copy, QStringLiteral("DSDB.mdb"), QString());
    QCOMPARE(modeOf(QStringLiteral("DSDB.mdb")), kFileMode);
}

void TestMaintenance::filesOthersMayReadAreWarnedAboutAtStart() {
    Shell s;
    s.main.N7->trigger();
    const QString copy = QStringLiteral("Bak/") + backupFiles().value(0);
    const auto open = kFileMode | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(copy, open));
    QVERIFY(QFile::setPermissions(QStringLiteral("Bak"), kFolderMode | QFileDevice::ReadOther |
                                                             QFileDevice::ExeOther));
    const bool inFile = !pd::test::onTestServer();
    if (inFile) QVERIFY(QFile::setPermissions(QStringLiteral("DSDB.mdb"), open));
    pd::ui::forms::clear();
    s.shop.dm.reset();
    QFile::remove(pd::log::fileName());
    auto logText = [] {
        QFile log(pd::log::fileName());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    {
        pd::TDM dm(QStringLiteral("."));
    }
    const QString warned = logText();
    QVERIFY2(warned.contains(QFileInfo(copy).absoluteFilePath() + QStringLiteral(" 其他用户")) &&
                 warned.contains(QStringLiteral("文件夹 ") + QFileInfo(QStringLiteral("Bak")).absoluteFilePath()),
             qPrintable(warned));
    QCOMPARE(warned.contains(QStringLiteral("DSDB.mdb 其他用户也能读取")), inFile);
    QVERIFY(warned.contains(QStringLiteral("chmod 600")));
    for (const QString& path : {copy, QStringLiteral("Bak"), QStringLiteral("DSDB.mdb")})
        if (QFileInfo::exists(path)) QVERIFY(pd::files::restrictToOwner(path));
    {
        pd::TDM dm(QStringLiteral("."));
    }
    QCOMPARE(logText(), warned);  // no warning once they are the owner's only
}

// The check after the opening finds the damage: the clerk is told to call the supervisor, the
// hint panel keeps saying so, nothing more is stored (not even the login log's row at closing),
// and the desk can still be left.
void TestMaintenance::aDamagedDatabaseStopsTheDeskAndSaysWhy() {
    PD_FILE_ONLY("a damaged file");
    Shell s;
    s.shop.exec(QStringLiteral("INSERT INTO BusinessMainBAK (bBatchCode, cName, bSumMoney) VALUES ('1', '甲', 100000)"));
    s.logInAsSupervisor();
    pd::test::hideAnArchivedJobFromItsIndex(s.shop.path(QStringLiteral("DSDB.mdb")));
    s.ui.clearRecords();
    QSignalSpy found(pd::DM, &pd::TDM::damageFound);
    pd::DM->checkForDamageNow();
    QVERIFY(found.wait(30000));
    QCOMPARE(s.ui.messages.size(), size_t(1));
    QCOMPARE(s.ui.lastMessage().kind, MsgKind::Error);
    QVERIFY2(s.ui.lastMessage().text.contains(QStringLiteral("超级用户")) &&
                 s.ui.lastMessage().text.contains(QStringLiteral("不再保存")),
             qPrintable(s.ui.lastMessage().text));
    QVERIFY(!s.ui.lastMessage().details.isEmpty());
    QVERIFY(s.main.standingNotice().contains(QStringLiteral("数据库已损坏")));

    s.ui.clearRecords();
    const QStringList copiesBefore = backupFiles();  // the hourly copy of the login, if any
    s.main.N7->trigger();  // no copy of a damaged file passes for a backup
    QVERIFY(s.ui.lastMessage().text.startsWith(QStringLiteral("数据备份失败!")));
    QCOMPARE(backupFiles(), copiesBefore);
    QSignalSpy ended(&s.main, &pd::app::TfrmMainF::exitConfirmed);
    s.ui.clearRecords();
    s.main.show();
    QVERIFY(s.main.close());
    QCOMPARE(ended.count(), 1);
    pd::ui::forms::clear();
    s.shop.dm.reset();
    pd::Database file;
    file.open(QStringLiteral("DSDB.mdb"));
    pd::Query q(file, QStringLiteral("check"));
    q.setSql(QStringLiteral("Select Count(*) As n From UseLog"));
    q.open();
    QCOMPARE(q.integer(QStringLiteral("n")), 0);
}

// As with the desk tests, the result is 0 only when nothing failed.
int runMaintenanceTests(int argc, char** argv) {
    TestMaintenance tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_maintenance.moc"
