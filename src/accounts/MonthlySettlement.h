#pragma once
// "月结结帐": a credit customer's unpaid archived jobs of a pickup-date range settled in one step,
// the payment recorded in MonthPay.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "books/Payment.h"
#include "books/Takings.h"
#include "data/Money.h"

namespace pd {
class Query;
class TDM;
}  // namespace pd

namespace pd::accounts {

// The jobs a settlement covers: the customer's credit jobs with nothing paid, picked up from the
// start date to the end day inclusive.
struct SettlementRange {
    QString customerCode;  // trimmed edtCCode
    QDate start, end;      // dedtGetDate, dedtGetDate_
};

// Reopens the list with exactly those jobs, whatever the window's date mode and operator field,
// so that the amount asked for is that of the jobs the settlement will change. A job whose
// prepayment covers it is listed too: it owes nothing and the settlement leaves it as it is.
void openSettlementList(Query& list, const SettlementRange& range);

struct MonthlySettlement {
    SettlementRange range;
    Money amountAsked;     // what the operator agreed to: Σ still owed over the list shown
    QString operatorCode;  // who settles
    QDateTime settledAt;
    // How it was paid (books/Payment.h: the parts as kept, summing to amountAsked). Empty: all of
    // it in cash.
    payment::Parts means;
};

enum class MonthlyOutcome {
    Settled,
    Changed,  // the jobs owe another amount now (another desk changed them): nothing written
};

struct MonthlyResult {
    MonthlyOutcome outcome = MonthlyOutcome::Settled;
    Money amount;  // what the jobs owe inside the transaction: recorded when Settled
    int jobs = 0;  // jobs settled
    Money otherwise;  // of the amount, what came by a means other than cash
};

// The money taken at the counter: what the jobs owed, once settled.
Takings takingsOf(const MonthlyResult& result);

// In one transaction: works out what the covered jobs still owe, from the very rows the update
// will change; refuses (Changed) when that is not the amount asked; otherwise records it in
// MonthPay (the customer's name looked up by the code, "***" when there is no such customer),
// with a money record of the kind "monthly" for each part paid by a means other than cash (no
// serial number: the payment is the customer's, of many jobs), and marks each job that still
// owes something as paid in full (bPay = total less prepayment, the settling operator and moment
// as its pickup). Parts that do not add up to the amount (payment::PartsDoNotAddUp) or a means
// taken off the list meanwhile (payment::MeansWithdrawn) are refused, nothing written; an engine
// error rolls everything back and is thrown on (DbError).
MonthlyResult settleMonth(TDM& dm, const MonthlySettlement& settlement);

}  // namespace pd::accounts
