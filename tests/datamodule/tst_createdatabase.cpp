// `photodesk --create-database [--demo]`: a new shop's database with its supervisor, and the
// demo shop to try the program on.
#include <QtTest>
#include <cstdio>
#include <unistd.h>

#include "data/CreateDatabase.h"
#include "data/DataModule.h"
#include "data/Settings.h"

#include "data/Clock.h"
#include "support/Server.h"

namespace {

// A folder of its own as the working directory, with the supervisor given by the environment.
struct Workplace {
    // Members are built in this order, so the folder exists and the old working directory is noted
    // before the constructor body moves into the folder.
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    // Working directory and environment belong to the whole process, so only one Workplace may
    // live at a time. It has to exist before runCreateDatabase is called or a TDM is built, since
    // both are used here without a path.
    Workplace(const QByteArray& user, const QByteArray& password) {
        QDir::setCurrent(dir.path());
        qputenv("PHOTODESK_SUPERVISOR_USER", user);
        qputenv("PHOTODESK_SUPERVISOR_PASSWORD", password);
    }
    // The QVERIFY and QCOMPARE macros return from the test when they fail, so the clean-up sits
    // here and runs on that way out too. The body leaves the folder first, and dir then removes
    // it. The clock is reset in every case, though only demoShop fixes it.
    ~Workplace() {
        QDir::setCurrent(previous);
        qunsetenv("PHOTODESK_SUPERVISOR_USER");
        qunsetenv("PHOTODESK_SUPERVISOR_PASSWORD");
        pd::clock::useSystem();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

const QStringList kCreate{"photodesk", "--create-database"};
const QStringList kCreateDemo{"photodesk", "--create-database", "--demo"};

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first, to
// supply the rows for the test of the same name. Each test makes its own Workplace, so no database
// or setting passes from one test or row to the next.
class CreateDatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void refusesToOverwrite();
    void refusesSupervisor_data();
    void refusesSupervisor();
    void newShop();
    void demoShop();
    void demoShopHasJobsToPickUpAndAClerk_data();
    void demoShopHasJobsToPickUpAndAClerk();
    void demoKeepsTheShopsOwnDetails();
    void demoShopOnTheServer();
    void unreachableServerSaysLibpqsReason();
};

// The file holds plain text and not a database, so the refusal must come from its being there. It
// is closed before the run to put the bytes on disk, then read again to show that they are
// unchanged.
void CreateDatabaseTest::refusesToOverwrite() {
    Workplace w("boss", "pw");
    QFile existing(w.path("DSDB.mdb"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("the shop's data");
    existing.close();
    QVERIFY(pd::runCreateDatabase(kCreate) != 0);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("the shop's data"));
}

void CreateDatabaseTest::refusesSupervisor_data() {
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("user name of seven characters") << QByteArray("abcdefg") << QByteArray("pw");
    // Seven characters again, but 21 bytes in UTF-8, so this row also covers a name whose byte
    // count differs from its character count.
    QTest::newRow("user name of four Chinese characters and more")
        << QByteArray("张三李四王五赵") << QByteArray("pw");
    QTest::newRow("empty user name") << QByteArray("") << QByteArray("pw");
    QTest::newRow("blank user name") << QByteArray("   ") << QByteArray("pw");
    // One character more than the ten of "1234567890", which newShop expects to be accepted; the
    // two tests hold the limit from both sides.
    QTest::newRow("password of eleven characters") << QByteArray("boss") << QByteArray("12345678901");
    QTest::newRow("empty password") << QByteArray("boss") << QByteArray("");
}

void CreateDatabaseTest::refusesSupervisor() {
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    Workplace w(user, password);
    QVERIFY(pd::runCreateDatabase(kCreateDemo) != 0);
    // A refusal must leave the folder empty: neither a half-made database nor a settings file may
    // stay behind to block the next attempt.
    QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void CreateDatabaseTest::newShop() {
    Workplace w("boss", "1234567890");
    QCOMPARE(pd::runCreateDatabase(kCreate), 0);
    QVERIFY(!QFileInfo::exists(w.path(pd::Settings::fileName())));
    pd::TDM dm;
    // With no jobs yet the numbering starts at 1; the demo shop, with four jobs, gives 5.
    QCOMPARE(dm.GetBatchCode(), QString("1"));
    dm.Temp.setSql("Select * From Operation");
    dm.Temp.open();
    QCOMPARE(dm.Temp.recordCount(), 1);
    QCOMPARE(dm.Temp.text("oUserName"), QString("boss"));
    QCOMPARE(dm.Temp.text("oName"), QString("店长"));
    QCOMPARE(dm.Temp.text("oCode"), QString("01"));
    QCOMPARE(dm.Temp.integer("oGrade"), 1);
    const QString hash = dm.Temp.text("oPassword");
    dm.Temp.close();
    // The stored text must not contain the password as typed, yet verifyPassword must accept that
    // password against it.
    QVERIFY(!hash.contains("1234567890"));
    QVERIFY(pd::TDM::verifyPassword("1234567890", hash));
    QCOMPARE(dm.GetFieldValue("Config", "CfgName", "_dbpassword", "CfgValue"), QString(""));
    QVERIFY(!dm.RecIfExist("Customer", "cCode", ""));
    // A second run finds the file there.
    QVERIFY(pd::runCreateDatabase(kCreate) != 0);
}

void CreateDatabaseTest::demoShop() {
    Workplace w("boss", "pw");
    {
        // The inner block destroys the QFile, which closes it and writes out its buffer, before
        // runCreateDatabase looks for the settings.
        QFile ini(w.path(pd::Settings::fileName()));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nDatabasePassword=Fuji-200\n");
    }
    // Fixed before the shop is made and kept until the test ends, so that the birthday count below
    // is checked on a known date and not on the day the tests happen to run.
    pd::clock::setFixed(QDateTime(QDate(2026, 7, 9), QTime(14, 0)));
    QCOMPARE(pd::runCreateDatabase(kCreateDemo), 0);

    pd::TDM dm;
    // The ini holds no shop's details: the demo shop's are in the database.
    QCOMPARE(dm.shop, pd::demoShopDetails());
    // A reference to the module's own query, not a copy: the next setSql replaces the customer
    // rows, so each loop has to finish before the query is used again.
    pd::Query& q = dm.Temp;
    q.setSql("Select * From Customer");
    q.open();
    // A set drops repeats, so the comparison below asks for at least one customer of each of the
    // six price types and for no other type.
    QSet<QString> priceTypes;
    int credit = 0, birthdays = 0;
    for (q.first(); !q.eof(); q.next()) {
        priceTypes << q.text("cPriceType");
        credit += q.flag("cIfChalkItUp") ? 1 : 0;
        birthdays += pd::TDM::IfBirthday(q.date("cBirthday")) ? 1 : 0;
    }
    QCOMPARE(priceTypes, QSet<QString>({"门市价", "会员价", "行业价", "门市VIP价", "会员VIP价",
                                        "行业VIP价"}));
    QCOMPARE(credit, 1);
    QCOMPARE(birthdays, 1);

    q.setSql("Select * From Service Order By sCode");
    q.open();
    QSet<QChar> categories;
    int stockItems = 0, decimal = 0, modifyPrice = 0, express = 0;
    const QStringList priceColumns{"sNormalPrice",    "sMemberPrice",    "sTradePrice",
                                   "sNormalVIPPrice", "sMemberVIPPrice", "sTradeVIPPrice"};
    for (q.first(); !q.eof(); q.next()) {
        const QString code = q.text("sCode");
        categories << code.at(0);
        // Six different prices leave six entries in the set. Were two columns both 500, only five
        // would remain and the check would fail. With all six distinct and none zero, a price read
        // from the wrong column shows up as a wrong amount.
        QSet<qint64> prices;
        for (const QString& c : priceColumns) prices << q.money(c).units();
        QVERIFY2(prices.size() == 6 && !prices.contains(0), qPrintable(code));
        if (code.startsWith('C') && q.integer("sNumber") > 0) ++stockItems;
        decimal += q.flag("sDecimal") ? 1 : 0;
        modifyPrice += q.flag("sModifyPrice") ? 1 : 0;
        express += q.integer("sPress") > 0 ? 1 : 0;
    }
    QCOMPARE(categories, QSet<QChar>({'T', 'D', 'R', 'C', 'S'}));
    QVERIFY(stockItems >= 2);
    QVERIFY(decimal >= 1);
    QVERIFY(modifyPrice >= 1);
    QVERIFY(express >= 1);

    for (const char* list : {"cj_name", "jf_name", "dn_name", "sy_name"})
        QVERIFY2(dm.RecIfExist("Config", "CfgName", list), list);
    QCOMPARE(dm.GetFieldValue("Config", "CfgName", "cj_name", "CfgMemo"), QString("冲卷人员"));
    QCOMPARE(dm.GetFieldValue("Config", "CfgName", "sy_name", "CfgMemo"), QString("摄影人员"));
    // Only the start is compared, because an Argon2 hash carries a salt and so its full text
    // cannot be known beforehand.
    QVERIFY(dm.GetFieldValue("Config", "CfgName", "_dbpassword", "CfgValue").startsWith("$argon2id$"));
}

// The demo shop has open jobs to practise pickup on (one to pay, one prepaid in part, one paid in
// full beforehand, one for the credit customer), each adding up, and a clerk's account besides
// the supervisor's, whose password is given or made up then, never one in the program.
void CreateDatabaseTest::demoShopHasJobsToPickUpAndAClerk_data() {
    QTest::addColumn<QByteArray>("clerkUser");      // empty: not given
    QTest::addColumn<QByteArray>("clerkPassword");  // empty: not given
    QTest::addColumn<bool>("made");
    QTest::newRow("clerk given") << QByteArray("xiaowa") << QByteArray("pw-clerk") << true;
    QTest::newRow("clerk made up") << QByteArray() << QByteArray() << true;
    QTest::newRow("clerk named as the supervisor is refused")
        << QByteArray("boss") << QByteArray("pw-clerk") << false;
}

void CreateDatabaseTest::demoShopHasJobsToPickUpAndAClerk() {
    QFETCH(QByteArray, clerkUser);
    QFETCH(QByteArray, clerkPassword);
    QFETCH(bool, made);
    Workplace w("boss", "pw");
    // The variables are set only when the row gives a value, so the "made up" row runs with them
    // absent and not merely empty.
    if (!clerkUser.isEmpty()) qputenv("PHOTODESK_CLERK_USER", clerkUser);
    if (!clerkPassword.isEmpty()) qputenv("PHOTODESK_CLERK_PASSWORD", clerkPassword);
    const int result = pd::runCreateDatabase(kCreateDemo);
    // Removed straight after the run, before any check can return early: Workplace does not clear
    // the clerk's variables, and the next row would inherit them.
    qunsetenv("PHOTODESK_CLERK_USER");
    qunsetenv("PHOTODESK_CLERK_PASSWORD");
    if (!made) {
        QVERIFY(result != 0);
        QVERIFY(!QFileInfo::exists(w.path("DSDB.mdb")));
        return;
    }
    QCOMPARE(result, 0);
    pd::TDM dm;
    const QString user = clerkUser.isEmpty() ? QStringLiteral("clerk") : QString::fromLatin1(clerkUser);
    QCOMPARE(dm.GetFieldValue("Operation", "oUserName", user, "oGrade"), QStringLiteral("3"));
    QCOMPARE(dm.GetFieldValue("Operation", "oUserName", user, "oCode"), QStringLiteral("02"));
    const QString hash = dm.GetFieldValue("Operation", "oUserName", user, "oPassword");
    QVERIFY(hash.startsWith("$argon2id$"));
    if (!clerkPassword.isEmpty())
        QVERIFY(pd::TDM::verifyPassword(QString::fromLatin1(clerkPassword), hash));
    // "pw" is the supervisor's password in this test, so the list also shows that the clerk's
    // account does not share it.
    for (const char* guess : {"", "clerk", "pw", "123456"})
        QVERIFY2(!pd::TDM::verifyPassword(QString::fromLatin1(guess), hash) ||
                     QByteArray(guess) == clerkPassword,
                 guess);

    pd::Query& q = dm.Temp;
    // The subquery adds up each job's own lines, so every row carries the job's total beside the
    // sum it must equal.
    q.setSql("Select bBatchCode, bSumMoney, bBeforePay, cIfChalkItUp, "
             "(Select Sum(bMoney) From BusinessSec s Where s.bBatchCode=m.bBatchCode) AS lines "
             "From BusinessMain m Order By bBatchCode");
    q.open();
    QCOMPARE(q.recordCount(), 4);
    int paidInFull = 0, prepaidInPart = 0, credit = 0;
    for (q.first(); !q.eof(); q.next()) {
        const QString job = q.text("bBatchCode");
        QVERIFY2(q.money("bSumMoney") == q.money("lines") && q.money("bSumMoney") > pd::Money(),
                 qPrintable(job));
        const pd::Money before = q.money("bBeforePay");
        // Full payment is tested first, since it is also above zero. For a total of 30, a
        // prepayment of 30 counts as full, 10 as part, and 0 as neither; two of the four jobs fall
        // in neither count.
        if (before == q.money("bSumMoney")) ++paidInFull;
        else if (before > pd::Money()) ++prepaidInPart;
        credit += q.flag("cIfChalkItUp") ? 1 : 0;
    }
    QCOMPARE(paidInFull, 1);
    QCOMPARE(prepaidInPart, 1);
    QCOMPARE(credit, 1);
    QCOMPARE(dm.GetBatchCode(), QStringLiteral("5"));  // the next job takes the next number
    QVERIFY(dm.RecIfExist("Hint", "bBatchCode", "1"));
}

void CreateDatabaseTest::demoKeepsTheShopsOwnDetails() {
    Workplace w("boss", "pw");
    {
        QFile ini(w.path(pd::Settings::fileName()));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nShopName=光明彩扩\n");
    }
    QCOMPARE(pd::runCreateDatabase(kCreateDemo), 0);
    pd::TDM dm;  // opens without a password
    QVERIFY(dm.RecIfExist("Service", "sCode", "C001"));
    QCOMPARE(dm.shop.name, QString("光明彩扩"));
    // The ini gives only a name. The address must stay empty and not be filled from the demo
    // details, which would mix two shops, while C001 above shows that the demo goods are still
    // added.
    QCOMPARE(dm.shop.address, QString());
}

}  // namespace

// photodesk.ini names a database on the server: the tables, the supervisor and the demo shop go
// there, no file is made, and a second run finds the shop there and leaves it.
void CreateDatabaseTest::demoShopOnTheServer() {
    if (!pd::test::onTestServer()) QSKIP("needs the test server");
    Workplace w("boss", "pw");
    const QString url = pd::test::shopLocation(QString());
    {
        QFile ini(w.path(pd::Settings::fileName()));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nDatabase=\"" + url.toUtf8() + "\"\n");
    }
    QCOMPARE(pd::runCreateDatabase(kCreateDemo), 0);
    QVERIFY(!QFileInfo::exists(w.path("DSDB.mdb")));
    {
        // This module goes out of scope before the second run, so the check at the end reads the
        // supervisor through a fresh one.
        pd::TDM dm;
        QVERIFY(dm.DSDB.onServer());
        QVERIFY(pd::TDM::verifyPassword("pw", dm.GetFieldValue("Operation", "oUserName", "boss", "oPassword")));
        dm.Temp.setSql("Select Count(*) AS n From Customer");
        dm.Temp.open();
        QVERIFY(dm.Temp.integer("n") > 0);
    }
    QVERIFY(pd::runCreateDatabase(kCreate) != 0);
    pd::TDM again;
    QVERIFY(pd::TDM::verifyPassword("pw", again.GetFieldValue("Operation", "oUserName", "boss", "oPassword")));
}

// The server cannot be reached: the terminal gets libpq's own reason beside the message, for
// the person setting the server up.
void CreateDatabaseTest::unreachableServerSaysLibpqsReason() {
    Workplace w("boss", "pw");
    {
        QFile ini(w.path(pd::Settings::fileName()));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // A host beginning with a slash makes libpq look for a Unix socket in that folder. None is
        // there, so connecting fails without any network, and the reason names the socket file,
        // which begins with .s.PGSQL.
        ini.write("[General]\nDatabase=\"postgresql:///shop?host=" + w.dir.path().toUtf8() + "\"\n");
    }
    QFile said(w.path("stderr.txt"));
    QVERIFY(said.open(QIODevice::ReadWrite));
    // Flushing first sends earlier output to the real stderr. Descriptor 2 is then saved and
    // pointed at the file, which catches text written by libraries as well.
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(said.handle(), 2);
    // No checking macro may stand between the redirection and its undoing: an early return would
    // leave stderr in the file for all later tests. The flush after the call puts buffered text
    // into the file before the descriptor is restored.
    const int code = pd::runCreateDatabase(kCreate);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QVERIFY(code != 0);
    // The duplicated descriptor shares its file position with this QFile, so the writing has moved
    // it to the end; reading has to start again from the beginning.
    said.seek(0);
    const QString text = QString::fromUtf8(said.readAll());
    QVERIFY2(text.contains(QStringLiteral("无法连接数据库服务器")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("原因: ")) && text.contains(QStringLiteral(".s.PGSQL.")),
             qPrintable(text));
}

// Returns qExec's result, zero when every test passed, which main adds to its sum of failures.
int runCreateDatabaseTests(int argc, char** argv) {
    CreateDatabaseTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_createdatabase.moc"
