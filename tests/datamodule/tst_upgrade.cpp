// A shop's file made by the first version of the program, opened by this one: brought up to date
// in one go (amounts stored as yuan floats converted to ten-thousandths, the money columns
// refusing anything else, serial numbers kept to one job), or refused untouched. A server's
// database of an older version goes through the same steps, after a copy of it in Bak.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtTest>

#include "SchemaV0.h"
#include "accounts/DayClose.h"
#include "books/MoneyRecord.h"
#include "books/Payment.h"
#include "data/DataModule.h"
#include "data/engine/DatabaseImpl.h"
#include "data/schema/SchemaSteps.h"
#include "support/Server.h"
#include "support/ShopFixture.h"

using pd::DbError;
using pd::Money;
using pd::TDM;

namespace {

// A file of the first version in `dir`: its tables as that version made them, with amounts
// written the way it wrote them: ten-thousandths as whole numbers, yuan as floats.
void writeVersion0File(const QString& dir, const QString& rows) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(dir + "/DSDB.mdb").constData(), &db);
    const QString script = QStringLiteral("PRAGMA application_id=%1; PRAGMA journal_mode=DELETE;")
                               .arg(pd::kApplicationId) +
                           QString::fromUtf8(kSchemaVersion0) +
                           "INSERT INTO Config (CfgName, CfgValue) VALUES ('_batchcode', '1');"
                           "INSERT INTO Config (CfgName, CfgValue) VALUES ('_dbpassword', '');" + rows;
    char* err = nullptr;
    if (sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK)
        qFatal("%s", err);
    sqlite3_close(db);
}

QByteArray digestOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int versionOf(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    sqlite3_step(st);
    const int v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// Columns (name, declared type, default, key) and the names of indexes and triggers.
QStringList layoutOf(pd::Database& db) {
    QStringList out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.handle(),
                       "SELECT m.type, m.name, p.name, p.type, p.dflt_value, p.pk FROM sqlite_master m "
                       "LEFT JOIN pragma_table_info(m.name) p ON m.type = 'table' "
                       "WHERE m.name NOT LIKE 'sqlite_%' ORDER BY m.type, m.name, p.cid",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < 6; ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        out << row.join('|');
    }
    sqlite3_finalize(st);
    return out;
}

// What a server's catalogue says of the shop's tables: each column with its type (a domain by
// its name) and default, each index with its definition, each trigger and function, sorted (a
// column added by a step comes last in its table, which the program never minds).
QStringList serverLayoutOf(const QString& url) {
    PGconn* c = PQconnectdb(url.toUtf8().constData());
    const char* const sql =
        "SELECT 'column ' || table_name || '.' || column_name || ' ' || coalesce(domain_name, data_type) "
        "|| ' ' || coalesce(column_default, '') || ' ' || is_nullable FROM information_schema.columns "
        "WHERE table_schema = current_schema() "
        "UNION ALL SELECT 'index ' || indexdef FROM pg_indexes WHERE schemaname = current_schema() "
        "UNION ALL SELECT 'trigger ' || tgrelid::regclass || ' ' || tgname FROM pg_trigger WHERE NOT tgisinternal "
        "UNION ALL SELECT 'function ' || p.oid::regprocedure FROM pg_proc p "
        "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = current_schema() "
        "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = p.oid AND d.deptype = 'e') "
        "UNION ALL SELECT 'domain ' || domain_name FROM information_schema.domains "
        "WHERE domain_schema = current_schema() ORDER BY 1";
    PGresult* r = PQexec(c, sql);
    QStringList out;
    for (int i = 0; i < PQntuples(r); ++i) out << QString::fromUtf8(PQgetvalue(r, i, 0));
    if (PQresultStatus(r) != PGRES_TUPLES_OK) out << QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(c);
    return out;
}

// A server's database as the first version of the program made it: what the steps from the
// second on add taken away again, its version 1.
void serverBackToVersion1(pd::Database& db) {
    QString sql = QStringLiteral(
        "DROP TRIGGER BusinessMain_serial ON BusinessMain; DROP FUNCTION businessmain_serial();\n"
        "DROP TRIGGER BusinessMainBAK_serial ON BusinessMainBAK; DROP FUNCTION businessmainbak_serial();\n"
        "ALTER TABLE ZAcc DROP COLUMN aKind, DROP COLUMN aOnAccount;\n"
        "DROP TABLE Audit, AuditMoney, DayClose, Desk;\n"
        "ALTER TABLE BusinessSec_Temp DROP COLUMN bDeskKey;\n");
    static const QRegularExpression name(QStringLiteral("CREATE INDEX IF NOT EXISTS (\\w+)"));
    auto it = name.globalMatch(pd::schema::searchIndexScript() + pd::schema::auditIndexScript());
    while (it.hasNext()) sql += QStringLiteral("DROP INDEX IF EXISTS %1;\n").arg(it.next().captured(1));
    for (const QString& table : pd::schema::tableNames()) {
        QStringList back;
        for (const QString& column : pd::schema::columnNames(table))
            if (pd::schema::declaredType(table, column) == QLatin1String("MONEY"))
                back << QStringLiteral("ALTER COLUMN %1 TYPE bigint").arg(column);
        static const QStringList dropped{"Audit", "AuditMoney", "DayClose", "Desk"};
        if (!back.isEmpty() && !dropped.contains(table))
            sql += QStringLiteral("ALTER TABLE %1 %2;\n").arg(table, back.join(QStringLiteral(", ")));
    }
    sql += QStringLiteral("DROP DOMAIN pd_money;\nUPDATE pd_schema SET version = 1;\n");
    db.exec(sql);
}

class UpgradeTest : public QObject {
    Q_OBJECT
private slots:
    void convertsAmountsOfAnOldFile();
    void oldFileBehavesAsANewOne();
    void refusesWhatCannotBeConverted_data();
    void refusesWhatCannotBeConverted();
    void operatorsSharingACodeStillOpen();
    void latestStepsRunOnEitherEngine();
    void moneyRecordsOfAnOldFileWereCash();
    void paymentMeansStepOnEitherEngine();
    void refusesAFileOfANewerVersion();
    void newFileStartsAtTheCurrentVersion();
    void olderServerDatabaseTakesTheSameSteps();
};

const char* const kOldRows =
    "INSERT INTO BusinessMainBAK (bBatchCode, cCode, bSumMoney, bBeforePay, bPay) VALUES "
    "('1001', 'C001', 12.5, 0, 12.5), ('1002', 'C001', 350000, 100000, 0), ('1003', '', '', 0, 0.0003);"
    "INSERT INTO BusinessSecBAK (bBatchCode, sCode, bPrice, bMoney) VALUES "
    "('1001', 'T001', 12.5, 12.5), ('1002', 'D001', 350000, 350000);"
    "INSERT INTO Customer (cCode, cName, cAddUpMoney) VALUES ('C001', '张三', 47.5), ('C002', '李四', 3);"
    "DELETE FROM Customer WHERE cCode = 'C002';"
    "INSERT INTO Hint (bBatchCode, bSumMoney) VALUES ('1002', 35.25);";

void UpgradeTest::convertsAmountsOfAnOldFile() {
    QTemporaryDir here;
    writeVersion0File(here.path(), kOldRows);
    TDM dm(here.path());
    QCOMPARE(pd::schema::fileVersion(dm.DSDB), pd::schema::currentVersion());

    pd::Query q(dm.DSDB, "check");
    q.setSql("Select bBatchCode, bSumMoney, bBeforePay, bPay From BusinessMainBAK Order By bBatchCode");
    q.open();
    QCOMPARE(q.money("bSumMoney"), *Money::parse(QStringLiteral("12.5")));  // a float was yuan
    QCOMPARE(q.money("bPay"), *Money::parse(QStringLiteral("12.5")));
    q.next();
    QCOMPARE(q.money("bSumMoney"), Money::fromYuan(35));  // a whole number was ten-thousandths
    QCOMPARE(q.money("bBeforePay"), Money::fromYuan(10));
    q.next();
    QVERIFY(q.isNull("bSumMoney"));  // a blank amount is an empty one
    QCOMPARE(q.money("bPay"), Money::fromUnits(3));
    q.setSql("Select Sum(bSumMoney) AS s From BusinessMainBAK");
    q.open();
    QCOMPARE(q.text("s"), QStringLiteral("47.5"));  // no longer ￥125012.50 and the like
    q.setSql("Select Sum(bMoney) AS s From BusinessSecBAK Where bBatchCode='1001'");
    q.open();
    QCOMPARE(q.money("s"), *Money::parse(QStringLiteral("12.5")));
    q.setSql("Select cAddUpMoney From Customer");
    q.open();
    QCOMPARE(q.money("cAddUpMoney"), *Money::parse(QStringLiteral("47.5")));
    q.setSql("Select bSumMoney From Hint");
    q.open();
    QCOMPARE(q.money("bSumMoney"), *Money::parse(QStringLiteral("35.25")));
}

// After the upgrade the old file has the layout of a new one and keeps what it must: the money
// columns refuse a float, a header still takes its lines, the customers' row keys keep counting
// from where they were, and a serial number belongs to one job.
void UpgradeTest::oldFileBehavesAsANewOne() {
    PD_FILE_ONLY("an upgraded file compared with a new file");
    QTemporaryDir here;
    writeVersion0File(here.path(), kOldRows);
    QStringList upgraded;
    {
        TDM dm(here.path());
        upgraded = layoutOf(dm.DSDB);
        QVERIFY_THROWS_EXCEPTION(DbError, dm.DSDB.exec("UPDATE BusinessMainBAK SET bPay = 1.5"));
        dm.DSDB.exec("DELETE FROM BusinessMainBAK WHERE bBatchCode = '1001'");
        pd::Query q(dm.DSDB, "check");
        q.setSql("Select Count(*) AS n From BusinessSecBAK Where bBatchCode='1001'");
        q.open();
        QCOMPARE(q.integer("n"), 0);
        dm.DSDB.exec("INSERT INTO Customer (cCode) VALUES ('C003')");
        q.setSql("Select _index From Customer Where cCode='C003'");
        q.open();
        QCOMPARE(q.integer("_index"), 3);  // C002 had 2 and was deleted
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 dm.DSDB.exec("INSERT INTO BusinessMain (bBatchCode) VALUES ('1002')"));
    }
    pd::test::ShopFixture fresh;
    QCOMPARE(upgraded, layoutOf(fresh.dm->DSDB));
}

void UpgradeTest::refusesWhatCannotBeConverted_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("named");  // a piece of the message
    QTest::newRow("a text that is no amount")
        << "INSERT INTO BusinessMain (bBatchCode, bSumMoney) VALUES ('7', 'abc')" << "BusinessMain";
    QTest::newRow("an amount beyond 64 bits")
        << "INSERT INTO Customer (cCode, cAddUpMoney) VALUES ('C9', 1e300)" << "cAddUpMoney";
    QTest::newRow("a float beyond what ten-thousandths hold")
        << "INSERT INTO ZAcc (aBatchCode, aSumMoney) VALUES ('7', 999999999999999.5)" << "aSumMoney";
}

void UpgradeTest::refusesWhatCannotBeConverted() {
    QFETCH(QString, rows);
    QFETCH(QString, named);
    QTemporaryDir here;
    writeVersion0File(here.path(), QString::fromUtf8(kOldRows) + rows + ';');
    const QString path = here.filePath("DSDB.mdb");
    const QByteArray before = digestOf(path);
    QString message;
    try {
        TDM dm(here.path());
    } catch (const DbError& e) {
        message = e.message();
    }
    QVERIFY2(message.contains(named) && message.contains(QStringLiteral("没有改动")), qPrintable(message));
    QCOMPARE(digestOf(path), before);
    QVERIFY(!QFile::exists(path + "-journal"));
    QCOMPARE(versionOf(path), 0);
}

// Two clerks of one code in an older file: the file opens, the first of them keeps the code,
// the others get free ones, each change in the audit trail; from then on a code is one clerk's.
// The same file's stock takes decimals, and its jobs list by serial number as numbers.
void UpgradeTest::operatorsSharingACodeStillOpen() {
    PD_FILE_ONLY("a file of an earlier version");
    QTemporaryDir here;
    writeVersion0File(here.path(),
                      QString::fromUtf8(kOldRows) +
                          "INSERT INTO Operation (oUserName, oName, oCode) VALUES "
                          "('boss', '店长', '01'), ('wang', '王五', '01'), ('li', '李四', '02'), "
                          "('zhao', '赵六', '01'), ('new1', '新人', ''), ('new2', '新人', '');"
                          "INSERT INTO Service (sCode, sName, sNumber) VALUES ('C001', '相纸', 5);"
                          "INSERT INTO BusinessMain (bBatchCode) VALUES ('10'), ('9'), ('100');");
    TDM dm(here.path());
    pd::Query q(dm.DSDB, "check");
    q.setSql("Select oUserName, oCode From Operation Order By _index");
    q.open();
    QStringList codes;
    for (q.first(); !q.eof(); q.next()) codes << q.text("oUserName") + '=' + q.text("oCode");
    QCOMPARE(codes, (QStringList{"boss=01", "wang=03", "li=02", "zhao=04", "new1=", "new2="}));
    q.setSql("Select auKey, auOld, auNew From Audit Where auKind=:_auKind Order By _index");
    q.bindText("_auKind", QStringLiteral("修改用户代号"));
    q.open();
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.text("auKey") + ' ' + q.text("auOld") + ' ' + q.text("auNew"),
             QStringLiteral("wang 代号:01 代号:03"));
    QVERIFY_THROWS_EXCEPTION(DbError, dm.DSDB.exec("UPDATE Operation SET oCode = '01' WHERE oUserName = 'li'"));

    dm.UpdateServiceNumber("C001", *pd::Decimal::parse(u"2.6"));
    q.setSql("Select sNumber From Service Where sCode='C001'");
    q.open();
    QCOMPARE(q.text("sNumber"), QStringLiteral("7.6"));
    q.setSql("Select bBatchCode From BusinessMain Order By bBatchCode");
    q.open();
    QStringList serials;
    for (q.first(); !q.eof(); q.next()) serials << q.text("bBatchCode");
    QCOMPARE(serials, (QStringList{"9", "10", "100"}));
}

// The steps of operator codes, decimal stock and serial order run on the file and on a server
// alike (a server's database is brought up by the same steps), and again on a database that has
// them already, changing nothing.
void UpgradeTest::latestStepsRunOnEitherEngine() {
    pd::test::ShopFixture shop;
    shop.addOperator("wang", "pw", "王五", "05", 3);
    shop.addItem("C001", "相纸", "米", pd::test::samePrice(Money::fromYuan(3)), 5, true);
    {
        pd::Database::Transaction transaction(shop.owner());
        for (const pd::schema::Step& step : pd::schema::steps())
            if (step.version >= 6) step.run(shop.owner());
        transaction.commit();
    }
    QCOMPARE(shop.field("Operation", "oUserName", "wang", "oCode"), QStringLiteral("05"));
    QVERIFY_THROWS_EXCEPTION(DbError, shop.exec("UPDATE Operation SET oCode = '05' WHERE oUserName = 'admin'"));
    shop.dm->UpdateServiceNumber("C001", *pd::Decimal::parse(u"-1.5"));
    QCOMPARE(shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("3.5"));
}

// A file older than the means: its money records were cash, as the shop took them then, and the
// day close counts them so; the list of means starts with 微信, 支付宝 and 银行卡; a payment by
// WeChat is recorded with its means and kept out of the drawer.
void UpgradeTest::moneyRecordsOfAnOldFileWereCash() {
    PD_FILE_ONLY("a file of an earlier version");
    QTemporaryDir here;
    writeVersion0File(here.path(),
                      QString::fromUtf8(kOldRows) +
                          "INSERT INTO ZAcc (aBatchCode, aDate, aTime, aSumMoney, oCode) VALUES "
                          "('1001', '2026-03-17', '10:00', 350000, '01'), "
                          "('1003', '2026-03-17', '10:05', 12.5, '01');");
    TDM dm(here.path());
    pd::Query q(dm.DSDB, "check");
    q.setSql("Select aMethod From ZAcc Order By aBatchCode");
    q.open();
    QStringList means;
    for (q.first(); !q.eof(); q.next()) means << q.text("aMethod");
    QCOMPARE(means, (QStringList{"现金", "现金"}));
    QCOMPARE(pd::payment::offeredMeans(dm.DSDB), (QStringList{"现金", "微信", "支付宝", "银行卡"}));

    const QDate day(2026, 3, 17);
    pd::books::writeMoneyRecord(dm, {"1002", QDateTime(day, QTime(11, 0)), Money::fromYuan(25),
                                     "01", "C001", false, false, pd::books::MoneyKind::Repayment,
                                     false, QStringLiteral("微信")});
    const pd::accounts::DayFigures f = pd::accounts::dayFigures(dm, day, QString());
    QCOMPARE(f.unclassified.amount, *Money::parse(u"47.5"));  // the old records, in cash
    QCOMPARE(f.repayments.amount, Money::fromYuan(25));
    QCOMPARE(f.otherMeans.size(), size_t(1));
    QCOMPARE(f.otherMeans.at(QStringLiteral("微信")).taken, (pd::accounts::DayFigure{1, Money::fromYuan(25)}));
    QCOMPARE(f.expectedCash(), *Money::parse(u"47.5"));
}

// The step of the means on a database of the version before it, on the file and on a server
// (a server's database is brought up by the same steps): the journal's rows and those a return
// kept become cash, a booking to an account has no means, the list is written, the takings'
// index parts by the means; run again, it changes nothing.
void UpgradeTest::paymentMeansStepOnEitherEngine() {
    pd::test::ShopFixture shop;
    pd::Database& db = shop.dm->DSDB;
    // The database as the version before the means left it (its tables changed by the owner:
    // on a server the desks may not).
    shop.owner().exec("DROP INDEX ZAcc_by_day_kind_means");
    for (const char* table : {"ZAcc", "AuditMoney"})
        shop.owner().exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN aMethod").arg(QLatin1String(table)));
    shop.owner().exec("CREATE INDEX ZAcc_by_day_kind ON ZAcc (aDate, aOnAccount, aKind, oCode, aSumMoney)");
    shop.exec("DELETE FROM Config WHERE CfgName='pay_means'");
    shop.exec("INSERT INTO ZAcc (aBatchCode, aDate, aSumMoney, oCode, aKind, aOnAccount) VALUES "
              "('1', '2026-03-17', 100000, '01', 'pickup', 0), "
              "('2', '2026-03-17', 200000, '01', 'intake', 1)");
    shop.exec("INSERT INTO AuditMoney (auIndex, aBatchCode, aDate, aSumMoney, oCode, aKind, "
              "aOnAccount) VALUES (1, '3', '2026-03-17', 50000, '01', 'pickup', 0)");
    for (int run = 0; run < 2; ++run) {
        pd::Database::Transaction transaction(shop.owner());
        pd::schema::step13PaymentMeans(shop.owner());
        transaction.commit();
        QCOMPARE(shop.field("ZAcc", "aBatchCode", "1", "aMethod"), QStringLiteral("现金"));
        QCOMPARE(shop.field("ZAcc", "aBatchCode", "2", "aMethod"), QString(""));
        QCOMPARE(shop.field("AuditMoney", "aBatchCode", "3", "aMethod"), QStringLiteral("现金"));
        QCOMPARE(pd::payment::offeredMeans(db), (QStringList{"现金", "微信", "支付宝", "银行卡"}));
    }
    // The money of the day, by its means, as the day close counts it.
    pd::books::writeMoneyRecord(*shop.dm, {"4", QDateTime(QDate(2026, 3, 17), QTime(12, 0)),
                                           Money::fromYuan(8), "01", "", false, false,
                                           pd::books::MoneyKind::Pickup, false,
                                           QStringLiteral("支付宝")});
    const pd::accounts::DayFigures f = pd::accounts::dayFigures(*shop.dm, QDate(2026, 3, 17), "01");
    QCOMPARE(f.pickupsPaid.amount, Money::fromYuan(23));
    QCOMPARE(f.creditBooked.amount, Money::fromYuan(20));
    QCOMPARE(f.otherMeans.at(QStringLiteral("支付宝")).taken.amount, Money::fromYuan(8));
    QCOMPARE(f.expectedCash(), Money::fromYuan(15));
}

void UpgradeTest::refusesAFileOfANewerVersion() {
    QTemporaryDir here;
    writeVersion0File(here.path(), QStringLiteral("PRAGMA user_version = %1;")
                                       .arg(pd::schema::currentVersion() + 1));
    const QString path = here.filePath("DSDB.mdb");
    const QByteArray before = digestOf(path);
    QString message;
    try {
        TDM dm(here.path());
    } catch (const DbError& e) {
        message = e.message();
    }
    QVERIFY2(message.contains(QStringLiteral("新版本")), qPrintable(message));
    QCOMPARE(digestOf(path), before);
}

void UpgradeTest::newFileStartsAtTheCurrentVersion() {
    PD_FILE_ONLY("the version in the file's header");
    pd::test::ShopFixture shop;
    QCOMPARE(pd::schema::fileVersion(shop.dm->DSDB), pd::schema::currentVersion());
    QCOMPARE(versionOf(shop.path("DSDB.mdb")), pd::schema::currentVersion());
}

// A server's database of the first version, opened by a desk of this one: a pg_dump copy of it
// goes into Bak, and the same numbered steps as the file's bring it to the layout of a new one,
// its rows kept.
void UpgradeTest::olderServerDatabaseTakesTheSameSteps() {
    if (!pd::test::onTestServer()) QSKIP("needs the test server");
    const QString fresh = pd::test::shopLocation(QString());
    const QString old = pd::test::shopLocation(QString());
    for (const QString& url : {fresh, old}) {
        pd::Database db;
        db.create(url);
        pd::schema::create(db, QString());
    }
    {
        pd::Database db;
        db.open(old);
        db.exec("INSERT INTO BusinessMainBAK (bBatchCode, cCode, bSumMoney) VALUES ('1001', 'C001', 125000)");
        serverBackToVersion1(db);
        QCOMPARE(pd::schema::fileVersion(db), 1);
    }
    QVERIFY(serverLayoutOf(old) != serverLayoutOf(fresh));
    QTemporaryDir here;
    QFile ini(here.filePath("photodesk.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nDatabase=\"" + old.toUtf8() + "\"\n");
    ini.close();
    {
        TDM dm(here.path());
        QCOMPARE(pd::schema::fileVersion(dm.DSDB), pd::schema::currentVersion());
        pd::Query q(dm.DSDB, "check");
        q.setSql("Select bSumMoney From BusinessMainBAK Where bBatchCode='1001'");
        q.open();
        QCOMPARE(q.money("bSumMoney"), Money::fromYuan(12) + *Money::parse(QStringLiteral("0.5")));
    }
    QCOMPARE(serverLayoutOf(old), serverLayoutOf(fresh));
    const QStringList copies = QDir(here.filePath("Bak")).entryList({"DSDB_*_v1.dump"}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QVERIFY(QFileInfo(here.filePath("Bak/" + copies.first())).size() > 0);
}

}  // namespace

int runUpgradeTests(int argc, char** argv) {
    UpgradeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_upgrade.moc"
