#pragma once
// The money-received journal ZAcc: one record for every payment the desk takes (at intake, at
// pickup, by a repayment) and for the part of a prepayment, a monthly settlement or a refund
// that went by a means other than cash. Written inside the operation's transaction; read back
// for the audit row of a return that removes a job's records.
#include <QDateTime>
#include <QString>

#include "books/Payment.h"
#include "data/Money.h"

namespace pd {
class TDM;
}

namespace pd::books {

// Which desk operation took a payment, as ZAcc.aKind keeps it ("intake", "pickup",
// "repayment"); records older than the column have an empty kind. The part of a prepayment, a
// monthly settlement or a refund that went by a means other than cash has a record of its own
// ("prepayment", "monthly", "refund": see books/Payment.h).
enum class MoneyKind { Intake, Pickup, Repayment, Prepayment, Monthly, Refund };
QString moneyKindCode(MoneyKind kind);

// One row of the money-received journal ZAcc, written for every payment the desk takes.
struct MoneyRecord {
    QString batchCode;
    QDateTime takenAt;
    Money amount;
    QString operatorCode;
    QString customerCode;  // trimmed; empty for a walk-in customer
    bool invoiceN = false;  // invoice choice "1"
    bool invoiceA = false;  // invoice choice "2"
    MoneyKind kind = MoneyKind::Intake;
    // Booked to a credit customer's monthly account, not paid: no cash came over the counter.
    bool onAccount = false;
    // How the money came (books/Payment.h); '' for a booking to a monthly account.
    QString method = payment::cash();
};
void writeMoneyRecord(TDM& dm, const MoneyRecord& record);
// One record of `base` for each part (its means and amount), parts of nothing left out; with
// `otherMeansOnly` the cash parts are left out too (money whose whole amount is kept elsewhere:
// a prepayment, a monthly settlement, a refund).
void writeMoneyRecords(TDM& dm, MoneyRecord base, const payment::Parts& parts,
                       bool otherMeansOnly = false);

// The money records of a job in ZAcc, as one line each ("2026-03-17 10:30 取件 ￥35.00 01", a
// means other than cash after it: "... 01 微信"), for the audit row of a return that removes
// them. The refunds of an earlier job of the same number are not the job's.
QString moneyRecordsOf(TDM& dm, const QString& batchCode);
// Copies the job's money records into AuditMoney under the audit row `auditIndex`, before a
// return deletes them: a day closed again still counts the money taken that day.
void keepMoneyRecords(TDM& dm, qint64 auditIndex, const QString& batchCode);

// The statement of one record, kept where tests and the benchmarks can see it.
namespace sql {
extern const char* const kInsertMoneyRecord;
}

}  // namespace pd::books
