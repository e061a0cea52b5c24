#pragma once
// Committing the job taken in on the intake page: the header, stock, money record, spending,
// reminder, lines and the next serial number, written all or nothing.
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "books/Payment.h"
#include "books/Takings.h"
#include "data/DbError.h"
#include "data/Money.h"

namespace pd {
class TDM;
}

namespace pd::intake {

// What the intake page holds for the job at the moment it is committed.
struct IntakeJob {
    QString batchCode;       // edtBBatchCode, trimmed
    QString customerCode;    // edtCCode, trimmed; empty for a walk-in customer
    QString customerName;    // fedtCName, trimmed
    QString priceType;       // fedtCPriceType, trimmed
    bool creditCustomer = false;
    QString pickupTime;      // cbBGetTime as shown, not trimmed
    Money total;             // the running total
    Money beforePay;         // edtBBeforePay; 0 when blank; within 0 and the total as shown
    bool collectNow = false; // chkAllowGetMoney: paid at intake, straight to the archive

    // What paying at once collects: the total less the prepayment already taken (never below
    // 0: a prepayment of the whole total as shown leaves nothing to collect).
    Money amountDue() const;
    // The money the counter takes with the job now: the prepayment, and the rest when it is paid
    // at once (a credit customer's rest goes to the monthly account).
    Money takenNow() const;
    // How that money was paid: each means with what it paid, in the desk's order (books/Payment.h:
    // the parts as kept, the change given back). Empty: all of it in cash.
    payment::Parts means;
    // The parts, cash for all when none were given.
    payment::Parts meansTaken() const;
    bool reminder = false;   // chkBHint
    QString invoice;         // cbP: "", "1" or "2"
    QString cjName, jfName, dnName, syName;
    QString operatorCode;
};

struct IntakeCommitResult {
    // The serial number stored: the one the page showed, or the counter's own when another desk
    // committed meanwhile (counterMoved).
    QString batchCode;
    bool counterMoved = false;
    // Set when a reminder was stored: when it falls due and its line for the reminder list.
    std::optional<QDateTime> reminderTime;
    QString reminderEntry;
};

// The money taken at the counter with the job: all of it when paid at once, else its
// prepayment (nothing more for a job left to be paid at pickup, or booked to a credit
// customer's monthly account); and how much of it was no cash.
Takings takingsOf(const IntakeJob& job);

// Is the serial number already taken by an open or an archived job? (Returned jobs do not count.)
bool serialNumberInUse(TDM& dm, const QString& batchCode);

// The shelf does not hold what the job's stock lines of one item take together (another desk
// sold the last pieces since the lines were saved); nothing is written.
class NotEnoughStock : public DbError {
public:
    explicit NotEnoughStock(const QString& itemCode);
};

// A prepayment below 0 or above the job's total (as the desk shows both) is refused: it would be
// paid back or owed again at pickup as money that never changed hands. Nothing is written.
class PrepaymentOutOfRange : public DbError {
public:
    PrepaymentOutOfRange(Money beforePay, Money total);
};
// The check itself: true when the prepayment lies within 0 and the total, both to the fen.
bool prepaymentWithinTotal(Money beforePay, Money total);
// "预付金额不能小于0,请重新输入!" / "预付金额'￥20.00'不能大于本单的预计金额'￥5.20',请重新输入!"
QString prepaymentOutOfRangeMessage(Money beforePay, Money total);

// The commit's refusal of a serial number already in use while the counter still holds it (set
// so with the serial-number dialog): "流水号'…'已经用过,请重新输入!".
class SerialNumberTaken : public DbError {
public:
    explicit SerialNumberTaken(const QString& batchCode);
    const QString& batchCode() const { return batchCode_; }

private:
    QString batchCode_;
};

// Writes the job in one transaction. Inside it the serial number is taken together with the
// counter's advance: the number the page showed, or, when the counter moved since (another desk
// committed), the counter's current value. A number in use is refused (SerialNumberTaken), and
// so are pending lines that are no longer those the page shows (PendingLinesChanged), a
// prepayment outside 0 and the total (PrepaymentOutOfRange) and stock lines that together take
// more of an item than the shelf holds now (NotEnoughStock), nothing written. A job paid at once
// after a prepayment takes what is left (amountDue): its bPay and its money record; a credit
// customer's job goes to the monthly account (bPay 0) with that amount booked. The money taken
// now is recorded by its means: the prepayment takes the parts first, in their order (its part
// by a means other than cash gets a record of the kind "prepayment"), the rest one record per
// means; parts that do not add up to the money taken (PartsDoNotAddUp) or a means taken off the
// list meanwhile (payment::MeansWithdrawn) are refused, nothing written. `atReceipt` runs, with the number stored, where the receipt is laid out: the header,
// stock, money and reminder are written and this desk's pending lines are still in
// BusinessSec_Temp (open), numbered for the job. Any failure, of the engine or of `atReceipt`,
// rolls everything back, leaves the pending lines in place with BusinessSec_Temp open again,
// and is rethrown. `now` is the moment of the commit.
IntakeCommitResult commitIntake(TDM& dm, const IntakeJob& job, const QDateTime& now,
                                const std::function<void(const QString& batchCode)>& atReceipt = {});

// The SQL of the commit, kept where tests and the page can see them.
namespace sql {
extern const char* const kInsertOpenJob;
extern const char* const kInsertArchivedJob;
extern const char* const kInsertReminder;
}  // namespace sql

}  // namespace pd::intake
