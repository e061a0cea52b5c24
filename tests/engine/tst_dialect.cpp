// The Jet statements of the program on SQLite: names, parameters, amounts, texts and dates.
#include "EngineTests.h"


// Runs the program's Jet-style SQL against a database and checks what comes back: how a statement
// is translated for the column types it meets, how parameters are bound or refused, and how
// amounts, dates, codes and serial numbers compare and sort. Qt Test calls init() and cleanup()
// around each test function and again around each data row, so every case stores the rows it needs
// first. Statements then go through the shared query q by setSql(), the bind calls and open() or
// execSql(), while scalar() reads single results back. exec() stores amounts as whole
// ten-thousandths, whereas addOpenJob() and addLine() take them in yuan.
class TestDialect : public QObject, public EngineDb {
    Q_OBJECT
private slots:
    void init() { reset(); }
    void cleanup() { clear(); }

    // --- the Jet dialect ---

    // Another desk rebuilds a table (an upgrade makes a number an amount) while this desk has
    // not looked at the file: the next statement is still translated for the table as it is.
    void tableRebuiltByAnotherDesk() {
        if (db->onServer()) QSKIP("a server's tables are upgraded by the desk that connects");
        // While tAmount is an INTEGER the stored 50000 is a plain number. Once the column is MONEY
        // the same 50000 means 50000 / 10000 = 5 yuan, so one statement has to give two different
        // answers in this test.
        exec(QStringLiteral("CREATE TABLE Tally (tCode TEXT(10), tAmount INTEGER);"
                            "INSERT INTO Tally VALUES ('a', 50000)"));
        // Kept in a variable because the identical text is run before and after the rebuild: a
        // translation remembered by text alone would still compare with the plain number 10.
        const QString sql = QStringLiteral("Select tCode From Tally Where tAmount>10");
        q->setSql(sql);
        q->open();
        QCOMPARE(q->recordCount(), 1);  // 50000 is more than 10
        q->close();
        {
            // A second connection to the same file plays the other desk. Nothing tells db about
            // the change, and the block ends this connection before the query runs again.
            Database other;
            other.open(location);
            other.exec(QStringLiteral("DROP TABLE Tally; CREATE TABLE Tally (tCode TEXT(10), tAmount MONEY);"
                                      "INSERT INTO Tally VALUES ('a', 50000)"));
        }
        // The literal 10 now has to be taken as 10 yuan, which is 100000 units. The row holds
        // 50000 units, so it drops out; with the old translation 50000 > 10 would still find it.
        q->setSql(sql);
        q->open();
        QCOMPARE(q->recordCount(), 0);  // ￥5.00 is not more than ￥10
        QCOMPARE(q->fieldKind(0), FieldKind::Text);
        q->setSql(QStringLiteral("Select * From Tally"));
        q->open();
        QCOMPARE(q->money(QStringLiteral("tAmount")), yuan("5"));
    }

    // INSERT ... SELECT without a target list fills the columns of the same names, never by
    // position: the archive has more columns, in another order.
    void insertSelectByName() {
        // The arguments end up as serial number, total, prepayment and customer code, as the
        // checks on the archived row show.
        addOpenJob(QStringLiteral("1001"), "35", "10", QStringLiteral("C01"));
        exec(QStringLiteral("UPDATE BusinessMain SET bMemo='急件', syname='李四'"));
        q->setSql(QStringLiteral("Insert Into BusinessMainBAK Select bBatchCode,cCode,cName,cPriceType,cDiscount,"
                                 "cIfChalkItUp,bAcceptDate,bAcceptTime,bGetTime,bSumMoney,bBeforePay,oCode,bMemo,"
                                 "bHint,cjname,jfname,dnname,syname From BusinessMain Where bBatchCode=:_bBatchCode"));
        q->bindText(QStringLiteral("_bBatchCode"), QStringLiteral("1001"));
        q->execSql();
        // One row must be reported by the INSERT itself. The archive is then read back by column
        // name, so a value that slid into a neighbouring column would show up in the checks that
        // follow.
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

        // Lines: SELECT * of the returned lines names every column but the row key. (Pending
        // lines carry their desk's key, which no job table has: they are copied column by column.)
        addLine(QStringLiteral("ReturnSec"), QStringLiteral("1001"), QStringLiteral("T01"), "12.5", 2.5);
        // This line belongs to another job and only occupies a key in BusinessSec. If SELECT *
        // carried the row key along, the copied line could collide with it; the checks below
        // filter on job 1001 to leave it out.
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("999"), QStringLiteral("X"), "1");  // takes _index 1
        q->setSql(QStringLiteral("Insert Into BusinessSec Select * From ReturnSec"));
        q->execSql();
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessSec Where bBatchCode='1001'")), QStringLiteral("1"));
        // The quantity 2.5 keeps its fraction, which shows that it was matched to bNumber and not
        // to a whole-number or money column.
        QCOMPARE(scalar(QStringLiteral("Select bNumber From BusinessSec Where bBatchCode='1001'")), QStringLiteral("2.5"));
        QCOMPARE(scalar(QStringLiteral("Select bMemo From BusinessSec Where bBatchCode='1001'")), QStringLiteral("m"));

        // Qualified names and a string literal inside the statement.
        q->setSql(QStringLiteral("Insert Into BusinessSecBAK Select s.bBatchCode, s.sCode, s.bMoney From BusinessSec s "
                                 "Where s.sName='胶卷, 彩色' Or s.bBatchCode=:_bBatchCode"));
        // The comma inside the quoted name must not be taken for a separator, and s.bBatchCode has
        // to fill the target column bBatchCode without its qualifier. The line is picked by the
        // second half of the Or, which needs this value.
        q->bindText(QStringLiteral("_bBatchCode"), QStringLiteral("1001"));
        q->execSql();
        QCOMPARE(scalar(QStringLiteral("Select sCode From BusinessSecBAK")), QStringLiteral("T01"));
        QCOMPARE(scalar(QStringLiteral("Select bMoney From BusinessSecBAK")), QStringLiteral("12.5"));
    }

    // Sums of money are exact and read as money, so 0.1 + 0.2 is 0.3 and owing tests hold.
    void moneySums() {
        PD_FILE_ONLY("which of two equal sums comes first");
        // Customer A gets 1000 + 2000 units and customer B 3000, an exact tie. Added as floats,
        // 0.1 + 0.2 gives 0.30000000000000004, so A would count as larger and come first in the
        // descending order.
        addOpenJob(QStringLiteral("1"), "0.1", "0", QStringLiteral("A"));
        addOpenJob(QStringLiteral("2"), "0.2", "0", QStringLiteral("A"));
        addOpenJob(QStringLiteral("3"), "0.3", "0.3", QStringLiteral("B"));
        // The statement is put together from four pieces, with setSql() starting it and addSql()
        // adding to it, and it ends in a semicolon that must do no harm.
        q->setSql(QStringLiteral("SELECT cCode, Sum(bSumMoney) AS TotalMoney"));
        q->addSql(QStringLiteral("FROM BusinessMain"));
        q->addSql(QStringLiteral("GROUP BY cCode"));
        q->addSql(QStringLiteral("ORDER BY Sum(bSumMoney) DESC;"));
        q->open();
        QCOMPARE(q->fieldKind(q->fieldIndex(QStringLiteral("TotalMoney"))), FieldKind::Money);
        // A grouped row stands for several stored rows, so there is no single one to write an edit
        // back to.
        QVERIFY(!q->canModify());
        QCOMPARE(q->recordCount(), 2);
        QCOMPARE(q->text("cCode"), QStringLiteral("B"));  // ties broken below
        // The lower-case "a" has to find customer A. The checks after it read that row, whose
        // total was really added up; B's 0.3 comes from one job and would prove little.
        q->locate(QStringLiteral("cCode"), QStringLiteral("a"));
        QCOMPARE(q->text("TotalMoney"), QStringLiteral("0.3"));
        QCOMPARE(q->money("TotalMoney"), yuan("0.3"));
        QCOMPARE(q->value("TotalMoney").value<Money>(), yuan("0.3"));

        q->setSql(QStringLiteral("Select Sum(bSumMoney) From BusinessMain"));
        q->open();
        // A sum without an alias must still be recognised as money. Its 1000 + 2000 + 3000 = 6000
        // units read as 0.6; as a plain number the text would be 6000.
        QCOMPARE(q->fieldKind(0), FieldKind::Money);
        QCOMPARE(q->textAt(0, 0), QStringLiteral("0.6"));

        // Owing: total + prepay compared with exact integers.
        q->setSql(QStringLiteral("Select * From BusinessMain Where (cIfChalkItUp=False) And (bSumMoney>bBeforePay) "
                                 "Order By bBatchCode"));
        // Jobs 1 and 2 owe 0.1 and 0.2. Job 3 was prepaid in full, 3000 against 3000 units, so the
        // strict comparison leaves it out.
        q->open();
        QCOMPARE(q->recordCount(), 2);
        q->setSql(QStringLiteral("Select * From BusinessMain Where bSumMoney-bBeforePay=:_bSumMoney"));
        // The difference of two money columns is compared with a bound amount. For job 3 it is
        // exactly 0 units, so equality can be used without a tolerance.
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
        // The two moments lie two seconds apart on either side of midnight, so the day given by
        // Date() must change between them.
        const QDateTime lateEvening(QDate(2026, 3, 4), QTime(23, 59, 59));
        const QDateTime earlyMorning(QDate(2026, 3, 5), QTime(0, 0, 1));
        QTest::newRow("Date() one second before midnight") << lateEvening << "Select Date()" << "2026-03-04";
        QTest::newRow("Date() just after midnight") << earlyMorning << "Select Date()" << "2026-03-05";
        QTest::newRow("Now()") << lateEvening << "Select Now()" << "2026-03-04 23:59:59";
        QTest::newRow("Month(Date())") << earlyMorning << "Select Month(Date())" << "3";
        QTest::newRow("Day(Date())") << earlyMorning << "Select Day(Date())" << "5";
        QTest::newRow("Year of a date-time") << earlyMorning << "Select Year('2025-12-31 10:00:00')" << "2025";
        // The two arguments are what tell this call from Jet's empty Date(). It must reach SQLite
        // as written, where a day after 31 January is 1 February.
        QTest::newRow("sqlite date with arguments") << earlyMorning << "Select date('2026-01-31', '+1 day')" << "2026-02-01";
        // NULL must come out as an empty text, not as month 0 or an error.
        QTest::newRow("Month of empty") << earlyMorning << "Select Month(NULL)" << "";
    }
    void dateFunctions() {
        PD_FILE_ONLY_ROW("sqlite date with arguments", "SQLite's date(x, modifier)");
        QFETCH(QDateTime, now);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // The clock is fixed before the statement runs because Date() and Now() are answered from
        // it.
        pd::clock::setFixed(now);
        QCOMPARE(scalar(sql), expected);
    }

    void birthdayQueries() {
        pd::clock::setFixed(QDateTime(QDate(2026, 7, 9), QTime(8, 0)));
        // Today is 9 July 2026. C1 shares month and day, C2 only the month, C3 only the day, and
        // C4 has an empty text in place of a date, which must match no month at all.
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
        // Ordered as numbers, day 9 comes before day 20, so C2 is last. The texts '9' and '20'
        // would sort the other way round.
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
        QTest::newRow("LIKE bound") << "Select * From Customer Where cCode Like :_cCode" << "%IP0%" << 1;
        QTest::newRow("LIKE literal") << "Select * From Customer Where cName Like '%SMITH%'" << "" << 1;
        // The near miss finds nothing, which shows that ignoring case does not loosen the
        // comparison of the characters themselves.
        QTest::newRow("other code") << "Select * From Customer Where cCode=:_cCode" << "vip02" << 0;
    }
    void caseInsensitiveText() {
        QFETCH(QString, sql);
        QFETCH(QString, param);
        QFETCH(int, rows);
        // The code is stored in lower case while the rows above ask for it in upper or mixed case,
        // so a comparison by exact bytes would find none of them.
        exec(QStringLiteral("INSERT INTO Customer(cCode, cName) VALUES ('vip01', 'John Smith')"));
        q->setSql(sql);
        // The rows with a literal must not bind, since a name that the statement does not contain
        // is an error, as parameters() checks.
        if (!param.isEmpty()) q->bindText(QStringLiteral("_cCode"), param);
        q->open();
        QCOMPARE(q->recordCount(), rows);
        // locate() searches the rows already read, so it needs its own check: both the field name
        // and the value differ in case from what the table holds.
        if (rows) QVERIFY(q->locate(QStringLiteral("ccode"), QStringLiteral("VIP01")));
    }

    void parameters_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("bind");  // names bound, in order, each to "1001"
        QTest::addColumn<QString>("error");     // fragment of the DbError; empty: works
        QTest::newRow("same name twice")
            << "Select * From BusinessMain Where bBatchCode=:_bBatchCode Or cCode=:_bBatchCode"
            << QStringList{"_bBatchCode"} << "";
        QTest::newRow("case-varying spellings are one parameter")
            << "Select * From BusinessMain Where bBatchCode=:_bBatchcode Or cCode=:_BBATCHCODE"
            << QStringList{"_bBatchCode"} << "";
        QTest::newRow("bound with colon") << "Select * From BusinessMain Where bBatchCode=:_bBatchCode"
                                          << QStringList{":_bBatchCode"} << "";
        QTest::newRow("detail parameter without prefix") << "Select * From BusinessSec Where bBatchCode=:bBatchCode"
                                                         << QStringList{"bBatchCode"} << "";
        // This row and the next are opposite mistakes: a parameter of the statement left without a
        // value, and a value given for a name the statement lacks. In both the message has to name
        // _cCode.
        QTest::newRow("unbound parameter") << "Select * From BusinessMain Where bBatchCode=:_bBatchCode And cCode=:_cCode"
                                           << QStringList{"_bBatchCode"} << "_cCode";
        QTest::newRow("name not in the statement") << "Select * From BusinessMain Where bBatchCode=:_bBatchCode"
                                                   << QStringList{"_bBatchCode", "_cCode"} << "_cCode";
        // If the scan looked inside the quotes, :30 would become a parameter and binding "30"
        // would succeed. The refusal proves that the literal was skipped.
        QTest::newRow("colon inside a literal is text") << "Select * From BusinessMain Where bAcceptTime<>'10:30' And bBatchCode=:_b"
                                                        << QStringList{"_b", "30"} << "30";
        // Only the shorter name is bound. The expected fragment includes the trailing underscore,
        // so a message about _bAcceptDate would not satisfy it.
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
        try {
            // Binding and opening share one try block, because a wrong name may be refused at the
            // one and a missing value at the other; the message stays empty if neither throws.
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
        // Each parameter is listed once, in the order of first appearance and with its first
        // spelling, so :_SCODE adds nothing to _sCode.
        QCOMPARE(q->parameterNames(), (QStringList{"_sNumber", "_sCode"}));
    }

    // An amount never travels as a float, nor as a text or whole number that the column would
    // take for 1/10000 yuan.
    void moneyOnlyAsMoney_data() {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("refused");
        // The names vary in prefix, letter case, trailing underscore and leading colon, and each
        // must be recognised as an amount in spite of that.
        for (const char* n : {"_bSumMoney", "_bPay", "_aSumMoney", "_pMoney", "_bReturnMoney_", ":_bbeforepay",
                              "_cAddUpMoney", "_sNormalVIPPrice"})
            QTest::newRow(n) << QString::fromLatin1(n) << "double" << true;
        QTest::newRow("_bMoney as text") << "_bMoney" << "text" << true;
        // Taken as ten-thousandths, a whole number 2 would become 0.0002 yuan.
        QTest::newRow("_bPrice as whole number") << "_bPrice" << "int" << true;
        QTest::newRow("_bPay as a flag") << "_bPay" << "flag" << true;
        QTest::newRow("_aSumMoney as a date") << "_aSumMoney" << "date" << true;
        // Flags as such are accepted. The refusal for _bPay above therefore depends on the name
        // being that of an amount, not on the kind of value alone.
        QTest::newRow("_bIfOpenNation as a flag") << "_bIfOpenNation" << "flag" << false;
        QTest::newRow("_bPrice as money") << "_bPrice" << "money" << false;
        QTest::newRow("_bNumber is a quantity") << "_bNumber" << "double" << false;
        QTest::newRow("_cDiscount") << "_cDiscount" << "double" << false;
    }
    void moneyOnlyAsMoney() {
        PD_FILE_ONLY_ROW("_bPrice as money", "a parameter alone in the select list has no type on the server");
        QFETCH(QString, param);
        QFETCH(QString, how);
        QFETCH(bool, refused);
        // The colon is taken off only for the statement, where :%1 supplies one. The bind call
        // gets the name as given, so the spelling with a colon is tested too.
        const QString name = param.startsWith(u':') ? param.mid(1) : param;
        // No column appears in the statement, so nothing but the parameter's own name can tell
        // that it is an amount.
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
        // Only the accepted amount is run: 1.5 yuan is 15000 units and must not read as 15000.
        if (!refused && how == u"money") {
            q->open();
            QCOMPARE(q->textAt(0, 0), QStringLiteral("1.5"));  // an amount reads as an amount
        }
    }

    // Serial numbers are texts of digits that list as numbers: 2 before 10, a 12-digit number of
    // a dated scheme after the shorter ones; the direction applies to the number.
    void serialNumbersOrderAsNumbers_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Sorted as texts the list would begin 1, 10, 100, 2. Sorted as numbers, the 12-digit
        // serials come last and follow their own values.
        QTest::newRow("open jobs") << "Select bBatchCode From BusinessMain Order By bBatchCode"
                                   << "1 2 9 10 100 260316000012 260317000001";
        // All jobs have the same customer and no serial repeats, so the second sort key never
        // decides; it is there to show that Desc is applied properly in front of a comma.
        QTest::newRow("descending, then by another column")
            << "Select bBatchCode From BusinessMain Order By bBatchCode Desc, cCode"
            << "260317000001 260316000012 100 10 9 2 1";
        QTest::newRow("qualified, with a condition")
            << "Select m.bBatchCode From BusinessMain m Where m.bSumMoney>0 Order By m.bBatchCode Asc"
            << "1 2 9 10 100 260316000012 260317000001";
    }
    void serialNumbersOrderAsNumbers() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // Stored out of order, so that neither the order of insertion nor that of the row keys can
        // pass for the sorted one.
        for (const char* serial : {"10", "2", "260317000001", "1", "100", "260316000012", "9"})
            addOpenJob(QString::fromLatin1(serial), "5", "0", QStringLiteral("C01"));
        q->setSql(sql);
        q->open();
        QStringList listed;
        for (q->first(); !q->eof(); q->next()) listed << q->textAt(q->currentRow(), 0);
        QCOMPARE(listed.join(' '), expected);
    }

    void setDoubleOnMoneyRefused() {
        PD_FILE_ONLY("typeof()");
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("1"), QStringLiteral("T"), "2");
        q->setSql(QStringLiteral("Select * From BusinessSec"));
        q->open();
        // The refusal must come from setDouble() itself, before anything is posted. The setters
        // after it work without a call of edit(), since changing a field starts the edit.
        QVERIFY_THROWS_EXCEPTION(DbError, q->setDouble(QStringLiteral("bMoney"), 2.5));
        q->setDouble(QStringLiteral("bNumber"), 2.5);
        q->setMoney(QStringLiteral("bMoney"), yuan("2.5"));
        q->post();
        QCOMPARE(scalar(QStringLiteral("Select bMoney From BusinessSec")), QStringLiteral("2.5"));
        // Stored as whole ten-thousandths; joined to text it reads in yuan.
        QCOMPARE(scalar(QStringLiteral("Select typeof(bMoney) || ':' || bMoney From BusinessSec")),
                 QStringLiteral("integer:2.5"));
        // Reads through SQLite's own handle to get past the translation of statements: 2.5 yuan
        // must lie in the table as the integer 25000, which the text form above does not show.
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db->handle(), "SELECT bMoney FROM BusinessSec", -1, &raw, nullptr);
        QCOMPARE(sqlite3_step(raw), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int64(raw, 0), qint64(25000));
        sqlite3_finalize(raw);
    }

};

// A static object, constructed before main() runs. Its internal linkage lets the other test files
// use the same name.
static RegisterEngineTests<TestDialect> registered;

#include "tst_dialect.moc"
