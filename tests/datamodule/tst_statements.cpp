// Every fixed statement the front desk runs (closing the program, clearing the data, the login's
// lists, intake commit, pickup settlement, appended sales lines), prepared exactly as the windows
// write it, its parameters bound the way the windows bind them (amounts as Money), and run on a
// freshly made database holding one open job, one archived job and their lines.
#include <QtTest>

#include "books/MoneyRecord.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "intake/IntakeCommit.h"
#include "support/Binds.h"
#include "support/ShopFixture.h"

using pd::FieldKind;
using pd::Money;
using pd::Query;
using pd::test::ShopFixture;

namespace {

// The open job 1001 (two lines, a reminder), the archived job 1000 (one line), a returned job,
// two pending lines, and one row in each journal.
void seedShop(ShopFixture& shop) {
    // The customer comes first because the job, reminder and archived rows below all carry C001,
    // and bindPlausibly later writes the same code into new rows.
    shop.addCustomer("C001", "张三", "会员价");
    // Amounts are whole ten-thousandths of a yuan, so 350000 is 35 yuan. The header agrees with
    // its lines: 1 x 150000 plus 4 x 50000 gives 350000. Several expected values below rest on
    // these figures and on the number of rows, so a change here has to be followed there.
    shop.exec(
        "INSERT INTO BusinessMain (bBatchCode, cCode, cName, bAcceptDate, bAcceptTime, bGetTime, "
        "bSumMoney, bBeforePay, oCode, bMemo) VALUES ('1001', 'C001', '张三', '2026-03-17', "
        "'09:00', '一小时', 350000, 100000, '01', '加急');"
        "INSERT INTO BusinessSec (bBatchCode, sCode, sName, bNumber, bPrice, bMoney) VALUES "
        "('1001', 'T001', '冲卷', 1, 150000, 150000), ('1001', 'D001', '数码', 4, 50000, 200000);"
        "INSERT INTO Hint (bBatchCode, cCode, cName, bAcceptTime, bGetTime, bSumMoney) VALUES "
        "('1001', 'C001', '张三', '2026-03-17 09:00:00', '2026-03-17 10:00:00', 350000);"
        "INSERT INTO BusinessMainBAK (bBatchCode, cCode, bSumMoney, bPay) VALUES "
        "('1000', 'C001', 200000, 200000);"
        "INSERT INTO BusinessSecBAK (bBatchCode, sCode, bNumber, bPrice, bMoney) VALUES "
        "('1000', 'C002', 2, 100000, 200000);"
        "INSERT INTO ReturnMain (bBatchCode, bSumMoney) VALUES ('0999', 50000);"
        "INSERT INTO BusinessSec_Temp (bBatchCode, sCode, bNumber, bPrice, bMoney) VALUES "
        "('1002', 'T001', 1, 150000, 150000), ('1002', 'C002', 1, 100000, 100000);"
        "INSERT INTO UseLog (oCode, oName, lDate) VALUES ('01', '店长', '2026-03-16');"
        "INSERT INTO ZAcc (aBatchCode, aSumMoney) VALUES ('1000', 200000);"
        "INSERT INTO ServiceInput (siCode, siNumber) VALUES ('C002', 10);");
}

// Binds every parameter of `q` after the column of `table` it is named after: the serial
// number for bBatchCode and aBatchCode, otherwise a plausible value of the column's kind.
void bindPlausibly(ShopFixture& shop, Query& q, const QString& table, const QString& serial) {
    // Statements without parameters come with an empty table name, and the column query below
    // could not be built from it.
    if (q.parameterNames().isEmpty()) return;
    // A second query on the same database reads the column kinds, so `q` keeps its prepared
    // statement while its parameters are filled.
    Query columns(shop.dm->DSDB, QStringLiteral("columns"));
    columns.setSql(QStringLiteral("Select * From ") + table);
    columns.open();
    for (const QString& name : q.parameterNames()) {
        // Most parameters put an underscore before the column name, such as _bSumMoney for
        // bSumMoney, but the detail query's bBatchCode has none.
        const QString column = name.startsWith(u'_') ? name.mid(1) : name;
        int index = columns.fieldIndex(column);
        // A trailing underscore can belong to the column itself, as in oCode_ and bGetTime_, so
        // the exact name is tried first. Only when that finds nothing is the underscore dropped,
        // which would turn bAcceptDate_ into bAcceptDate.
        if (index < 0 && column.endsWith(u'_')) index = columns.fieldIndex(column.chopped(1));
        // QFAIL returns from this helper only. The calling test goes on unless it looks at
        // currentTestFailed, which is why it does so right after the call.
        if (index < 0) QFAIL(qPrintable("no column for the parameter " + name));
        // The case is ignored because the statements differ in it: the intake headers write
        // _bBatchcode. A serial has to point at chosen seeded rows, or at a new number, so it
        // cannot take the general text value below.
        if (column.compare("bBatchCode", Qt::CaseInsensitive) == 0 ||
            column.compare("aBatchCode", Qt::CaseInsensitive) == 0) {
            q.bindText(name, serial);
            continue;
        }
        switch (columns.fieldKind(index)) {
        // 123450 units are 12.345 yuan, the text that the checks on money columns expect. Its
        // third decimal would be lost if an amount were rounded to cents on the way.
        case FieldKind::Money: q.bindMoney(name, Money::fromUnits(123450)); break;
        case FieldKind::Flag: q.bindFlag(name, true); break;
        // The stock-in row counts on this 10: added to the seeded 10 it gives the expected sum of
        // 20.
        case FieldKind::Integer:
        case FieldKind::Byte: q.bindInt(name, 10); break;
        // No seeded sales line has the quantity 2.5, so the check on the appended line can find
        // the new line by it.
        case FieldKind::Double: q.bindDouble(name, 2.5); break;
        // Dates and times come from the fixture's clock, not the machine's. The checks expect it
        // to stand at 2026-03-17 10:30, which is also the intake day of job 1001.
        case FieldKind::Date: q.bindDate(name, shop.now.date()); break;
        case FieldKind::DateTime: q.bindDateTime(name, shop.now); break;
        case FieldKind::TimeText: q.bindText(name, shop.now.toString("HH:mm")); break;
        case FieldKind::Text:
        case FieldKind::Memo:
            // C001 is the seeded customer. The other texts get a value that no seeded operator or
            // item carries, which is why the filters by operator and by item expect 0 rows.
            q.bindText(name, column.compare("cCode", Qt::CaseInsensitive) == 0 ? "C001" : "甲");
            break;
        default: QFAIL(qPrintable("the column of " + name + " has no kind"));
        }
    }
}

// For the filters of the back office, the query windows and the master data: archived jobs
// that each filter must take and others it must leave, open jobs of two days, customers with
// birthdays today, later this month and in another month, and the login log of two days.
//   A1  C001  taken in 03-10, picked up 03-16 15:00; 35 total, 10 prepaid, nothing paid: owing
//   A2  C001  taken in 03-16, picked up 03-17 at midnight; 12.5, paid in full
//   A3  C002  taken in 03-17, picked up 03-17 09:30; 20, a credit job unpaid
//   A4  C002  taken in 03-15, picked up 03-15 11:00; 8, paid in full
//   A5  walk-in, taken in 03-17, picked up 03-17 10:00; 5, 2 prepaid and 3 paid
void seedFilters(ShopFixture& shop) {
    // Amounts are again ten-thousandths: A1 owes because 350000 is more than 100000 + 0, while A5
    // is even at 20000 + 30000 = 50000. A2's pickup at exactly midnight tests the edges of the
    // date ranges, and C004's missing birthday must fall out of the birthday filters.
    shop.exec(
        "INSERT INTO Customer (cCode, cName, cBirthday) VALUES ('C001', '张三', '1990-03-17'), "
        "('C002', '李四', '1985-03-25'), ('C003', '王五', '1990-04-17'), ('C004', '赵六', NULL);"
        "INSERT INTO BusinessMainBAK (bBatchCode, cCode, cName, bAcceptDate, bGetTime_, bSumMoney, "
        "bBeforePay, bPay, cIfChalkItUp, bMemo) VALUES "
        "('A1', 'C001', '张三', '2026-03-10', '2026-03-16 15:00:00', 350000, 100000, 0, 0, ''),"
        "('A2', 'C001', '张三', '2026-03-16', '2026-03-17 00:00:00', 125000, 0, 125000, 0, ''),"
        "('A3', 'C002', '李四', '2026-03-17', '2026-03-17 09:30:00', 200000, 0, 0, 1, ''),"
        "('A4', 'C002', '李四', '2026-03-15', '2026-03-15 11:00:00', 80000, 0, 80000, 0, ''),"
        "('A5', '', '', '2026-03-17', '2026-03-17 10:00:00', 50000, 20000, 30000, 0, '');"
        "INSERT INTO BusinessSecBAK (bBatchCode, sCode, bMoney) VALUES ('A1', 'C002', 350000), "
        "('A2', 'T001', 125000), ('A4', 'C001', 80000);"
        "INSERT INTO BusinessMain (bBatchCode, bAcceptDate) VALUES ('O1', '2026-03-17'), "
        "('O2', '2026-03-16');"
        "INSERT INTO UseLog (oCode, oName, lDate) VALUES ('01', '店长', '2026-03-17'), "
        "('02', '小王', '2026-03-16');");
}

// The archive and its lines, the money journal, the login log, the monthly payments and the
// returns grow by the year: a statement reads one of them whole only where its rows are all of
// them (clearing, the list of every job, the ranking over all customers, the reminder list) or
// where no condition narrows them (jobs still owing compares three amounts of each job). The
// reminders are the open jobs' alone, few enough to be looked through at a pickup. A scan
// through an index (in the order of some other column) reads the table whole too; the plan
// names a table as the statement spells it.
void expectYearsSearched(Query& q) {
    // SQLite's plan; the server plans the few rows of a test by its own costs.
    if (pd::test::onTestServer()) return;
    // The entries are names of data rows from both test functions, compared letter by letter with
    // the current tag. Renaming a row without renaming it here makes its permitted scan a failure.
    // A DELETE without a condition can be missing from the set, since SQLite may empty a table
    // that has no triggers without a scan step in the plan.
    static const QSet<QString> readsAll{
        "clearing archived jobs takes their lines", "archive with optional conditions",
        "spending ranking", "jobs still owing", "clearing returned jobs", "reminder list",
        "pickup: reminder goes",
    };
    // Only steps that begin with SCAN count; a SEARCH step passes. The name must end at a space or
    // at the end of the step, and case is ignored because one statement spells BusinessMainBak. A
    // scan of BusinessMain, the open jobs, does not match.
    static const QRegularExpression wholeTable(
        QStringLiteral("^SCAN (BusinessMainBAK|BusinessSecBAK|Hint|UseLog|ZAcc|MonthPay|ReturnMain)( |$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    const QStringList plan = q.queryPlan();
    for (const QString& step : plan) {
        // The whole plan goes into the message, not just the offending step, so a failure shows
        // which other tables were reached and how.
        if (wholeTable.match(step).hasMatch() && !readsAll.contains(tag))
            QFAIL(qPrintable("reads a whole table: " + plan.join(" | ")));
    }
}

// Qt Test runs the private slots and pairs a test with its data by name: the slot ending in _data
// fills the rows, and the slot without the ending runs once for each of them.
class StatementsTest : public QObject {
    Q_OBJECT
private slots:
    void runsAsWritten_data();
    void runsAsWritten();
    void filtersTakeAndLeave_data();
    void filtersTakeAndLeave();
};

void StatementsTest::runsAsWritten_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");   // whose columns the parameters are named after
    QTest::addColumn<QString>("serial");  // the value of a serial-number parameter
    QTest::addColumn<int>("rows");        // rows changed, or rows read by a SELECT
    QTest::addColumn<QString>("check");   // a SELECT run afterwards, and the text it reads
    QTest::addColumn<QString>("expected");

    // The intake's statements and the money record every desk operation writes, as the program
    // holds them: a copy here would go on passing after the program's had changed.
    const QString zacc = QString::fromUtf8(pd::books::sql::kInsertMoneyRecord);

    QTest::newRow("login log at closing")
        << "Insert Into UseLog(oCode,  oName,  lDate,  lLoginTime, lLogoutTime) "
           "Values(:_oCode,:_oName,:_lDate,:_lLoginTime,:_lLogOutTime)"
        << "UseLog" << "" << 1
        << "Select lLogoutTime From UseLog Where lLoginTime<>''" << "10:30";
    const struct {
        const char* name;
        const char* sql;
        int rows;
        const char* check;
        const char* expected;
    } clearing[] = {
        {"clearing open jobs takes their lines", "Delete From BusinessMain", 1,
         "Select Count(*) From BusinessSec", "0"},
        {"clearing archived jobs takes their lines", "Delete From BusinessMainBak", 1,
         "Select Count(*) From BusinessSecBAK", "0"},
        {"clearing returned jobs", "Delete From ReturnMain", 1, "", ""},
        {"clearing pending lines", "Delete From BusinessSec_Temp", 2, "", ""},
        {"clearing reminders", "Delete From Hint", 1, "", ""},
        {"clearing stock-ins", "Delete From ServiceInput", 1, "", ""},
        {"clearing the login log", "Delete From UseLog", 1, "", ""},
        {"clearing the money journal", "Delete From ZAcc", 1, "", ""},
    };
    for (const auto& c : clearing)
        QTest::newRow(c.name) << c.sql << "" << "" << c.rows << c.check << c.expected;
    QTest::newRow("open jobs for the pickup lists")
        << "Select * From BusinessMain Order By bBatchCode" << "" << "" << 1 << "" << "";
    QTest::newRow("reminder list") << "Select * From Hint Order By bGetTime" << "" << "" << 1 << "" << "";
    QTest::newRow("customer picker") << "Select * From Customer Order By cCode" << "" << "" << 1 << "" << "";
    QTest::newRow("pending lines") << "Select * From BusinessSec_Temp" << "" << "" << 2 << "" << "";

    QTest::newRow("intake: open job header")
        << QString::fromUtf8(pd::intake::sql::kInsertOpenJob) << "BusinessMain"
        << "1002" << 1 << "Select bSumMoney From BusinessMain Where bBatchCode='1002'"
        << "12.345";
    QTest::newRow("intake: paid-at-intake job header")
        << QString::fromUtf8(pd::intake::sql::kInsertArchivedJob) << "BusinessMainBAK"
        << "1002" << 1 << "Select bPay From BusinessMainBAK Where bBatchCode='1002'"
        << "12.345";
    QTest::newRow("intake: money record") << zacc << "ZAcc" << "1002" << 1
        << "Select aSumMoney From ZAcc Where aBatchCode='1002'" << "12.345";
    QTest::newRow("intake: pickup reminder")
        << QString::fromUtf8(pd::intake::sql::kInsertReminder) << "Hint"
        << "1002" << 1 << "Select Count(*) From Hint Where bGetTime='2026-03-17 10:30:00'"
        << "1";

    QTest::newRow("pickup: header into the archive")
        << "Insert Into BusinessMainBAK Select bBatchCode,cCode,cName,cPriceType,cDiscount,"
           "cIfChalkItUp,bAcceptDate,bAcceptTime,bGetTime,bSumMoney,bBeforePay,oCode,bMemo,bHint,"
           "cjname,jfname,dnname,syname From BusinessMain Where bBatchCode=:_bBatchCode"
        << "BusinessMain" << "1001" << 1
        << "Select bMemo From BusinessMainBAK Where bBatchCode='1001'" << "加急";
    QTest::newRow("pickup: payment on the archived header")
        << "Update BusinessMainBAK Set oCode_=:_oCode_ , bGetTime_=:_bGetTime_ , bPay=:_bPay , "
           "bIfOpenNation=:_bIfOpenNation , bIfOpenArea=:_bIfOpenArea, cjname=:_cjname, "
           "jfname=:_jfname, dnname=:_dnname, syname=:_syname Where bBatchCode=:_bBatchCode"
        << "BusinessMainBAK" << "1000" << 1
        << "Select bPay From BusinessMainBAK Where bBatchCode='1000'" << "12.345";
    QTest::newRow("pickup: lines into the archive")
        << "Insert Into BusinessSecBAK Select bBatchCode,sCode,sName,bNumber,sUnit,bPrice,bMoney,"
           "bPress,bMemo From BusinessSec Where bBatchCode=:_bBatchCode"
        << "BusinessSec" << "1001" << 2
        << "Select Sum(bMoney) AS SumMoney From BusinessSecBAK Where bBatchCode='1001'" << "35";
    QTest::newRow("pickup: open header goes")
        << "Delete From BusinessMain Where bBatchCode=:_bBatchCode" << "BusinessMain" << "1001" << 1
        << "Select Count(*) From BusinessSec Where bBatchCode='1001'" << "0";
    QTest::newRow("pickup: reminder goes")
        << "Delete From Hint Where bBatchCode=:_bBatchCode" << "Hint" << "1001" << 1 << "" << "";
    QTest::newRow("pickup: money record") << zacc << "ZAcc" << "1001" << 1 << "" << "";
    QTest::newRow("pickup: appended sales line")
        << "Insert Into BusinessSec(  bBatchCode,  sCode,  sName,  sUnit,  bNumber,  bPrice,  bMoney,  "
           "bPress,  bMemo) Values(:_bBatchCode,:_sCode,:_sName,:_sUnit,:_bNumber,:_bPrice,:_bMoney,"
           ":_bPress,:_bMemo)"
        << "BusinessSec" << "1001" << 1
        << "Select bMoney From BusinessSec Where bNumber=2.5" << "12.345";

    // The back office and the query windows run on the same tables.
    QTest::newRow("monthly settlement payment")
        << "Insert Into MonthPay(CCode,  CName,  pMoney,  pDate,  pTime,  oCode) "
           "Values(:_CCode,:_CName,:_pMoney,:_pDate,:_pTime,:_oCode)"
        << "MonthPay" << "" << 1 << "Select pMoney From MonthPay" << "12.345";
    QTest::newRow("archive detail follows its job")
        << "Select * From BusinessSecBAK Where bBatchCode=:bBatchCode" << "BusinessSecBAK" << "1000"
        << 1 << "" << "";
    QTest::newRow("archive with optional conditions")
        << "Select * From BusinessMainBAK Where 1=1" << "" << "" << 1 << "" << "";
    QTest::newRow("return of an open job: header")
        << "Insert Into ReturnMain Select bBatchCode,cCode,cName,cPriceType,cDiscount,bAcceptDate,"
           "bAcceptTime,bGetTime,bSumMoney,bBeforePay,oCode,bMemo,bHint,cjname,jfname,dnname,"
           "syname From BusinessMain Where bBatchCode=:_bBatchCode"
        << "BusinessMain" << "1001" << 1
        << "Select bMemo From ReturnMain Where bBatchCode='1001'" << "加急";
    QTest::newRow("return: money given back")
        << "Update ReturnMain Set oCode_=:_oCode_ , bReturnTime_=:_bReturnTime_  , "
           "bReturnMoney_=:_bReturnMoney_ Where bBatchCode=:_bBatchCode"
        << "ReturnMain" << "0999" << 1
        << "Select bReturnMoney_ From ReturnMain" << "12.345";
    QTest::newRow("return of an open job: lines")
        << "Insert Into ReturnSec Select bBatchCode,sCode,sName,bNumber,sUnit,bPrice,bMoney,bPress,"
           "bMemo From BusinessSec Where bBatchCode=:_bBatchCode"
        << "BusinessSec" << "1001" << 2 << "" << "";
    QTest::newRow("return of an archived job: lines")
        << "Insert Into ReturnSec Select bBatchCode,sCode,sName,bNumber,sUnit,bPrice,bMoney,bPress,"
           "bMemo From BusinessSecBAK Where bBatchCode=:_bBatchCode"
        << "BusinessSecBAK" << "1000" << 1 << "" << "";
    QTest::newRow("return of an archived job: header goes with its lines")
        << "Delete From BusinessMainBAK Where bBatchCode=:_bBatchCode" << "BusinessMainBAK" << "1000"
        << 1 << "Select Count(*) From BusinessSecBAK" << "0";
    QTest::newRow("return of an archived job: money records go")
        << "Delete From ZAcc Where aBatchCode=:_aBatchCode" << "ZAcc" << "1000" << 1 << "" << "";
    QTest::newRow("stock-in record")
        << "Insert Into ServiceInput(siCode,  siName,  siNumber,  siDate,  siTime,  oiCode,  siMemo) "
           "Values(:_siCode,:_siName,:_siNumber,:_siDate,:_siTime,:_oiCode,:_siMemo)"
        << "ServiceInput" << "" << 1 << "Select Sum(siNumber) AS n From ServiceInput" << "12.5";
    QTest::newRow("archive of one intake operator")
        << "Select * From BusinessMainBAK Where 1=1 And oCode=:_oCode Order By bAcceptDate"
        << "BusinessMainBAK" << "" << 0 << "" << "";
    QTest::newRow("archive of one pickup operator")
        << "Select * From BusinessMainBAK Where 1=1 And oCode_=:_oCode Order By bGetTime_"
        << "BusinessMainBAK" << "" << 0 << "" << "";
    QTest::newRow("goods sales of one item")
        << "Select * From BusinessSecBAK Where sCode Like :_sCode Order By sCode" << "BusinessSecBAK"
        << "" << 0 << "" << "";
    QTest::newRow("open jobs of one intake day")
        << "Select * From BusinessMain Where bAcceptDate=:_bAcceptDate" << "BusinessMain" << "" << 1
        << "" << "";
}

// Each data row gets its own database, so rows can delete or insert freely and run in any order.
// The steps are: seed, bind, inspect the plan, run, then compare the count and the optional check.
void StatementsTest::runsAsWritten() {
    QFETCH(QString, sql);
    QFETCH(QString, table);
    QFETCH(QString, serial);
    QFETCH(int, rows);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    ShopFixture shop;
    seedShop(shop);
    // Temp belongs to the data module and is used again for one statement after another, so it is
    // closed before it takes new text.
    Query& temp = shop.dm->Temp;
    temp.close();
    temp.setSql(sql);
    bindPlausibly(shop, temp, table, serial);
    if (QTest::currentTestFailed()) return;
    // The plan is asked for after binding and before running, while the seeded rows are still
    // untouched.
    expectYearsSearched(temp);
    if (QTest::currentTestFailed()) return;
    // An Insert that copies from a Select starts with Insert, so it takes the other branch and is
    // judged by the rows it changed.
    if (sql.startsWith("Select", Qt::CaseInsensitive)) {
        temp.open();
        QCOMPARE(temp.recordCount(), rows);
    } else {
        temp.execSql();
        QCOMPARE(temp.rowsAffected(), rows);
    }
    temp.close();
    // The value is compared as text, so an amount must also print without padding zeros, 35 and
    // not 35.0000.
    if (!check.isEmpty()) QCOMPARE(shop.scalar(check).toString(), expected);
}

void StatementsTest::filtersTakeAndLeave_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("binds");
    QTest::addColumn<QString>("check");   // for a statement that is no SELECT
    QTest::addColumn<QString>("field");   // the column listed
    QTest::addColumn<QStringList>("expected");
    // The lambda takes the expected list before the field and the check so that these two can have
    // defaults, then streams all the values in the order of the declared columns.
    auto row = [](const char* name, const QString& sql, const QStringList& binds,
                  const QStringList& expected, const QString& field = "bBatchCode",
                  const QString& check = QString()) {
        QTest::newRow(name) << sql << binds << check << field << expected;
    };
    const QString archive = "Select * From BusinessMainBAK ";

    // Part of the intake day, the pickup lists and the open-jobs query.
    row("open jobs of one intake day, bound as a date",
        "Select * From BusinessMain Where bAcceptDate=:_bAcceptDate", {"_bAcceptDate=date:2026-03-17"},
        {"O1"});
    // A midnight bound as date and time must equal the bare date stored in the column; otherwise
    // O1 would be missed.
    row("open jobs of one intake day, bound as its midnight",
        "Select * From BusinessMain Where bAcceptDate=:_bAcceptDate",
        {"_bAcceptDate=datetime:2026-03-17 00:00:00"}, {"O1"});

    // The business query.
    row("archive by intake dates",
        archive + "Where bAcceptDate>=:_bAcceptDate And bAcceptDate<=:_bAcceptDate_ Order By bGetTime_",
        {"_bAcceptDate=date:2026-03-15", "_bAcceptDate_=date:2026-03-16"}, {"A4", "A2"});
    row("archive of one intake day", archive + "Where bAcceptDate=:_bAcceptDate Order By bGetTime_",
        {"_bAcceptDate=date:2026-03-17"}, {"A3", "A5"});
    // The lower-case c001 must find the jobs stored under C001. A1, picked up on the 16th at
    // 15:00, sorts before A2 at the following midnight.
    row("archive of one customer", archive + "Where cCode=:_cCode Order By bGetTime_",
        {"_cCode=text:c001"}, {"A1", "A2"});
    // The end is the day after the last one wanted and is itself excluded. For the 16th this takes
    // A1 at 15:00 and leaves A2, picked up at the very midnight that begins the 17th.
    row("pickup dates up to the whole end day",
        archive + "Where 1=1 And bGetTime_>=:_Start And bGetTime_<:_End Order By bGetTime_",
        {"_Start=date:2026-03-16", "_End=date:2026-03-17"}, {"A1"});
    // A4 belongs to the same customer but is no credit job, so A3 alone remains.
    row("credit jobs of one customer still unpaid",
        archive + "Where 1=1 And CCode=:_CCode And cIfChalkItUp=True And bPay=0", {"_CCode=text:C002"},
        {"A3"});
    // A4, picked up on the 15th, is deleted. A2 is paid in full too, but its midnight pickup is
    // not earlier than the start of the 17th, so it stays.
    row("deleting settled jobs keeps those of the chosen day",
        "Delete From BusinessMainBAK Where bSumMoney+bBeforePay=bPay And bGetTime_<:_bGetTime_",
        {"_bGetTime_=date:2026-03-17"}, {"A1", "A2", "A3", "A5"}, "bBatchCode",
        "Select * From BusinessMainBAK Order By bBatchCode");
    // A3's pickup at 09:30 lies between the two midnights, so it is settled: bPay takes the 20
    // yuan total and bGetTime_ moves to 10:30. The condition is judged on the values before the
    // update, so changing bPay and bGetTime_ does not disturb it.
    row("monthly settlement of a credit customer",
        "Update BusinessMainBAK Set bPay=bSumMoney, oCode_=:_oCode_, bGetTime_=:_bGetTime_ "
        "Where CCode=:_CCode And cIfChalkItUp=True And bPay=0 And bGetTime_>=:_Start And bGetTime_<:_End",
        {"_oCode_=text:01", "_bGetTime_=datetime:2026-03-17 10:30:00", "_CCode=text:C002",
         "_Start=date:2026-03-17", "_End=date:2026-03-18"},
        {"A3 20 2026-03-17 10:30:00"}, "x",
        "Select bBatchCode & ' ' & bPay & ' ' & bGetTime_ AS x From BusinessMainBAK Where bPay>0 "
        "And cIfChalkItUp=True");

    // Arrears repayment.
    row("jobs still owing",
        "Select * From BusinessMainBAK Where (cIfChalkItUp=False) And (bSumMoney>bBeforePay+bPay) "
        "Order By bBatchCode",
        {}, {"A1"});
    // The update overwrites bGetTime_ with the moment of repayment, so the memo is the only place
    // that still holds the pickup of the 16th at 15:00. The bound text itself contains colons, and
    // all of it after the kind has to reach the memo.
    row("repayment: paid, and the pickup moment kept in the memo",
        "Update BusinessMainBAK Set bPay=bSumMoney, oCode_=:_oCode_, bGetTime_=:_bGetTime_, "
        "bMemo=bMemo+:_bMemo, bIfOpenNation=:_bIfOpenNation, bIfOpenArea=:_bIfOpenArea "
        "Where bBatchCode=:_bBatchCode",
        {"_oCode_=text:01", "_bGetTime_=datetime:2026-03-17 10:30:00",
         "_bMemo=text:真正的取件日期:2026-03-16 15:00:00", "_bIfOpenNation=flag:0",
         "_bIfOpenArea=flag:1", "_bBatchCode=text:A1"},
        {"真正的取件日期:2026-03-16 15:00:00 35"}, "x",
        "Select bMemo & ' ' & bPay AS x From BusinessMainBAK Where bBatchCode='A1'");

    // Rankings, sales, customers and the login log.
    row("spending ranking",
        "SELECT cCode, cName, Sum(bSumMoney) AS TotalMoney\nFROM BusinessMainBAK\nGROUP BY cCode, cName\n"
        "ORDER BY Sum(bSumMoney) DESC;",
        {}, {"47.5", "28", "5"}, "TotalMoney");
    // The pattern takes the lines C002 of A1 and C001 of A4 and leaves T001; the sort then puts
    // C001 first.
    row("goods sales", "SELECT * FROM BusinessSecBAK\nWHERE sCode Like 'C%'\nORDER BY sCode", {},
        {"C001", "C002"}, "sCode");
    // The result holds only if Date() gives the fixture's 17 March. C002 drops out by its day,
    // C003 by its month although it is also a 17th, and C004 because it has no birthday.
    row("birthdays today",
        "Select * From Customer Where month(cbirthday) = Month(Date()) and day(cbirthday) = day(Date())",
        {}, {"C001"}, "cCode");
    // The order is by day of the month, 17 before 25, regardless of the birth year.
    row("birthdays this month",
        "Select * From Customer Where month(cbirthday) = Month(Date()) Order By Day(cbirthday)", {},
        {"C001", "C002"}, "cCode");
    row("login log of one day", "Select * From UseLog Where lDate=:_lDate", {"_lDate=date:2026-03-17"},
        {"01"}, "oCode");
    // This row lists the date instead of the operator, which also shows that a stored date reads
    // back as plain year-month-day text.
    row("login log of one operator", "Select * From UseLog Where oCode=:_oCode", {"_oCode=text:02"},
        {"2026-03-16"}, "lDate");
}

// Here the parameters get chosen values, and the test compares which rows come back, not just how
// many.
void StatementsTest::filtersTakeAndLeave() {
    QFETCH(QString, sql);
    QFETCH(QStringList, binds);
    QFETCH(QString, check);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    ShopFixture shop;
    seedFilters(shop);
    Query& temp = shop.dm->Temp;
    temp.close();
    temp.setSql(sql);
    // The texts have the form name=kind:value, so the same column can be bound as a date in one
    // row and as a moment in another.
    pd::test::bindAll(temp, binds);
    expectYearsSearched(temp);
    if (QTest::currentTestFailed()) return;
    if (sql.startsWith("Select", Qt::CaseInsensitive)) {
        temp.open();
    } else {
        temp.execSql();
        // The same query object then runs the check, so changing statements and plain selects are
        // both read by the loop below.
        temp.setSql(check);
        temp.open();
    }
    QStringList got;
    for (temp.first(); !temp.eof(); temp.next()) got << temp.text(field);
    temp.close();
    // The lists are compared in order, so a missing, extra or misplaced row fails the test.
    QCOMPARE(got, expected);
}

}  // namespace

// The return value is Qt Test's result, 0 when no test failed, for the caller to pass on or add
// up.
int runStatementsTests(int argc, char** argv) {
    StatementsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statements.moc"
