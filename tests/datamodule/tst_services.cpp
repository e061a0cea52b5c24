// The small operations every window shares: numbers, the serial counter, padding, look-ups,
// birthdays and the running totals, and the data module's catalogue of queries.
#include <QtTest>

#include "data/DataModule.h"
#include "data/Schema.h"
#include "support/ShopFixture.h"

using pd::ConversionError;
using pd::DbError;
using pd::Money;
using pd::test::ShopFixture;

namespace {

// Makes empty text visible in a result, so a failed comparison shows "(empty)" instead of nothing
// between the arrow and the comma.
QString describe(const QString& text) { return text.isEmpty() ? QStringLiteral("(empty)") : text; }

// Runs one operation on a fresh shop and says what came out, as the table's rows spell it.
QString run(ShopFixture& shop, const QString& operation, const QString& argument) {
    // Every branch turns its outcome into text, refusals included, so one string comparison in
    // services() can judge values and exceptions alike.
    pd::TDM& dm = shop.data();
    if (operation == "StrToFloatF") {
        try {
            // The number is printed without padding or trailing zeros, which is why the rows
            // expect "12.5" and "-3". Only ConversionError is turned into text; another exception
            // would leave run() and fail the row.
            return QString::number(dm.StrToFloatF(argument));
        } catch (const ConversionError&) {
            return "ConversionError";
        }
    }
    if (operation == "UpdateBatchCode" || operation == "NextBatchCode") {
        // "(no row)" is a marker, not a serial: it removes the counter's row from Config. Any
        // other argument, the empty one included, is stored as the counter's value first.
        if (argument == "(no row)")
            shop.exec("DELETE FROM Config WHERE CfgName='_batchcode'");
        else
            dm.SetBatchCode(argument);
        // Read back after the set-up, so the left side of the arrow is what the database really
        // holds: "0099" must still have its zeros here.
        const QString before = describe(dm.GetBatchCode());
        QString outcome;
        try {
            if (operation == "UpdateBatchCode") {
                dm.UpdateBatchCode();
                outcome = describe(dm.GetBatchCode());
            } else {
                // The stored value is listed beside the returned one to show that asking for the
                // next serial writes nothing: 0099 gives "0099 -> 100, stored 0099".
                outcome = describe(dm.NextBatchCode()) + ", stored " + describe(dm.GetBatchCode());
            }
        } catch (const DbError& e) {
            // A refusal has to carry a message. Without one the text returned here matches no
            // expected cell, so the row fails.
            if (e.message().isEmpty()) return "refused without a message";
            // The counter is read again after the refusal, to show that the stored value was left
            // as it was.
            outcome = "refused, stored " + describe(dm.GetBatchCode());
        }
        return before + " -> " + outcome;
    }
    // The brackets make trailing blanks visible; without them a wrong number of blanks would be
    // hard to see in a failure.
    if (operation == "StrSize") return "[" + pd::TDM::StrSize(argument) + "]";
    if (operation == "GetFieldValue") {
        shop.addCustomer("C001", "张三", "会员价");
        // The argument is table/key column/key/result column. All four parts must be there,
        // because they are indexed without a check, and none may contain a slash itself.
        const QStringList a = argument.split('/');
        return dm.GetFieldValue(a[0], a[1], a[2], a[3]);
    }
    if (operation == "RecIfExist") {
        shop.addCustomer("C001", "张三", "会员价");
        // Three parts here, table/key column/key, since an existence check has no result column.
        const QStringList a = argument.split('/');
        return dm.RecIfExist(a[0], a[1], a[2]) ? "yes" : "no";
    }
    if (operation == "IfBirthday") {
        // "birthday on today"
        const QStringList a = argument.split(" on ");
        // IfBirthday is given only the birthday, so today has to come from the program's clock,
        // which must be fixed before the call. With " on 2026-03-17" the first part is empty and
        // parses to an invalid QDate, the case of no birthday recorded.
        pd::clock::setFixed(QDateTime(QDate::fromString(a[1], Qt::ISODate), QTime(9, 0)));
        return pd::TDM::IfBirthday(QDate::fromString(a[0], Qt::ISODate)) ? "yes" : "no";
    }
    // A misspelt operation in the table ends here and fails its row, since no row expects this
    // text.
    return "unknown operation";
}

// QtTest runs each private slot as a test, except that a slot ending in _data only fills the table
// for the slot of the same name, which then runs once per row.
class ServicesTest : public QObject {
    Q_OBJECT
private slots:
    void services_data();
    void services();
    void namesOutsideTheSchemaAreRefused_data();
    void namesOutsideTheSchemaAreRefused();
    void counterMovesOnlyUnderTheShopsLock();
    void stockAndSpending();
    void catalogue();
    void detailQueriesFollowTheirMaster();
    void spendingRankingGroupsWalkInJobs();
    void passwordsAreHashed();
};

void ServicesTest::services_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    // The values must be streamed in the order of the addColumn calls above. The operation is
    // converted to QString because QFETCH needs the exact type the column was declared with.
    auto row = [](const char* name, const char* op, const QString& arg, const QString& expected) {
        QTest::newRow(name) << QString(op) << arg << expected;
    };
    row("empty text is 0", "StrToFloatF", "", "0");
    row("blanks alone are 0", "StrToFloatF", "   ", "0");
    row("blanks around 12.5", "StrToFloatF", "  12.5 ", "12.5");
    row("negative", "StrToFloatF", "-3", "-3");
    row("letters are not a number", "StrToFloatF", "abc", "ConversionError");
    row("comma is not the decimal point", "StrToFloatF", "12,5", "ConversionError");
    row("infinity is not a number", "StrToFloatF", "inf", "ConversionError");

    row("125 advances to 126", "UpdateBatchCode", "125", "125 -> 126");
    row("0099 loses its zeros", "UpdateBatchCode", "0099", "0099 -> 100");
    row("0123 becomes 124", "UpdateBatchCode", "0123", "0123 -> 124");
    // 2147483647 is the largest signed 32-bit number, so this row fails if the serial is ever held
    // in a plain 32-bit int.
    row("past the 32-bit range", "UpdateBatchCode", "2147483647", "2147483647 -> 2147483648");
    row("12 digits advance", "UpdateBatchCode", "999999999998", "999999999998 -> 999999999999");
    // Twelve digits are the limit: 999999999998 still advances, while this one would need a
    // thirteenth digit and is refused rather than wrapped or cut.
    row("last 12-digit serial refused", "UpdateBatchCode", "999999999999",
        "999999999999 -> refused, stored 999999999999");
    row("letters refused", "UpdateBatchCode", "12a", "12a -> refused, stored 12a");
    row("sign refused", "UpdateBatchCode", "-5", "-5 -> refused, stored -5");
    row("empty value refused", "UpdateBatchCode", "", "(empty) -> refused, stored (empty)");
    // A missing row is not an error, unlike the empty value above: the call returns quietly and
    // creates no counter.
    row("no counter row", "UpdateBatchCode", "(no row)", "(empty) -> (empty)");
    row("next without writing", "NextBatchCode", "0099", "0099 -> 100, stored 0099");
    row("next of the last serial refused", "NextBatchCode", "999999999999",
        "999999999999 -> refused, stored 999999999999");
    row("next without a counter row", "NextBatchCode", "(no row)", "(empty) -> (empty), stored (empty)");

    row("seven letters unchanged", "StrSize", "abcdefg", "[abcdefg]");
    row("six letters unchanged", "StrSize", "abcdef", "[abcdef]");
    // Text is filled up to a width of six, a Chinese character counting as two: 张三 takes four and
    // gets two blanks, A张 takes three and gets three. Longer text such as "abcdefg" is not cut.
    row("two Chinese characters get two blanks", "StrSize", "张三", "[张三  ]");
    row("three Chinese characters fill it", "StrSize", "欧阳锋", "[欧阳锋]");
    row("mixed letters and characters", "StrSize", "A张", "[A张   ]");
    row("empty becomes six blanks", "StrSize", "", "[      ]");

    row("field of a customer", "GetFieldValue", "Customer/CCode/C001/CName", "张三");
    row("key matches without regard to case", "GetFieldValue", "Customer/cCode/c001/cPriceType",
        "会员价");
    // "***" means that no record has the key; an existing record with an empty column gives empty
    // text, as the next row shows. Callers can tell the two apart.
    row("missing key gives ***", "GetFieldValue", "Customer/CCode/C999/CName", "***");
    row("empty column gives empty", "GetFieldValue", "Customer/CCode/C001/cCompany", "");
    row("existing customer", "RecIfExist", "Customer/cCode/C001", "yes");
    row("unknown customer", "RecIfExist", "Customer/cCode/C002", "no");
    row("serial not in the archive", "RecIfExist", "BusinessMainBAK/bBatchCode/125", "no");

    row("ten years ago today", "IfBirthday", "2016-03-17 on 2026-03-17", "yes");
    row("yesterday", "IfBirthday", "2026-03-16 on 2026-03-17", "no");
    row("tomorrow ten years ago", "IfBirthday", "2016-03-18 on 2026-03-17", "no");
    row("29 February in a leap year", "IfBirthday", "2000-02-29 on 2028-02-29", "yes");
    row("29 February on 28 February", "IfBirthday", "2000-02-29 on 2027-02-28", "no");
    row("29 February on 1 March", "IfBirthday", "2000-02-29 on 2027-03-01", "no");
    row("no birthday recorded", "IfBirthday", " on 2026-03-17", "no");
}

void ServicesTest::services() {
    QFETCH(QString, operation);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    // Each row gets a shop of its own, so a counter or customer changed by one row cannot affect
    // the next.
    ShopFixture shop;
    QCOMPARE(run(shop, operation, argument), expected);
    // Temp is the data module's shared query, so it must be closed again after every operation,
    // also when the operation was refused.
    QVERIFY(!shop.dm->Temp.isOpen());
}

void ServicesTest::namesOutsideTheSchemaAreRefused_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("resultColumn");
    QTest::newRow("unknown table") << "Customers" << "cCode" << "cName";
    QTest::newRow("statement in the table name") << "Customer; DELETE FROM Customer" << "cCode" << "cName";
    QTest::newRow("unknown key column") << "Customer" << "cCode=cCode OR 1" << "cName";
    // sCode is a real column, but of other tables such as Service. A name must therefore be
    // checked against the columns of the table it is used with, not against all known names.
    QTest::newRow("column of another table") << "Customer" << "sCode" << "cName";
    QTest::newRow("unknown result column") << "Customer" << "cCode" << "cSecret";
}

void ServicesTest::namesOutsideTheSchemaAreRefused() {
    QFETCH(QString, table);
    QFETCH(QString, keyColumn);
    QFETCH(QString, resultColumn);
    ShopFixture shop;
    shop.addCustomer("C001", "张三");
    QVERIFY_THROWS_EXCEPTION(DbError, shop.dm->GetFieldValue(table, keyColumn, "C001", resultColumn));
    // RecIfExist takes no result column. In the row where only that name is wrong, its table and
    // key column are valid and it has no reason to throw.
    if (resultColumn == "cName")
        QVERIFY_THROWS_EXCEPTION(DbError, shop.dm->RecIfExist(table, keyColumn, "C001"));
    // The customer is still there, so the DELETE carried in one row's table name was not run.
    QCOMPARE(shop.count("Customer"), 1);
}

// While another desk's operation holds the shop's write lock, the counter is not written past
// it (on a server its row is held only from that desk's reading on): the write waits, and is
// refused "busy" when the wait is over; once the lock is free it goes through.
void ServicesTest::counterMovesOnlyUnderTheShopsLock() {
    ShopFixture shop;
    pd::TDM& dm = shop.data();
    // A second connection to the same database plays the other desk.
    pd::Database other;
    other.open(shop.location);
    if (pd::test::onTestServer()) dm.DSDB.exec(QStringLiteral("SET lock_timeout = 100"));
    // The hook answers false so that the test need not sit through a real wait before the refusal;
    // on a server the short lock_timeout above does the same.
    pd::Database::setBusyWaitHook([](int) { return false; });
    {
        pd::Database::Transaction holding(other);
        // Its lock goes with its first statement.
        other.sendWaiting();
        // Both ways of writing the counter go through the same check while the other desk's
        // transaction is open.
        for (const auto& write : std::vector<std::function<void()>>{
                 [&] { dm.SetBatchCode(QStringLiteral("9")); }, [&] { dm.UpdateBatchCode(); }}) {
            try {
                write();
                QFAIL("the counter was written past another desk's lock");
            } catch (const DbError& e) {
                // Any DbError would not do: the cause must be Busy, which sets a lock held
                // elsewhere apart from a refused value.
                QVERIFY2(e.cause() == DbError::Cause::Busy, qPrintable(e.message() + e.detail()));
            }
        }
        // Ends the other desk's transaction and frees its lock; the writes after this block depend
        // on it.
        holding.commit();
    }
    // An empty function removes the hook, which is set for the class and not for one connection,
    // so it would otherwise reach later tests.
    pd::Database::setBusyWaitHook({});
    // A fresh shop's counter stands at 1. Had either refused write got through, it would read 9 or
    // 2 here.
    QCOMPARE(dm.GetBatchCode(), QStringLiteral("1"));
    dm.SetBatchCode(QStringLiteral("9"));
    dm.UpdateBatchCode();
    QCOMPARE(dm.GetBatchCode(), QStringLiteral("10"));
    // Neither the refused nor the successful writes may leave a transaction open on the desk's
    // connection.
    QVERIFY(!dm.DSDB.inTransaction());
}

void ServicesTest::stockAndSpending() {
    ShopFixture shop;
    shop.addItem("C001", "柯达胶卷", "卷", pd::test::prices(25, 24, 23, 22, 21, 20), 10);
    shop.addCustomer("V01", "张三", "会员价");
    // A customer with an empty code really exists here, so the spending booked below under an
    // empty code has a row it could wrongly reach.
    shop.addCustomer("", "没有卡号的客户");
    pd::TDM& dm = shop.data();

    dm.UpdateServiceNumber("C001", pd::Decimal::whole(-3));
    dm.UpdateServiceNumber("c001", pd::Decimal::whole(5));  // codes are typed in any case
    // An unknown code changes nothing and raises no error. The stock goes 10 - 3 + 5 = 12, and
    // after the 2.6 sold by the metre 12 - 2.6 = 9.4.
    dm.UpdateServiceNumber("C999", pd::Decimal::whole(7));
    QCOMPARE(shop.field("Service", "sCode", "C001", "sNumber"), QString("12"));
    // An item sold by the metre keeps its decimals.
    dm.UpdateServiceNumber("C001", *pd::Decimal::parse(u"-2.6"));
    QCOMPARE(shop.field("Service", "sCode", "C001", "sNumber"), QString("9.4"));

    dm.UpdateCustomerAddUpMoney("V01", Money::parse(u"12.5").value());
    // Four decimals must survive the addition: 12.5 + 0.0001 = 12.5001, with no rounding to cents.
    dm.UpdateCustomerAddUpMoney("V01", Money::parse(u"0.0001").value());
    // Spending without a customer code is ignored, as is that of an unknown code; the customer
    // with the empty code stays at 0.
    dm.UpdateCustomerAddUpMoney("", Money::fromYuan(100));
    dm.UpdateCustomerAddUpMoney("NOBODY", Money::fromYuan(100));
    QCOMPARE(shop.field("Customer", "cCode", "V01", "cAddUpMoney"), QString("12.5001"));
    QCOMPARE(shop.field("Customer", "cCode", "", "cAddUpMoney"), QString("0"));
    QVERIFY(!dm.Temp.isOpen());
}

void ServicesTest::catalogue() {
    ShopFixture shop;
    pd::TDM& dm = shop.data();
    // The global pd::DM must point at the module the fixture made, since other code reaches the
    // data through it.
    QCOMPARE(pd::DM, &dm);
    const struct {
        const char* source;
        pd::Query* query;
    } sources[] = {{"DSBusinessSec_Temp", &dm.BusinessSec_Temp}, {"DSService", &dm.Service},
                   {"DSCustomer", &dm.Customer},           {"DSSelectService", &dm.SelectService},
                   {"DSSelectCustomer", &dm.SelectCustomer}, {"DSBusinessMain", &dm.BusinessMain},
                   {"DSBusinessSec", &dm.BusinessSec},     {"DSOperation", &dm.Operation},
                   {"DSBusinessSec_", &dm.BusinessSec_},   {"DSUseLog", &dm.UseLog},
                   {"DSBusinessMainBAK", &dm.BusinessMainBAK},
                   {"DSBusinessSecBAK", &dm.BusinessSecBAK}, {"DSHint", &dm.Hint},
                   {"DSReturnMoney", &dm.ReturnMoney},     {"DSServiceTotal", &dm.ServiceTotal},
                   {"DSWareFind", &dm.WareFind},           {"DSConfig", &dm.Config}};
    for (const auto& s : sources) {
        QCOMPARE(dm.dataSource(s.source), s.query);
        // Creating the data module opens none of these queries; a window opens the ones it needs.
        QVERIFY2(!s.query->isOpen(), s.source);
        // Every query the windows start from runs on the schema as it stands.
        if (s.query != &dm.BusinessSec_ && s.query != &dm.BusinessSecBAK) {
            s.query->open();
            // A new shop has no rows except in Operation and Config, which are filled when the
            // database is made.
            QVERIFY2(s.query->isEmpty() || s.query == &dm.Operation || s.query == &dm.Config,
                     s.source);
            s.query->close();
        }
    }
    // Temp exists as a query but is not in the catalogue, so its name gives null just like an
    // unknown one.
    QCOMPARE(dm.dataSource("DSTemp"), nullptr);
    QCOMPARE(dm.dataSource("DSNothing"), nullptr);
    QCOMPARE(dm.Customer.sql(), QString("Select * From Customer Order By cCode"));
    // The line counts show that the statement's line breaks are kept.
    QCOMPARE(dm.ServiceTotal.sql().split('\n').size(), 4);
    QCOMPARE(dm.WareFind.sql().split('\n').size(), 3);
    QVERIFY(dm.Service.beforePost);
    QCOMPARE(dm.Temp.sql(), QString());
}

void ServicesTest::detailQueriesFollowTheirMaster() {
    ShopFixture shop;
    shop.exec("INSERT INTO BusinessMain (bBatchCode) VALUES ('1');"
              "INSERT INTO BusinessMain (bBatchCode) VALUES ('2');"
              "INSERT INTO BusinessSec (bBatchCode, sCode) VALUES ('1', 'T001');"
              "INSERT INTO BusinessSec (bBatchCode, sCode) VALUES ('2', 'T001');"
              "INSERT INTO BusinessSec (bBatchCode, sCode) VALUES ('2', 'C001');"
              "INSERT INTO BusinessMainBAK (bBatchCode) VALUES ('3');"
              "INSERT INTO BusinessSecBAK (bBatchCode, sCode) VALUES ('3', 'D001');");
    pd::TDM& dm = shop.data();
    // The order puts job 1 first, so the line counts below are certain: one line for job 1, two
    // for job 2.
    dm.BusinessMain.setSql("Select * From BusinessMain Order By bBatchCode");
    dm.BusinessMain.open();
    dm.BusinessSec_.open();
    QCOMPARE(dm.BusinessSec_.recordCount(), 1);
    dm.BusinessMain.next();
    // Moving the master is enough: the detail query shows the new job's lines without being closed
    // and opened again.
    QCOMPARE(dm.BusinessSec_.recordCount(), 2);
    dm.BusinessMainBAK.open();
    dm.BusinessSecBAK.open();
    QCOMPARE(dm.BusinessSecBAK.recordCount(), 1);
    QCOMPARE(dm.BusinessSecBAK.text("sCode"), QString("D001"));
}

void ServicesTest::spendingRankingGroupsWalkInJobs() {
    ShopFixture shop;
    // Walk-in jobs: one written with an empty code, one leaving the code out.
    shop.exec("INSERT INTO BusinessMainBAK (bBatchCode, cCode, cName, bSumMoney) VALUES ('1', '', '', 100000);"
              "INSERT INTO BusinessMainBAK (bBatchCode, bSumMoney) VALUES ('2', 50000);"
              "INSERT INTO BusinessMainBAK (bBatchCode, cCode, cName, bSumMoney) VALUES ('3', 'V01', '张三', 200000);"
              "INSERT INTO BusinessMainBAK (bBatchCode, cCode, cName, bSumMoney) VALUES ('4', 'V02', '李四', 120000);");
    pd::Query& q = shop.dm->ServiceTotal;
    q.open();
    // Four jobs give three groups, because the job without a code must fall together with the one
    // whose code is empty.
    QCOMPARE(q.recordCount(), 3);
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.text("cCode") + "|" + q.money("TotalMoney").toMask();
    // Largest total first. The walk-in group is 100000 + 50000 = 150000 units, and with 10000
    // units to the yuan that is ￥15.00, between V01 and V02.
    QCOMPARE(rows, QStringList({"V01|￥20.00", "|￥15.00", "V02|￥12.00"}));
}

void ServicesTest::passwordsAreHashed() {
    // An Argon2 hash text carries its own salt and settings, so a password is checked with
    // verifyPassword and not by hashing it again and comparing texts.
    const QString hash = pd::TDM::hashPassword("Ab12");
    QVERIFY(hash.startsWith("$argon2id$"));
    QVERIFY(hash.size() <= 128);
    QVERIFY(!hash.contains("Ab12"));
    QVERIFY(pd::TDM::verifyPassword("Ab12", hash));
    QVERIFY(!pd::TDM::verifyPassword("ab12", hash));  // case matters
    QVERIFY(!pd::TDM::verifyPassword("", hash));
    QVERIFY(!pd::TDM::verifyPassword("Ab12", "Ab12"));  // a clear-text value never matches
    QVERIFY(!pd::TDM::verifyPassword("", ""));
    // The fixture's password and stored hash are separate constants; this fails if one is changed
    // without the other.
    QVERIFY(pd::TDM::verifyPassword(ShopFixture::kSupervisorPassword, ShopFixture::kSupervisorHash));
}

}  // namespace

// Returns qExec's result, which is 0 when every test passed and otherwise counts the failures.
int runServicesTests(int argc, char** argv) {
    ServicesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_services.moc"
