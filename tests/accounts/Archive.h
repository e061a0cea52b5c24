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
#include "support/Jobs.h"
#include "support/ShopFixture.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"

namespace pd::test {

// The text must be a valid amount in plain ASCII, such as "2.5", because the parse result is
// dereferenced without a test.
inline Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

using Line = jobs::Line;

// A job of this shop: taken in at 09:00 by operator 01 at the member price, to be picked up
// 明天上午, and (archived) handed out by 02.
struct Job : jobs::Job {
    Job() {
        priceType = QStringLiteral("会员价");
        acceptTime = QStringLiteral("09:00");
        getTime = QStringLiteral("明天上午");
        oCode = QStringLiteral("01");
        oCode_ = QStringLiteral("02");
    }
};

// The year is fixed to agree with the test clock, so callers give only month and day.
inline QDateTime at(int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

inline void addArchivedJob(const Job& job) { jobs::addArchivedJob(DM->DSDB, job); }

inline void addOpenJob(const Job& job) { jobs::addOpenJob(DM->DSDB, job); }

// Taken today at 09:00 by operator 01.
inline void addMoneyRecord(const QString& batchCode, Money amount) {
    jobs::MoneyRecord record;
    record.batchCode = batchCode;
    record.date = clock::today();
    record.time = QStringLiteral("09:00");
    record.amount = amount;
    record.oCode = QStringLiteral("01");
    jobs::addMoneyRecord(DM->DSDB, record);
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
    const Line film{QStringLiteral("T001"), QStringLiteral("胶卷冲洗"), QStringLiteral("卷"),
                    QStringLiteral("2"), yuan("10")};
    const Line prints{QStringLiteral("D001"), QStringLiteral("数码冲印"), QStringLiteral("张"),
                      QStringLiteral("6"), yuan("2.5")};
    const Line battery{QStringLiteral("C001"), QStringLiteral("电池"), QStringLiteral("节"),
                       QStringLiteral("1"), yuan("20")};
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
        j.cjname = QStringLiteral("王冲");
        return j;
    };
    Job j101 = job("101", "M001", "张三", false, QDate(2026, 3, 1), at(3, 2, 15), "35", "0", "35");
    j101.lines = {film, prints};
    Job j102 = job("102", "M001", "张三", false, QDate(2026, 3, 5), at(3, 6, 9), "35", "10", "0");
    j102.lines = {film, prints};
    j102.memo = QStringLiteral("老客户");
    Job j103 = job("103", "V001", "李四", false, QDate(2026, 3, 5), at(3, 10, 18), "20", "5", "15");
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
