// The role the desks log in with on a server: the rights the desks use (rows, the row keys'
// sequences, the functions) and nothing more. Every window works with it: the test server's
// shops of every test program are opened by the desks through it (support/ShopFixture.h).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ServerTests.h"
#include "data/CreateDatabase.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/engine/PgConnection.h"
#include "data/schema/SchemaSteps.h"
#include "support/ShopFixture.h"

using pd::Database;
using pd::DbError;
using pd::DM;

namespace {

QString scalarOn(Database& db, const QString& sql) {
    pd::Query q(db, QStringLiteral("check"));
    q.setSql(sql);
    q.open();
    return q.isEmpty() ? QString() : q.textAt(0, 0);
}

// A value read on a connection of its own (a database that holds no shop yet included).
QString scalarAt(const QString& url, const QString& sql) {
    pd::engine::PgConnection c(url);
    std::unique_ptr<pd::engine::Cursor> st = c.prepare(sql, nullptr);
    return st->step() ? st->text(0) : QString();
}

// The test server's URL for another login, or another database.
QString withUser(const QString& url, const QString& user) {
    QString u = url;
    u.replace(QStringLiteral("user=photodesk"), QStringLiteral("user=") + user);
    return u;
}

// A working folder whose photodesk.ini names `url`, the supervisor given by the environment.
struct Workplace {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    explicit Workplace(const QString& url) {
        QDir::setCurrent(dir.path());
        qputenv("PHOTODESK_SUPERVISOR_USER", "boss");
        qputenv("PHOTODESK_SUPERVISOR_PASSWORD", "pw");
        QFile ini(dir.filePath(pd::Settings::fileName()));
        if (ini.open(QIODevice::WriteOnly)) ini.write("[General]\nDatabase=\"" + url.toUtf8() + "\"\n");
    }
    ~Workplace() {
        QDir::setCurrent(previous);
        qunsetenv("PHOTODESK_SUPERVISOR_USER");
        qunsetenv("PHOTODESK_SUPERVISOR_PASSWORD");
    }
};

}  // namespace

class TestDeskRole : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server");
    }

    void desksLogInWithTheirRole() {
        pd::test::ShopFixture shop;
        QCOMPARE(scalarOn(DM->DSDB, QStringLiteral("Select current_user As who")),
                 pd::schema::kDeskRole);
    }

    // Whatever would change the tables, or what the program relies on, is refused; the tables
    // stay as they were, and the desk goes on.
    void deskCannotChangeTheTables_data() {
        QTest::addColumn<QString>("statement");
        QTest::newRow("alter a table") << "ALTER TABLE Customer ADD COLUMN cNote integer";
        QTest::newRow("drop a table") << "DROP TABLE Hint";
        QTest::newRow("make a table") << "CREATE TABLE Notes (x integer)";
        QTest::newRow("empty a table") << "TRUNCATE BusinessMainBAK";
        QTest::newRow("switch the triggers off") << "ALTER TABLE BusinessMain DISABLE TRIGGER ALL";
        QTest::newRow("drop an index") << "DROP INDEX businessmainbak_by_serial";
        QTest::newRow("replace a function")
            << "CREATE OR REPLACE FUNCTION pd_quantity(x double precision) RETURNS double precision "
               "LANGUAGE sql AS 'SELECT 0::double precision'";
        QTest::newRow("set the schema's version") << "UPDATE pd_schema SET version = 1";
        QTest::newRow("make a role") << "CREATE ROLE pd_intruder LOGIN SUPERUSER";
    }
    void deskCannotChangeTheTables() {
        QFETCH(QString, statement);
        pd::test::ShopFixture shop;
        shop.addCustomer("C001", "张三");
        try {
            shop.exec(statement);
            QFAIL("the desk's login changed the database");
        } catch (const DbError& e) {
            QCOMPARE(e.cause(), DbError::Cause::Refused);
            QVERIFY2(e.message().contains(QStringLiteral("权限不足")), qPrintable(e.message()));
        }
        QCOMPARE(scalarOn(shop.owner(), QStringLiteral("Select version From pd_schema")),
                 QString::number(pd::schema::currentVersion()));
        QCOMPARE(scalarOn(shop.owner(), QStringLiteral("Select Count(*) From pg_tables Where "
                                                       "schemaname = 'public' And tablename = 'notes'")),
                 QStringLiteral("0"));
        QCOMPARE(shop.count("Customer"), 1);
        shop.addCustomer("C002", "李四");
        QCOMPARE(shop.count("Customer"), 2);
    }

    // A shop whose desks have a role of their own (another shop on the same server, named with
    // --desk-role): this shop's desks cannot even connect to it.
    void deskReachesNoOtherShop() {
        const QString other = pd::test::shopLocation(QString());
        {
            Database db;
            db.create(other);
            pd::schema::create(db, QString(), QStringLiteral("1"), QStringLiteral("pd_second_shop_desk"));
        }
        Database desk;
        QVERIFY_THROWS_EXCEPTION(DbError, desk.open(pd::test::asDesk(other)));
        desk.open(withUser(other, QStringLiteral("pd_second_shop_desk")));
        QVERIFY(desk.onServer());
    }

    // A database of an earlier version is brought up to date by its owner: a desk finds it so
    // and says what to do, nothing changed, no copy made.
    void olderDatabaseWaitsForItsOwner() {
        QString location;
        QString folder;
        {
            pd::test::ShopFixture shop;
            location = shop.location;
            folder = shop.dir.path();
            shop.owner().exec(QStringLiteral("UPDATE pd_schema SET version = %1")
                                  .arg(pd::schema::currentVersion() - 1));
            shop.dm.reset();
            try {
                pd::TDM desk(shop.dir.path());
                QFAIL("a desk upgraded the database");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains(QStringLiteral("所有者")), qPrintable(e.message()));
            }
            QVERIFY(!QDir(shop.dir.filePath(QStringLiteral("Bak"))).exists());
            QCOMPARE(scalarOn(shop.owner(), QStringLiteral("Select version From pd_schema")),
                     QString::number(pd::schema::currentVersion() - 1));
            // Its owner opens it once: then the desks do.
            {
                Database owner;
                owner.open(location);
                pd::schema::upgrade(owner);
            }
            pd::TDM desk(shop.dir.path());
            QCOMPARE(pd::schema::fileVersion(desk.DSDB), pd::schema::currentVersion());
        }
    }

    // `photodesk --create-database --desk-role=NAME`: the desks' role by that name, or, when the
    // server has none and the owner may not make roles, nothing made and the administrator's
    // command said.
    void createDatabaseNamesTheDesksRole() {
        const QString url = pd::test::shopLocation(QString());
        {
            Workplace w(url);
            QCOMPARE(pd::runCreateDatabase({"photodesk", "--create-database", "--desk-role=pd_front_desk"}), 0);
        }
        Database desk;
        desk.open(withUser(url, QStringLiteral("pd_front_desk")));
        QCOMPARE(scalarOn(desk, QStringLiteral("Select Count(*) From Operation")), QStringLiteral("1"));
        Workplace w(url);
        QVERIFY(pd::runCreateDatabase({"photodesk", "--create-database", "--desk-role=Front Desk"}) != 0);
    }
    void createDatabaseWithoutTheRightToMakeTheRole() {
        const QString owner = QStringLiteral("pd_plain_owner_%1").arg(QCoreApplication::applicationPid());
        const QString url = pd::test::shopLocation(QString());
        pd::engine::PgConnection(url).execScript(
            QStringLiteral("CREATE ROLE %1 LOGIN; GRANT CREATE ON SCHEMA public TO %1").arg(owner));
        Workplace w(withUser(url, owner));
        const QString missing = QStringLiteral("pd_nobody_desk_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(pd::runCreateDatabase({"photodesk", "--create-database", "--desk-role=" + missing}) != 0);
        QCOMPARE(scalarAt(url, QStringLiteral("Select Count(*) From pg_tables Where tablename = 'pd_schema'")),
                 QStringLiteral("0"));
        QCOMPARE(scalarAt(url, QStringLiteral("Select Count(*) From pg_roles Where rolname = '%1'").arg(missing)),
                 QStringLiteral("0"));
    }
};

static RegisterServerTests<TestDeskRole> registered;
#include "tst_deskrole.moc"
