// Opening the shop's database: the settings beside it, the database password, and the files
// that must be refused without being touched.
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QtTest>
#include <memory>

#include "data/DataModule.h"
#include "data/Log.h"
#include "data/Query.h"
#include "data/Settings.h"
#include "support/Damage.h"
#include "support/OtherDesk.h"
#include "support/ShopFixture.h"
#include "support/Server.h"

using pd::Database;
using pd::DbError;
using pd::test::BusyWaits;
using pd::test::ShopFixture;
using pd::test::OtherDesk;

namespace {

// While it lives, the test may not read or write past the files' permissions even when it runs
// as root (as it does in the build container): root's override of them is set aside, so a
// read-only file is read-only to the program under test too. Does nothing for other users.
struct FilePermissionsApply {
    // A pid of 0 names the calling thread, so only the thread that runs the test loses the
    // override.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface passes the 64 capability bits as two 32-bit halves, so the kernel
    // fills and reads two elements. The three capabilities cleared below have numbers under 32 and
    // lie in the first half.
    __user_cap_data_struct saved[2]{};
    // True only once the reduced set is in force. If either system call fails it stays false, and
    // the destructor leaves the thread's capabilities alone.
    bool dropped = false;
    FilePermissionsApply() {
        if (syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        // Only the effective set shrinks. The permitted set keeps all three bits, and without them
        // there the destructor could not raise the saved set again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) |
                                  (1u << CAP_FOWNER));
        dropped = syscall(SYS_capset, &header, reduced) == 0;
    }
    ~FilePermissionsApply() {
        if (dropped) syscall(SYS_capset, &header, saved);
    }
};

// Opens the data module on the directory, closes it again at once, and returns the text of the
// refusal. A directory that opens gives a null string, so a caller that looks for a piece of the
// message also fails when nothing was refused.
QString refusalOf(const QString& directory) {
    try {
        pd::TDM dm(directory);
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

// Replaces the whole file, and serves for database files as well as the ini. QVERIFY returns only
// from this helper: a failed open is recorded as a failure, but the calling test runs on. The
// bytes are sure to be in the file once f is destroyed at the end.
void writeIni(const QString& path, const QByteArray& contents) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contents);
}

// The first column of the first row of a statement on a connection of the test's own.
QString rawText(const QString& path, const char* sql) {
    // A failure on the way, such as a wrong statement or no row, ends in a null string rather than
    // an error, so callers compare with the exact value they expect.
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_stmt* st = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // The column's text belongs to the statement and is gone after this call, which is why it was
    // copied into a QString first. Finalizing a null statement, left by a failed prepare, does
    // nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return text;
}
// Gives 0 when the statement fails or its text is not a number.
int rawNumber(const QString& path, const char* sql) { return rawText(path, sql).toInt(); }

// A file that is missing or cannot be read gives an empty array, the same as an empty file. Tests
// for which the difference matters check that the file exists as well.
QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each slot whose name ends in _data supplies rows to the slot of the same name, which then runs
// once per row. Most tests build a ShopFixture, close its data module with dm.reset(), change the
// file or its surroundings, and open the shop again to see what happens.
class OpeningTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every row too, so a password set for one row cannot decide the next.
    void cleanup() { qunsetenv("PHOTODESK_DATABASE_PASSWORD"); }
    void settingsBesideTheDatabase();
    void databasePassword_data();
    void databasePassword();
    void refusedFilesStayUntouched_data();
    void refusedFilesStayUntouched();
    void lockedFileIsRefused();
    void busyDatabaseIsWaitedFor();
    void unwritableDatabaseIsRefusedAtOpening_data();
    void unwritableDatabaseIsRefusedAtOpening();
    void damageOfEveryKindIsFoundAfterOpening_data();
    void damageOfEveryKindIsFoundAfterOpening();
    void walFileGoesBackToTheRollbackJournal_data();
    void walFileGoesBackToTheRollbackJournal();
    void folderInPlaceOfTheFile();
    void transactionInsideAnotherIsRefused();
    void rollbackRereadsWhatTheWindowsShow();
    void logIsOwnerOnlyAndHoldsNoHash();
    void settingsFileOpenToOthersIsWarnedAbout_data();
    void settingsFileOpenToOthersIsWarnedAbout();
};

void OpeningTest::settingsBesideTheDatabase() {
    PD_FILE_ONLY("DSDB.mdb beside photodesk.ini");
    QTemporaryDir dir;
    // The folder is still empty here: a missing ini yields the defaults and is no error.
    const pd::Settings defaults = pd::Settings::load(dir.path());
    QCOMPARE(defaults.databasePassword, QString());
    QCOMPARE(defaults.receiptWidth, 100);

    // A value typed by hand with a comma comes back whole, not as QSettings' list.
    writeIni(dir.filePath(pd::Settings::fileName()),
             "[General]\nDatabasePassword=Kodak, 400\nReceiptPrinter=XP-80\n");
    const pd::Settings s = pd::Settings::load(dir.path());
    QCOMPARE(s.databasePassword, QString("Kodak, 400"));
    QCOMPARE(s.receiptPrinter, QString("XP-80"));
}

void OpeningTest::databasePassword_data() {
    QTest::addColumn<QString>("iniPassword");  // "(none)": no ini file at all
    QTest::addColumn<QString>("environment");  // "(unset)": no variable
    QTest::addColumn<bool>("opens");
    QTest::newRow("right password in the ini") << "Kodak-400" << "(unset)" << true;
    // Differs from the right password only in the case of one letter, so the comparison must be
    // case-sensitive.
    QTest::newRow("wrong password in the ini") << "kodak-400" << "(unset)" << false;
    QTest::newRow("environment overrides a wrong ini") << "wrong" << "Kodak-400" << true;
    // The variable wins even when it is wrong; there is no falling back to the ini's password.
    QTest::newRow("environment overrides a right ini") << "Kodak-400" << "wrong" << false;
    QTest::newRow("password only in the environment") << "(none)" << "Kodak-400" << true;
}

void OpeningTest::databasePassword() {
    PD_FILE_ONLY("the password of a file opened by its path");
    QFETCH(QString, iniPassword);
    QFETCH(QString, environment);
    QFETCH(bool, opens);
    ShopFixture shop(ShopFixture::defaultNow(), "1", "Kodak-400");
    // The fixture's own data module has to go first. The test is about a fresh opening, and pd::DM
    // must be null before it to show that the new module sets it.
    shop.dm.reset();
    QCOMPARE(pd::DM, nullptr);
    const QString ini = shop.path(pd::Settings::fileName());
    // Removed in every row, so that the row without an ini does not find one left by the fixture.
    QFile::remove(ini);
    if (iniPassword != "(none)") writeIni(ini, "[General]\nDatabasePassword=" + iniPassword.toUtf8() + "\n");
    if (environment != "(unset)") qputenv("PHOTODESK_DATABASE_PASSWORD", environment.toUtf8());
    const QByteArray before = contentsOf(shop.path("DSDB.mdb"));
    if (opens) {
        pd::TDM dm;
        QCOMPARE(pd::DM, &dm);
        QCOMPARE(dm.GetBatchCode(), QString("1"));
    } else {
        try {
            pd::TDM dm;
            // QFAIL returns from the test and throws no DbError, so the handler below cannot
            // mistake it for the expected refusal.
            QFAIL("opened with the wrong password");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
            QVERIFY2(!e.message().contains("Kodak") && !e.message().contains("kodak") &&
                         !e.message().contains("wrong"),
                     "the error shows a password");
        }
        // A constructor that throws must not leave the global pointer at an object that never came
        // to life.
        QCOMPARE(pd::DM, nullptr);
        QCOMPARE(contentsOf(shop.path("DSDB.mdb")), before);
    }
}

void OpeningTest::refusedFilesStayUntouched_data() {
    QTest::addColumn<QByteArray>("contents");  // empty: no file
    QByteArray access(4096, '\0');
    // The 15 characters replace 15 zero bytes from offset 4 on, so the header has its signature in
    // place and the file keeps its 4096 bytes.
    access.replace(4, 15, "Standard Jet DB");
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("old Access file") << access;
    QTest::newRow("text file") << QByteArray("not a database\n");
}

void OpeningTest::refusedFilesStayUntouched() {
    PD_FILE_ONLY("files refused at opening");
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    const QString path = dir.filePath("DSDB.mdb");
    if (!contents.isEmpty()) writeIni(path, contents);
    QVERIFY_THROWS_EXCEPTION(DbError, pd::TDM(dir.path()));
    // The missing file must still be missing: SQLite creates a database by default when it opens a
    // path that does not exist.
    QCOMPARE(QFileInfo::exists(path), !contents.isEmpty());
    if (!contents.isEmpty()) QCOMPARE(contentsOf(path), contents);
    // Counts what lies in the folder afterwards, so a journal, a log or any other file left by the
    // refused opening fails the test as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
             contents.isEmpty() ? 0 : 1);
}

void OpeningTest::lockedFileIsRefused() {
    PD_FILE_ONLY("a file locked by another program");
    ShopFixture shop;
    shop.dm.reset();
    // Another program holds the file locked for writing, longer than the opening waits.
    OtherDesk other(shop.path("DSDB.mdb"));
    // In rollback-journal mode an exclusive transaction keeps out readers as well as writers, so
    // the opening cannot get past its first read.
    QCOMPARE(other.run("BEGIN EXCLUSIVE"), SQLITE_OK);
    int waits = 0;
    {
        // The callback answers whether to go on waiting: true on calls 1 and 2, false on the
        // third. The inner block ends its life before the shop is opened again below.
        BusyWaits giveUp([&](int) { return ++waits < 3; });
        const QString message = refusalOf(".");
        QVERIFY2(message.contains(QStringLiteral("另一台电脑或程序使用")), qPrintable(message));
    }
    QVERIFY(waits >= 3);  // it waited before it gave up
    QCOMPARE(pd::DM, nullptr);
    other.run("ROLLBACK");
    pd::TDM again;  // once the other program lets go, the shop opens
    QCOMPARE(again.GetBatchCode(), QString("1"));
}

void OpeningTest::busyDatabaseIsWaitedFor() {
    PD_FILE_ONLY("SQLite's busy wait");
    ShopFixture shop;
    shop.dm.reset();
    OtherDesk other(shop.path("DSDB.mdb"));
    QCOMPARE(other.run("BEGIN EXCLUSIVE"), SQLITE_OK);
    // Written but not yet committed, so the new code can be read only by an opening that outlasts
    // this transaction.
    QCOMPARE(other.run("UPDATE Config SET CfgValue='77' WHERE CfgName='_batchcode'"), SQLITE_OK);
    // The other desk commits while the opening waits.
    int waits = 0;
    BusyWaits commitWhileWaiting([&](int) {
        // Commits on the first wait only; later calls just let the waiting go on. Reading 77 below
        // then proves that the opening waited for the commit instead of giving up.
        if (waits++ == 0) other.run("COMMIT");
        return true;
    });
    pd::TDM dm;
    QVERIFY(waits >= 1);
    QCOMPARE(dm.GetBatchCode(), QString("77"));
}

void OpeningTest::unwritableDatabaseIsRefusedAtOpening_data() {
    QTest::addColumn<bool>("folder");  // false: the file itself is read-only
    QTest::addColumn<QString>("says");
    QTest::newRow("read-only file") << false << "数据库文件是只读的";
    // The file itself stays writable in this row. SQLite must create its journal in the folder, so
    // a folder closed to writing is enough to refuse the opening.
    QTest::newRow("read-only folder") << true << "不允许写入";
}

void OpeningTest::unwritableDatabaseIsRefusedAtOpening() {
    PD_FILE_ONLY("a read-only file or folder");
    QFETCH(bool, folder);
    QFETCH(QString, says);
    ShopFixture shop;
    shop.dm.reset();
    const QString file = shop.path("DSDB.mdb");
    // Read while the permissions are still the ordinary ones, for the comparison at the end.
    const QByteArray before = contentsOf(file);
    const QString target = folder ? shop.dir.path() : file;
    const auto permissions = QFile::permissions(target);
    // Takes away the right to write. The owner's execute bit is there for the folder row, since
    // without it the files inside could not be reached at all.
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QString message;
    // Starts at a value other than the expected one, so an opening that succeeds fails the checks
    // on message and cause.
    DbError::Cause cause = DbError::Cause::Other;
    {
        FilePermissionsApply asAClerk;
        // The permissions hold for this test as they would for the clerk's account.
        QVERIFY(!QFile(folder ? shop.path("new-file") : file).open(QIODevice::ReadWrite));
        try {
            pd::TDM dm(shop.dir.path());
        } catch (const DbError& e) {
            message = e.message();
            cause = e.cause();
        }
    }
    // Restored before the outcome is checked: a failed check returns at once, and the temporary
    // folder could not be emptied if it were still read-only.
    QVERIFY(QFile::setPermissions(target, permissions));
    QVERIFY2(message.contains(says), qPrintable(message));
    QCOMPARE(cause, DbError::Cause::ReadOnly);
    QCOMPARE(pd::DM, nullptr);
    QCOMPARE(contentsOf(file), before);
    QVERIFY(!QFile::exists(file + "-journal"));
}

void OpeningTest::damageOfEveryKindIsFoundAfterOpening_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("a sound file") << "none";
    QTest::newRow("a page overwritten, as by a failing disk") << "page";
    // What a copy of the file taken without its journal can hold: SQLite's quick check misses it.
    QTest::newRow("an archived job missing from its table's index") << "index";
}

// The opening reads a few pages only; the check in the background finds the damage, and from
// then on the desk writes nothing into the file.
void OpeningTest::damageOfEveryKindIsFoundAfterOpening() {
    PD_FILE_ONLY("a damaged file");
    QFETCH(QString, damage);
    ShopFixture shop;
    // The number is padded to four digits, so the codes run from M0000 to M0199.
    for (int i = 0; i < 200; ++i)
        shop.addCustomer(QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("顾客"));
    shop.exec(QStringLiteral("INSERT INTO BusinessMainBAK (bBatchCode, cName, bSumMoney) VALUES ('1', '甲', 100000)"));
    shop.dm.reset();
    const QString file = shop.path("DSDB.mdb");
    if (damage == "page") {
        // The table's root page is looked up while the file is still whole. Page 1, with the file
        // header and the schema, is a different page and stays intact.
        const int page = rawNumber(file, "SELECT rootpage FROM sqlite_master WHERE name='Customer'");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page 5 starts at byte 16384. The sum holds for pages of
        // 4096 bytes, and a lookup that failed with 0 would give a negative offset, which seek
        // refuses.
        QVERIFY(f.seek(qint64(page - 1) * 4096));
        f.write(QByteArray(4096, '\x5a'));
    } else if (damage == "index") {
        pd::test::hideAnArchivedJobFromItsIndex(file);
        // These two checks prove the row's premise: the quick check passes and only the full one
        // sees the damage, so the background check has to do more than the quick one.
        QCOMPARE(rawText(file, "PRAGMA quick_check"), QStringLiteral("ok"));
        QVERIFY(rawText(file, "PRAGMA integrity_check") != QStringLiteral("ok"));
    }

    auto dm = std::make_unique<pd::TDM>();
    // Connected before the check starts, so its signal cannot be missed.
    QSignalSpy found(dm.get(), &pd::TDM::damageFound);
    dm->checkForDamageNow();
    if (damage == "none") {
        QTRY_VERIFY_WITH_TIMEOUT(!dm->isCheckingForDamage(), 30000);
        // Delivers a signal that may still be queued when the check reports itself finished;
        // without this the count of 0 could be read too early.
        QCoreApplication::processEvents();
        QCOMPARE(found.count(), 0);
        QVERIFY(!dm->DSDB.refusesWrites());
        return;
    }
    // wait() counts only signals that arrive while it runs the event loop, so nothing that
    // processes events may come between the start of the check and this line.
    QVERIFY(found.wait(30000));
    QVERIFY(!found.at(0).at(0).toString().isEmpty());
    QVERIFY(dm->DSDB.refusesWrites());
    // Taken after the damage is found, not before the opening, because the rule starts there: from
    // this moment the file's bytes may not change, whatever is tried below.
    const QByteArray asFound = contentsOf(file);
    // Nothing more goes in: no operation, no single statement, no copy passing for a backup.
    try {
        Database::Transaction transaction(dm->DSDB);
        QFAIL("a transaction began on a damaged file");
    } catch (const DbError& e) {
        QCOMPARE(e.cause(), DbError::Cause::Damaged);
        QVERIFY2(e.message().contains(QStringLiteral("超级用户")), qPrintable(e.message()));
    }
    try {
        pd::Query q(dm->DSDB, QStringLiteral("test"));
        q.setSql(QStringLiteral("Insert Into Customer (cCode, cName) Values ('N001', '乙')"));
        q.execSql();
        QFAIL("a row went into a damaged file");
    } catch (const DbError& e) {
        QCOMPARE(e.cause(), DbError::Cause::Damaged);
    }
    QVERIFY_THROWS_EXCEPTION(DbError, dm->DSDB.backupTo(shop.path("copy.mdb")));
    // The refused backup must not leave a partial copy behind either.
    QVERIFY(!QFile::exists(shop.path("copy.mdb")));
    // Not even the desk's own row goes when it closes.
    dm.reset();
    QCOMPARE(contentsOf(file), asFound);
    QVERIFY(QString::fromUtf8(contentsOf(shop.path(pd::log::fileName())))
                .contains(QStringLiteral("数据库文件已损坏")));
}

void OpeningTest::walFileGoesBackToTheRollbackJournal_data() {
    QTest::addColumn<bool>("otherStillReads");
    QTest::newRow("the other program has let go") << false;
    QTest::newRow("the other program still reads it") << true;
}

void OpeningTest::walFileGoesBackToTheRollbackJournal() {
    PD_FILE_ONLY("the file's journal");
    QFETCH(bool, otherStillReads);
    ShopFixture shop;
    shop.dm.reset();
    const QString file = shop.path("DSDB.mdb");
    // Held by pointer so that the row without a reader can close the connection in the middle of
    // the test.
    auto other = std::make_unique<OtherDesk>(file);
    // The mode is recorded in the database file itself, so it outlives the connection that set it.
    QCOMPARE(other->run("PRAGMA journal_mode=WAL"), SQLITE_OK);
    QCOMPARE(other->run("INSERT INTO Customer (cCode, cName) VALUES ('W001', '王')"), SQLITE_OK);
    if (otherStillReads) {
        // BEGIN alone takes no lock. The SELECT starts the read, and the open transaction holds on
        // to it, which keeps any other connection from leaving WAL mode.
        QCOMPARE(other->run("BEGIN; SELECT count(*) FROM Customer"), SQLITE_OK);
        // Gives up at the first wait, since this reader will not let go during the test.
        BusyWaits giveUp([](int) { return false; });
        const QString message = refusalOf(".");
        QVERIFY2(message.contains(QStringLiteral("WAL")), qPrintable(message));
        QCOMPARE(pd::DM, nullptr);
        return;
    }
    other.reset();
    // Confirms that closing the last connection did not change the mode, so the change seen next
    // is the work of the opening.
    QCOMPARE(rawText(file, "PRAGMA journal_mode"), QStringLiteral("wal"));
    pd::TDM dm;
    // Asked over a separate connection, so it shows the mode kept in the file. SQLite calls the
    // rollback journal "delete", because the journal is deleted at commit.
    QCOMPARE(rawText(file, "PRAGMA journal_mode"), QStringLiteral("delete"));
    QVERIFY(!QFile::exists(file + "-wal"));
    // The row was written in WAL mode; finding it shows that the log was carried into the file
    // before the mode changed.
    QCOMPARE(dm.GetFieldValue("Customer", "cCode", "W001", "cName"), QStringLiteral("王"));
}

void OpeningTest::folderInPlaceOfTheFile() {
    PD_FILE_ONLY("a folder named DSDB.mdb");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("DSDB.mdb"));
    const QString message = refusalOf(dir.path());
    QVERIFY2(message.contains(QStringLiteral("是一个文件夹")), qPrintable(message));
    // The folder must not be reported as a missing file, which would send the clerk looking for a
    // file whose name is there.
    QVERIFY(!message.contains(QStringLiteral("找不到")));
}

void OpeningTest::transactionInsideAnotherIsRefused() {
    ShopFixture shop;
    Database& db = shop.dm->DSDB;
    Database::Transaction outer(db);
    shop.addCustomer("M001", "张三");
    try {
        Database::Transaction inner(db);
        QFAIL("a transaction began inside another");
    } catch (const DbError& e) {
        // Reported as a mistake in the program, a different cause from damage or a read-only file.
        QCOMPARE(e.cause(), DbError::Cause::Internal);
    }
    // The outer one is unharmed and still decides.
    outer.commit();
    QCOMPARE(shop.count("Customer"), 1);
}

void OpeningTest::rollbackRereadsWhatTheWindowsShow() {
    ShopFixture shop;
    shop.addCustomer("M001", "张三");
    pd::Query& customers = shop.dm->Customer;
    customers.open();
    pd::Query& typing = shop.dm->Service;  // a row the clerk is typing stays as typed
    shop.addItem("T001", "胶卷冲洗", "卷", pd::test::prices(10, 9, 8, 7, 6, 5));
    typing.open();
    typing.edit();
    typing.setText("sName", QStringLiteral("还在输入"));
    {
        // Leaves its block without commit(), so its destructor rolls the change back.
        Database::Transaction failed(shop.dm->DSDB);
        customers.edit();
        customers.setText("cName", QStringLiteral("李四"));
        customers.post();
        QCOMPARE(customers.text("cName"), QStringLiteral("李四"));
    }  // not committed
    // The test does not reopen or refresh the query: the rollback itself has to make it read the
    // old name again.
    QCOMPARE(customers.text("cName"), QStringLiteral("张三"));
    // A query in the middle of an edit is left out of the rereading, or the clerk's unsaved text
    // would be lost to a failure elsewhere.
    QCOMPARE(typing.text("sName"), QStringLiteral("还在输入"));
    QCOMPARE(shop.field("Customer", "cCode", "M001", "cName"), QStringLiteral("张三"));
}

void OpeningTest::logIsOwnerOnlyAndHoldsNoHash() {
    ShopFixture shop;
    shop.dm->operatorCode = QStringLiteral("07");
    const QString log = shop.path(pd::log::fileName());
    QCOMPARE(QFileInfo(pd::log::path()).absoluteFilePath(), QFileInfo(log).absoluteFilePath());
    // No log yet, so the permissions checked below are those the first write gives to a new file.
    QVERIFY(!QFile::exists(log));
    pd::log::write(QStringLiteral("保存操作员"),
                   QStringLiteral("near \"$argon2id$v=19$m=65536,t=2,p=1$HVPpk/F1AC4O02lx$yA6hck\": "
                                  "syntax error\nsecond line"));
    // Qt reports the current user's rights in the User bits besides the owner's. They are masked
    // out, and what remains must be exactly read and write for the owner.
    QCOMPARE(QFile::permissions(log) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString text = QString::fromUtf8(contentsOf(log));
    // Four fields parted by tabs: time, operator, action, message. The hash up to its closing
    // quote becomes [hash], and the line break becomes " / ", so one entry stays one line.
    QCOMPARE(text, QStringLiteral("2026-03-17 10:30:00\t07\t保存操作员\tnear \"[hash]\": syntax "
                                  "error / second line\n"));
    shop.dm.reset();
    QCOMPARE(pd::log::path(), QString());  // the shop's log goes with its data module
}

void OpeningTest::settingsFileOpenToOthersIsWarnedAbout_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("a database password in it") << "Kodak-400";
    // The shop's name and address, a server's URL: nothing secret to warn about.
    QTest::newRow("no database password in it") << "";
}

void OpeningTest::settingsFileOpenToOthersIsWarnedAbout() {
    QFETCH(QString, password);
    ShopFixture shop(ShopFixture::defaultNow(), "1", password);
    shop.dm.reset();
    const QString ini = shop.path(pd::Settings::fileName());
    {
        QFile f(ini);
        // Appends, so the settings the fixture wrote, with the password if the row has one, stay
        // in the file.
        QVERIFY(f.open(QIODevice::Append));
        f.write("ShopName=Kodak\n");
    }
    QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(pd::Settings::isOpenToOthers(ini));
    {
        // Opened and closed at once: the opening alone has to write the warning.
        pd::TDM dm;
    }
    const QString log = shop.path(pd::log::fileName());
    const QString warned = QString::fromUtf8(contentsOf(log));
    if (password.isEmpty()) {
        QVERIFY2(!warned.contains(QStringLiteral("其他用户也能读取")), qPrintable(warned));
        return;
    }
    QVERIFY2(warned.contains(QStringLiteral("其他用户也能读取")), qPrintable(warned));
    // The word occurs in both the password and the shop's name, so neither may have been copied
    // into the log.
    QVERIFY(!warned.contains("Kodak"));
    QVERIFY(pd::Settings::restrictToOwner(ini));
    QVERIFY(!pd::Settings::isOpenToOthers(ini));
    {
        pd::TDM dm;
    }
    // Compares the whole log, so this opening may add no line of any kind once the file is the
    // owner's alone.
    QCOMPARE(QString::fromUtf8(contentsOf(log)), warned);  // no second warning
}

}  // namespace

// Returns the number of failed tests, 0 when all pass. The arguments are Qt Test's own, for
// instance the name of a single test to run.
int runOpeningTests(int argc, char** argv) {
    OpeningTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_opening.moc"
