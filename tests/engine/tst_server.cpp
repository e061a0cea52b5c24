// What only a shop on a PostgreSQL server has: the URL in the settings, the tables made there once,
// a connection lost and made again, the copy by pg_dump. The URL's refusal runs everywhere; the
// rest on the test server (PHOTODESK_TEST_SERVER) only.
#include <QDir>
#include <QProcess>

#include "EngineTests.h"

class TestServer : public QObject, public EngineDb {
    Q_OBJECT
private slots:
    void init() {
        if (pd::test::onTestServer()) reset();
    }
    void cleanup() {
        if (pd::test::onTestServer()) clear();
    }

    void urlWithPasswordIsRefused_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("in the user part") << "postgresql://clerk:secret@shop-server/photodesk";
        QTest::newRow("as a parameter") << "postgresql://shop-server/photodesk?user=clerk&password=secret";
    }
    void urlWithPasswordIsRefused() {
        QFETCH(QString, url);
        Database other;
        try {
            other.open(url);
            QFAIL("opened");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(QStringLiteral("~/.pgpass")));
            QVERIFY(!e.message().contains(QStringLiteral("secret")));
            QVERIFY(!e.detail().contains(QStringLiteral("secret")));
        }
        QVERIFY(!other.isOpen());
    }

    void unreachableServerIsSaidSo() {
        Database other;
        const QString url = QStringLiteral("postgresql:///none?host=%1&connect_timeout=2").arg(dir.path());
        try {
            other.open(url);
            QFAIL("opened");
        } catch (const DbError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("无法连接数据库服务器")), qPrintable(e.message()));
        }
    }

    void createRefusesAShopAlreadyThere() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server");
        Database again;
        QVERIFY_THROWS_EXCEPTION(DbError, again.create(location));
        // The shop there is untouched and opens.
        again.open(location);
        QVERIFY(again.onServer());
        QCOMPARE(again.isOpen(), true);
    }

    // The server goes away under the desk (here: its connection is ended by the server): the
    // operation under way is rolled back with a clear message, and the next one connects again.
    void lostConnectionRollsBackAndReconnects() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server");
        addOpenJob(QStringLiteral("1"), "1", "0");
        Database admin;
        admin.open(location);
        try {
            Database::Transaction t(*db);
            addOpenJob(QStringLiteral("2"), "1", "0");
            Query kill(admin, QStringLiteral("kill"));
            kill.setSql(QStringLiteral("Select pg_terminate_backend(pid) AS gone From pg_stat_activity "
                                       "Where datname = current_database() And pid <> pg_backend_pid()"));
            kill.open();
            addOpenJob(QStringLiteral("3"), "1", "0");
            t.commit();
            QFAIL("committed on a lost connection");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("连接已断开")), qPrintable(e.message()));
            QCOMPARE(e.cause(), DbError::Cause::DiskError);
        }
        QVERIFY(!db->inTransaction());
        // Connected again by itself: nothing of the lost operation was stored.
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessMain")), QStringLiteral("1"));
        addOpenJob(QStringLiteral("4"), "1", "0");
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessMain")), QStringLiteral("2"));
    }

    // Inside an operation the serial counter's row is held: another desk cannot take it (even
    // by a statement of its own, past the operations' write lock) until the operation ends.
    void counterRowHeldUntilTheOperationEnds() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server");
        exec(QStringLiteral("INSERT INTO Config (CfgName, CfgValue) VALUES ('_batchcode', '7')"));
        Database other;
        other.open(location);
        const QString grab = QStringLiteral(
            "SELECT 1 FROM Config WHERE CfgName = '_batchcode' FOR UPDATE NOWAIT");
        {
            Database::Transaction t(*db);
            db->lockRows(QStringLiteral("config"), QStringLiteral("cfgname"), QStringLiteral("_batchcode"));
            try {
                other.exec(grab);
                QFAIL("the other desk took the counter's row");
            } catch (const DbError& e) {
                QCOMPARE(e.cause(), DbError::Cause::Busy);
            }
            t.commit();
        }
        other.exec(grab);  // free again
    }

    // The copy is pg_dump's archive of one moment, which pg_restore reads back into a server.
    void backupIsARestorableDump() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server");
        addOpenJob(QStringLiteral("1"), "12.5", "0");
        const QString copy = dir.filePath(QStringLiteral("DSDB_26031710.dump"));
        db->backupTo(copy);
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".part")));
        const QString target = pd::test::shopLocation(QString());
        QProcess restore;
        restore.start(QStringLiteral("pg_restore"),
                      {QStringLiteral("--no-owner"), QStringLiteral("--dbname=") + target, copy});
        QVERIFY(restore.waitForFinished(60000));
        QCOMPARE(restore.exitCode(), 0);
        Database restored;
        restored.open(target);
        Query r(restored, QStringLiteral("restored"));
        r.setSql(QStringLiteral("Select bSumMoney From BusinessMain Where bBatchCode='1'"));
        r.open();
        QCOMPARE(r.money(QStringLiteral("bSumMoney")), yuan("12.5"));
    }
};

static RegisterEngineTests<TestServer> registered;

#include "tst_server.moc"
