#pragma once
// The money of an open job's lines and the job total kept in BusinessMain, as the pickup page
// corrects quantities and appends lines.
#include <QString>

#include "data/Money.h"

namespace pd {
class TDM;
}

namespace pd::pickup {

// The express surcharge of an item in whole percent. An item that has left the catalogue still
// costs the shop's usual 20 % for express work.
qint64 expressSurchargeFor(TDM& dm, const QString& itemCode);

// price × quantity, or with the surcharge for an express line; rounded once to 1/10000.
Money lineMoney(Money price, const Decimal& quantity, bool express, qint64 surchargePercent);

// Sum of bMoney over the job's lines in BusinessSec (uses dm.Temp, leaves it closed).
Money sumOfJobLines(TDM& dm, const QString& batchCode);
// Writes the total into the job's BusinessMain row.
void writeJobTotal(TDM& dm, const QString& batchCode, Money total);
// Both of the above: the total recomputed from the lines and written back; returns it.
Money recomputeJobTotal(TDM& dm, const QString& batchCode);

// True while the job is still open (has its BusinessMain row). A job may have been returned
// meanwhile from the returns window, which the pickup lists do not learn of.
bool isOpenJob(TDM& dm, const QString& batchCode);

// The message for a serial number that is no longer an open job: collected or returned at this
// or another desk, or cleared by the data initialisation.
QString staleJobMessage(const QString& batchCode);
// The message for a line another desk corrected (or that went) while this page showed it.
QString lineChangedMessage();

}  // namespace pd::pickup
