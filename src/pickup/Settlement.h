#pragma once
// Handing an open job out: the job and its lines go to the archive, its reminder goes, its ready
// notice is cancelled unless it is being sent, a money record is written unless the job is left
// owing, and the customer's spending grows by the job total. All of it is one transaction: a
// failure part-way leaves the open job as it was.
#include <QDateTime>
#include <QString>

#include "books/Payment.h"
#include "books/Takings.h"
#include "data/Money.h"

namespace pd {
class TDM;
}

namespace pd::pickup {

struct Settlement {
    QString batchCode;     // trimmed serial number
    QString customerCode;  // trimmed card number; empty for a walk-in job
    QString operatorCode;  // who hands the job out
    QDateTime pickedUpAt;
    Money pay;              // bPay: the amount due when money was taken now, else 0
    Money amountDue;        // total less prepayment: the money record's amount
    Money jobTotal;         // what the customer's spending grows by
    bool invoiceN = false;  // invoice choice "1"
    bool invoiceA = false;  // invoice choice "2"
    QString cjname, jfname, dnname, syname;
    bool leftOwing = false;  // no money record: the money is repaid later
    // A credit customer's job handed out on account: its money record is no cash.
    bool onAccount = false;
    // How the amount due was paid, when it was (books/Payment.h: the parts as kept, summing to
    // amountDue, one money record each). Empty: all of it in cash.
    payment::Parts means;
    // The job as the page shows it: the settlement goes through only while it is still so.
    Money beforePayShown;
    bool creditShown = false;
    int linesShown = 0;
};

enum class SettleOutcome {
    Settled,
    NotOpen,  // the job has no BusinessMain row any more (returned meanwhile): nothing written
    Changed,  // another desk changed its total, prepayment or lines meanwhile: nothing written
};

// The money taken at the counter: the amount due when it was paid, nothing for a job left
// owing or handed out on a monthly account.
Takings takingsOf(const Settlement& s);

// Writes the settlement through dm.Temp in one transaction, after checking inside it that the
// job is still open and as the page shows it. Parts that do not add up to the amount due
// (payment::PartsDoNotAddUp) or a means taken off the list meanwhile (payment::MeansWithdrawn)
// are refused, nothing written; an engine error rolls everything back and is thrown on
// (DbError).
SettleOutcome settleJob(TDM& dm, const Settlement& s);

}  // namespace pd::pickup
