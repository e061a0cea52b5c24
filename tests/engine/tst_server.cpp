// What only a shop on a PostgreSQL server has: the URL in the settings, the tables made there once,
// a connection lost and made again, the copy by pg_dump. The URL's refusal runs everywhere; the
// rest on the test server (PHOTODESK_TEST_SERVER) only.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include "EngineTests.h"
#include "data/engine/PgConnection.h"
#include "support/LinkProxy.h"

using pd::engine::ConnectionLimits;

namespace {

// The total of job 1 in the shop at `url` (a restored copy).
Money totalOfJob1(const QString& url) {
    Database restored;
    restored.open(url);
    Query r(restored, QStringLiteral("restored"));
    r.setSql(QStringLiteral("Select bSumMoney From BusinessMain Where bBatchCode='1'"));
    r.open();
    return r.money(QStringLiteral("bSumMoney"));
}

bool isLost(const DbError& e) {
    return e.message().startsWith(QStringLiteral("与数据库服务器的连接已断开"));
}

// A server of the test's own (scripts/pg-server), for what the shared one must not undergo.
struct OwnServer {
    QTemporaryDir dir;
    QString url;
    QString script = qEnvironmentVariable("PHOTODESK_SOURCE_DIR") + QStringLiteral("/scripts/pg-server");
    bool run(const QString& command) {
        QProcess p;
        p.start(script, {command, dir.path()});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) return false;
        if (command == QLatin1String("start")) url = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return true;
    }
    ~OwnServer() { run(QStringLiteral("stop")); }
};

}  // namespace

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

    // The limits a connection carries: the program's, or the shop's own from its URL where it
    // gives a positive whole number; nothing there switches one off.
    void limitsTheUrlMayChange_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QList<int>>("limits");  // connect, idle, interval, count, user timeout
        QTest::newRow("the program's own") << "postgresql://shop-server/photodesk?user=desk"
                                           << QList<int>{5, 5, 2, 3, 10000};
        QTest::newRow("the URL's own win")
            << "postgresql://shop-server/photodesk?connect_timeout=20&keepalives_idle=30"
               "&keepalives_interval=4&keepalives_count=6&tcp_user_timeout=45000"
            << QList<int>{20, 30, 4, 6, 45000};
        QTest::newRow("a limit switched off keeps the program's")
            << "postgresql://shop-server/photodesk?connect_timeout=0&keepalives=0&tcp_user_timeout=0"
            << QList<int>{5, 5, 2, 3, 10000};
        QTest::newRow("a word keeps the program's")
            << "postgresql://shop-server/photodesk?keepalives_idle=soon&keepalives_count=-1"
            << QList<int>{5, 5, 2, 3, 10000};
        QTest::newRow("a host list") << "postgresql://a,b/photodesk?target_session_attrs=read-write&connect_timeout=3"
                                     << QList<int>{3, 5, 2, 3, 10000};
    }
    void limitsTheUrlMayChange() {
        QFETCH(QString, url);
        QFETCH(QList<int>, limits);
        const ConnectionLimits l = ConnectionLimits::of(url);
        QCOMPARE((QList<int>{l.connectTimeoutS, l.keepalivesIdleS, l.keepalivesIntervalS,
                             l.keepalivesCount, l.tcpUserTimeoutMs}),
                 limits);
        // The desk waits for an answer as long as TCP's keepalives would take to find a dead link.
        QCOMPARE(l.silenceMs(), (limits[1] + limits[2] * limits[3]) * 1000);
    }

    // The session's own limits on the server: the program's, or the URL's options where they
    // give a positive one.
    void sessionLimits_data() {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("lockTimeout");
        QTest::addColumn<QString>("idleInTransaction");
        QTest::newRow("the program's own") << "" << "5s" << "10s";
        QTest::newRow("the URL's own win")
            << "&options=-c%20lock_timeout%3D1234%20-c%20idle_in_transaction_session_timeout%3D20s"
            << "1234ms" << "20s";
        QTest::newRow("a limit switched off keeps the program's")
            << "&options=-c%20lock_timeout%3D0%20-c%20idle_in_transaction_session_timeout%3D0"
            << "5s" << "10s";
    }
    void sessionLimits() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server");
        QFETCH(QString, options);
        QFETCH(QString, lockTimeout);
        QFETCH(QString, idleInTransaction);
        Database desk;
        desk.open(location + options);
        Query q(desk, QStringLiteral("limits"));
        q.setSql(QStringLiteral("Select current_setting('lock_timeout') AS a, "
                                "current_setting('idle_in_transaction_session_timeout') AS b"));
        q.open();
        QCOMPARE(q.text(QStringLiteral("a")), lockTimeout);
        QCOMPARE(q.text(QStringLiteral("b")), idleInTransaction);
    }

    // A desk whose network goes silent while its operation holds the shop's write lock: within
    // the limit the server drops its transaction and the lock, the other desk commits, and the
    // silent desk's own operation ends with the lost-connection message instead of hanging
    // inside libpq. Nothing of its half-written job is stored; once the link is back it goes on
    // without a word.
    void silentDeskLosesItsLockAndTheShopGoesOn() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server");
        pd::test::LinkProxy link(location);
        Database desk;
        desk.open(link.url(location, pd::test::LinkProxy::shortLimits()));
        QElapsedTimer waited;
        try {
            Database::Transaction t(desk);
            addOpenJobOn(desk, QStringLiteral("half"), "1", "0");
            link.cut();
            waited.start();
            try {
                Database::Transaction other(*db);
                addOpenJob(QStringLiteral("other"), "2", "0");
                other.commit();
            } catch (const DbError& e) {
                QFAIL(qPrintable(QStringLiteral("the other desk could not commit: ") + e.message()));
            }
            // Well inside the other desk's wait for the lock (5 s), which would end in "busy".
            QVERIFY2(waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
            waited.restart();
            addOpenJobOn(desk, QStringLiteral("rest"), "1", "0");
            t.commit();
            QFAIL("committed on a silent link");
        } catch (const DbError& e) {
            QVERIFY2(isLost(e), qPrintable(e.message()));
        }
        // The answer's wait (2 s) and the attempt to ask the server (2 s), with room to spare.
        QVERIFY2(waited.elapsed() < 8000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(!desk.inTransaction());
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessMain Where bBatchCode In ('half', 'rest')")),
                 QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessMain Where bBatchCode='other'")),
                 QStringLiteral("1"));
        link.heal();
        addOpenJobOn(desk, QStringLiteral("after"), "1", "0");
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessMain")), QStringLiteral("2"));
    }

    // The server restarted between two operations (every session ended): the next operation
    // connects again before it starts, and the clerk hears nothing of it.
    void restartBetweenOperationsGoesUnnoticed() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server");
        OwnServer server;
        QVERIFY(server.run(QStringLiteral("start")));
        Database desk;
        desk.create(server.url);
        pd::schema::create(desk, QString());
        addOpenJobOn(desk, QStringLiteral("1"), "1", "0");
        QVERIFY(server.run(QStringLiteral("restart")));
        try {
            Database::Transaction t(desk);
            addOpenJobOn(desk, QStringLiteral("2"), "1", "0");
            t.commit();
            QVERIFY(server.run(QStringLiteral("restart")));
            Query q(desk, QStringLiteral("read"));
            q.setSql(QStringLiteral("Select Count(*) AS n From BusinessMain"));
            q.open();
            QCOMPARE(q.integer(QStringLiteral("n")), 2);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // The primary vanished without a word between two operations and a standby took its place:
    // the desk's old connection stays silent. The next operation's first statement finds no
    // answer, the server it then reaches knows nothing of the old session, and the operation
    // goes on a new connection, the clerk told nothing.
    void vanishedPrimaryBetweenOperationsGoesUnnoticed() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server");
        pd::test::LinkProxy link(location);
        Database desk;
        desk.open(link.url(location, pd::test::LinkProxy::shortLimits()));
        addOpenJobOn(desk, QStringLiteral("1"), "1", "0");
        link.moveOn();
        exec(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                            "datname = current_database() AND pid <> pg_backend_pid()"));
        try {
            Database::Transaction t(desk);
            addOpenJobOn(desk, QStringLiteral("2"), "1", "0");
            t.commit();
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessMain")), QStringLiteral("2"));
    }

    // A URL as the shop wrote it, host lists and all; a password (refused anyway) never shown.
    void urlShownAsWritten_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a host list")
            << "postgresql://shop-a:5432,shop-b:5433/photodesk?user=desk&target_session_attrs=read-write"
            << "postgresql://shop-a:5432,shop-b:5433/photodesk?user=desk&target_session_attrs=read-write";
        QTest::newRow("hosts as parameters")
            << "postgresql:///photodesk?host=a,b&target_session_attrs=read-write"
            << "postgresql:///photodesk?host=a,b&target_session_attrs=read-write";
        QTest::newRow("a password in the user part")
            << "postgresql://desk:secret@shop-a,shop-b/photodesk" << "postgresql://desk@shop-a,shop-b/photodesk";
        QTest::newRow("a password as a parameter")
            << "postgresql://shop/photodesk?password=secret&user=desk" << "postgresql://shop/photodesk?user=desk";
        QTest::newRow("a password last") << "postgresql://shop/photodesk?user=desk&password=secret"
                                         << "postgresql://shop/photodesk?user=desk";
    }
    void urlShownAsWritten() {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(pd::engine::PgConnection::shown(url), shown);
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
            // The operation has reached the server (its BEGIN and first write go together).
            db->sendWaiting();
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
            // Held from the operation's next statement on, which goes with the lock.
            db->sendWaiting();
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

    // The README's restore step, run by the shop's own login (no superuser: the server's
    // administrator made the citext extension), ends without an error and brings the shop back.
    void readmesRestoreRunsCleanForTheShopsOwner() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server");
        const QString owner = QStringLiteral("pd_owner_%1").arg(QCoreApplication::applicationPid());
        const QString name = owner + QStringLiteral("_shop");
        QString shop = QStringLiteral("postgresql:///") + name + location.mid(location.indexOf(u'?'));
        pd::engine::PgConnection(location).execScript(QStringLiteral("CREATE ROLE %1 LOGIN").arg(owner));
        pd::engine::PgConnection(location).execScript(
            QStringLiteral("CREATE DATABASE %2 OWNER %1").arg(owner, name));
        pd::engine::PgConnection(shop).execScript(QStringLiteral("CREATE EXTENSION citext"));
        shop.replace(QRegularExpression(QStringLiteral("user=[^&]*")), QStringLiteral("user=") + owner);
        const QString copy = dir.filePath(QStringLiteral("DSDB_26031710.dump"));
        {
            Database desk;
            desk.create(shop);
            pd::schema::create(desk, QString());
            addOpenJobOn(desk, QStringLiteral("1"), "12.5", "0");
            desk.backupTo(copy);
            desk.exec(QStringLiteral("DELETE FROM BusinessMain"));
        }
        // As README.md writes it.
        QProcess restore;
        restore.setProcessChannelMode(QProcess::MergedChannels);
        restore.start(QStringLiteral("pg_restore"),
                      {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                       QStringLiteral("--schema=public"), QStringLiteral("-d"), shop, copy});
        QVERIFY(restore.waitForFinished(60000));
        QVERIFY2(restore.exitCode() == 0, restore.readAll().constData());
        QCOMPARE(totalOfJob1(shop), yuan("12.5"));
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
        QCOMPARE(totalOfJob1(target), yuan("12.5"));
    }
};

static RegisterEngineTests<TestServer> registered;

#include "tst_server.moc"
