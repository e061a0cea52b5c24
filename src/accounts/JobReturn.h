#pragma once
// "退件处理": an open or archived job taken back out of the business, with its lines, into the
// return tables.
#include <QDateTime>
#include <QString>

#include "books/Payment.h"
#include "books/Takings.h"
#include "data/DbError.h"
#include "data/Money.h"

namespace pd {
class Query;
class TDM;
}  // namespace pd

namespace pd::accounts {

// What the shop hands back for a job, the current row of its list: never money that was never
// taken. An open job: its prepayment. An archived job: the prepayment and the payment together,
// at most its total (the total when it was paid in full; only the prepayment when it was left
// owing or booked to a credit account).
Money openJobRefund(const Query& openJob);
Money archivedJobRefund(const Query& archivedJob);

// The refund as it goes back by default: by the means it was taken (payment::takenByMeans),
// `refund` in all.
payment::Parts refundAsTaken(const payment::Parts& taken, Money refund);

struct JobReturn {
    QString batchCode;
    bool archived = false;  // from BusinessMainBAK (collected), else from BusinessMain
    Money refund;           // what the desk showed
    QString operatorCode;
    QDateTime returnedAt;
    // How the refund goes back (books/Payment.h), summing to `refund`. Empty: all of it in cash.
    payment::Parts refundMeans;
    payment::Parts meansPaidBack() const;
};

// The money handed back over the counter: the refund, and how much of it was no cash.
Takings takingsOf(const JobReturn& job);

// A refund by a means that took less of the job's money (or parts that do not add up to the
// refund): nothing is written.
class RefundNotAsTaken : public DbError {
public:
    using DbError::DbError;
};

enum class ReturnOutcome {
    Returned,
    NotThere,  // the job is no longer in its table (returned or settled elsewhere): nothing written
    Changed,   // its refund is another amount now (paid or corrected elsewhere): nothing written
};

// In one transaction: re-reads the job and its refund; then copies the header into ReturnMain,
// stamps that new row (and only it: returned serial numbers repeat) with the operator, the
// moment and the refund, copies the lines into ReturnSec, deletes the job (its lines go with it)
// and its reminder, and every money record of it (kept with the audit row of the return). The
// part of the refund paid back by a means other than cash gets a money record of the kind
// "refund" (a negative amount). A refund by a means that took less of the job's money is
// refused (RefundNotAsTaken), nothing written. Stock and spending stay. An engine error rolls
// everything back and is thrown on (DbError).
ReturnOutcome returnJob(TDM& dm, const JobReturn& job);

}  // namespace pd::accounts
