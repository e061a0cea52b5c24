// One table of statements in the Jet dialect over a small archive, each with the values it must
// give or the error it must raise: amounts computed every way the windows compute them, numbers
// beside amounts, parameters that meet amounts, Jet's text joins, dates bound both ways against
// date and date-time columns, functions whose meaning differs, and amounts beyond 64 bits.
#include "EngineTests.h"
#include "support/Binds.h"

using pd::test::bindAll;
using pd::test::firstColumn;

namespace {

// Three archived jobs (amounts in ten-thousandths, as stored):
//   1001  C001  35 total, 10 prepaid, nothing paid; taken in 03-04, picked up 03-05 16:20; memo 急件
//   1002  C001  12.5 total, paid in full;          taken in 03-05, picked up 03-05 at midnight
//   1003  C002  0.0007 total, a credit job unpaid; taken in 03-06, picked up 03-06 09:00; no memo
// and their lines: 1001 with 20 and 15, 1002 with 12.5.
const char* const kArchive =
    "INSERT INTO BusinessMainBAK (bBatchCode, cCode, cName, bSumMoney, bBeforePay, bPay, "
    "cIfChalkItUp, bAcceptDate, bGetTime_, bMemo) VALUES "
    "('1001', 'C001', '张三', 350000, 100000, 0, 0, '2026-03-04', '2026-03-05 16:20:00', '急件'),"
    "('1002', 'C001', '张三', 125000, 0, 125000, 0, '2026-03-05', '2026-03-05 00:00:00', ''),"
    "('1003', 'C002', '李四', 7, 0, 0, 1, '2026-03-06', '2026-03-06 09:00:00', NULL);"
    "INSERT INTO BusinessSecBAK (bBatchCode, sCode, bMoney) VALUES "
    "('1001', 'T001', 200000), ('1001', 'C001', 150000), ('1002', 'D001', 125000);";

}  // namespace

class TestStatements : public QObject, public EngineDb {
    Q_OBJECT
private slots:
    void init() {
        reset();
        exec(QString::fromUtf8(kArchive));
        pd::clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    }
    void cleanup() { clear(); }

    void statements_data();
    void statements();
    void moneyColumnsHoldOnlyTenThousandths_data();
    void moneyColumnsHoldOnlyTenThousandths();
    void computedAmountsReadAsMoney();
};

void TestStatements::statements_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("binds");
    QTest::addColumn<QString>("check");        // run after a statement that is no SELECT
    QTest::addColumn<QStringList>("expected");  // first column of every row
    QTest::addColumn<QString>("error");         // a piece of the error; empty when none

    const QString byCode = " From BusinessMainBAK Order By bBatchCode";
    auto row = [](const char* name, const QString& sql, const QStringList& expected,
                  const QStringList& binds = {}, const QString& check = {}) {
        QTest::newRow(name) << sql << binds << check << expected << QString();
    };
    auto refused = [](const char* name, const QString& sql, const QString& error,
                      const QStringList& binds = {}, const QString& check = {}) {
        QTest::newRow(name) << sql << binds << check << QStringList() << error;
    };

    // --- amounts computed from amounts ---
    row("Sum of IIF takes the unpaid totals",
        "Select Sum(IIF(bPay=0,bSumMoney,0)) AS Owed From BusinessMainBAK", {"35.0007"});
    row("Total reads as money", "Select Total(bSumMoney) From BusinessMainBAK", {"47.5007"});
    row("Total of no rows is 0",
        "Select Total(bSumMoney) From BusinessMainBAK Where bBatchCode='none'", {"0"});
    row("Avg rounds half a unit to even",
        "Select Avg(bSumMoney) From BusinessMainBAK Where bBatchCode<>'1002'", {"17.5004"});
    row("Min and Max of amounts",
        "Select Min(bSumMoney) From BusinessMainBAK Union All Select Max(bSumMoney) From BusinessMainBAK",
        {"0.0007", "35"});
    row("what is still owed", "Select bSumMoney-bBeforePay-bPay AS Owed" + byCode, {"25", "0", "0.0007"});
    row("scalar subquery over the lines",
        "Select (Select Sum(bMoney) From BusinessSecBAK s Where s.bBatchCode=m.bBatchCode) AS Lines "
        "From BusinessMainBAK m Order By bBatchCode",
        {"35", "12.5", ""});
    row("ranking by an alias",
        "Select Sum(bSumMoney) AS TotalMoney, cCode From BusinessMainBAK Group By cCode "
        "Order By TotalMoney Desc",
        {"47.5", "0.0007"});
    row("an amount times a quantity rounds half to even once",
        "Select bSumMoney*0.5 From BusinessMainBAK Where bBatchCode='1003'", {"0.0004"});
    row("an amount divided", "Select bSumMoney/3 From BusinessMainBAK Where bBatchCode='1002'",
        {"4.1667"});
    row("an amount divided is rounded when stored",
        "Update BusinessMainBAK Set bPay=bSumMoney/3 Where bBatchCode='1002'", {"4.1667"}, {},
        "Select bPay From BusinessMainBAK Where bBatchCode='1002'");
    refused("two amounts multiplied", "Select bSumMoney*bPay From BusinessMainBAK", "不能相乘");
    refused("an amount compared with a text",
        "Select * From BusinessMainBAK Where bSumMoney='35'", "文字");

    // --- a number beside an amount is yuan ---
    row("a number beside an amount",
        "Select bBatchCode From BusinessMainBAK Where bSumMoney>12 Order By bBatchCode", {"1001", "1002"});
    row("a fraction beside a difference",
        "Select bBatchCode From BusinessMainBAK Where bSumMoney-bBeforePay>24.5", {"1001"});
    row("nothing paid", "Select bBatchCode From BusinessMainBAK Where bPay=0 Order By bBatchCode",
        {"1001", "1003"});
    row("a number in IIF beside an amount",
        "Select Sum(IIF(bPay=0,bSumMoney,1)) From BusinessMainBAK", {"36.0007"});
    row("a number added to an amount",
        "Select bSumMoney+0.5 From BusinessMainBAK Where bBatchCode='1002'", {"13"});

    // --- parameters that meet an amount ---
    refused("a parameter compared with an amount, bound as a number",
        "Select bBatchCode From BusinessMainBAK Where bSumMoney>:limit", "只能按金额",
        {"limit=double:12"});
    row("a parameter compared with an amount, bound as money",
        "Select bBatchCode From BusinessMainBAK Where bSumMoney>:limit Order By bBatchCode",
        {"1001", "1002"}, {"limit=money:12"});
    refused("a parameter added to an amount, bound as a whole number",
        "Update BusinessMainBAK Set bPay=bPay+:x Where bBatchCode='1001'", "只能按金额", {"x=int:5"});
    refused("a parameter stored as an amount, bound as a text",
        "Update BusinessMainBAK Set bPay=:amount Where bBatchCode='1001'", "只能按金额",
        {"amount=text:35"});

    // --- Jet's text joins ---
    row("& joins texts", "Select cCode & '-' & bBatchCode From BusinessMainBAK Where bBatchCode='1001'",
        {"C001-1001"});
    row("& joins an amount as yuan",
        "Select '合计' & bSumMoney From BusinessMainBAK Where bBatchCode='1002'", {"合计12.5"});
    row("& joins an empty memo as nothing",
        "Select bMemo & '注' From BusinessMainBAK Where bBatchCode='1003'", {"注"});
    row("+ joins texts", "Select cCode + bBatchCode From BusinessMainBAK Where bBatchCode='1001'",
        {"C0011001"});
    row("+ between amounts adds",
        "Select bSumMoney + bBeforePay From BusinessMainBAK Where bBatchCode='1001'", {"45"});
    for (const char* code : {"1001", "1002", "1003"}) {
        static const QHash<QString, QString> memo{{"1001", "急件真正的取件日期:2026-03-05 16:20:00"},
                                                  {"1002", "真正的取件日期:2026-03-05 16:20:00"},
                                                  {"1003", "真正的取件日期:2026-03-05 16:20:00"}};
        const QByteArray name = QByteArray("the repayment's memo note, job ") + code;
        row(name.constData(),
            "Update BusinessMainBAK Set bMemo=bMemo+:_bMemo Where bBatchCode=:_bBatchCode",
            {memo.value(code)},
            {"_bMemo=text:真正的取件日期:2026-03-05 16:20:00", QStringLiteral("_bBatchCode=text:") + code},
            QStringLiteral("Select bMemo From BusinessMainBAK Where bBatchCode='%1'").arg(code));
    }

    // --- dates bound both ways ---
    const QString acceptedFrom =
        "Select bBatchCode From BusinessMainBAK Where bAcceptDate>=:d Order By bBatchCode";
    row("date column from a bound midnight", acceptedFrom, {"1002", "1003"},
        {"d=datetime:2026-03-05 00:00:00"});
    row("date column from a bound moment later that day", acceptedFrom, {"1002", "1003"},
        {"d=datetime:2026-03-05 18:00:00"});
    row("date column from a bound date", acceptedFrom, {"1002", "1003"}, {"d=date:2026-03-05"});
    row("date column equal to a bound moment",
        "Select bBatchCode From BusinessMainBAK Where bAcceptDate=:d", {"1002"},
        {"d=datetime:2026-03-05 10:00:00"});
    row("date-time column before a bound date",
        "Select bBatchCode From BusinessMainBAK Where bGetTime_<:d Order By bBatchCode",
        {"1001", "1002"}, {"d=date:2026-03-06"});
    row("date-time column up to a bound date: its first moment",
        "Select bBatchCode From BusinessMainBAK Where bGetTime_<=:d", {"1002"}, {"d=date:2026-03-05"});
    row("date-time column before a bound moment",
        "Select bBatchCode From BusinessMainBAK Where bGetTime_<:d", {"1002"},
        {"d=datetime:2026-03-05 16:20:00"});
    row("pickup range of the business query",
        "Select bBatchCode From BusinessMainBAK Where bGetTime_>=:a And bGetTime_<:b Order By bBatchCode",
        {"1001", "1002"}, {"a=date:2026-03-05", "b=date:2026-03-06"});
    row("Date() beside a date-time column: its first moment",
        "Select bBatchCode From BusinessMainBAK Where bGetTime_<=Date()", {"1002"});

    // --- functions that mean otherwise in SQLite ---
    refused("Format() is refused", "Select Format(bSumMoney,'0.00') From BusinessMainBAK", "Format");
    refused("Round() is refused", "Select Round(bSumMoney,2) From BusinessMainBAK", "Round");
    // Cash is counted per record as the slip showed it: 0.0007 is no fen, 12.5 stays.
    row("Fen() sums each amount as shown",
        "Select Sum(Fen(bSumMoney-bBeforePay)) AS Shown From BusinessMainBAK", {"37.5"});
    row("Fen() rounds halves away from zero, both ways",
        "Select Fen(:_a) AS x From BusinessMainBAK Where bBatchCode='1001' Union All "
        "Select Fen(-bSumMoney/7000) From BusinessMainBAK Where bBatchCode='1001'",
        {"0.01", "-0.01"}, {"_a=units:50"});
    refused("Fen() of a number that is no amount", "Select Fen(3) From BusinessMainBAK", "Fen()");
    refused("INSERT ... SELECT with an unnamed expression",
        "Insert Into BusinessSecBAK Select bBatchCode, sCode, bMoney*2 From BusinessSecBAK", "没有名字");
    row("INSERT ... SELECT with the expression named fills by name",
        "Insert Into BusinessSecBAK Select '1009' AS bBatchCode, sCode, bMoney*2 AS bMoney "
        "From BusinessSecBAK Where sCode='D001'",
        {"25"}, {}, "Select bMoney From BusinessSecBAK Where bBatchCode='1009'");

    // --- beyond 64 bits ---
    refused("a sum beyond 64 bits", "Update BusinessMainBAK Set bPay=:big", "金额超出允许的范围",
        {"big=units:4611686018427387904"}, "Select Sum(bPay) From BusinessMainBAK");
    refused("two amounts added beyond 64 bits", "Update BusinessMainBAK Set bPay=:big", "金额超出允许的范围",
        {"big=units:4611686018427387904"}, "Select bPay+bPay From BusinessMainBAK");
}

void TestStatements::statements() {
    QFETCH(QString, sql);
    QFETCH(QStringList, binds);
    QFETCH(QString, check);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);
    QStringList got;
    QString message;
    try {
        q->setSql(sql);
        bindAll(*q, binds);
        if (QTest::currentTestFailed()) return;
        if (sql.startsWith(u"Select", Qt::CaseInsensitive)) {
            q->open();
            got = firstColumn(*q);
        } else {
            q->execSql();
            Query after(*db, QStringLiteral("check"));
            after.setSql(check);
            after.open();
            got = firstColumn(after);
        }
    } catch (const DbError& e) {
        // What the clerk reads, then the reason behind it.
        message = e.message() + u'\n' + e.detail();
    }
    if (error.isEmpty()) {
        QCOMPARE(message, QString());
        QCOMPARE(got, expected);
    } else {
        QVERIFY2(message.contains(error), qPrintable(message.isEmpty() ? "no error: " + got.join(',') : message));
    }
}

// Whatever statement writes to a money column, the column takes a whole number of
// ten-thousandths or nothing; a float (even a whole one) or a text fails loudly.
void TestStatements::moneyColumnsHoldOnlyTenThousandths_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("stored");
    QTest::newRow("ten-thousandths") << "125000" << true;
    QTest::newRow("empty") << "NULL" << true;
    QTest::newRow("a float") << "12.5" << false;
    QTest::newRow("a whole float") << "12.0" << false;
    QTest::newRow("a number as text") << "'12'" << false;
    QTest::newRow("a text") << "'abc'" << false;
}

void TestStatements::moneyColumnsHoldOnlyTenThousandths() {
    // A raw script's decimal is refused by the column on either engine (the program's own
    // statements give every amount in whole ten-thousandths). A quoted number is a text on the
    // file, but on the server a literal in quotes is how any value of the column's type is
    // written: '12' is the whole number 12 there.
    PD_FILE_ONLY_ROW("a number as text", "a quoted literal is a text only on the file");
    QFETCH(QString, value);
    QFETCH(bool, stored);
    for (const char* column : {"bSumMoney", "bPay"}) {
        bool refused = false;
        try {
            exec(QStringLiteral("UPDATE BusinessMainBAK SET %1 = %2 WHERE bBatchCode = '1001'")
                     .arg(QLatin1String(column), value));
        } catch (const DbError&) {
            refused = true;
        }
        QCOMPARE(refused, !stored);
    }
    if (!stored) QCOMPARE(scalar("Select bSumMoney From BusinessMainBAK Where bBatchCode='1001'"),
                          QStringLiteral("35"));
}

// A computed column reads as money (its kind says so) in yuan, never as ten-thousandths or a
// float of them.
void TestStatements::computedAmountsReadAsMoney() {
    q->setSql("Select Sum(IIF(bPay=0,bSumMoney,0)) AS Owed, Avg(bSumMoney) AS Mean, "
              "Total(bPay) AS Paid, Max(bSumMoney)/4 AS Quarter, Count(*) AS n From BusinessMainBAK");
    q->open();
    for (const char* field : {"Owed", "Mean", "Paid", "Quarter"})
        QCOMPARE(q->fieldKind(q->fieldIndex(field)), FieldKind::Money);
    QCOMPARE(q->money("Owed"), Money::fromUnits(350007));
    QCOMPARE(q->money("Paid"), yuan("12.5"));
    QCOMPARE(q->value("Mean").value<Money>(), Money::fromUnits(158336));  // 475007 / 3
    QCOMPARE(q->money("Quarter"), Money::fromUnits(87500));
    QCOMPARE(q->integer("n"), 3);
}

static RegisterEngineTests<TestStatements> registered;

#include "tst_statements.moc"
