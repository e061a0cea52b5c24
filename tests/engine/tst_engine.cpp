// The engine under the shop's books: money arithmetic, the Jet statements on SQLite, cursors,
// editing written back, master and detail, and the ways opening a database file can fail.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

#include "data/Clock.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Money.h"
#include "data/Query.h"
#include "data/Schema.h"

using pd::Database;
using pd::DbError;
using pd::Decimal;
using pd::FieldKind;
using pd::Money;
using pd::Query;

namespace {

// The result of parse is dereferenced unchecked, so the text must be a valid amount. Amounts are
// given as text and not as double literals to keep them exact: "12.5" becomes 125000 units of
// 1/10000 yuan.
Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Creates a plain SQLite file that is not one of ours, or garbage bytes.
void writeForeignSqlite(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // The result is a well-formed SQLite file with a single table t. Opening it as a shop database
    // must therefore fail because of what it contains, not because of its format.
    sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace

// Exercises the engine from exact amounts up to opening and backing up database files. Each test
// starts with a newly created database in a temporary directory and one Query, q, attached to it.
// The helpers use short-lived queries of their own, so they can add or read rows without
// disturbing the statement, cursor or pending edit in q. Checks of stored results mostly go
// through scalar, which asks the database again and so sees what was written and not what q holds
// in memory.
class TestEngine : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Members are destroyed in reverse order, so q goes before the database it works on, and dir,
    // which deletes its folder, goes last, when the file in it is closed.
    std::unique_ptr<Database> db;
    std::unique_ptr<Query> q;

    // The same path serves each test in turn, which is why init has to remove the file the
    // previous test left.
    QString dbPath() const { return dir.filePath(QStringLiteral("DSDB.mdb")); }

    void exec(const QString& sql) { db->exec(sql); }

    // A job header in BusinessMain with the amounts given as exact texts.
    void addOpenJob(const QString& code, const char* sum, const char* before,
                    const QString& customer = QString()) {
        // A query of its own keeps q untouched, so tests can add jobs while q is open, as cursor
        // and controlsDisabled do.
        Query t(*db, QStringLiteral("t"));
        // The statement spells :_bBatchcode while the binding below says _bBatchCode, so this
        // helper already relies on parameter names ignoring case. The literal False keeps the job
        // among those that the owing query in moneySums selects.
        t.setSql(QStringLiteral("Insert Into BusinessMain(bBatchCode, cCode, cName, bSumMoney, bBeforePay, "
                                "bAcceptDate, bAcceptTime, cIfChalkItUp) Values(:_bBatchcode, :_cCode, "
                                ":_cName, :_bSumMoney, :_bBeforePay, :_bAcceptDate, :_bAcceptTime, False)"));
        t.bindText(QStringLiteral("_bBatchCode"), code);
        t.bindText(QStringLiteral("_cCode"), customer);
        t.bindText(QStringLiteral("_cName"), QStringLiteral("张三"));
        t.bindMoney(QStringLiteral("_bSumMoney"), yuan(sum));
        t.bindMoney(QStringLiteral("_bBeforePay"), yuan(before));
        // The date and time are fixed because insertSelectByName compares the copied values with
        // exactly these.
        t.bindDate(QStringLiteral("_bAcceptDate"), QDate(2026, 3, 4));
        t.bindText(QStringLiteral("_bAcceptTime"), QStringLiteral("09:05"));
        t.execSql();
    }

    // The same amount goes into bPrice and bMoney without being multiplied by the number: 12.5
    // with a number of 2.5 stores 12.5 in both. Tests that add up bMoney can therefore use the
    // given amounts directly.
    void addLine(const QString& table, const QString& batch, const QString& sCode, const char* money,
                 double number = 1) {
        Query t(*db, QStringLiteral("t"));
        // A parameter can stand for a value but not for a table name, so the table is put into the
        // text with arg.
        t.setSql(QStringLiteral("Insert Into %1(bBatchCode, sCode, sName, bNumber, bPrice, bMoney, bPress, bMemo) "
                                "Values(:_bBatchCode, :_sCode, '胶卷', :_bNumber, :_bPrice, :_bMoney, False, 'm')")
                     .arg(table));
        t.bindText(QStringLiteral("_bBatchCode"), batch);
        t.bindText(QStringLiteral("_sCode"), sCode);
        t.bindDouble(QStringLiteral("_bNumber"), number);
        t.bindMoney(QStringLiteral("_bPrice"), yuan(money));
        t.bindMoney(QStringLiteral("_bMoney"), yuan(money));
        t.execSql();
    }

    // Gives the first column of the first row as text. The marker for no row at all keeps that
    // case apart from a row whose value is empty: Select Month(NULL) gives empty text, not the
    // marker.
    QString scalar(const QString& sql) {
        Query t(*db, QStringLiteral("scalar"));
        t.setSql(sql);
        t.open();
        return t.isEmpty() ? QStringLiteral("<none>") : t.textAt(0, 0);
    }

private slots:
    // Runs before each test function and each data row. The order matters: the old file must be
    // gone because create refuses an existing one, the tables need an open database, and q needs
    // the finished database to attach to.
    void init() {
        QVERIFY(dir.isValid());
        QFile::remove(dbPath());
        db = std::make_unique<Database>();
        db->create(dbPath());
        pd::schema::create(*db, QString());
        q = std::make_unique<Query>(*db, QStringLiteral("Q"));
        pd::clock::useSystem();
    }
    // The query is released before the database it refers to. Closing the database here also lets
    // the next init delete the file.
    void cleanup() {
        q.reset();
        db.reset();
        // A test may have fixed the clock, and that setting lives outside this object, so it would
        // otherwise carry over into later tests.
        pd::clock::useSystem();
    }

    // --- money ---

    void decimalParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shortest");
        QTest::newRow("fraction") << "12.5" << true << "12.5";
        QTest::newRow("blanks around") << " 3 " << true << "3";
        QTest::newRow("negative") << "-5" << true << "-5";
        // A point may open or end the number as long as there is a digit on one side. The text
        // form puts the leading zero back and drops a bare point.
        QTest::newRow("leading point") << ".5" << true << "0.5";
        QTest::newRow("trailing point") << "5." << true << "5";
        QTest::newRow("trailing zeros") << "2.500" << true << "2.5";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("sign only") << "-" << false << "";
        QTest::newRow("exponent") << "1e3" << false << "";
        QTest::newRow("letters") << "abc" << false << "";
        // Refused outright, because guessing between 1 and 1000 would change an amount without
        // notice.
        QTest::newRow("thousands separator") << "1,000" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
    }
    void decimalParse() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, shortest);
        const auto d = Decimal::parse(text);
        QCOMPARE(d.has_value(), ok);
        // The text form is compared for accepted input alone, since a refused text leaves no value
        // to dereference.
        if (ok) QCOMPARE(d->toString(), shortest);
    }

    // Every rounding is to nearest, exact halves to even, done once on exact decimals.
    void moneyRounding_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("surcharge");  // -1: plain product
        QTest::addColumn<qint64>("units");
        // Counted in units, 3 x 2.5 = 7.5, halfway between 7 and 8, and the even neighbour is 8.
        QTest::newRow("2.5 x 0.0003 = 0.00075, half to even up") << "0.0003" << "2.5" << -1 << qint64(8);
        // Here 10001 x 0.5 = 5000.5 units, and the even neighbour lies below. Together with the
        // row above this tells half to even from rounding halves up.
        QTest::newRow("0.5 x 1.0001 = 0.50005, half to even down") << "1.0001" << "0.5" << -1 << qint64(5000);
        QTest::newRow("0.1 x 3 exact") << "0.1" << "3" << -1 << qint64(3000);
        QTest::newRow("negative half to even") << "-0.0003" << "2.5" << -1 << qint64(-8);
        // 100000 units x 3 x 1.15 = 345000 units, which is 34.5 yuan with nothing to round.
        QTest::newRow("express 10 x 3 at 15%") << "10" << "3" << 15 << qint64(345000);
        // The surcharge must be part of the product before rounding. Rounded by itself, half a
        // unit would drop to 0 and give 1 in total, while 1.5 rounded once gives 2.
        QTest::newRow("express 0.0001 x 1 at 50%: 1.5 units") << "0.0001" << "1" << 50 << qint64(2);
        // The whole is 5 x 1.5 = 7.5, which goes to 8. A surcharge of 2.5 rounded separately to 2
        // would give 7.
        QTest::newRow("express 0.0001 x 5 at 50%: 7.5 units") << "0.0001" << "5" << 50 << qint64(8);
        // The whole is 1 x 2.5 = 2.5, which goes to 2. Here separate rounding would err upwards: 1
        // plus 1.5 rounded to 2 makes 3.
        QTest::newRow("express 0.0001 x 1 at 150%: 2.5 units") << "0.0001" << "1" << 150 << qint64(2);
    }
    void moneyRounding() {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(int, surcharge);
        QFETCH(qint64, units);
        const Money p = *Money::parse(price);
        const Decimal n = *Decimal::parse(quantity);
        // A negative surcharge picks the plain product, so 0 would still go through
        // timesWithSurcharge.
        QCOMPARE((surcharge < 0 ? p.times(n) : p.timesWithSurcharge(n, surcharge)).units(), units);
    }

    void moneyParseAndFloat_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::newRow("half unit to even: 0") << "0.00005" << qint64(0);
        QTest::newRow("1.5 units to 2") << "0.00015" << qint64(2);
        QTest::newRow("2.5 units to 2") << "0.00025" << qint64(2);
        // This is 0.51 of a unit. A parser that looked at the fifth decimal alone would see an
        // exact half and round to 0, so the digits after it must count too.
        QTest::newRow("above half") << "0.000051" << qint64(1);
        QTest::newRow("negative 1.5 units") << "-0.00015" << qint64(-2);
        QTest::newRow("blanks") << " 35 " << qint64(350000);
    }
    void moneyParseAndFloat() {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        QCOMPARE(Money::parse(text)->units(), units);
    }

    void moneyFromDouble() {
        QCOMPARE(Money::fromDoubleRounded(0.1).units(), qint64(1000));
        // The double sum is a little above 0.3, and rounding to the nearest unit brings it back to
        // exactly 3000.
        QCOMPARE(Money::fromDoubleRounded(0.1 + 0.2).units(), qint64(3000));
        QCOMPARE(Money::fromDoubleRounded(-12.5).units(), qint64(-125000));
        // Money::parse turns down exponents just as Decimal::parse does in decimalParse.
        QVERIFY(!Money::parse(QStringLiteral("1e3")));
    }

    void moneyFormats_data() {
        // The four text forms differ in sign and grouping: plain keeps up to four decimals, mask
        // adds the yuan sign and two decimals, currency also groups thousands, and fixed2 has two
        // decimals with neither sign nor grouping.
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("fixed2");
        QTest::newRow("whole") << qint64(350000) << "35" << "￥35.00" << "￥35.00" << "35.00";
        QTest::newRow("half yuan") << qint64(125000) << "12.5" << "￥12.50" << "￥12.50" << "12.50";
        QTest::newRow("zero") << qint64(0) << "0" << "￥0.00" << "￥0.00" << "0.00";
        // The minus stands before the currency sign, not between it and the digits.
        QTest::newRow("negative") << qint64(-35000) << "-3.5" << "-￥3.50" << "-￥3.50" << "-3.50";
        QTest::newRow("thousands") << qint64(12345000) << "1234.5" << "￥1234.50" << "￥1,234.50" << "1234.50";
        QTest::newRow("negative thousands") << qint64(-12345000) << "-1234.5" << "-￥1234.50" << "-￥1,234.50" << "-1234.50";
        // The plain form must keep the last unit, -3.0001, although the three forms with two
        // decimals round it away.
        QTest::newRow("four decimals") << qint64(-30001) << "-3.0001" << "-￥3.00" << "-￥3.00" << "-3.00";
        // Shown as a clerk counts: half a fen away from zero (0.025 shows 0.03).
        QTest::newRow("half a fen shows one fen") << qint64(50) << "0.005" << "￥0.01" << "￥0.01" << "0.01";
        QTest::newRow("0.015 up") << qint64(150) << "0.015" << "￥0.02" << "￥0.02" << "0.02";
        // 250 units are 2.5 fen and show as 3. Arithmetic would round the same half to the even 2,
        // so display cannot reuse that rounding.
        QTest::newRow("0.025 up, not to even") << qint64(250) << "0.025" << "￥0.03" << "￥0.03" << "0.03";
        QTest::newRow("0.525 up, not to even") << qint64(5250) << "0.525" << "￥0.53" << "￥0.53" << "0.53";
        QTest::newRow("0.535 up") << qint64(5350) << "0.535" << "￥0.54" << "￥0.54" << "0.54";
        // 5249 units are 52.49 fen, just short of the half, so it shows 52.
        QTest::newRow("just below half a fen down") << qint64(5249) << "0.5249" << "￥0.52" << "￥0.52" << "0.52";
        QTest::newRow("above the half rounds up, not truncated") << qint64(5251) << "0.5251" << "￥0.53"
                                                                 << "￥0.53" << "0.53";
        QTest::newRow("below a fen rounds up to one") << qint64(99) << "0.0099" << "￥0.01" << "￥0.01" << "0.01";
        // At -0.4 fen the amount shows as zero. The sign has to be decided after rounding, or it
        // would read as minus 0.00.
        QTest::newRow("negative below half a fen shows no sign") << qint64(-40) << "-0.004" << "￥0.00"
                                                                 << "￥0.00" << "0.00";
        QTest::newRow("negative half a fen away from zero") << qint64(-5250) << "-0.525" << "-￥0.53"
                                                            << "-￥0.53" << "-0.53";
        // The unit count is far beyond 32 bits, and the currency form needs three separators, so
        // this row checks both the width of the arithmetic and repeated grouping.
        QTest::newRow("millions") << qint64(12345678900000) << "1234567890" << "￥1234567890.00"
                                  << "￥1,234,567,890.00" << "1234567890.00";
    }
    void moneyFormats() {
        QFETCH(qint64, units);
        QFETCH(QString, plain);
        QFETCH(QString, mask);
        QFETCH(QString, currency);
        QFETCH(QString, fixed2);
        // The amount is built from units and not from text, so a failure here points at the
        // formatting and not at the parser.
        const Money m = Money::fromUnits(units);
        QCOMPARE(m.toPlainText(), plain);
        QCOMPARE(m.toMask(), mask);
        QCOMPARE(m.toCurrency(), currency);
        QCOMPARE(m.toFixed2(), fixed2);
    }

    void decimalRoundedToWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("whole");
        // An exact half goes to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4. At
        // 2.51 the half is passed and the result is 3.
        QTest::newRow("2.5 to 2") << "2.5" << qint64(2);
        QTest::newRow("3.5 to 4") << "3.5" << qint64(4);
        QTest::newRow("2.51 to 3") << "2.51" << qint64(3);
        // Half to even works alike on both sides of zero. Rounding halves down towards minus
        // infinity would give -3.
        QTest::newRow("-2.5 to -2") << "-2.5" << qint64(-2);
    }
    void decimalRoundedToWhole() {
        QFETCH(QString, text);
        QFETCH(qint64, whole);
        QCOMPARE(Decimal::parse(text)->roundedToWhole(), whole);
    }

    // --- the Jet dialect ---

    // INSERT ... SELECT without a target list fills the columns of the same names, never by
    // position: the archive has more columns, in another order.
    void insertSelectByName() {
        addOpenJob(QStringLiteral("1001"), "35", "10", QStringLiteral("C01"));
        // These marks go into columns late in the select list, where a copy by position would most
        // likely show itself as text in the wrong field.
        exec(QStringLiteral("UPDATE BusinessMain SET bMemo='急件', syname='李四'"));
        q->setSql(QStringLiteral("Insert Into BusinessMainBAK Select bBatchCode,cCode,cName,cPriceType,cDiscount,"
                                 "cIfChalkItUp,bAcceptDate,bAcceptTime,bGetTime,bSumMoney,bBeforePay,oCode,bMemo,"
                                 "bHint,cjname,jfname,dnname,syname From BusinessMain Where bBatchCode=:_bBatchCode"));
        q->bindText(QStringLiteral("_bBatchCode"), QStringLiteral("1001"));
        q->execSql();
        QCOMPARE(q->rowsAffected(), 1);
        q->setSql(QStringLiteral("Select * From BusinessMainBAK"));
        q->open();
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->text("bBatchCode"), QStringLiteral("1001"));
        QCOMPARE(q->text("cCode"), QStringLiteral("C01"));
        QCOMPARE(q->money("bSumMoney"), yuan("35"));
        QCOMPARE(q->money("bBeforePay"), yuan("10"));
        QCOMPARE(q->text("bMemo"), QStringLiteral("急件"));
        QCOMPARE(q->text("syname"), QStringLiteral("李四"));
        QCOMPARE(q->text("bAcceptTime"), QStringLiteral("09:05"));
        QCOMPARE(q->date("bAcceptDate"), QDate(2026, 3, 4));
        QCOMPARE(q->text("bPay"), QStringLiteral("0"));  // not copied: the column's default

        // Lines: SELECT * of the pending lines names every column but the row key.
        addLine(QStringLiteral("BusinessSec_Temp"), QStringLiteral("1001"), QStringLiteral("T01"), "12.5", 2.5);
        // This row takes the first key in BusinessSec. If the copy carried over the key of the
        // pending line as well, the two would collide.
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("999"), QStringLiteral("X"), "1");  // takes _index 1
        q->setSql(QStringLiteral("Insert Into BusinessSec Select * From BusinessSec_Temp"));
        q->execSql();
        // The filter on 1001 keeps the line of batch 999 out of the count.
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessSec Where bBatchCode='1001'")), QStringLiteral("1"));
        QCOMPARE(scalar(QStringLiteral("Select bNumber From BusinessSec Where bBatchCode='1001'")), QStringLiteral("2.5"));
        QCOMPARE(scalar(QStringLiteral("Select bMemo From BusinessSec Where bBatchCode='1001'")), QStringLiteral("m"));

        // Qualified names and a string literal inside the statement.
        q->setSql(QStringLiteral("Insert Into BusinessSecBAK Select s.bBatchCode, s.sCode, s.bMoney From BusinessSec s "
                                 "Where s.sName='胶卷, 彩色' Or s.bBatchCode=:_bBatchCode"));
        // Both lines have the name 胶卷, so the longer literal in the statement matches neither, and
        // the copied row is found through the bound batch number. The comma in that literal must
        // not split the statement.
        q->bindText(QStringLiteral("_bBatchCode"), QStringLiteral("1001"));
        q->execSql();
        QCOMPARE(scalar(QStringLiteral("Select sCode From BusinessSecBAK")), QStringLiteral("T01"));
        QCOMPARE(scalar(QStringLiteral("Select bMoney From BusinessSecBAK")), QStringLiteral("12.5"));
    }

    // Sums of money are exact and read as money, so 0.1 + 0.2 is 0.3 and owing tests hold.
    void moneySums() {
        // Customer A's two jobs add up to 1000 + 2000 = 3000 units, the same as B's one job. Any
        // binary error in the sum would break the tie and change the results below.
        addOpenJob(QStringLiteral("1"), "0.1", "0", QStringLiteral("A"));
        addOpenJob(QStringLiteral("2"), "0.2", "0", QStringLiteral("A"));
        addOpenJob(QStringLiteral("3"), "0.3", "0.3", QStringLiteral("B"));
        q->setSql(QStringLiteral("SELECT cCode, Sum(bSumMoney) AS TotalMoney"));
        // addSql has to keep its pieces apart, since none of them ends or begins with a blank. The
        // last piece also shows that a closing semicolon is accepted.
        q->addSql(QStringLiteral("FROM BusinessMain"));
        q->addSql(QStringLiteral("GROUP BY cCode"));
        q->addSql(QStringLiteral("ORDER BY Sum(bSumMoney) DESC;"));
        q->open();
        QCOMPARE(q->fieldKind(q->fieldIndex(QStringLiteral("TotalMoney"))), FieldKind::Money);
        // Rows of a grouped result have no single table row behind them, so editing must be off.
        QVERIFY(!q->canModify());
        QCOMPARE(q->recordCount(), 2);
        QCOMPARE(q->text("cCode"), QStringLiteral("B"));  // ties broken below
        // Moving to A by name makes the next checks hold whichever of the two tied rows stands
        // first, and the lower-case a shows that locate ignores case.
        q->locate(QStringLiteral("cCode"), QStringLiteral("a"));
        QCOMPARE(q->text("TotalMoney"), QStringLiteral("0.3"));
        QCOMPARE(q->money("TotalMoney"), yuan("0.3"));
        QCOMPARE(q->value("TotalMoney").value<Money>(), yuan("0.3"));

        q->setSql(QStringLiteral("Select Sum(bSumMoney) From BusinessMain"));
        q->open();
        // Without an alias the column is addressed by index, and it must still count as money, or
        // the total would read as 6000.
        QCOMPARE(q->fieldKind(0), FieldKind::Money);
        QCOMPARE(q->textAt(0, 0), QStringLiteral("0.6"));

        // Owing: total + prepay compared with exact integers.
        q->setSql(QStringLiteral("Select * From BusinessMain Where (cIfChalkItUp=False) And (bSumMoney>bBeforePay) "
                                 "Order By bBatchCode"));
        q->open();
        // Job 3 is fully paid, 3000 against 3000, and drops out of the strict comparison. Jobs 1
        // and 2 remain.
        QCOMPARE(q->recordCount(), 2);
        q->setSql(QStringLiteral("Select * From BusinessMain Where bSumMoney-bBeforePay=:_bSumMoney"));
        // The zero is bound as money because the parameter bears an amount's name, and other kinds
        // of value are refused for such names.
        q->bindMoney(QStringLiteral("_bSumMoney"), Money::zero());
        q->open();
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->text("bBatchCode"), QStringLiteral("3"));
    }

    // Date() is today on the program's clock, not UTC; SQLite's date(x, ...) still works.
    void dateFunctions_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // One moment lies just before local midnight and the other just after it. If Date() used
        // UTC, at least one of the rows would fail in a zone some hours away from UTC.
        const QDateTime lateEvening(QDate(2026, 3, 4), QTime(23, 59, 59));
        const QDateTime earlyMorning(QDate(2026, 3, 5), QTime(0, 0, 1));
        QTest::newRow("Date() one second before midnight") << lateEvening << "Select Date()" << "2026-03-04";
        QTest::newRow("Date() just after midnight") << earlyMorning << "Select Date()" << "2026-03-05";
        QTest::newRow("Now()") << lateEvening << "Select Now()" << "2026-03-04 23:59:59";
        QTest::newRow("Month(Date())") << earlyMorning << "Select Month(Date())" << "3";
        QTest::newRow("Day(Date())") << earlyMorning << "Select Day(Date())" << "5";
        QTest::newRow("Year of a date-time") << earlyMorning << "Select Year('2025-12-31 10:00:00')" << "2025";
        // With arguments the call must go through to SQLite's own date function, which steps over
        // the end of the month from January 31 to February 1.
        QTest::newRow("sqlite date with arguments") << earlyMorning << "Select date('2026-01-31', '+1 day')" << "2026-02-01";
        QTest::newRow("Month of empty") << earlyMorning << "Select Month(NULL)" << "";
    }
    void dateFunctions() {
        QFETCH(QDateTime, now);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // Date() and Now() read this clock, so it is set before the statement runs. The cleanup
        // puts the system clock back.
        pd::clock::setFixed(now);
        QCOMPARE(scalar(sql), expected);
    }

    void birthdayQueries() {
        pd::clock::setFixed(QDateTime(QDate(2026, 7, 9), QTime(8, 0)));
        // Against July 9 the four customers cover both parts matching, the month alone, the day
        // alone and no birthday at all. C4 must simply not match, without making the statement
        // fail.
        exec(QStringLiteral("INSERT INTO Customer(cCode, cName, cBirthday) VALUES "
                            "('C1','今天','1990-07-09'), ('C2','本月','1985-07-20'), ('C3','别月','1990-08-09'), "
                            "('C4','无','')"));
        q->setSql(QStringLiteral("Select * From Customer Where month(cbirthday) = Month(Date()) and day(cbirthday) = day(Date())"));
        q->open();
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->text("cName"), QStringLiteral("今天"));
        q->setSql(QStringLiteral("Select * From Customer Where month(cbirthday) = Month(Date()) Order By Day(cbirthday)"));
        q->open();
        QCOMPARE(q->recordCount(), 2);
        // The order is by day of the month, 9 and then 20, so the last row is C2.
        q->last();
        QCOMPARE(q->text("cCode"), QStringLiteral("C2"));
        q->setSql(QStringLiteral("Select * From Customer Where cCode='C4'"));
        q->open();
        QVERIFY(q->isNull("cBirthday"));  // a birthday left as '' is empty
        QVERIFY(!q->value("cBirthday").isValid());
        QCOMPARE(q->date("cBirthday"), QDate());
    }

    // Codes are found without regard to letter case, with = on a bound value and with LIKE.
    void caseInsensitiveText_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("param");  // bound to :_cCode when not empty
        QTest::addColumn<int>("rows");
        QTest::newRow("= bound upper") << "Select * From Customer Where cCode=:_cCode" << "VIP01" << 1;
        QTest::newRow("= bound mixed") << "Select * From Customer Where cCode=:_cCode" << "Vip01" << 1;
        QTest::newRow("= literal") << "Select * From Customer Where cCode='VIP01'" << "" << 1;
        // The pattern is matched inside the stored vip01, so the wildcards must work along with
        // the disregard for case.
        QTest::newRow("LIKE bound") << "Select * From Customer Where cCode Like :_cCode" << "%IP0%" << 1;
        QTest::newRow("LIKE literal") << "Select * From Customer Where cName Like '%SMITH%'" << "" << 1;
        QTest::newRow("other code") << "Select * From Customer Where cCode=:_cCode" << "vip02" << 0;
    }
    void caseInsensitiveText() {
        QFETCH(QString, sql);
        QFETCH(QString, param);
        QFETCH(int, rows);
        exec(QStringLiteral("INSERT INTO Customer(cCode, cName) VALUES ('vip01', 'John Smith')"));
        q->setSql(sql);
        // Some rows have no parameter, and binding a name the statement does not contain is an
        // error, so those skip the call.
        if (!param.isEmpty()) q->bindText(QStringLiteral("_cCode"), param);
        q->open();
        QCOMPARE(q->recordCount(), rows);
        if (rows) QVERIFY(q->locate(QStringLiteral("ccode"), QStringLiteral("VIP01")));
    }

    void parameters_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("bind");  // names bound, in order, each to "1001"
        QTest::addColumn<QString>("error");     // fragment of the DbError; empty: works
        QTest::newRow("same name twice")
            << "Select * From BusinessMain Where bBatchCode=:_bBatchCode Or cCode=:_bBatchCode"
            << QStringList{"_bBatchCode"} << "";
        // The statement and the binding use three different spellings, and a single bind call must
        // fill both places.
        QTest::newRow("case-varying spellings are one parameter")
            << "Select * From BusinessMain Where bBatchCode=:_bBatchcode Or cCode=:_BBATCHCODE"
            << QStringList{"_bBatchCode"} << "";
        QTest::newRow("bound with colon") << "Select * From BusinessMain Where bBatchCode=:_bBatchCode"
                                          << QStringList{":_bBatchCode"} << "";
        QTest::newRow("detail parameter without prefix") << "Select * From BusinessSec Where bBatchCode=:bBatchCode"
                                                         << QStringList{"bBatchCode"} << "";
        QTest::newRow("unbound parameter") << "Select * From BusinessMain Where bBatchCode=:_bBatchCode And cCode=:_cCode"
                                           << QStringList{"_bBatchCode"} << "_cCode";
        QTest::newRow("name not in the statement") << "Select * From BusinessMain Where bBatchCode=:_bBatchCode"
                                                   << QStringList{"_bBatchCode", "_cCode"} << "_cCode";
        // The time literal contains a colon followed by digits. Were 30 taken for a parameter, the
        // second binding would succeed and no error would be raised.
        QTest::newRow("colon inside a literal is text") << "Select * From BusinessMain Where bAcceptTime<>'10:30' And bBatchCode=:_b"
                                                        << QStringList{"_b", "30"} << "30";
        // Binding the start date must not satisfy the end date as well. The open has to fail and
        // name the one left out, with its trailing underscore.
        QTest::newRow("date range names differ by trailing _")
            << "Select * From BusinessMain Where bAcceptDate>=:_bAcceptDate And bAcceptDate<=:_bAcceptDate_"
            << QStringList{"_bAcceptDate"} << "_bAcceptDate_";
    }
    void parameters() {
        QFETCH(QString, sql);
        QFETCH(QStringList, bind);
        QFETCH(QString, error);
        addOpenJob(QStringLiteral("1001"), "5", "0");
        q->setSql(sql);
        QString message;
        // The two kinds of mistake surface at different moments: a missing binding cannot be known
        // before the open, so both calls are covered and the message is checked afterwards.
        try {
            for (const QString& n : bind) q->bindText(n, QStringLiteral("1001"));
            q->open();
        } catch (const DbError& e) {
            message = e.message();
        }
        if (error.isEmpty()) {
            QCOMPARE(message, QString());
            QVERIFY(q->isOpen());
        } else {
            QVERIFY2(message.contains(error), qPrintable(message));
            QVERIFY(!q->isOpen());
        }
    }

    void parameterNamesOnce() {
        q->setSql(QStringLiteral("Update Service Set sNumber=sNumber-:_sNumber Where sCode=:_sCode Or sCode=:_SCODE"));
        // The list follows the order in which names first appear and keeps that first spelling, so
        // the later _SCODE counts as _sCode.
        QCOMPARE(q->parameterNames(), (QStringList{"_sNumber", "_sCode"}));
    }

    // An amount never travels as a float, nor as a text or whole number that the column would
    // take for 1/10000 yuan.
    void moneyOnlyAsMoney_data() {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("refused");
        for (const char* n : {"_bSumMoney", "_bPay", "_aSumMoney", "_pMoney", "_bReturnMoney_", ":_bbeforepay",
                              "_cAddUpMoney", "_sNormalVIPPrice"})
            QTest::newRow(n) << QString::fromLatin1(n) << "double" << true;
        QTest::newRow("_bMoney as text") << "_bMoney" << "text" << true;
        // A whole number looks harmless but would be read as units: 2 would mean 0.0002 yuan.
        QTest::newRow("_bPrice as whole number") << "_bPrice" << "int" << true;
        QTest::newRow("_bPay as a flag") << "_bPay" << "flag" << true;
        QTest::newRow("_aSumMoney as a date") << "_aSumMoney" << "date" << true;
        QTest::newRow("_bIfOpenNation as a flag") << "_bIfOpenNation" << "flag" << false;
        QTest::newRow("_bPrice as money") << "_bPrice" << "money" << false;
        QTest::newRow("_bNumber is a quantity") << "_bNumber" << "double" << false;
        QTest::newRow("_cDiscount") << "_cDiscount" << "double" << false;
    }
    void moneyOnlyAsMoney() {
        QFETCH(QString, param);
        QFETCH(QString, how);
        QFETCH(bool, refused);
        // The colon is already in the statement text, so it is removed from the name there. The
        // bind calls get the original form, which has to be recognised with or without the colon.
        const QString name = param.startsWith(u':') ? param.mid(1) : param;
        q->setSql(QStringLiteral("Select :%1").arg(name));
        bool threw = false;
        try {
            if (how == u"double") q->bindDouble(param, 1.5);
            else if (how == u"text") q->bindText(param, QStringLiteral("1.5"));
            else if (how == u"int") q->bindInt(param, 2);
            else if (how == u"flag") q->bindFlag(param, true);
            else if (how == u"date") q->bindDate(param, QDate(2026, 3, 17));
            else q->bindMoney(param, yuan("1.5"));
        } catch (const DbError&) {
            threw = true;
        }
        QCOMPARE(threw, refused);
        // Just the money case is opened, to show that a bare parameter without any column behind
        // it still comes back as 1.5 and not as 15000.
        if (!refused && how == u"money") {
            q->open();
            QCOMPARE(q->textAt(0, 0), QStringLiteral("1.5"));  // an amount reads as an amount
        }
    }

    void setDoubleOnMoneyRefused() {
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("1"), QStringLiteral("T"), "2");
        q->setSql(QStringLiteral("Select * From BusinessSec"));
        q->open();
        // The column's kind decides, not the value: 2.5 is exact as a double and is refused
        // nonetheless, while the same call on the quantity below is accepted.
        QVERIFY_THROWS_EXCEPTION(DbError, q->setDouble(QStringLiteral("bMoney"), 2.5));
        q->setDouble(QStringLiteral("bNumber"), 2.5);
        q->setMoney(QStringLiteral("bMoney"), yuan("2.5"));
        q->post();
        QCOMPARE(scalar(QStringLiteral("Select bMoney From BusinessSec")), QStringLiteral("2.5"));
        // Stored as whole ten-thousandths; joined to text it reads in yuan.
        QCOMPARE(scalar(QStringLiteral("Select typeof(bMoney) || ':' || bMoney From BusinessSec")),
                 QStringLiteral("integer:2.5"));
        // Query shows amounts in yuan, so the stored form can be seen only by asking SQLite
        // directly on the same connection: 2.5 yuan is 25000.
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db->handle(), "SELECT bMoney FROM BusinessSec", -1, &raw, nullptr);
        QCOMPARE(sqlite3_step(raw), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int64(raw, 0), qint64(25000));
        // An unfinished statement would keep SQLite from fully closing the connection in cleanup.
        sqlite3_finalize(raw);
    }

    // --- reading fields ---

    void readingForms_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        // A zero must read as 0 and not be mistaken for an empty field.
        QTest::newRow("zero integer") << "sPress" << "0" << QVariant(qint64(0));
        QTest::newRow("integer") << "sNumber" << "35" << QVariant(qint64(35));
        QTest::newRow("money whole") << "sNormalPrice" << "35" << QVariant::fromValue(yuan("35"));
        QTest::newRow("money fraction") << "sMemberPrice" << "12.5" << QVariant::fromValue(yuan("12.5"));
        // The insert below gives no value for sTradePrice or for sMemo, so these two rows check
        // what the columns get by themselves: zero as money, and empty text that is still a valid
        // value.
        QTest::newRow("money zero") << "sTradePrice" << "0" << QVariant::fromValue(Money::zero());
        QTest::newRow("flag") << "sDecimal" << "True" << QVariant(true);
        QTest::newRow("text") << "sName" << "彩卷" << QVariant(QStringLiteral("彩卷"));
        QTest::newRow("empty memo") << "sMemo" << "" << QVariant(QString(""));
    }
    void readingForms() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        // This statement goes to the database as written, so the amounts have to be given in
        // units: 350000 is 35 yuan and 125000 is 12.5.
        exec(QStringLiteral("INSERT INTO Service(sCode, sName, sNumber, sPress, sNormalPrice, sMemberPrice, sDecimal) "
                            "VALUES ('T01', '彩卷', 35, 0, 350000, 125000, 1)"));
        q->setSql(QStringLiteral("Select * From Service"));
        q->open();
        QCOMPARE(q->text(field), text);
        QCOMPARE(q->value(field), value);
        QCOMPARE(q->textAt(0, q->fieldIndex(field)), text);
        QCOMPARE(q->text(field.toUpper()), text);  // names without regard to case
    }

    void readingDatesAndEmpty() {
        // The amount is NULL by name and bGetTime by omission, so the checks below cover both ways
        // in which a field ends up empty.
        exec(QStringLiteral("INSERT INTO Hint(bBatchCode, bAcceptTime, bSumMoney) VALUES ('7', '2026-03-04 09:05:00', NULL)"));
        exec(QStringLiteral("INSERT INTO UseLog(oCode, lDate, lLoginTime) VALUES ('01', '2026-03-04', '08:30')"));
        q->setSql(QStringLiteral("Select * From Hint"));
        q->open();
        QCOMPARE(q->dateTime("bAcceptTime"), QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
        QCOMPARE(q->value("bAcceptTime").toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
        QVERIFY(q->isNull("bGetTime"));
        // An empty field gives an invalid variant through value, while the typed readers give a
        // neutral result: empty text, zero or false. Callers that must tell empty from zero need
        // isNull or value.
        QVERIFY(!q->value("bGetTime").isValid());
        QCOMPARE(q->text("bGetTime"), QString());
        QCOMPARE(q->money("bSumMoney"), Money::zero());
        QCOMPARE(q->integer("bSumMoney"), 0);
        QCOMPARE(q->flag("bSumMoney"), false);
        // A misspelt field name must raise an error. Read as empty, it would look just like a
        // field without a value.
        QVERIFY_THROWS_EXCEPTION(DbError, q->text(QStringLiteral("noSuchField")));
        // An empty first column must come back as empty text, neither as the marker for no row nor
        // as the x beside it.
        QCOMPARE(scalar(QStringLiteral("Select '' AS e, 'x' AS f")), QString(""));  // empty text first

        q->setSql(QStringLiteral("Select * From UseLog Where lDate=:_lDate"));
        q->bindDate(QStringLiteral("_lDate"), QDate(2026, 3, 4));
        q->open();
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->text("lDate"), QStringLiteral("2026-03-04"));
        QCOMPARE(q->value("lDate"), QVariant(QDate(2026, 3, 4)));
        QCOMPARE(q->text("lLoginTime"), QStringLiteral("08:30"));
        // The kinds come from how the columns were declared: a row key and a time kept as text are
        // told apart from plain numbers and texts.
        QCOMPARE(q->fieldKind(q->fieldIndex(QStringLiteral("_index"))), FieldKind::AutoNumber);
        QCOMPARE(q->fieldKind(q->fieldIndex(QStringLiteral("lLoginTime"))), FieldKind::TimeText);
        QCOMPARE(q->fieldSize(q->fieldIndex(QStringLiteral("oCode"))), 2);

        // A quantity with no whole value is a conversion error, not a wild stock change.
        exec(QStringLiteral("INSERT INTO BusinessSec(bBatchCode, bNumber) VALUES ('9', 1e999)"));
        q->setSql(QStringLiteral("Select * From BusinessSec"));
        q->open();
        // SQLite reads 1e999 as infinity, which no integer can hold, so the conversion must throw
        // and not hand back some arbitrary number.
        QVERIFY_THROWS_EXCEPTION(pd::ConversionError, q->integer(QStringLiteral("bNumber")));
    }

    void cursor() {
        q->setSql(QStringLiteral("Select * From BusinessMain Order By bBatchCode"));
        q->open();
        QVERIFY(q->isEmpty());
        QVERIFY(q->eof());
        // With no rows the cursor is at -1 and the end is reached at once, so a loop that tests
        // eof never enters its body.
        QCOMPARE(q->currentRow(), -1);
        QCOMPARE(q->text("bBatchCode"), QString());  // empty reads as empty
        addOpenJob(QStringLiteral("1"), "1", "0");
        addOpenJob(QStringLiteral("2"), "2", "0");
        addOpenJob(QStringLiteral("3"), "3", "0");
        // Opening a query that is already open runs its statement again, which is how the three
        // new jobs become visible.
        q->open();
        QStringList seen;
        for (q->first(); !q->eof(); q->next()) seen << q->text("bBatchCode");
        QCOMPARE(seen, (QStringList{"1", "2", "3"}));
        // Running off the end sets eof but leaves the cursor on the last row, index 2, so the
        // query still has a current row after a full walk.
        QCOMPARE(q->currentRow(), 2);
        seen.clear();
        for (q->last(); !q->bof(); q->prior()) seen << q->text("bBatchCode");
        QCOMPARE(seen, (QStringList{"3", "2", "1"}));
        QVERIFY(q->locate(QStringLiteral("bSumMoney"), QVariant::fromValue(yuan("2"))));
        QCOMPARE(q->currentRow(), 1);
        // A search without a match returns false and must leave the cursor where it was, since
        // callers may go on using the current row.
        QVERIFY(!q->locate(QStringLiteral("bBatchCode"), QStringLiteral("9")));
        QCOMPARE(q->currentRow(), 1);
    }

    // --- editing written back ---

    void editPostDelete() {
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("1"), QStringLiteral("T1"), "1");
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("1"), QStringLiteral("T2"), "2");
        q->setSql(QStringLiteral("Select * From BusinessSec Where bBatchCode=:_b Order By sCode"));
        q->bindText(QStringLiteral("_b"), QStringLiteral("1"));
        q->open();
        QVERIFY(q->canModify());
        QCOMPARE(q->fieldIndex(QStringLiteral("__pd_rowid")), -1);  // the rowid stays hidden
        // The spies are attached after the open, so they count just the signals caused by the
        // editing below.
        QSignalSpy values(q.get(), &Query::rowValuesChanged);
        QSignalSpy inserted(q.get(), &Query::rowInserted);
        QSignalSpy removed(q.get(), &Query::rowRemoved);

        q->edit();
        q->setText(QStringLiteral("bMemo"), QStringLiteral("改"));
        // Text set on a numeric column is converted to a number.
        q->setText(QStringLiteral("bNumber"), QStringLiteral("3"));
        QCOMPARE(q->state(), Query::State::Edit);
        QCOMPARE(q->text("bMemo"), QStringLiteral("改"));
        q->post();
        QCOMPARE(q->state(), Query::State::Browse);
        // Two fields were set and one post was made. The count is a lower bound, so more signals
        // for the same row are allowed.
        QVERIFY(values.count() >= 3);
        // The quantity is stored as a real number, and SQLite writes a real joined to text with
        // its decimal, hence 3.0.
        QCOMPARE(scalar(QStringLiteral("Select bMemo || bNumber From BusinessSec Where sCode='T1'")), QStringLiteral("改3.0"));

        q->append();
        // The new row is announced and counted at once, before the post, while the table itself
        // still holds two lines.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(q->recordCount(), 3);
        q->setText(QStringLiteral("bBatchCode"), QStringLiteral("1"));
        q->setText(QStringLiteral("sCode"), QStringLiteral("T3"));
        q->setValue(QStringLiteral("bMoney"), QVariant::fromValue(yuan("9.9")));
        q->post();
        QVERIFY(q->integer("_index") > 2);  // re-read: the row key the table gave it
        QCOMPARE(q->text("bPress"), QStringLiteral("False"));  // the column default
        // The amounts are 1, 2 and 9.9. The edit of T1 changed its quantity and left its amount
        // alone.
        QCOMPARE(scalar(QStringLiteral("Select Sum(bMoney) From BusinessSec")), QStringLiteral("12.9"));

        q->insert();
        q->cancel();
        // Cancelling a new row takes it out of the list again and says so by a signal. The
        // deletion further down therefore brings this count to 2.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(q->recordCount(), 3);

        q->first();
        q->deleteRow();
        QCOMPARE(removed.count(), 2);
        QCOMPARE(q->recordCount(), 2);
        // After the deletion of T1 the cursor stands on the row that moved into its place, T2, and
        // the edit that follows applies to that one.
        QCOMPARE(q->text("sCode"), QStringLiteral("T2"));
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessSec")), QStringLiteral("2"));

        // Moving posts a pending edit.
        q->setText(QStringLiteral("bMemo"), QStringLiteral("auto"));
        // No call to edit came before the setText above: setting a field starts the edit, and
        // leaving the row writes it to the table.
        q->next();
        QCOMPARE(scalar(QStringLiteral("Select bMemo From BusinessSec Where sCode='T2'")), QStringLiteral("auto"));
    }

    // Hint has no row key column: rows are written back by SQLite's rowid.
    void editTableWithoutIndex() {
        exec(QStringLiteral("INSERT INTO Hint(bBatchCode, cName) VALUES ('1','a'), ('2','b')"));
        q->setSql(QStringLiteral("Select * From Hint Order By bBatchCode"));
        q->open();
        QVERIFY(q->canModify());
        q->last();
        q->edit();
        q->setDateTime(QStringLiteral("bGetTime"), QDateTime(QDate(2026, 3, 4), QTime(16, 0)));
        q->post();
        // Date and time are stored as one text, with the seconds written out even when they are
        // zero.
        QCOMPARE(scalar(QStringLiteral("Select bGetTime From Hint Where bBatchCode='2'")), QStringLiteral("2026-03-04 16:00:00"));
        q->first();
        q->deleteRow();
        // Joining the remaining batch numbers shows which row survived as well as how many, so the
        // deletion of a wrong row would be caught.
        QCOMPARE(scalar(QStringLiteral("Select group_concat(bBatchCode) From Hint")), QStringLiteral("2"));
    }

    void failedPostKeepsTheEdit() {
        addOpenJob(QStringLiteral("1"), "1", "0");
        addOpenJob(QStringLiteral("2"), "1", "0");
        q->setSql(QStringLiteral("Select * From BusinessMain Order By bBatchCode"));
        q->open();
        q->edit();
        q->setText(QStringLiteral("bBatchCode"), QStringLiteral("2"));  // unique: refused
        QVERIFY_THROWS_EXCEPTION(DbError, q->post());
        // The rejected edit stays open with its values, so the user can correct them and post
        // again or give up with cancel.
        QCOMPARE(q->state(), Query::State::Edit);
        q->cancel();
        QCOMPARE(q->text("bBatchCode"), QStringLiteral("1"));
        // Text that is no amount is stopped when the field is set, before any statement reaches
        // the database.
        QVERIFY_THROWS_EXCEPTION(pd::ConversionError, q->setText(QStringLiteral("bSumMoney"), QStringLiteral("abc")));
    }

    void controlsDisabled() {
        addOpenJob(QStringLiteral("1"), "1", "0");
        addOpenJob(QStringLiteral("2"), "1", "0");
        q->setSql(QStringLiteral("Select * From BusinessMain"));
        QSignalSpy reset(q.get(), &Query::layoutReset);
        QSignalSpy moved(q.get(), &Query::currentRowChanged);
        // From here on the query works as usual but sends no signals, so a long walk does not
        // redraw views at each step.
        q->disableControls();
        q->open();
        q->next();
        QCOMPARE(reset.count(), 0);
        QCOMPARE(moved.count(), 0);
        q->enableControls();
        // Whatever happened in between is reported as a single reset, so listeners must read the
        // whole state anew and cannot count on one signal for each step.
        QCOMPARE(reset.count(), 1);
        q->first();
        // One signal came from enabling the controls, for the move made while they were off, and
        // one from first.
        QCOMPARE(moved.count(), 2);

        // Refreshing keeps the cursor on its row and shows rows written meanwhile.
        q->last();
        const QString code = q->text("bBatchCode");
        // The row is written through another query, so q cannot know of it before the refresh.
        addOpenJob(QStringLiteral("0"), "1", "0");
        q->refresh();
        QCOMPARE(q->recordCount(), 3);
        // The current row is recognised by its content and not by its position, because the new
        // row may shift the others.
        QCOMPARE(q->text("bBatchCode"), code);
        QCOMPARE(reset.count(), 2);
    }

    // The detail's bBatchCode follows the master's current row.
    void masterDetail() {
        addOpenJob(QStringLiteral("1"), "1", "0");
        addOpenJob(QStringLiteral("2"), "1", "0");
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("1"), QStringLiteral("A"), "1");
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("2"), QStringLiteral("B"), "1");
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("2"), QStringLiteral("C"), "1");
        Query detail(*db, QStringLiteral("BusinessSec_"));
        detail.setSql(QStringLiteral("Select * From BusinessSec Where bBatchCode=:bBatchCode Order By sCode"));
        // From here the detail fills its parameter bBatchCode from the master's field of the same
        // name, and it stays closed because the master has no row yet.
        detail.setMaster(q.get());
        QVERIFY(!detail.isOpen());
        q->setSql(QStringLiteral("Select * From BusinessMain Order By bBatchCode"));
        q->open();
        // Opening the master opens the detail, without a call on the detail itself.
        QVERIFY(detail.isOpen());
        QCOMPARE(detail.recordCount(), 1);
        q->next();
        // Job 1 has one line and job 2 has two, so the count shows that the detail was run again
        // with the new number.
        QCOMPARE(detail.recordCount(), 2);
        QCOMPARE(detail.text("sCode"), QStringLiteral("B"));
        q->setCurrentRow(0);
        QCOMPARE(detail.text("sCode"), QStringLiteral("A"));
        // A walk over the master with its controls disabled leaves the detail alone until the
        // controls come back.
        q->disableControls();
        q->next();
        QCOMPARE(detail.text("sCode"), QStringLiteral("A"));
        // The detail catches up in one go with the row where the master now stands, and rows
        // passed on the way cost no query.
        q->enableControls();
        QCOMPARE(detail.recordCount(), 2);
        QCOMPARE(detail.text("sCode"), QStringLiteral("B"));
        q->close();
        QVERIFY(!detail.isOpen());
        // This master opens without rows, so there is no number to follow and the detail must stay
        // closed and not show lines of an earlier job.
        q->setSql(QStringLiteral("Select * From BusinessMain Where bBatchCode='none'"));
        q->open();
        QVERIFY(!detail.isOpen());
        // A master without the serial number still opens; the detail has nothing to show.
        q->setSql(QStringLiteral("Select cCode, Sum(bSumMoney) AS TotalMoney From BusinessMain Group By cCode"));
        q->open();
        // Neither job was given a customer, so both fall into one group.
        QCOMPARE(q->recordCount(), 1);
        QVERIFY(!detail.isOpen());
        // A detail given a statement without the parameter reopens as it stands.
        detail.setSql(QStringLiteral("Select * From BusinessSec Order By sCode"));
        q->setSql(QStringLiteral("Select * From BusinessMain Order By bBatchCode"));
        q->open();
        // No parameter ties this statement to the master, so it shows the lines of both jobs, 1 +
        // 2 = 3.
        QCOMPARE(detail.recordCount(), 3);
    }

    void sortInMemory() {
        addOpenJob(QStringLiteral("1"), "5", "0", QStringLiteral("b"));
        addOpenJob(QStringLiteral("2"), "30", "0", QStringLiteral("A"));
        addOpenJob(QStringLiteral("3"), "4", "0", QStringLiteral("c"));
        q->setSql(QStringLiteral("Select * From BusinessMain"));
        q->open();
        // Sorted downwards as money, 30 comes first. Compared as text, 5 would come before 4 and
        // 30, and job 1 would stand on top.
        q->sort(q->fieldIndex(QStringLiteral("bSumMoney")), false);
        QCOMPARE(q->textAt(0, q->fieldIndex(QStringLiteral("bBatchCode"))), QStringLiteral("2"));
        q->sort(q->fieldIndex(QStringLiteral("cCode")), true);
        QCOMPARE(q->textAt(1, q->fieldIndex(QStringLiteral("cCode"))), QStringLiteral("b"));
        // The cursor began on job 1 and follows it through both sorts, although its position in
        // the list has changed to the second row.
        QCOMPARE(q->text("bBatchCode"), QStringLiteral("1"));  // the cursor stays on its row
    }

    // --- connection ---

    void transactionsAndInjectedFailure() {
        {
            // The transaction lives as long as this block. Leaving it without commit undoes the
            // job that was added successfully before the failure.
            Database::Transaction t(*db);
            addOpenJob(QStringLiteral("1"), "1", "0");
            // The fragment is in lower case while the statement is not, so the match has to ignore
            // case.
            db->failNextStatementContaining(QStringLiteral("insert into hint"));
            q->setSql(QStringLiteral("Insert Into Hint(bBatchCode) Values(:_bBatchCode)"));
            q->bindText(QStringLiteral("_bBatchCode"), QStringLiteral("1"));
            QVERIFY_THROWS_EXCEPTION(DbError, q->execSql());
        }  // not committed: rolled back
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessMain")), QStringLiteral("0"));
        // The statement and its binding survive the failure, so the same query can simply be
        // executed again.
        q->execSql();  // the seam fails once
        {
            Database::Transaction t(*db);
            addOpenJob(QStringLiteral("2"), "1", "0");
            t.commit();
        }
        // Job 2 was committed and job 1 was rolled back, which leaves one.
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessMain")), QStringLiteral("1"));

        // The seam matches the statement as the program wrote it, before the column list is added.
        db->failNextStatementContaining(QStringLiteral("Insert Into BusinessSec Select"));
        q->setSql(QStringLiteral("Insert Into BusinessSec Select * From BusinessSec_Temp"));
        QVERIFY_THROWS_EXCEPTION(DbError, q->execSql());
    }

    void backup() {
        addOpenJob(QStringLiteral("42"), "1", "0");
        const QString target = dir.filePath(QStringLiteral("copy.mdb"));
        QFile junk(target);
        // The target already holds bytes that are no database, so the backup has to replace a file
        // and not just create one. It is closed first to make sure these bytes are on disk.
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("old contents");
        junk.close();
        db->backupTo(target);
        // A second connection reads the copy through the ordinary open, so the backup must pass
        // the same checks as any shop database.
        Database copy;
        copy.open(target);
        Query t(copy, QStringLiteral("t"));
        t.setSql(QStringLiteral("Select bBatchCode From BusinessMain"));
        t.open();
        QCOMPARE(t.text("bBatchCode"), QStringLiteral("42"));
    }

    void openFailures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");
        // The same flag states whether the open succeeds and whether the error message stays
        // empty.
        QTest::addColumn<bool>("opens");
        QTest::newRow("missing file") << "missing" << "" << false;
        QTest::newRow("not a database") << "garbage" << "" << false;
        QTest::newRow("foreign SQLite file") << "foreign" << "" << false;
        QTest::newRow("empty file") << "empty" << "" << false;
        QTest::newRow("right password") << "password" << "s3cret" << true;
        QTest::newRow("wrong password") << "password" << "other" << false;
        QTest::newRow("no password given") << "password" << "" << false;
        // A password that does not fit is refused even where none was set, so a caller cannot take
        // a plain file for a protected one.
        QTest::newRow("password given, none set") << "plain" << "s3cret" << false;
        QTest::newRow("no password on either side") << "plain" << "" << true;
        QTest::newRow("locked by another program") << "locked" << "" << false;
    }
    void openFailures() {
        QFETCH(QString, kind);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        // This test works on files of its own, so the shared pair is released first, the query
        // before its database. The cleanup copes with both being gone already.
        q.reset();
        db.reset();
        const QString path = dir.filePath(QStringLiteral("open-%1.mdb").arg(kind));
        // Several rows use the same kind and so the same path, and create would refuse the file
        // left by the row before.
        QFile::remove(path);
        sqlite3* other = nullptr;
        if (kind == u"garbage" || kind == u"empty") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The length is given because the text starts with a zero byte, where an ordinary C
            // string would end. The 21 bytes include the literal's closing zero.
            if (kind == u"garbage") f.write(QByteArray("\0\1\0\0Standard Jet DB\0", 21) + QByteArray(4000, 'x'));
        } else if (kind == u"foreign") {
            writeForeignSqlite(path);
        } else if (kind != u"missing") {
            // The database closes at the end of this block, before the lock below is taken, so the
            // lock is held by the other connection alone.
            Database made;
            made.create(path);
            pd::schema::create(made, kind == u"password" ? QStringLiteral("s3cret") : QString());
        }
        if (kind == u"locked") {
            sqlite3_open(QFile::encodeName(path).constData(), &other);
            // An exclusive transaction keeps the file to this connection until it is closed
            // further down, as another program would.
            QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // The bytes are taken after the file is fully prepared and before the open under test, so
        // any later difference comes from that open.
        const QByteArray before = QFile::exists(path) ? [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }() : QByteArray();
        Database d;
        QString message;
        try {
            d.open(path, password);
        } catch (const DbError& e) {
            message = e.message();
        }
        // Closing ends the exclusive transaction, which must happen before the file is read for
        // the comparison.
        if (other) sqlite3_close(other);
        QCOMPARE(d.isOpen(), opens);
        QCOMPARE(message.isEmpty(), opens);
        if (!opens) {
            // Each text contains the empty text, so rows without a password would fail the first
            // half of this test and are let through by the second.
            QVERIFY(!message.contains(password) || password.isEmpty());  // never shows the password
            QCOMPARE(QFile::exists(path), kind != u"missing");         // never creates the file
            if (kind != u"missing") {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), before);  // writes nothing
            }
            // A journal left beside the file would mean that the failed open had begun to write.
            QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
        }
    }

    void createRefusesExistingFile() {
        Database other;
        // The file from init is in place, so create must throw and not overwrite a shop's data.
        QVERIFY_THROWS_EXCEPTION(DbError, other.create(dbPath()));
        // The failed attempt was made through another object and must not disturb the connection
        // already open on the same file.
        QVERIFY(db->isOpen());
    }
};

// The macro supplies main, sets up the Qt application object and runs this one class, so the file
// builds into a test program of its own.
QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
