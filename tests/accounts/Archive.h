/*
 * Fills the shop's tables by direct inserts through DM->DSDB, so a test starts from a known
 * history without running the windows that would normally produce it. A Job describes one piece of
 * work; the two job writers store its header and then hand the same Job to addLines for the
 * matching detail table. Money records are separate rows, so a caller who wants one must add it
 * besides the job. Desk ties this together: it brings up the shop, logs an operator in, adds the
 * customers and writes the standard archive. DM must therefore be up before any writer here is
 * called.
 */
#pragma once
// A small archive for the accounts tests: jobs written as the pickup leaves them (header in
// BusinessMainBAK, lines in BusinessSecBAK, a money record when money was taken), and open jobs
// for the returns window.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Money.h"
#include "data/Query.h"
#include "support/ShopFixture.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"

namespace pd::test {

// The text must be a valid amount in plain ASCII, such as "2.5", because the parse result is
// dereferenced without a test.
inline Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// One detail row of a job. The price is per unit; the row's amount is not kept here but worked out
// in addLines.
struct Line {
    QString code, name, unit;
    double quantity = 1;
    Money price;
};

// The amounts are stored as given and are not checked against the lines or each other. Job 104 has
// a total of 50 with no lines at all, and 107 has a total of 30 over one line worth 20.
struct Job {
    QString batchCode;
    QString customerCode, customerName;
    bool credit = false;
    QDate acceptedOn;
    QString acceptTime = QStringLiteral("09:00");
    QString getTime = QStringLiteral("明天上午");
    QDateTime pickedUpAt;  // archived jobs only
    // The payment at pickup does not include the prepayment: job 103 costs 20, with 5 prepaid and
    // 15 paid.
    Money total, beforePay, pay;
    // The intake operator, then the pickup operator. addOpenJob does not store the second one.
    QString oCode = QStringLiteral("01"), oCode_ = QStringLiteral("02");
    QString memo;
    std::vector<Line> lines;
    bool hint = false;  // open jobs only: a pickup reminder
};

// The year is fixed to agree with the test clock, so callers give only month and day.
inline QDateTime at(int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// Serves open and archived jobs alike, since both detail tables take the same columns. The table
// name is put into the text because SQL parameters can stand for values but not for table names. A
// job without lines inserts nothing.
inline void addLines(const QString& table, const Job& job) {
    Query q(DM->DSDB, QStringLiteral("Archive"));
    for (const Line& l : job.lines) {
        q.setSql(QStringLiteral(
                     "Insert Into %1(bBatchCode, sCode, sName, bNumber, sUnit, bPrice, bMoney, "
                     "bPress, bMemo) Values(:_bBatchCode,:_sCode,:_sName,:_bNumber,:_sUnit,"
                     ":_bPrice,:_bMoney,:_bPress,:_bMemo)")
                     .arg(table));
        q.bindText("_bBatchCode", job.batchCode);
        q.bindText("_sCode", l.code);
        q.bindText("_sName", l.name);
        q.bindDouble("_bNumber", l.quantity);
        q.bindText("_sUnit", l.unit);
        q.bindMoney("_bPrice", l.price);
        // The amount follows from price and quantity, rounded into Money: 6 prints at 2.5 give 15.
        q.bindMoney("_bMoney", Money::fromDoubleRounded(l.price.toDouble() * l.quantity));
        q.bindFlag("_bPress", false);
        q.bindText("_bMemo", QString());
        q.execSql();
    }
}

// Values written literally in the statement, such as the discount of 10 and the zero flags, are
// the same for all archived jobs. A test that needs others must change the row afterwards.
inline void addArchivedJob(const Job& job) {
    Query q(DM->DSDB, QStringLiteral("Archive"));
    q.setSql(QStringLiteral(
        "Insert Into BusinessMainBAK(bBatchCode, cCode, cName, cPriceType, cDiscount, "
        "cIfChalkItUp, bAcceptDate, bAcceptTime, bGetTime, bSumMoney, bBeforePay, oCode, bHint, "
        "bMemo, cjname, jfname, dnname, syname, oCode_, bGetTime_, bPay, bIfOpenNation, "
        "bIfOpenArea) Values(:_bBatchCode,:_cCode,:_cName,:_cPriceType,10,:_cIfChalkItUp,"
        ":_bAcceptDate,:_bAcceptTime,:_bGetTime,:_bSumMoney,:_bBeforePay,:_oCode,0,:_bMemo,"
        "'王冲','','','',:_oCode_,:_bGetTime_,:_bPay,0,0)"));
    q.bindText("_bBatchCode", job.batchCode);
    q.bindText("_cCode", job.customerCode);
    q.bindText("_cName", job.customerName);
    // The same price type goes into all jobs, whatever type the customer was added with; K001 is
    // added with another one.
    q.bindText("_cPriceType", QStringLiteral("会员价"));
    q.bindFlag("_cIfChalkItUp", job.credit);
    q.bindDate("_bAcceptDate", job.acceptedOn);
    q.bindText("_bAcceptTime", job.acceptTime);
    q.bindText("_bGetTime", job.getTime);
    q.bindMoney("_bSumMoney", job.total);
    q.bindMoney("_bBeforePay", job.beforePay);
    q.bindText("_oCode", job.oCode);
    q.bindText("_bMemo", job.memo);
    q.bindText("_oCode_", job.oCode_);
    // bGetTime holds the pickup time promised as text, bGetTime_ the moment the job was really
    // handed out. The pickup date filters and the purge tests depend on the latter.
    q.bindDateTime("_bGetTime_", job.pickedUpAt);
    q.bindMoney("_bPay", job.pay);
    q.execSql();
    addLines(QStringLiteral("BusinessSecBAK"), job);
}

// The pickup moment, the payment and the pickup operator of the Job are ignored, as an open job
// has none of them yet.
inline void addOpenJob(const Job& job) {
    Query q(DM->DSDB, QStringLiteral("Archive"));
    q.setSql(QStringLiteral(
        "Insert Into BusinessMain(bBatchCode, cCode, cName, cPriceType, cDiscount, cIfChalkItUp, "
        "bAcceptDate, bAcceptTime, bGetTime, bSumMoney, bBeforePay, oCode, bHint, bMemo, cjname, "
        "jfname, dnname, syname) Values(:_bBatchCode,:_cCode,:_cName,'会员价',10,:_cIfChalkItUp,"
        ":_bAcceptDate,:_bAcceptTime,:_bGetTime,:_bSumMoney,:_bBeforePay,:_oCode,:_bHint,:_bMemo,"
        "'','','','')"));
    q.bindText("_bBatchCode", job.batchCode);
    q.bindText("_cCode", job.customerCode);
    q.bindText("_cName", job.customerName);
    q.bindFlag("_cIfChalkItUp", job.credit);
    q.bindDate("_bAcceptDate", job.acceptedOn);
    q.bindText("_bAcceptTime", job.acceptTime);
    q.bindText("_bGetTime", job.getTime);
    q.bindMoney("_bSumMoney", job.total);
    q.bindMoney("_bBeforePay", job.beforePay);
    q.bindText("_oCode", job.oCode);
    q.bindFlag("_bHint", job.hint);
    q.bindText("_bMemo", job.memo);
    q.execSql();
    addLines(QStringLiteral("BusinessSec"), job);
    // The flag in the header and the row in Hint are written together, so a job marked for a
    // reminder also has one to find.
    if (job.hint) {
        q.setSql(QStringLiteral(
            "Insert Into Hint(bBatchCode, cCode, cName, bAcceptTime, bGetTime, bSumMoney) "
            "Values(:_bBatchCode,:_cCode,:_cName,:_bAcceptTime,:_bGetTime,:_bSumMoney)"));
        q.bindText("_bBatchCode", job.batchCode);
        q.bindText("_cCode", job.customerCode);
        q.bindText("_cName", job.customerName);
        // Hint takes full date-times where the header has texts. They are fixed at 9:00 and 10:00
        // on the intake day and do not follow acceptTime or getTime.
        q.bindDateTime("_bAcceptTime", QDateTime(job.acceptedOn, QTime(9, 0)));
        q.bindDateTime("_bGetTime", QDateTime(job.acceptedOn, QTime(10, 0)));
        q.bindMoney("_bSumMoney", job.total);
        q.execSql();
    }
}

// The record is dated on the test clock's day, not on the job's pickup day, and belongs to
// operator 01 with an empty customer code.
inline void addMoneyRecord(const QString& batchCode, Money amount) {
    Query q(DM->DSDB, QStringLiteral("Archive"));
    q.setSql(QStringLiteral(
        "Insert Into ZAcc(aBatchCode, aDate, aTime, aSumMoney, oCode, cCode, aIfOpenNation, "
        "aIfOpenArea) Values(:_aBatchCode,:_aDate,'09:00',:_aSumMoney,'01','',0,0)"));
    q.bindText("_aBatchCode", batchCode);
    q.bindDate("_aDate", clock::today());
    q.bindMoney("_aSumMoney", amount);
    q.execSql();
}

// The archive most tests start from (the clock reads 2026-03-17 10:30):
//   101 张三 M001  paid at pickup               35 / prepaid  0 / paid 35  picked up 03-02 15:00
//   102 张三 M001  prepaid 10, left owing        35 /         10 /       0  picked up 03-06 09:00
//   103 李四 V001  prepaid 5, rest at pickup     20 /          5 /      15  picked up 03-10 18:00
//   104 公司甲 K001 credit, on account           50 /          0 /       0  picked up 03-10 11:00
//   105 公司甲 K001 credit, prepaid 10, on acct  40 /         10 /       0  picked up 03-12 17:45
//   106 公司甲 K001 credit, fully prepaid        20 /         20 /       0  picked up 03-12 10:00
//   107 公司甲 K001 credit, settled last month   30 /          0 /      30  picked up 02-25 16:00
// Intake dates 03-01, 03-05, 03-05, 03-08, 03-09, 03-11, 02-20; intake operators 01 but 103 (04);
// pickup operators 02 but 105 and 106 (03). Jobs 101 and 102 have two lines, 104 none.
inline void addStandardArchive() {
    // The lines are chosen to add up: film 2 x 10 = 20 and prints 6 x 2.5 = 15 make the 35 of jobs
    // 101 and 102, and one battery makes the 20 of 103 and 106.
    const Line film{QStringLiteral("T001"), QStringLiteral("胶卷冲洗"), QStringLiteral("卷"), 2,
                    yuan("10")};
    const Line prints{QStringLiteral("D001"), QStringLiteral("数码冲印"), QStringLiteral("张"), 6,
                      yuan("2.5")};
    const Line battery{QStringLiteral("C001"), QStringLiteral("电池"), QStringLiteral("节"), 1,
                       yuan("20")};
    // Sets what differs between most jobs and leaves operators, memo and lines at their defaults;
    // the exceptions are assigned after the call. The name goes through UTF-8 because it is
    // Chinese, while the codes are ASCII.
    auto job = [](const char* code, const char* customer, const char* name, bool credit,
                  QDate accepted, QDateTime picked, const char* total, const char* before,
                  const char* pay) {
        Job j;
        j.batchCode = QString::fromLatin1(code);
        j.customerCode = QString::fromLatin1(customer);
        j.customerName = QString::fromUtf8(name);
        j.credit = credit;
        j.acceptedOn = accepted;
        j.pickedUpAt = picked;
        j.total = yuan(total);
        j.beforePay = yuan(before);
        j.pay = yuan(pay);
        return j;
    };
    Job j101 = job("101", "M001", "张三", false, QDate(2026, 3, 1), at(3, 2, 15), "35", "0", "35");
    j101.lines = {film, prints};
    Job j102 = job("102", "M001", "张三", false, QDate(2026, 3, 5), at(3, 6, 9), "35", "10", "0");
    j102.lines = {film, prints};
    j102.memo = QStringLiteral("老客户");
    Job j103 = job("103", "V001", "李四", false, QDate(2026, 3, 5), at(3, 10, 18), "20", "5", "15");
    // The one job with another intake operator, so filtering intake by 01 gives six of the seven
    // jobs.
    j103.oCode = QStringLiteral("04");
    j103.lines = {battery};
    Job j104 = job("104", "K001", "公司甲", true, QDate(2026, 3, 8), at(3, 10, 11), "50", "0", "0");
    Job j105 =
        job("105", "K001", "公司甲", true, QDate(2026, 3, 9), at(3, 12, 17, 45), "40", "10", "0");
    j105.oCode_ = QStringLiteral("03");
    j105.lines = {battery, battery};
    Job j106 =
        job("106", "K001", "公司甲", true, QDate(2026, 3, 11), at(3, 12, 10), "20", "20", "0");
    j106.oCode_ = QStringLiteral("03");
    j106.lines = {battery};
    Job j107 =
        job("107", "K001", "公司甲", true, QDate(2026, 2, 20), at(2, 25, 16), "30", "0", "30");
    j107.lines = {film};
    for (const Job& j : {j101, j102, j103, j104, j105, j106, j107}) addArchivedJob(j);
    // The amount is what was taken at pickup, so 103 has 15 and not its total of 20. The
    // prepayments of 102, 105 and 106 get no record here.
    addMoneyRecord(QStringLiteral("101"), yuan("35"));
    addMoneyRecord(QStringLiteral("103"), yuan("15"));
    addMoneyRecord(QStringLiteral("104"), yuan("50"));
    addMoneyRecord(QStringLiteral("107"), yuan("30"));
}

// A shop with the standard archive, customers, a logged-in operator "02" and the scripted
// Interaction. The windows made during a test go before the shop.
struct Desk {
    // Declared first, so it is built before the constructor body uses DM and is destroyed last.
    ShopFixture shop;
    ui::ScriptedInteraction ui;

    Desk() {
        DM->operatorName = QStringLiteral("小王");
        DM->operatorCode = QStringLiteral("02");
        DM->operatorGrade = 3;
        shop.addCustomer("M001", "张三", "会员价");
        shop.addCustomer("V001", "李四", "会员VIP价");
        // The credit mark must agree with the credit flag of K001's jobs in the archive, which is
        // stored separately in the job header.
        shop.addCustomer("K001", "公司甲", "行业价", /*credit=*/true);
        addStandardArchive();
    }
    // A destructor's body runs before the members are destroyed, so the windows still find the
    // shop and the Interaction alive while they close.
    ~Desk() { ui::forms::clear(); }

    QString archived(const QString& batchCode, const QString& column) {
        return shop.field("BusinessMainBAK", "bBatchCode", batchCode, column);
    }
    // Another desk changing an amount of a job.
    void setAmount(const QString& table, const QString& batchCode, const QString& column,
                   Money amount) {
        // The parameter takes its name from the column: for bPay the text reads "Set bPay=:_bPay",
        // and the bind below builds the same name.
        Query q(DM->DSDB, QStringLiteral("Desk"));
        q.setSql(QStringLiteral("Update %1 Set %2=:_%2 Where bBatchCode=:_bBatchCode")
                     .arg(table, column));
        q.bindMoney(QStringLiteral("_") + column, amount);
        q.bindText(QStringLiteral("_bBatchCode"), batchCode);
        q.execSql();
    }
    // The serial numbers of a query's rows, in its order.
    static QStringList codesOf(Query& q) {
        // Reads by row number instead of stepping through the query with first() and next().
        QStringList codes;
        for (int row = 0; row < q.recordCount(); ++row)
            codes << q.textAt(row, q.fieldIndex(QStringLiteral("bBatchCode")));
        return codes;
    }
    // The serial numbers of a table's rows, in serial-number order.
    QStringList codesIn(const QString& table,
                        const QString& column = QStringLiteral("bBatchCode")) {
        // Uses a query of its own, so it shows what the table holds even while a window's list is
        // filtered or out of date.
        Query q(DM->DSDB, QStringLiteral("Desk"));
        q.setSql(QStringLiteral("Select %1 From %2 Order By %1").arg(column, table));
        q.open();
        QStringList codes;
        for (int row = 0; row < q.recordCount(); ++row) codes << q.textAt(row, 0);
        return codes;
    }
};

}  // namespace pd::test
