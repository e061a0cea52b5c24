// The shop's database as a new one is made: its tables and columns, what the database itself
// refuses, and what goes with a deleted job.
#include <sqlite3.h>

#include <QtTest>

#include "books/Payment.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "support/ShopFixture.h"

using pd::DbError;
using pd::FieldKind;
using pd::test::ShopFixture;

// QTest::addColumn and QFETCH carry the enum through a QVariant, for which Qt 5 needs this
// declaration. It has to stand at global scope and before columnKinds_data, where the type is
// first used as a test column.
Q_DECLARE_METATYPE(pd::FieldKind)

namespace {
// Asks the database engine's own catalogue, not pd::schema, so that holdsEveryTable compares what
// was really created with what is declared. Both branches return the names sorted by character
// code.
QStringList tablesInFile(pd::Database& db) {
    QStringList names;
    if (db.onServer()) {
        pd::Query q(db, QStringLiteral("tables"));
        // current_schema() keeps tables of other schemas on the same server out of the list.
        // pd_schema is left out because the expected list has no such entry.
        q.setSql(QStringLiteral("Select tablename From pg_tables Where schemaname = current_schema() "
                                "And tablename <> 'pd_schema'"));
        q.open();
        // PostgreSQL folds unquoted names to lower case, while the expected list is in mixed case,
        // so pd::schema::tableName has to give back the declared spelling for the comparison to
        // hold.
        for (q.first(); !q.eof(); q.next()) names << pd::schema::tableName(q.text(QStringLiteral("tablename")));
        // Sorting here, after the spelling is restored, gives the order of SQLite's ORDER BY.
        // Capitals come before the underscore, so BusinessSecBAK stands before BusinessSec_Temp in
        // both branches.
        names.sort();
        return names;
    }
    // If preparing fails, the statement stays null: sqlite3_step then returns an error instead of
    // a row, finalizing null does nothing, and the empty list makes the caller's comparison fail.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.handle(),
                       "SELECT name FROM sqlite_master WHERE type='table' "
                       "AND name NOT LIKE 'sqlite_%' ORDER BY name",
                       -1, &st, nullptr);
    // The text SQLite returns is valid only until the next step or the finalize, so each name is
    // copied into a QString at once.
    while (sqlite3_step(st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

// Gives the column names in table order without needing a row in the table. The table name becomes
// part of the SQL text, since an identifier cannot be bound, so pass only names written in these
// tests.
QStringList columnsInFile(pd::Database& db, const QString& table) {
    QStringList names;
    if (db.onServer()) {
        // The columns a `*` stands for, in the table's order (the server's row key left out).
        pd::Query q(db, QStringLiteral("columns"));
        // The condition is false for each row, so nothing is fetched, yet the result still
        // describes its columns.
        q.setSql(QStringLiteral("Select * From %1 Where 1=0").arg(table));
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i) names << q.fieldName(i);
        return names;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "PRAGMA table_info(" + table.toUtf8() + ")";
    sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr);
    // table_info answers with one row per column, and its field 1 is the name (field 0 is the
    // position). An unknown table gives no rows, so the list comes back empty and the test fails
    // on the comparison.
    while (sqlite3_step(st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return names;
}
}  // namespace

namespace {
// Each test builds its own ShopFixture, so the rows one test writes are not seen by the next and
// the slots may run in any order. A slot with a _data partner runs once for each row of it, with a
// new shop each time.
class SchemaTest : public QObject {
    Q_OBJECT
private slots:
    void holdsEveryTable();
    void tableColumns_data();
    void tableColumns();
    void columnKinds_data();
    void columnKinds();
    void duplicateKeysAreRefused_data();
    void duplicateKeysAreRefused();
    void gradeAbove255IsRefused();
    void deletingAHeaderTakesItsLines_data();
    void deletingAHeaderTakesItsLines();
    void returnedSerialKeepsLinesWhileAHeaderRemains();
    void archivedCopyKeepsEveryColumn();
    void newDatabaseRows();
    void serialNumberBelongsToOneJob_data();
    void serialNumberBelongsToOneJob();
};

// Checks one list from two sides: the tables the database holds and the tables pd::schema
// declares. A table added to only one of them fails here. A new table's name must go into the
// expected list at its sorted place, as both sides are sorted before they are compared.
void SchemaTest::holdsEveryTable() {
    ShopFixture shop;
    // The sixteen of the front desk, then the audit trail, the day closes, the desks, the
    // finished marks and the notices' outbox.
    QStringList expected{"Audit", "AuditMoney", "BusinessMain", "BusinessMainBAK", "BusinessSec",
                         "BusinessSecBAK", "BusinessSec_Temp", "Config", "Customer", "DayClose",
                         "Desk", "Finished", "Hint", "MonthPay", "Notice", "Operation",
                         "ReturnMain", "ReturnSec", "Service", "ServiceInput", "UseLog", "ZAcc"};
    QCOMPARE(tablesInFile(shop.dm->DSDB), expected);
    QStringList declared = pd::schema::tableNames();
    // The order of declaration is not under test, so a sorted copy is compared.
    declared.sort();
    QCOMPARE(declared, expected);
}

// Each row gives a table and its columns, parted by single spaces. The order counts, because the
// lists are compared place by place: a column that moves fails just as a missing one does.
void SchemaTest::tableColumns_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    const QString header =
        "bBatchCode cCode cName cPriceType cDiscount cIfChalkItUp bAcceptDate bAcceptTime "
        "bGetTime bSumMoney bBeforePay oCode bHint bMemo cjname jfname dnname syname";
    const QString lines = "_index bBatchCode sCode sName bNumber sUnit bPrice bMoney bPress bMemo";
    QTest::newRow("open jobs") << "BusinessMain" << header;
    // The archive has the 18 columns of an open job in the same order and five more behind them,
    // 23 in all. A column added to the shared header text is therefore expected in both tables.
    QTest::newRow("archived jobs")
        << "BusinessMainBAK" << header + " oCode_ bGetTime_ bPay bIfOpenNation bIfOpenArea";
    // Written out in full because the shared header does not fit: there is no cIfChalkItUp here,
    // and bMemo comes before bHint.
    QTest::newRow("returned jobs")
        << "ReturnMain"
        << "bBatchCode cCode cName cPriceType cDiscount bAcceptDate bAcceptTime bGetTime "
           "bSumMoney bBeforePay oCode bMemo bHint cjname jfname dnname syname oCode_ "
           "bReturnTime_ bReturnMoney_";
    QTest::newRow("open lines") << "BusinessSec" << lines;
    QTest::newRow("pending lines") << "BusinessSec_Temp" << lines + " bDeskKey";
    QTest::newRow("archived lines") << "BusinessSecBAK" << lines;
    QTest::newRow("returned lines") << "ReturnSec" << lines;
    QTest::newRow("customers")
        << "Customer"
        << "_index cCode cName cCompany cPriceType cAddress cPostCode cTelephone cEMail "
           "cBirthday cAddUpMoney cDiscount cIfChalkItUp cMemo cKeys";
    QTest::newRow("items")
        << "Service"
        << "_index sCode sName sUnit sType sNumber sMinNumber sCostPrice sNormalPrice "
           "sMemberPrice sTradePrice sNormalVIPPrice sMemberVIPPrice sTradeVIPPrice sDecimal "
           "sModifyPrice sPress sMemo sKeys";
    QTest::newRow("stock-in") << "ServiceInput" << "siCode siName siNumber siDate siTime oiCode siMemo";
    QTest::newRow("operators") << "Operation" << "_index oUserName oPassword oName oCode oGrade oMemo";
    QTest::newRow("login log") << "UseLog" << "_index oCode oName lDate lLoginTime lLogoutTime lMemo";
    QTest::newRow("settings") << "Config" << "_index CfgName CfgValue CfgMemo";
    QTest::newRow("desks") << "Desk" << "dKey dHost dProcess dStarted dHeartbeat";
    QTest::newRow("reminders") << "Hint" << "bBatchCode cCode cName bAcceptTime bGetTime bSumMoney";
    QTest::newRow("money journal")
        << "ZAcc"
        << "aBatchCode aDate aTime aSumMoney oCode cCode aIfOpenNation aIfOpenArea aKind aOnAccount "
           "aMethod";
    QTest::newRow("credit payments") << "MonthPay" << "CCode CName pMoney pDate pTime oCode";
    QTest::newRow("audit trail")
        << "Audit" << "_index auTime oCode oName auKind auKey auWhat auOld auNew auAllowedBy";
    // After its own auIndex this table repeats the columns of ZAcc in the same order, so a column
    // added to one of these two rows usually belongs in the other.
    QTest::newRow("money records returns removed")
        << "AuditMoney"
        << "auIndex aBatchCode aDate aTime aSumMoney oCode cCode aIfOpenNation aIfOpenArea aKind "
           "aOnAccount aMethod";
    QTest::newRow("day closes")
        << "DayClose" << "_index dDay dOperator dExpected dCounted dDifference oCode oName dClosedAt";
    QTest::newRow("finished marks") << "Finished" << "_index bBatchCode cCode cName fTime oCode oName";
    QTest::newRow("ready notices")
        << "Notice"
        << "_index fIndex bBatchCode cCode cName nChannel nAddress nText nState nTries nQueued "
           "nNextTry nDesk nClaimed nSent nLastError nAnswer";
}

// The same text is held against the created table and against pd::schema::columnNames, so the
// declaration and the database cannot drift apart unnoticed. A double space in the text would give
// an empty name and fail.
void SchemaTest::tableColumns() {
    QFETCH(QString, table);
    QFETCH(QString, columns);
    ShopFixture shop;
    const QStringList expected = columns.split(' ');
    QCOMPARE(columnsInFile(shop.dm->DSDB, table), expected);
    QCOMPARE(pd::schema::columnNames(table), expected);
}

// Each row pins one kind on a column that uses it. The kind belongs to the table's column and not
// to its name: cDiscount is Integer in BusinessMain but Double in Customer.
void SchemaTest::columnKinds_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<FieldKind>("kind");
    QTest::newRow("serial number is text") << "BusinessMain" << "bBatchCode" << FieldKind::Text;
    QTest::newRow("remark is memo") << "BusinessMain" << "bMemo" << FieldKind::Memo;
    QTest::newRow("discount at intake is whole") << "BusinessMain" << "cDiscount" << FieldKind::Integer;
    QTest::newRow("job total is money") << "BusinessMain" << "bSumMoney" << FieldKind::Money;
    QTest::newRow("intake day is a date") << "BusinessMain" << "bAcceptDate" << FieldKind::Date;
    QTest::newRow("intake time is time text") << "BusinessMain" << "bAcceptTime" << FieldKind::TimeText;
    QTest::newRow("pickup moment is date-time") << "BusinessMainBAK" << "bGetTime_" << FieldKind::DateTime;
    QTest::newRow("credit mark is a flag") << "BusinessMain" << "cIfChalkItUp" << FieldKind::Flag;
    QTest::newRow("quantity is a double") << "BusinessSec" << "bNumber" << FieldKind::Double;
    QTest::newRow("row key is an autonumber") << "Customer" << "_index" << FieldKind::AutoNumber;
    QTest::newRow("grade is a byte") << "Operation" << "oGrade" << FieldKind::Byte;
    QTest::newRow("customer discount is a number") << "Customer" << "cDiscount" << FieldKind::Double;
}

// The kind is read from an opened dataset to which the test has added no rows, so it cannot be
// derived from a value stored here.
void SchemaTest::columnKinds() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(FieldKind, kind);
    ShopFixture shop;
    pd::Query q(shop.dm->DSDB, "kinds");
    q.setSql("Select * From " + table);
    q.open();
    const int index = q.fieldIndex(column);
    // QVERIFY leaves the method on failure, so a missing column stops here, before a negative
    // index reaches fieldKind.
    QVERIFY(index >= 0);
    QCOMPARE(q.fieldKind(index), kind);
}

// The pairs that differ only in case, such as VIP01 and vip01, show that these keys are compared
// without regard to case. The last column is a piece of text the clerk's message must contain.
void SchemaTest::duplicateKeysAreRefused_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("words");  // what the message calls the value
    QTest::newRow("customer code, other case")
        << "Customer" << "cCode" << "VIP01" << "vip01" << "会员卡号(cCode)";
    QTest::newRow("item code") << "Service" << "sCode" << "T001" << "T001" << "商品代号(sCode)";
    // The operator window's own words, without a column's name.
    QTest::newRow("operator user name") << "Operation" << "oUserName" << "xiao" << "XIAO" << "用户名的值";
    QTest::newRow("operator code, other case") << "Operation" << "oCode" << "a1" << "A1" << "代号的值";
    QTest::newRow("open serial") << "BusinessMain" << "bBatchCode" << "125" << "125" << "流水号";
    QTest::newRow("archived serial") << "BusinessMainBAK" << "bBatchCode" << "125" << "125" << "流水号";
}

// Inserts two rows with the same key by plain SQL, so that the refusal has to come from the
// database and not from a window's own check. It then looks at both texts of the error: the detail
// must name the UNIQUE rule, while the message must be readable by a clerk.
void SchemaTest::duplicateKeysAreRefused() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, words);
    ShopFixture shop;
    // Counting from the number of rows already there keeps the last check right even if a new shop
    // starts with rows in the table.
    const QString before = QString::number(shop.count(table));
    pd::Query q(shop.dm->DSDB, "unique");
    // Two operators of one code have user names of their own.
    const bool ownUser = column == "oCode";
    // The column's name fills both places marked %2. For Customer and cCode the text becomes
    // INSERT INTO Customer (cCode) VALUES (:_cCode), which is why the values are bound under an
    // underscore and the column's name.
    const QString sql = ownUser ? QString("INSERT INTO Operation (oCode, oUserName) VALUES (:_oCode, :_oUserName)")
                                : QString("INSERT INTO %1 (%2) VALUES (:_%2)").arg(table, column);
    q.setSql(sql);
    q.bindText("_" + column, first);
    if (ownUser) q.bindText("_oUserName", "first");
    q.execSql();
    q.setSql(sql);
    q.bindText("_" + column, second);
    if (ownUser) q.bindText("_oUserName", "second");
    try {
        q.execSql();
        // QFAIL records the failure and leaves the method, so the count at the end is not reached
        // when the second row gets in.
        QFAIL("the second row was stored");
    } catch (const DbError& e) {
        // This tells a broken UNIQUE rule from other errors, such as a misspelled column, that
        // would also throw a DbError.
        QVERIFY2(e.detail().contains("UNIQUE", Qt::CaseInsensitive), qPrintable(e.detail()));
        // The clerk reads which value is taken, in words, without the statement behind it.
        QVERIFY2(e.message().contains(QStringLiteral("已经存在")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(words), qPrintable(e.message()));
        // Only the operator messages must be free of the column's name. Those for customers and
        // items do show it, as in 会员卡号(cCode).
        if (table == "Operation")
            QVERIFY2(!e.message().contains(column, Qt::CaseInsensitive), qPrintable(e.message()));
        QVERIFY2(!e.message().contains("INSERT", Qt::CaseInsensitive), qPrintable(e.message()));
    }
    // Exactly one more: the first row stays and the refused one leaves nothing behind.
    QCOMPARE(shop.count(table), before.toInt() + 1);
}

// Tests both sides of a byte's limit: 255 is stored and 256 is refused. The two operators differ
// in user name, name and code, so the grade is the only thing left to refuse.
void SchemaTest::gradeAbove255IsRefused() {
    ShopFixture shop;
    shop.addOperatorWithHash("top", ShopFixture::kSupervisorHash, "甲", "02", 255);
    QVERIFY_THROWS_EXCEPTION(DbError, shop.addOperatorWithHash("over", ShopFixture::kSupervisorHash,
                                                               "乙", "03", 256));
    // One of the two is the operator just stored with grade 255, so the other one comes with the
    // fixture's shop.
    QCOMPARE(shop.count("Operation"), 2);
}

void SchemaTest::deletingAHeaderTakesItsLines_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("others");  // a line table the deletion must not touch
    QTest::newRow("open job") << "BusinessMain" << "BusinessSec" << "BusinessSecBAK";
    QTest::newRow("archived job") << "BusinessMainBAK" << "BusinessSecBAK" << "BusinessSec";
    QTest::newRow("returned job") << "ReturnMain" << "ReturnSec" << "BusinessSecBAK";
}

// The test deletes only the header, so the lines must be removed by the database itself. Job 7 has
// two lines and job 8 has one, which shows that the deletion goes by number and does not empty the
// table.
void SchemaTest::deletingAHeaderTakesItsLines() {
    QFETCH(QString, header);
    QFETCH(QString, lines);
    QFETCH(QString, others);
    ShopFixture shop;
    // The line put into the third table has number 7 but no header there, so the database must
    // accept lines without a header. It is there to catch a deletion that reaches into the wrong
    // pair of tables.
    shop.exec(QString("INSERT INTO %1 (bBatchCode) VALUES ('7');"
                      "INSERT INTO %1 (bBatchCode) VALUES ('8');"
                      "INSERT INTO %2 (bBatchCode, sCode) VALUES ('7', 'T001');"
                      "INSERT INTO %2 (bBatchCode, sCode) VALUES ('7', 'C001');"
                      "INSERT INTO %2 (bBatchCode, sCode) VALUES ('8', 'T001');"
                      "INSERT INTO %3 (bBatchCode, sCode) VALUES ('7', 'T001');")
                  .arg(header, lines, others));
    shop.exec(QString("DELETE FROM %1 WHERE bBatchCode='7'").arg(header));
    QCOMPARE(shop.scalar(QString("Select Count(*) From %1 Where bBatchCode='7'").arg(lines)).toInt(), 0);
    QCOMPARE(shop.scalar(QString("Select Count(*) From %1 Where bBatchCode='8'").arg(lines)).toInt(), 1);
    QCOMPARE(shop.count(others), 1);
}

void SchemaTest::returnedSerialKeepsLinesWhileAHeaderRemains() {
    // Serial numbers repeat among returned jobs: the lines stay while a header of theirs remains.
    ShopFixture shop;
    // Both headers carry number 9, so a unique key on ReturnMain's bBatchCode would break this
    // insert.
    shop.exec("INSERT INTO ReturnMain (bBatchCode) VALUES ('9');"
              "INSERT INTO ReturnMain (bBatchCode) VALUES ('9');"
              "INSERT INTO ReturnSec (bBatchCode, sCode) VALUES ('9', 'T001');");
    // The number cannot tell the two headers apart, so one is picked by its row id. A plain
    // cascade on bBatchCode would already delete the line here, while its second header is still
    // in place.
    shop.exec("DELETE FROM ReturnMain WHERE rowid = (SELECT Min(rowid) FROM ReturnMain)");
    QCOMPARE(shop.count("ReturnSec"), 1);
    shop.exec("DELETE FROM ReturnMain");
    QCOMPARE(shop.count("ReturnSec"), 0);
}

void SchemaTest::archivedCopyKeepsEveryColumn() {
    ShopFixture shop;
    // A job taken in (no remark written) gets a remark, then moves to the archive by name.
    shop.exec("INSERT INTO BusinessMain (bBatchCode, cName, bSumMoney, bAcceptDate, bAcceptTime) "
              "VALUES ('125', '张三', 350000, '2026-03-17', '10:30')");
    // In SQL, NULL joined to a text is NULL. The remark can only become 007 if an insert that
    // leaves bMemo out stores an empty text in it.
    shop.exec("UPDATE BusinessMain SET bMemo = bMemo || '007'");
    pd::Query q(shop.dm->DSDB, "archive");
    // The select gives 18 values for a table of 23 columns and the insert names no target columns.
    // The checks below show that the values arrive under their own names and that the columns left
    // out get their defaults.
    q.setSql("INSERT INTO BusinessMainBAK SELECT bBatchCode, cCode, cName, cPriceType, cDiscount, "
             "cIfChalkItUp, bAcceptDate, bAcceptTime, bGetTime, bSumMoney, bBeforePay, oCode, "
             "bHint, bMemo, cjname, jfname, dnname, syname FROM BusinessMain "
             "WHERE bBatchCode=:_bBatchCode");
    q.bindText("_bBatchCode", "125");
    q.execSql();
    q.setSql("Select * From BusinessMainBAK");
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text("bMemo"), QString("007"));
    QCOMPARE(q.text("cName"), QString("张三"));
    // Money is stored in ten-thousandths of a yuan: 350000 / 10000 = 35.
    QCOMPARE(q.money("bSumMoney"), pd::Money::fromYuan(35));
    // bPay is not among the copied columns, so this 0 is the archive table's own default. The same
    // goes for bIfOpenNation, checked last.
    QCOMPARE(q.text("bPay"), QString("0"));
    QCOMPARE(q.money("bBeforePay"), pd::Money::zero());
    // An empty and a null QString compare equal, so this check accepts either.
    QCOMPARE(q.text("cCode"), QString());
    QCOMPARE(q.text("bAcceptDate"), QString("2026-03-17"));
    QVERIFY(!q.flag("bIfOpenNation"));
}

void SchemaTest::newDatabaseRows() {
    // The second argument is the serial number the new shop starts from; it must turn up as the
    // _batchcode setting.
    ShopFixture shop(ShopFixture::defaultNow(), "100001");
    QCOMPARE(shop.field("Config", "CfgName", "_batchcode", "CfgValue"), QString("100001"));
    QCOMPARE(shop.field("Config", "CfgName", "_dbpassword", "CfgValue"), QString(""));
    // With the shop's four details, stored empty at the first opening (no INI held any), and the
    // means of payment besides cash that a new shop offers, in 系统配置's list of them.
    QCOMPARE(pd::payment::offeredMeans(shop.dm->DSDB),
             (QStringList{"现金", "微信", "支付宝", "银行卡"}));
    // The 2 are the serial number and the database password checked above, the 4 are the shop's
    // details, and the 3 are the means of payment other than cash. Four means are offered but only
    // three have rows. A new default setting must be added to this sum.
    QCOMPARE(shop.count("Config"), 2 + 4 + 3);
    QCOMPARE(shop.field("Config", "CfgName", "_shopname", "CfgValue"), QString(""));
}

// A serial number is one job's, open or archived: the pickup's copy of a job into the archive
// passes, any other second use of the number is refused by the database itself.
void SchemaTest::serialNumberBelongsToOneJob_data() {
    // The first statement prepares the shop, the second is the one under test, and the flag says
    // whether it should pass.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("stored");
    const QString open = "INSERT INTO BusinessMain (bBatchCode, cCode, cName, bAcceptDate, bAcceptTime) "
                         "VALUES ('125', 'C001', '张三', '2026-03-17', '10:30')";
    const QString pickup = "INSERT INTO BusinessMainBAK (bBatchCode, cCode, cName, bAcceptDate, bAcceptTime) "
                           "SELECT bBatchCode, cCode, cName, bAcceptDate, bAcceptTime FROM BusinessMain";
    // Same number as the open job, but another customer, name and minute of intake. The database
    // therefore has to look beyond the number to tell this row from the pickup's copy, which takes
    // those fields over unchanged.
    const QString otherArchived =
        "INSERT INTO BusinessMainBAK (bBatchCode, cCode, cName, bAcceptDate, bAcceptTime) "
        "VALUES ('125', 'C002', '李四', '2026-03-17', '10:31')";
    QTest::newRow("the pickup copies the open job") << open << pickup << true;
    QTest::newRow("another job archived under an open number") << open << otherArchived << false;
    QTest::newRow("an open job under an archived number") << otherArchived << open << false;
    // The number can also clash through a change and not only through an insert: job 126 is open,
    // 125 is archived, and the update would make them share 125.
    QTest::newRow("renumbering an open job to an archived number")
        << otherArchived + ";INSERT INTO BusinessMain (bBatchCode) VALUES ('126')"
        << "UPDATE BusinessMain SET bBatchCode = '125'" << false;
    QTest::newRow("a returned job does not count")
        << "INSERT INTO ReturnMain (bBatchCode) VALUES ('125')" << open << true;
}

void SchemaTest::serialNumberBelongsToOneJob() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, stored);
    ShopFixture shop;
    shop.exec(first);
    // Counted after the first statement, so that only the effect of the second one is measured.
    const int before = shop.count("BusinessMain") + shop.count("BusinessMainBAK");
    QString message;
    try {
        shop.exec(second);
    } catch (const DbError& e) {
        message = e.message();
    }
    // Works in both directions: a refusal that fails to come and a refusal nobody expected both
    // break it. It relies on a DbError having a message that is not empty.
    QCOMPARE(message.isEmpty(), stored);
    if (!stored) {
        QVERIFY2(message.contains(QStringLiteral("流水号")), qPrintable(message));
        // A refused insert must leave no row in either table. For the renumbering case the total
        // would be the same in any event, so there the message is the real check.
        QCOMPARE(shop.count("BusinessMain") + shop.count("BusinessMainBAK"), before);
    }
}

}  // namespace

// Returns what qExec returns, the number of failed tests, with 0 for a full pass, so a caller can
// combine it with the results of other test objects.
int runSchemaTests(int argc, char** argv) {
    SchemaTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_schema.moc"
