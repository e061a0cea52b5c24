#pragma once
// A shop with one day (2026-03-17) of every kind of operation, done through the operations
// themselves (intake commit, settlement, repayment, return, monthly settlement), by operator 01
// unless said otherwise, and a few that must not count for 01 on that day:
//   1  open job taken in, prepaid 10
//   2  paid at intake, 12.345 (shown and counted as ￥12.35)
//   3  credit customer K001 paid at intake, 50: booked to the monthly account
//   4  taken in 03-16, picked up and paid, 30
//   5  K001's job taken in 03-16, handed out on account, 40
//   6  taken in 03-16, left owing, 25
//   7  left owing on 03-15, repaid today, 18
//   8  taken in 03-16, picked up today paying 15, returned today: refund 15 (its record is gone
//      from ZAcc, kept with the return's audit row)
//   9  taken in today prepaid 5, returned open today: refund 5
//  12  K001's job handed out on account 03-10, 60, settled monthly today
// and for others: 10 picked up and paid by operator 02 today (100), 11 paid at intake by 01 on
// 03-16 (77).
#include <QDate>
#include <QDateTime>

#include "accounts/JobReturn.h"
#include "accounts/MonthlySettlement.h"
#include "accounts/Repayment.h"
#include "data/DataModule.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"
#include "pickup/Settlement.h"
#include "support/ShopFixture.h"

namespace dayclose_test {

inline pd::Money yuan(const char* text) { return *pd::Money::parse(QString::fromLatin1(text)); }

inline const QDate kDay(2026, 3, 17);
inline QDateTime at(const QDate& day, int hour, int minute = 0) {
    return QDateTime(day, QTime(hour, minute));
}

struct DayCloseShop {
    pd::test::ShopFixture shop{at(kDay, 18)};

    DayCloseShop() {
        shop.addCustomer(QStringLiteral("C001"), QStringLiteral("张三"), QStringLiteral("会员价"));
        shop.addCustomer(QStringLiteral("K001"), QStringLiteral("公司甲"), QStringLiteral("行业价"),
                         true);
        pd::DM->operatorCode = QStringLiteral("01");
        pd::DM->operatorName = QStringLiteral("店长");

        const QDate before = kDay.addDays(-1);
        intake("1", "C001", false, "35", "10", false, at(kDay, 9));
        intake("2", "", false, "12.345", "0", true, at(kDay, 9, 10));
        intake("3", "K001", true, "50", "0", true, at(kDay, 9, 20));
        intake("4", "C001", false, "30", "0", false, at(before, 10));
        pickup("4", "C001", "30", false, false, at(kDay, 10));
        intake("5", "K001", true, "40", "0", false, at(before, 10, 5));
        pickup("5", "K001", "40", false, true, at(kDay, 10, 10));
        intake("6", "C001", false, "25", "0", false, at(before, 10, 10));
        pickup("6", "C001", "25", true, false, at(kDay, 10, 20));
        intake("7", "C001", false, "18", "0", false, at(kDay.addDays(-3), 11));
        pickup("7", "C001", "18", true, false, at(kDay.addDays(-2), 11));
        pd::accounts::repay(*pd::DM, {QStringLiteral("7"), QStringLiteral("C001"), yuan("18"),
                                      QStringLiteral("01"), at(kDay, 11), false, false});
        intake("8", "C001", false, "15", "0", false, at(before, 12));
        pickup("8", "C001", "15", false, false, at(kDay, 12));
        giveBack("8", true, "15", at(kDay, 12, 30));
        intake("9", "C001", false, "20", "5", false, at(kDay, 13));
        giveBack("9", false, "5", at(kDay, 13, 30));
        intake("12", "K001", true, "60", "0", false, at(QDate(2026, 3, 9), 14));
        pickup("12", "K001", "60", false, true, at(QDate(2026, 3, 10), 14));
        const auto month = pd::accounts::settleMonth(
            *pd::DM, {{QStringLiteral("K001"), QDate(2026, 3, 1), QDate(2026, 3, 16)},
                      yuan("60"),
                      QStringLiteral("01"),
                      at(kDay, 14)});
        if (month.outcome != pd::accounts::MonthlyOutcome::Settled)
            throw std::runtime_error("monthly settlement of the fixture refused");

        // Not 01's, or not that day.
        intake("10", "C001", false, "100", "0", false, at(before, 15), "02");
        pickup("10", "C001", "100", false, false, at(kDay, 15), "02");
        intake("11", "", false, "77", "0", true, at(before, 16));
    }

    // `means`: how the money taken now was paid (all cash when empty).
    void intake(const char* batch, const char* customer, bool credit, const char* total,
                const char* prepaid, bool collectNow, const QDateTime& when,
                const char* op = "01", const pd::payment::Parts& means = {}) {
        pd::intake::IntakeJob job;
        job.batchCode = QString::fromLatin1(batch);
        job.customerCode = QString::fromLatin1(customer);
        job.creditCustomer = credit;
        job.pickupTime = QStringLiteral("一小时");
        job.total = yuan(total);
        job.beforePay = yuan(prepaid);
        job.collectNow = collectNow;
        job.operatorCode = QString::fromLatin1(op);
        job.means = means;
        // Taken in as the page does it: one line pending on this desk, the counter at its number.
        pd::intake::PendingLine line;
        line.batchCode = job.batchCode;
        line.itemCode = QStringLiteral("T001");
        line.itemName = QStringLiteral("胶卷冲洗");
        line.unit = QStringLiteral("卷");
        line.quantityText = QStringLiteral("1");
        line.price = line.amount = job.total;
        pd::DM->SetBatchCode(job.batchCode);
        pd::DM->BusinessSec_Temp.close();
        pd::intake::savePendingLine(*pd::DM, line);
        pd::intake::commitIntake(*pd::DM, job, when);
    }

    // Hands an open job out: paid (its amount due), left owing, or a credit customer's on account.
    void pickup(const char* batch, const char* customer, const char* due, bool leftOwing,
                bool onAccount, const QDateTime& when, const char* op = "01",
                const pd::payment::Parts& means = {}) {
        pd::pickup::Settlement s;
        s.batchCode = QString::fromLatin1(batch);
        s.customerCode = QString::fromLatin1(customer);
        s.operatorCode = QString::fromLatin1(op);
        s.pickedUpAt = when;
        s.pay = leftOwing || onAccount ? pd::Money() : yuan(due);
        s.amountDue = yuan(due);
        s.jobTotal = yuan(due);
        s.leftOwing = leftOwing;
        s.onAccount = onAccount;
        s.means = means;
        // The job as the pickup page shows it: one line, K001 the credit customer.
        s.linesShown = 1;
        s.creditShown = s.customerCode == QLatin1String("K001");
        if (pd::pickup::settleJob(*pd::DM, s) != pd::pickup::SettleOutcome::Settled)
            throw std::runtime_error("pickup of the fixture refused");
    }

    void giveBack(const char* batch, bool archived, const char* refund, const QDateTime& when,
                  const pd::payment::Parts& means = {}) {
        const auto outcome = pd::accounts::returnJob(
            *pd::DM, {QString::fromLatin1(batch), archived, yuan(refund), QStringLiteral("01"),
                      when, means});
        if (outcome != pd::accounts::ReturnOutcome::Returned)
            throw std::runtime_error("return of the fixture refused");
    }
};

}  // namespace dayclose_test
