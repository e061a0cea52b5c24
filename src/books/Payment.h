#pragma once
// How money changes hands at the desk: 现金 (the default, and the only means the drawer holds and
// gives change from), another means the shop takes (微信, 支付宝, 银行卡, and any the supervisor
// adds to the list in 系统配置), or a payment split between several of them.
//
// Where the means are kept: every money record of ZAcc carries its means (aMethod), one record
// per means of a split payment. The money of a job paid at intake, at pickup or by a repayment
// lives in those records alone, so each means of it has its record, cash included. A
// prepayment (bBeforePay), a monthly settlement (MonthPay) and a refund (ReturnMain) keep their
// amounts where they always have; a record of the kind "prepayment", "monthly" or "refund" says
// which part of them went by a means other than cash, and what no record claims is cash. So a
// row older than the means counts as cash, as the shop took it then.
#include <QString>
#include <QStringList>
#include <vector>

#include "data/DbError.h"
#include "data/Money.h"
#include "data/schema/MeansList.h"

namespace pd {
class Database;
}

namespace pd::payment {

// Cash is 现金 (data/schema/MeansList.h), and so is a record with no means.
bool isCash(const QString& means);

// One means and its amount.
struct Part {
    QString means;
    Money amount;
    bool operator==(const Part&) const = default;
};
using Parts = std::vector<Part>;

Money sum(const Parts& parts);
// The parts by means other than cash, summed.
Money otherThanCash(const Parts& parts);
// The cash parts, summed.
Money cashOf(const Parts& parts);

// A payment of `due` as the customer makes it: each means with what it brings, in the order the
// desk lists them, no part of nothing. A cash part may bring more than it pays: the change.
struct Payment {
    Money due;
    Parts handed;

    // One means paying it all: a cash payment may hand over more (or, refused later, less).
    static Payment single(const QString& means, Money due, Money handedOver);
    static Payment single(const QString& means, Money due) { return single(means, due, due); }

    bool isSplit() const { return handed.size() > 1; }
    bool cashIn() const { return !cashOf(handed).isZero(); }
    // What goes back to the customer, out of the cash: the money handed over less the amount
    // due, both as shown (never below 0).
    Money change() const;
    // What each means pays of the amount due, the change taken off the cash: the records of the
    // payment, summing to `due` exactly (a part typed to the fen of an amount carrying
    // ten-thousandths takes the difference: the cash part, else the last one).
    Parts kept() const;
    // On a slip: "微信", or each part as handed over: "现金￥15.00 微信￥20.00".
    QString text() const;
};

// The same of an amount: the parts as typed, to the fen, made to pay `amount` exactly.
Parts keptOf(Money amount, const Parts& parts);

// On a slip, the parts of money taken: "微信" when there is one, else each with its amount.
QString text(const Parts& parts);

// Why `handed` cannot pay `due` as a split payment (empty when it can), every amount as shown
// to the fen: a part below 0; less than due altogether; more than due while no cash part gives
// the change back (the means other than cash pay exactly what they are asked to).
QString splitProblem(Money due, const Parts& handed);

// Why `refund` cannot pay back `amount` of money the job took as `taken` (empty when it can):
// a part below 0, the parts adding up to another amount, or more paid back by a means than it
// took.
QString refundProblem(Money amount, const Parts& refund, const Parts& taken);

// The means the desk offers now: 现金 first, then the list's rows in their order, blanks and
// repeats left out.
QStringList offeredMeans(Database& db);

// A payment as the desk showed it that the operation cannot take: nothing is written, and the
// clerk chooses how the customer pays again.
class PaymentRefused : public DbError {
public:
    using DbError::DbError;
};

// A payment by a means that is no longer on the list: another desk's supervisor took it off
// after this desk showed it.
class MeansWithdrawn : public PaymentRefused {
public:
    explicit MeansWithdrawn(const QString& means);
    const QString& means() const { return means_; }

private:
    QString means_;
};
// Refuses (MeansWithdrawn) parts paid by a means other than cash that the list no longer
// holds. Inside the operation's transaction, so the list is read as it stands then.
void checkStillOffered(Database& db, const Parts& parts);

// A payment whose parts do not add up to what the operation takes (the amount changed since the
// clerk split it, or a caller's mistake).
class PartsDoNotAddUp : public PaymentRefused {
public:
    PartsDoNotAddUp(Money parts, Money due);
};
// Refuses (PartsDoNotAddUp) parts that do not sum to `due` exactly.
void checkAddsUp(const Parts& parts, Money due);

// What a job's money came by, `taken` in all (what it was paid, or what a return gives back):
// each means other than cash as the job's money records say (of its prepayment and its
// payments, not those booked to an account), and cash what is left (money older than the means,
// a monthly settlement's, cash). Cash first, then the means in the order the desk lists them.
Parts takenByMeans(Database& db, const QString& batchCode, Money taken);

// Takes `amount` off the front of `parts` (in their order), returning what it took; `parts`
// keeps the rest. Used where one payment covers two amounts (a prepayment and the rest).
Parts takeFrom(Parts& parts, Money amount);

}  // namespace pd::payment
