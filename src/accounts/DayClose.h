#pragma once
// "日结对账": the money of one day (for one operator, or for every one), counted from the stored
// rows, against the cash counted in the drawer; each close is kept.
//
// Where each figure comes from (every amount counted per record as the desk showed it, to the
// fen, and summed by SQL):
//  - prepayments taken at intake: bBeforePay of the jobs taken in that day (bAcceptDate, oCode),
//    open, archived and returned alike;
//  - jobs paid at intake, pickups paid, repayments: the money records (ZAcc) of that day (aDate,
//    oCode) of the kind "intake", "pickup", "repayment", with those a return removed since (kept
//    in AuditMoney), except records booked to a credit account;
//  - records of no kind (older than the kind column): counted as cash on a line of their own;
//  - monthly settlements: MonthPay of that day (pDate, oCode);
//  - refunds: bReturnMoney_ of the returns of that day (bReturnTime_, oCode_);
//  - booked to credit accounts (shown, not cash): the money records of that day marked
//    aOnAccount: a credit customer's job paid at intake or handed out on account;
//  - left owing (shown, not cash): archived jobs of non-credit customers handed out that day
//    (bGetTime_, oCode_) that still owe money. A repayment moves a job's pickup moment to the
//    repayment, so a day closed again after it no longer lists the job as left owing.
// Expected cash = the cash taken (the first six) less the refunds.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "data/Money.h"

namespace pd {
class Query;
class TDM;
}  // namespace pd

namespace pd::accounts {

struct DayFigure {
    int records = 0;
    Money amount;
    bool operator==(const DayFigure&) const = default;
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

    Money cashTaken() const;
    Money expectedCash() const;  // cash taken less refunds
    bool operator==(const DayFigures&) const = default;
};

// `operatorCode` empty: every operator.
DayFigures dayFigures(TDM& dm, const QDate& day, const QString& operatorCode);

struct DayCloseEntry {
    QDate day;
    QString operatorCode;  // '' for every operator
    DayFigures shown;      // what the desk showed when the drawer was counted
    Money counted;         // the cash counted, to the fen
    QString closedByCode;
    QString closedByName;
    QDateTime closedAt;

    Money difference() const { return counted - shown.expectedCash(); }
};

enum class DayCloseOutcome {
    Stored,
    Changed,  // the day's figures are other now (another desk took or gave money): nothing stored
};

// A drawer holds no less than nothing: a count below 0 is refused.
bool countedCashIsPossible(Money counted);
QString negativeCountMessage();  // "实点现金不能小于0,请重新输入!"

// In one transaction: works the figures out again and stores the close (DayClose) only when
// they are still those shown. A count below 0 is refused (DbError with the message above), as is
// an engine error, which rolls back and is thrown on (DbError).
DayCloseOutcome storeDayClose(TDM& dm, const DayCloseEntry& entry);

// Reopens `list` (DM->DayClose) on the closes of the day, newest first: every close of the day
// when `operatorCode` is empty, else that operator's.
void openDayCloses(Query& list, const QDate& day, const QString& operatorCode);

}  // namespace pd::accounts
