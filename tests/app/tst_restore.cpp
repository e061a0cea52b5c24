// Restoring a backup copy: the copies listed with their moments, the copies that cannot serve
// refused with nothing changed, a good copy put in place with the program started again at the
// login, and the same from the command line.
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QProcess>
#include <optional>
#include <QTableWidget>

#include "support/Server.h"
#include "Shell.h"
#include "support/Damage.h"
#include "support/OtherDesk.h"
#include "app/Program.h"
#include "app/Restore.h"
#include "app/TfrmRestore.h"
#include "data/Audit.h"
#include "data/Desk.h"
#include "data/Log.h"
#include "data/OpeningHold.h"
#include "data/Query.h"
#include "data/Clock.h"
#include "data/BackupCopy.h"
#include "data/schema/SchemaSteps.h"
#include "data/Terminal.h"

using pd::ui::Answer;
using pd::ui::MsgKind;
using pd::ui::ScriptedInteraction;

using namespace app_test;

namespace {

// What the shop's file holds: its schema, version and every row of every table, but for the
// desks that opened it (a desk takes its row at opening and gives it up at closing, which
// leaves the file's pages, not its contents, other than they were).
QByteArray digestOf(const QString& path) {
    if (!QFileInfo::exists(path)) return {};
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto addRows = [&](const QByteArray& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                hash.addData(QByteArray::number(sqlite3_column_type(st, c)));
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, c));
                hash.addData(QByteArrayView(bytes, sqlite3_column_bytes(st, c)));
                hash.addData("|");
            }
            hash.addData("\n");
        }
        sqlite3_finalize(st);
    };
    addRows("PRAGMA user_version");
    addRows("PRAGMA application_id");
    addRows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    QList<QByteArray> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND name<>'Desk' ORDER BY name",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QByteArray& table : tables) addRows("SELECT * FROM \"" + table + "\" ORDER BY rowid");
    sqlite3_close(db);
    return hash.result();
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The terminal of the command for one test: its answers, and every line it was told.
struct Terminal {
    QStringList heard;
    explicit Terminal(std::function<QString(const QString&)> answer) {
        pd::terminal::setHooks([answer](const QString& prompt, bool) { return answer(prompt); },
                               [this](const QString& line) { heard << line; });
    }
    ~Terminal() { pd::terminal::setHooks({}, {}); }
};

void runSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

int countIn(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

const char* const kCopy = "Bak/DSDB_26031710.mdb";

// A process of this computer that has ended, for a till that died with it.
qint64 goneProcess() {
    QProcess gone;
    gone.start(QStringLiteral("true"));
    gone.waitForStarted();
    const qint64 pid = gone.processId();
    gone.waitForFinished();
    return pid;
}

// A shop whose hourly copy holds job A only; job B was taken in after it. The data module is
// closed again, for a program of the test's own.
struct RestoreShop {
    pd::test::ShopFixture shop;
    ScriptedInteraction ui;

    // `databasePassword`: the shop's, in its settings and in the file (and so in the copy).
    explicit RestoreShop(const QString& databasePassword = QString())
        : shop(pd::test::ShopFixture::defaultNow(), QStringLiteral("1"), databasePassword) {
        addOpenJob(shop, QStringLiteral("A"), QStringLiteral(""), QStringLiteral("甲"));
        QDir().mkdir(QStringLiteral("Bak"));
        pd::DM->DSDB.backupTo(QString::fromLatin1(kCopy));
        addOpenJob(shop, QStringLiteral("B"), QStringLiteral(""), QStringLiteral("乙"));
        shop.dm.reset();
    }
    ~RestoreShop() { pd::ui::forms::clear(); }

    static int jobs(const char* batch, const QString& file = QStringLiteral("DSDB.mdb")) {
        return countIn(file,
                       QStringLiteral("SELECT count(*) FROM BusinessMain WHERE bBatchCode='%1'")
                           .arg(QLatin1String(batch))
                           .toUtf8()
                           .constData());
    }
};

// Makes the file at `path` one that cannot serve, as the row says.
void spoil(const QString& how, const QString& path) {
    if (how == "damaged") {
        // A page in the middle overwritten, as a failing disk leaves it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 8 * 4096);
        f.seek(4 * 4096);
        f.write(QByteArray(4096, '\x5a'));
    } else if (how == "foreign") {
        QFile::remove(path);
        runSql(path, "CREATE TABLE notes (x TEXT); INSERT INTO notes VALUES ('hello');");
    } else if (how == "no database") {
        QFile::remove(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is a letter, not a database\n");
    } else if (how == "newer") {
        runSql(path, QStringLiteral("PRAGMA user_version = %1;")
                         .arg(pd::schema::currentVersion() + 1)
                         .toUtf8()
                         .constData());
    } else if (how == "other password") {
        runSql(path,
               "UPDATE Config SET CfgValue='$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$"
               "aGFzaA' WHERE CfgName='_dbpassword';");
    } else if (how == "no password") {
        runSql(path, "UPDATE Config SET CfgValue='' WHERE CfgName='_dbpassword';");
    } else if (how == "index") {
        // Every page readable, an index lacking a row: the check lists what it found.
        pd::test::hideAnArchivedJobFromItsIndex(path);
    }
}

}  // namespace

class TestRestore : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { pd::ui::forms::clear(); }

    void backupNamesGiveTheirMoment_data();
    void backupNamesGiveTheirMoment();
    void copiesAreListedNewestFirst();
    void copiesThatCannotServeAreRefusedWithNothingChanged_data();
    void copiesThatCannotServeAreRefusedWithNothingChanged();
    void onlyASupervisorRestores();
    void desksThatMayComeBackStopTheRestore_data();
    void desksThatMayComeBackStopTheRestore();
    void aDeskStartedDuringTheQuestionStopsTheRestore();
    void aDeskStartingDuringTheSwapWaitsForIt();
    void goodCopyIsRestoredAndTheLoginShown();
    void aSwapThatFailsStartsAgainOnTheDatabaseAsItWas();
    void aDamagedDatabaseIsRestoredFromTheMenu();
    void anInterruptedRestoreLeavesTheDatabaseAsItWas();
    void commandLineRestore();
    void commandLineRefusesWhatTheMenuRefuses_data();
    void commandLineRefusesWhatTheMenuRefuses();
    void commandLineRefusedWhenADeskStartsDuringTheQuestion();
    void commandLineFailureAfterTheSwapIsSaid_data();
    void commandLineFailureAfterTheSwapIsSaid();
    void refusedOnTheServer();
};

void TestRestore::backupNamesGiveTheirMoment_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("moment");
    QTest::newRow("the login's hourly copy")
        << "DSDB_26031710.mdb" << QDateTime(QDate(2026, 3, 17), QTime(10, 0));
    QTest::newRow("the menu's copy")
        << "DSDB_260317103005.mdb" << QDateTime(QDate(2026, 3, 17), QTime(10, 30, 5));
    QTest::newRow("a copy being written") << "DSDB_26031710.mdb.part" << QDateTime();
    QTest::newRow("a day that is none") << "DSDB_26133110.mdb" << QDateTime();
    QTest::newRow("another file") << "notes.mdb" << QDateTime();
}

void TestRestore::backupNamesGiveTheirMoment() {
    QFETCH(QString, name);
    QFETCH(QDateTime, moment);
    QCOMPARE(pd::app::momentOfBackupName(name), moment);
}

void TestRestore::copiesAreListedNewestFirst() {
    RestoreShop s;
    QVERIFY(QFile::copy(QString::fromLatin1(kCopy), QStringLiteral("Bak/DSDB_260316090000.mdb")));
    QVERIFY(QFile::copy(QString::fromLatin1(kCopy), QStringLiteral("Bak/DSDB_26031711.mdb")));
    QFile(QStringLiteral("Bak/readme.txt")).open(QIODevice::WriteOnly);
    const auto copies = pd::app::backupCopies();
    QCOMPARE(int(copies.size()), 3);
    QCOMPARE(copies[0].fileName, QStringLiteral("DSDB_26031711.mdb"));
    QCOMPARE(copies[1].fileName, QStringLiteral("DSDB_26031710.mdb"));
    QCOMPARE(copies[2].fileName, QStringLiteral("DSDB_260316090000.mdb"));
    QCOMPARE(copies[1].size, QFileInfo(QString::fromLatin1(kCopy)).size());

    auto& window = pd::ui::forms::get<pd::app::TfrmRestore>();
    window.fill(copies);
    QCOMPARE(window.lvCopies->item(0, 0)->text(), QStringLiteral("2026-03-17 11:00:00"));
    QCOMPARE(window.lvCopies->item(2, 1)->text(), QStringLiteral("DSDB_260316090000.mdb"));
    QVERIFY(window.lvCopies->item(0, 2)->text().endsWith(QStringLiteral("KB")));
}

void TestRestore::copiesThatCannotServeAreRefusedWithNothingChanged_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shopPassword");  // the database password of the shop's settings
    QTest::newRow("a damaged copy") << "damaged"
                                    << "备份文件已损坏"
                                    << "";
    QTest::newRow("a copy whose check lists flaws") << "index"
                                                    << "备份文件已损坏"
                                                    << "";
    QTest::newRow("a foreign SQLite file") << "foreign"
                                           << "不是本系统的数据库"
                                           << "";
    QTest::newRow("not a database at all") << "no database"
                                           << "不是数据库文件"
                                           << "";
    QTest::newRow("a copy of a newer schema") << "newer"
                                              << "较新版本的程序"
                                              << "";
    QTest::newRow("a copy with another database password") << "other password"
                                                           << "数据库密码"
                                                           << "";
    QTest::newRow("a copy without the database password the settings hold") << "no password"
                                                                            << "数据库密码"
                                                                            << "s3cret-db";
}

void TestRestore::copiesThatCannotServeAreRefusedWithNothingChanged() {
    PD_FILE_ONLY("a copy put in place of the file");
    QFETCH(QString, how);
    QFETCH(QString, reason);
    QFETCH(QString, shopPassword);
    RestoreShop s(shopPassword);
    spoil(how, QString::fromLatin1(kCopy));
    const QByteArray before = digestOf(QStringLiteral("DSDB.mdb"));
    const QStringList backups = backupFiles();

    const pd::backup::CopyCheck check =
        pd::backup::checkCopy(QString::fromLatin1(kCopy), shopPassword);
    QVERIFY2(check.refusal.contains(reason), qPrintable(check.refusal));

    // From the menu: the copy is chosen, refused, and nothing happens to the shop's file.
    pd::app::Program program;
    QVERIFY(program.open());
    pd::DM->operatorGrade = 1;
    s.ui.queueModal("TfrmRestore", [](QDialog& d) {
        static_cast<pd::app::TfrmRestore&>(d).bbtnOK->click();
        return int(ScriptedInteraction::kDialogResult);
    });
    program.session().mainWindow->miRestore->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(s.ui.messages.size(), size_t(1));
    QCOMPARE(s.ui.lastMessage().kind, MsgKind::Error);
    QVERIFY2(s.ui.lastMessage().text.contains(reason), qPrintable(s.ui.lastMessage().text));
    QVERIFY(s.ui.lastMessage().text.contains(QStringLiteral("DSDB_26031710.mdb")));
    QCOMPARE(pd::app::Program::current(), &program);
    QCOMPARE(RestoreShop::jobs("B"), 1);
    program.session() = pd::app::Session();  // the connection closed: the file as it was
    QCOMPARE(digestOf(QStringLiteral("DSDB.mdb")), before);
    QCOMPARE(backupFiles(), backups);
    QVERIFY(!QFileInfo::exists(QStringLiteral("DSDB.mdb.restore")));
}

void TestRestore::onlyASupervisorRestores() {
    Shell s;
    s.shop.addOperator("clerk", "secret1", "小李", "03", 3);
    s.logIn("clerk", "secret1");
    QVERIFY(!s.main.miRestore->isEnabled());
    QVERIFY(s.main.miDayClose->isEnabled());
    QVERIFY(s.main.miAuditFind->isEnabled());
    // The handler asks again, whatever reaches it.
    s.ui.clearRecords();
    s.main.miRestoreClick();
    QCOMPARE(s.ui.messageTexts(), QStringList{QStringLiteral("只有超级用户才能恢复数据库!")});
    QVERIFY(s.ui.modals.empty());
}

void TestRestore::desksThatMayComeBackStopTheRestore_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("heartbeatAgeSeconds");
    QTest::addColumn<QString>("refusal");  // empty: the restore may go on
    QTest::newRow("a till on another computer, beating") << "till-2.shop" << 30 << "其它电脑正在使用数据库";
    QTest::newRow("a till on another computer, silent for twenty minutes")
        << "till-2.shop" << 20 * 60 << "释放";
    QTest::newRow("a till of this computer whose process is gone") << "(this)" << 20 * 60 << "";
}

// A till that is silent may come back (asleep, cut off) and would write into the file replaced:
// the restore waits until it closes or a supervisor releases it. A till known gone stops nothing.
void TestRestore::desksThatMayComeBackStopTheRestore() {
    PD_FILE_ONLY("a copy put in place of the file (the server refuses any restore)");
    QFETCH(QString, host);
    QFETCH(int, heartbeatAgeSeconds);
    QFETCH(QString, refusal);
    RestoreShop s;
    pd::app::Program program;
    QVERIFY(program.open());
    const QDateTime beat = pd::clock::now().addSecs(-heartbeatAgeSeconds);
    pd::Query q(pd::DM->DSDB, QStringLiteral("test"));
    q.setSql(QStringLiteral(
        "Insert Into Desk(dKey, dHost, dProcess, dStarted, dHeartbeat) "
        "Values('till-2', :_dHost, :_dProcess, :_dStarted, :_dHeartbeat)"));
    q.bindText(QStringLiteral("_dHost"), host == "(this)" ? pd::DeskRow::thisHost() : host);
    q.bindInt(QStringLiteral("_dProcess"), host == "(this)" ? goneProcess() : 4242);
    q.bindDateTime(QStringLiteral("_dStarted"), beat.addSecs(-3600));
    q.bindDateTime(QStringLiteral("_dHeartbeat"), beat);
    q.execSql();
    const auto refused = pd::app::refuseRestore(*pd::DM, QString::fromLatin1(kCopy));
    QCOMPARE(bool(refused), !refusal.isEmpty());
    if (refused) QVERIFY2(refused->reason.contains(refusal), qPrintable(refused->reason));
    program.session() = pd::app::Session();
}

// The other desk starts while the supervisor reads the question: the restore looks again after
// the answer, under the hold, and is refused with the shop's file as it was, no copy made of it.
void TestRestore::aDeskStartedDuringTheQuestionStopsTheRestore() {
    PD_FILE_ONLY("a copy put in place of the file");
    RestoreShop s;
    pd::app::Program program;
    QVERIFY(program.open());
    pd::DM->operatorCode = QStringLiteral("01");
    pd::DM->operatorGrade = 1;
    pd::TDM* const desk = pd::DM;
    const QByteArray before = digestOf(QStringLiteral("DSDB.mdb"));
    const QStringList backups = backupFiles();
    s.ui.queueModal("TfrmRestore", [](QDialog& d) {
        static_cast<pd::app::TfrmRestore&>(d).bbtnOK->click();
        return int(ScriptedInteraction::kDialogResult);
    });
    std::unique_ptr<pd::TDM> otherDesk;
    s.ui.onMessage = [&](const ScriptedInteraction::Message& m) {
        if (m.buttons != pd::ui::Buttons::YesNoDefaultNo || otherDesk) return;
        otherDesk = std::make_unique<pd::TDM>(QStringLiteral("."));  // the second till starts
        pd::DM = desk;
    };
    s.ui.queueAnswer(Answer::Yes);
    program.session().mainWindow->miRestore->trigger();
    QCoreApplication::processEvents();
    QVERIFY(otherDesk);
    QCOMPARE(s.ui.messages.size(), size_t(2));
    QCOMPARE(s.ui.lastMessage().kind, MsgKind::Error);
    QVERIFY2(s.ui.lastMessage().text.contains(QStringLiteral("其它电脑正在使用数据库")),
             qPrintable(s.ui.lastMessage().text));
    QCOMPARE(pd::app::Program::current(), &program);
    QCOMPARE(pd::DM, desk);
    QCOMPARE(backupFiles(), backups);
    // The other till works on the shop's file, which stays the shop's file.
    QCOMPARE(RestoreShop::jobs("B"), 1);
    otherDesk.reset();
    pd::DM = desk;
    program.session() = pd::app::Session();
    QCOMPARE(digestOf(QStringLiteral("DSDB.mdb")), before);
    QCOMPARE(countIn(QStringLiteral("DSDB.mdb"), "SELECT count(*) FROM UseLog"), 0);
}

// From the answer until the copy is in place, a till that starts waits for the restore, and is
// refused with a message when it takes too long; once the copy is in, it opens the copy.
void TestRestore::aDeskStartingDuringTheSwapWaitsForIt() {
    PD_FILE_ONLY("a copy put in place of the file");
    RestoreShop s;
    std::optional<pd::app::SwapHold> swap;
    {
        pd::Database db;
        db.open(QStringLiteral("DSDB.mdb"));
        swap = pd::app::holdForSwap(db, QString());
    }
    QVERIFY(swap->hold && !swap->refusal);
    {
        pd::test::BusyWaits giveUp([](int) { return false; });
        try {
            pd::TDM tooSoon(QStringLiteral("."));
            QFAIL("a till opened the file during the restore");
        } catch (const pd::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("正在用备份恢复数据库")), qPrintable(e.message()));
        }
    }
    QCOMPARE(pd::DM, nullptr);
    int waits = 0;
    pd::test::BusyWaits whileWaiting([&](int) {
        if (++waits == 1) {
            pd::app::swapIn(QString::fromLatin1(kCopy), QStringLiteral("DSDB.mdb"), QString());
            swap->hold->release();
        }
        return true;
    });
    pd::TDM after(QStringLiteral("."));
    QCOMPARE(waits, 1);
    QCOMPARE(RestoreShop::jobs("A"), 1);
    QCOMPARE(RestoreShop::jobs("B"), 0);
}

void TestRestore::goodCopyIsRestoredAndTheLoginShown() {
    PD_FILE_ONLY("a copy put in place of the file");
    RestoreShop s;
    pd::app::Program program;
    QVERIFY(program.start());
    QCoreApplication::processEvents();  // the first activation: the login
    auto* login = &pd::ui::forms::get<pd::operators::TfrmLogin>();
    QVERIFY(login->isVisible());
    login->edtoUserName->setText(QString::fromUtf8(pd::test::ShopFixture::kSupervisorUser));
    login->edtoPassword->setText(QString::fromUtf8(pd::test::ShopFixture::kSupervisorPassword));
    login->bbtnLogin->click();
    QCOMPARE(pd::DM->operatorCode, QStringLiteral("01"));

    s.ui.queueModal("TfrmRestore", [](QDialog& d) {
        auto& window = static_cast<pd::app::TfrmRestore&>(d);
        window.lvCopies->selectRow(0);
        window.bbtnOK->click();
        return int(ScriptedInteraction::kDialogResult);
    });
    s.ui.queueAnswer(Answer::Yes);
    QSignalSpy restarted(&program, &pd::app::Program::restarted);
    // The news is told before the new main window shows: once it shows, its first activation
    // disables it for the login, and a box standing on it could not be answered.
    bool mainWindowShownAtTheNews = true;
    s.ui.onMessage = [&](const ScriptedInteraction::Message& m) {
        if (!m.text.contains(QStringLiteral("请重新登录"))) return;
        auto* main = program.session().mainWindow;
        mainWindowShownAtTheNews = main && main->isVisible();
    };
    program.session().mainWindow->miRestore->trigger();
    QCOMPARE(s.ui.messages.size(), size_t(1));  // the question, No its default
    QCOMPARE(s.ui.messages[0].kind, MsgKind::Warning);
    QCOMPARE(s.ui.messages[0].buttons, pd::ui::Buttons::YesNoDefaultNo);
    QVERIFY(s.ui.messages[0].text.contains(QStringLiteral("DSDB_26031710.mdb")));
    // The program starts again once the handler has returned.
    QCOMPARE(restarted.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(restarted.count(), 1);
    QCoreApplication::processEvents();  // the new window's first activation

    // The copy is the database now: the job taken in after it is gone.
    QCOMPARE(RestoreShop::jobs("A"), 1);
    QCOMPARE(RestoreShop::jobs("B"), 0);
    // Nobody is logged in; the login window stands over the disabled main window.
    QVERIFY(pd::DM);
    QCOMPARE(pd::DM->operatorCode, QString());
    login = &pd::ui::forms::get<pd::operators::TfrmLogin>();
    QVERIFY(login->isVisible());
    QVERIFY(!program.session().mainWindow->isEnabled());
    QVERIFY(s.ui.lastMessage().text.contains(QStringLiteral("请重新登录")));
    QVERIFY(!mainWindowShownAtTheNews);

    // The database replaced was saved first, with this run's login log row and job B.
    const auto copies = pd::app::backupCopies();
    QCOMPARE(int(copies.size()), 2);
    const QString saved = copies[0].path;
    QCOMPARE(saved, QStringLiteral("Bak/DSDB_260317103000.mdb"));
    QCOMPARE(RestoreShop::jobs("B", saved), 1);
    QCOMPARE(countIn(saved, "SELECT count(*) FROM UseLog WHERE oCode='01'"), 1);
    // The restored database's trail records the backup and the restore, by the supervisor.
    pd::Query trail(pd::DM->DSDB, QStringLiteral("check"));
    trail.setSql(QStringLiteral("Select * From Audit Order By _index"));
    trail.open();
    QCOMPARE(trail.recordCount(), 2);
    QCOMPARE(trail.text("auKind"), pd::audit::kind::kBackup);
    QCOMPARE(trail.text("auKey"), QStringLiteral("DSDB_260317103000.mdb"));
    trail.next();
    QCOMPARE(trail.text("auKind"), pd::audit::kind::kRestore);
    QCOMPARE(trail.text("auKey"), QStringLiteral("DSDB_26031710.mdb"));
    QCOMPARE(trail.text("oName"), QStringLiteral("店长"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("DSDB.mdb.restore")));
}

// Between the checks and the swap another program began writing the file (its journal stands
// beside it): the copy is not put in place, and the program starts again on the database as it
// was, saying so.
void TestRestore::aSwapThatFailsStartsAgainOnTheDatabaseAsItWas() {
    PD_FILE_ONLY("a copy put in place of the file");
    RestoreShop s;
    pd::app::Program program;
    QVERIFY(program.open());
    pd::DM->operatorCode = QStringLiteral("01");
    pd::DM->operatorName = QStringLiteral("店长");
    pd::DM->operatorGrade = 1;
    s.ui.queueModal("TfrmRestore", [](QDialog& d) {
        static_cast<pd::app::TfrmRestore&>(d).bbtnOK->click();
        return int(ScriptedInteraction::kDialogResult);
    });
    s.ui.queueAnswer(Answer::Yes);
    program.session().mainWindow->miRestore->trigger();
    const QByteArray before = digestOf(QStringLiteral("DSDB.mdb"));
    // Another program is in the middle of a write: its journal stands beside the file. This
    // desk, giving its row up, waits for it once and lets the row be; starting again, it waits
    // until the other program is done.
    pd::test::OtherDesk other(QStringLiteral("DSDB.mdb"));
    QCOMPARE(other.run("BEGIN IMMEDIATE; INSERT INTO Config (CfgName) VALUES ('other program')"),
             SQLITE_OK);
    QVERIFY(QFileInfo::exists(QStringLiteral("DSDB.mdb-journal")));
    int waits = 0;
    pd::test::BusyWaits waiting([&](int) {
        if (++waits == 1) return false;
        other.run("ROLLBACK");
        return true;
    });
    QCoreApplication::processEvents();

    QVERIFY(program.session().mainWindow);
    QCOMPARE(s.ui.lastMessage().kind, MsgKind::Error);
    QVERIFY2(s.ui.lastMessage().text.contains(QStringLiteral("数据库没有恢复")),
             qPrintable(s.ui.lastMessage().text));
    QCOMPARE(RestoreShop::jobs("B"), 1);
    QVERIFY(!QFileInfo::exists(QStringLiteral("DSDB.mdb.restore")));
    program.session() = pd::app::Session();
    QCOMPARE(digestOf(QStringLiteral("DSDB.mdb")), before);
}

// The remedy the damaged desk points to: the restore from the menu works on a file that takes
// no more writes, keeping the damaged file as it lies under a name no restore offers.
void TestRestore::aDamagedDatabaseIsRestoredFromTheMenu() {
    PD_FILE_ONLY("a copy put in place of the file");
    RestoreShop s;
    pd::test::hideAnArchivedJobFromItsIndex(QStringLiteral("DSDB.mdb"));
    pd::app::Program program;
    QVERIFY(program.open());
    QSignalSpy found(pd::DM, &pd::TDM::damageFound);
    pd::DM->checkForDamageNow();
    QVERIFY(found.wait(30000));
    pd::DM->operatorCode = QStringLiteral("01");
    pd::DM->operatorName = QStringLiteral("店长");
    pd::DM->operatorGrade = 1;
    s.ui.queueModal("TfrmRestore", [](QDialog& d) {
        static_cast<pd::app::TfrmRestore&>(d).bbtnOK->click();
        return int(ScriptedInteraction::kDialogResult);
    });
    s.ui.queueAnswer(Answer::Yes);
    s.ui.clearRecords();
    program.session().mainWindow->miRestore->trigger();
    QCoreApplication::processEvents();
    QVERIFY2(s.ui.lastMessage().text.contains(QStringLiteral("请重新登录")), qPrintable(s.ui.lastMessage().text));
    QCOMPARE(RestoreShop::jobs("A"), 1);
    QCOMPARE(RestoreShop::jobs("B"), 0);
    QVERIFY(!pd::DM->DSDB.refusesWrites());
    QCOMPARE(backupFiles(), (QStringList{QStringLiteral("DSDB_26031710.mdb"),
                                         QStringLiteral("DSDB_260317103000.damaged.mdb")}));
    QCOMPARE(pd::app::backupCopies().size(), size_t(1));  // the damaged one is not offered
    program.session() = pd::app::Session();
}

// Killed while it staged the copy: the full-size copy beside the file goes at the next opening,
// the database being the one of before that restore (the rename never happened).
void TestRestore::anInterruptedRestoreLeavesTheDatabaseAsItWas() {
    PD_FILE_ONLY("a copy put in place of the file");
    RestoreShop s;
    QVERIFY(QFile::copy(QString::fromLatin1(kCopy), QStringLiteral("DSDB.mdb.restore")));
    pd::TDM next(QStringLiteral("."));
    QVERIFY(!QFileInfo::exists(QStringLiteral("DSDB.mdb.restore")));
    QCOMPARE(RestoreShop::jobs("B"), 1);
    QCOMPARE(backupFiles(), QStringList{QStringLiteral("DSDB_26031710.mdb")});
    QFile log(pd::log::path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("上次恢复数据库没有完成")));
}

void TestRestore::commandLineRestore() {
    PD_FILE_ONLY("a copy put in place of the file");
    RestoreShop s;
    qputenv("PHOTODESK_SUPERVISOR_USER", pd::test::ShopFixture::kSupervisorUser);
    qputenv("PHOTODESK_SUPERVISOR_PASSWORD", pd::test::ShopFixture::kSupervisorPassword);
    const int code =
        pd::app::runRestoreCommand({QStringLiteral("photodesk"), QStringLiteral("--restore"),
                                    QString::fromLatin1(kCopy), QStringLiteral("--yes")});
    qunsetenv("PHOTODESK_SUPERVISOR_USER");
    qunsetenv("PHOTODESK_SUPERVISOR_PASSWORD");
    QCOMPARE(code, 0);
    QCOMPARE(RestoreShop::jobs("B"), 0);
    QCOMPARE(RestoreShop::jobs("A"), 1);
    QCOMPARE(countIn(QStringLiteral("DSDB.mdb"),
                     "SELECT count(*) FROM Audit WHERE oCode='01' AND auKind IN "
                     "('备份数据库','恢复数据库')"),
             2);
    QCOMPARE(RestoreShop::jobs("B", QStringLiteral("Bak/DSDB_260317103000.mdb")), 1);
}

// On a server the program restores nothing: the administrator does, with pg_restore.
void TestRestore::refusedOnTheServer() {
    if (!pd::test::onTestServer()) QSKIP("needs the test server");
    pd::test::ShopFixture shop;
    const auto refusal = pd::app::refuseRestore(*shop.dm, shop.path(QStringLiteral("DSDB_26031710.dump")));
    QVERIFY(refusal);
    QVERIFY(refusal->reason.contains(QStringLiteral("pg_restore")));
}

void TestRestore::commandLineRefusesWhatTheMenuRefuses_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("spoiled");   // how the copy is spoiled; empty: a good copy
    QTest::addColumn<QString>("answer");    // at the confirmation; empty: --yes
    QTest::addColumn<QString>("said");
    QTest::newRow("a wrong supervisor password")
        << QByteArray("wrong") << "" << "" << "用户名或密码不正确";
    QTest::newRow("a copy of a newer schema")
        << QByteArray(pd::test::ShopFixture::kSupervisorPassword) << "newer" << "" << "较新版本的程序";
    QTest::newRow("Enter at the confirmation")
        << QByteArray(pd::test::ShopFixture::kSupervisorPassword) << "" << "(enter)" << "数据库没有恢复";
    QTest::newRow("no at the confirmation")
        << QByteArray(pd::test::ShopFixture::kSupervisorPassword) << "" << "no" << "数据库没有恢复";
}

// A refused restore changes no byte of the shop's file: the command reads it without becoming
// a desk of its own.
void TestRestore::commandLineRefusesWhatTheMenuRefuses() {
    QFETCH(QByteArray, password);
    QFETCH(QString, spoiled);
    QFETCH(QString, answer);
    QFETCH(QString, said);
    // On the server every restore stops at the server: only the supervisor is checked first.
    if (pd::test::onTestServer() && password != "wrong") QSKIP("the file's own: a copy of the file");
    RestoreShop s;
    if (!spoiled.isEmpty()) spoil(spoiled, QString::fromLatin1(kCopy));
    const QByteArray before = bytesOf(QStringLiteral("DSDB.mdb"));
    Terminal terminal([&](const QString&) { return answer == "(enter)" ? QString() : answer; });
    QStringList args{QStringLiteral("photodesk"), QStringLiteral("--restore"),
                     QString::fromLatin1(kCopy)};
    if (answer.isEmpty()) args << QStringLiteral("--yes");
    qputenv("PHOTODESK_SUPERVISOR_USER", pd::test::ShopFixture::kSupervisorUser);
    qputenv("PHOTODESK_SUPERVISOR_PASSWORD", password);
    const int code = pd::app::runRestoreCommand(args);
    qunsetenv("PHOTODESK_SUPERVISOR_USER");
    qunsetenv("PHOTODESK_SUPERVISOR_PASSWORD");
    QCOMPARE(code, 1);
    QVERIFY2(terminal.heard.join('\n').contains(said), qPrintable(terminal.heard.join('\n')));
    QVERIFY(!terminal.heard.join('\n').contains(QStringLiteral("不存在")));
    QCOMPARE(bytesOf(QStringLiteral("DSDB.mdb")), before);
    QCOMPARE(backupFiles(), QStringList{QStringLiteral("DSDB_26031710.mdb")});
}

// A desk starts while the supervisor reads the question on the terminal: the restore is
// refused after the answer, with nothing put in place.
void TestRestore::commandLineRefusedWhenADeskStartsDuringTheQuestion() {
    PD_FILE_ONLY("a copy put in place of the file");
    RestoreShop s;
    std::unique_ptr<pd::TDM> otherDesk;
    Terminal terminal([&](const QString& prompt) {
        if (prompt.contains(QStringLiteral("真的要")))
            otherDesk = std::make_unique<pd::TDM>(QStringLiteral("."));
        return QStringLiteral("yes");
    });
    qputenv("PHOTODESK_SUPERVISOR_USER", pd::test::ShopFixture::kSupervisorUser);
    qputenv("PHOTODESK_SUPERVISOR_PASSWORD", pd::test::ShopFixture::kSupervisorPassword);
    const int code = pd::app::runRestoreCommand(
        {QStringLiteral("photodesk"), QStringLiteral("--restore"), QString::fromLatin1(kCopy)});
    qunsetenv("PHOTODESK_SUPERVISOR_USER");
    qunsetenv("PHOTODESK_SUPERVISOR_PASSWORD");
    QVERIFY(otherDesk);
    QCOMPARE(code, 1);
    QVERIFY2(terminal.heard.last().contains(QStringLiteral("其它电脑正在使用数据库")),
             qPrintable(terminal.heard.join('\n')));
    QCOMPARE(RestoreShop::jobs("B"), 1);
    QCOMPARE(backupFiles(), QStringList{QStringLiteral("DSDB_26031710.mdb")});
    otherDesk.reset();
    QCOMPARE(RestoreShop::jobs("B"), 1);
}

void TestRestore::commandLineFailureAfterTheSwapIsSaid_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("copyInPlace");
    QTest::newRow("the copy does not open") << "no desks" << "已换回恢复前的数据库" << false;
    QTest::newRow("the trail cannot be written") << "no trail" << "操作记录未能写入" << true;
}

// A copy that passes its checks but fails once in place: the command says so, with a non-zero
// exit, and puts the database as it was back when the copy cannot even be opened.
void TestRestore::commandLineFailureAfterTheSwapIsSaid() {
    PD_FILE_ONLY("a copy put in place of the file");
    QFETCH(QString, how);
    QFETCH(QString, said);
    QFETCH(bool, copyInPlace);
    RestoreShop s;
    runSql(QString::fromLatin1(kCopy),
           how == "no desks" ? "DROP TABLE Desk;"
                             : "CREATE TRIGGER no_trail BEFORE INSERT ON Audit BEGIN "
                               "SELECT RAISE(ABORT, 'the trail is closed'); END;");
    QVERIFY(pd::backup::checkCopy(QString::fromLatin1(kCopy), QString()).ok());
    Terminal terminal([](const QString&) { return QString(); });
    qputenv("PHOTODESK_SUPERVISOR_USER", pd::test::ShopFixture::kSupervisorUser);
    qputenv("PHOTODESK_SUPERVISOR_PASSWORD", pd::test::ShopFixture::kSupervisorPassword);
    const int code = pd::app::runRestoreCommand({QStringLiteral("photodesk"), QStringLiteral("--restore"),
                                                 QString::fromLatin1(kCopy), QStringLiteral("--yes")});
    qunsetenv("PHOTODESK_SUPERVISOR_USER");
    qunsetenv("PHOTODESK_SUPERVISOR_PASSWORD");
    QCOMPARE(code, 1);
    QVERIFY2(terminal.heard.last().contains(said), qPrintable(terminal.heard.join('\n')));
    QVERIFY(!terminal.heard.last().startsWith(QStringLiteral("数据库已从")) || copyInPlace);
    QCOMPARE(RestoreShop::jobs("B"), copyInPlace ? 0 : 1);
    QCOMPARE(RestoreShop::jobs("A"), 1);
    QVERIFY(!QFileInfo::exists(QStringLiteral("DSDB.mdb.restore")));
}

int runRestoreTests(int argc, char** argv) {
    TestRestore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restore.moc"
