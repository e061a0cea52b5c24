#pragma once
// "还款处理": a job left owing at pickup, paid when the customer comes back.
#include <QDateTime>
#include <QString>

#include "books/Payment.h"
#include "books/Takings.h"
#include "data/Money.h"

namespace pd {
class TDM;
}

namespace pd::accounts {

// The list of the window: every archived job of a non-credit customer that still owes money.
extern const char* const kArrearsListSql;

struct Repayment {
    QString batchCode;     // dbedtBBatchCode
    QString customerCode;  // trimmed dbedtCCode
    Money owed;            // what the desk showed as owed: total less prepayment less payment
    QString operatorCode;
    QDateTime repaidAt;
    bool invoiceN = false;  // invoice choice "1"
    bool invoiceA = false;  // invoice choice "2"
    // How it was paid (books/Payment.h: the parts as kept, summing to `owed`, one money record
    // each). Empty: all of it in cash.
    payment::Parts means;
    payment::Parts meansTaken() const;
};

// The money taken at the counter: what was owed, and how much of it was no cash.
Takings takingsOf(const Repayment& repayment);

enum class RepaymentOutcome {
    Repaid,
    NotOwing,  // the job is no longer on the list (repaid or returned at another desk)
    Changed,   // it owes another amount now: nothing written
};

// In one transaction: re-reads the job; unless it still owes exactly what the desk showed, writes
// nothing. Otherwise marks it paid (bPay = total less prepayment, so nothing is owed), stamps the
// repaying operator and moment as its pickup, appends "真正的取件日期:" and the pickup moment it
// had before to its memo, sets the invoice marks and writes the money records of the amount owed,
// one per means. Parts that do not add up to it (payment::PartsDoNotAddUp) or a means taken off
// the list meanwhile (payment::MeansWithdrawn) are refused, nothing written; an engine error
// rolls everything back and is thrown on (DbError).
RepaymentOutcome repay(TDM& dm, const Repayment& repayment);

}  // namespace pd::accounts
