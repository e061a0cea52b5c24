#pragma once
// The money the desk counts, figure by figure, over a range of days: the day close's figures
// (one day, one operator or all) and the business charts' takings (a month of days, a year of
// months, the operators of a period) are the same statements, so that a day's bar and that
// day's close agree to the fen.
//
// Where each figure comes from (every amount counted per record as the desk showed it, to the
// fen, and summed by SQL):
//  - prepayments taken at intake: bBeforePay of the jobs taken in (bAcceptDate, oCode), open,
//    archived and returned alike;
//  - jobs paid at intake, pickups paid, repayments: the money records (ZAcc, aDate, oCode) of the
//    kind "intake", "pickup", "repayment", with those a return removed since (kept in
//    AuditMoney), except records booked to a credit account;
//  - records of no kind (older than the kind column): counted as cash on a line of their own;
//  - monthly settlements: MonthPay (pDate, oCode);
//  - refunds: bReturnMoney_ of the returns (bReturnTime_, oCode_);
//  - booked to credit accounts (shown, not cash): the money records marked aOnAccount: a credit
//    customer's job paid at intake or handed out on account;
//  - left owing (shown, not cash): archived jobs of non-credit customers handed out (bGetTime_,
//    oCode_) that still owe money. A repayment moves a job's pickup moment to the repayment, so
//    a day closed again after it no longer lists the job as left owing.
// Takings = the money taken (the first six, by every means) less the refunds.
//
// The means (books/Payment.h): each means other than cash, with its payments and its refunds
// (their number and amounts), from the money records of that means (the journal and those a
// return removed, none booked to an account), whatever their kind. The cash expected in the
// drawer is the takings less what came (and went) by those means: what no record of another
// means claims, the cash records and every record older than the means among it.
//
// Each table a figure reads is one statement over the whole range, grouped by what the caller
// asks for (the day, the operator; the money records also by their kind and whether booked to an
// account, told apart afterwards): never a statement per day. A new way of parting the money
// (the payment means of a record) is one more member of FigureGroup, one more group column of
// the money records' statements, and one more key read back (as the means are read).
#include <QDate>
#include <QString>
#include <map>

#include "data/Money.h"

namespace pd {
class Database;
}

namespace pd::accounts {

struct DayFigure {
    int records = 0;
    Money amount;
    bool operator==(const DayFigure&) const = default;
    DayFigure& operator+=(const DayFigure& o) {
        records += o.records;
        amount += o.amount;
        return *this;
    }
};

// The money of one means other than cash.
struct MeansFigure {
    DayFigure taken;     // payments (prepayments, payments at intake and pickup, repayments,
                         // monthly settlements)
    DayFigure refunded;  // refunds paid back by it, amounts above 0
    Money net() const { return taken.amount - refunded.amount; }
    bool operator==(const MeansFigure&) const = default;
    MeansFigure& operator+=(const MeansFigure& o) {
        taken += o.taken;
        refunded += o.refunded;
        return *this;
    }
};

struct DayFigures {
    DayFigure prepayments;   // 收件预付
    DayFigure paidAtIntake;  // 收件付款
    DayFigure pickupsPaid;   // 取件付款
    DayFigure repayments;    // 还款
    DayFigure monthly;       // 月结收款
    DayFigure unclassified;  // 其它收款 (records older than their kind)
    DayFigure refunds;       // 退件退款
    DayFigure creditBooked;  // 月结记账, not cash
    DayFigure leftOwing;     // 欠款, not cash
    // 微信, 支付宝, ...: the means other than cash that took or paid back money, by name.
    std::map<QString, MeansFigure> otherMeans;

    Money cashTaken() const;     // the money taken, by every means (the first six)
    Money takings() const;       // the money taken less the refunds, by every means
    Money otherMeansNet() const;  // of the takings, what came and went otherwise than in cash
    Money expectedCash() const;  // the cash in the drawer: the takings less otherMeansNet()
    bool operator==(const DayFigures&) const = default;
    DayFigures& operator+=(const DayFigures& o);
};

// What the figures are asked for.
struct FigureRange {
    QDate from, to;         // both included
    QString operatorCode;   // one operator's figures; empty: every operator's
    bool byDay = true;      // a group per day, else the range's days together
    bool byOperator = false;  // a group per operator, else the operators together
    // Only what makes the takings: the charts leave out what is shown but is no cash (credit
    // booked, left owing), whose statements they need not run.
    bool takingsOnly = false;
};

// A group of figures: its day (null when the days go together) and its operator (empty when
// the operators go together).
struct FigureGroup {
    QDate day;
    QString operatorCode;
    bool operator<(const FigureGroup& o) const {
        if (day != o.day) return day < o.day;
        return operatorCode < o.operatorCode;
    }
    bool operator==(const FigureGroup&) const = default;
};

// Only the groups that have records.
using GroupedFigures = std::map<FigureGroup, DayFigures>;

// The figures of the range, grouped as asked. Runs on any connection to the shop (the desk's
// own, or a reader's in a thread of its own); DbError from the engine.
GroupedFigures moneyFigures(Database& db, const FigureRange& range);

}  // namespace pd::accounts
