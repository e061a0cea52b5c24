#pragma once
// Correcting the quantity of one line of an open job on the pickup page: the line's money, the
// job total and, for goods on the shelf, the stock (by the difference) change together, in one
// transaction, and only while the job and the line are still as the page showed them.
#include <QString>

#include "data/Money.h"

namespace pd {
class TDM;
}

namespace pd::pickup {

// The line as the page shows it, and the quantity typed.
struct LineCorrection {
    QString batchCode;
    qint64 lineKey = 0;  // BusinessSec._index (never reused)
    QString itemCode;
    QString itemName;       // for the audit trail
    QString quantityShown;  // bNumber as the page read it
    Money moneyShown;       // bMoney as the page read it
    Decimal newQuantity;
};

enum class CorrectionOutcome {
    Corrected,
    JobGone,         // no longer an open job (collected, returned or cleared elsewhere)
    LineChanged,     // another desk corrected or removed the line meanwhile: nothing written
    NotEnoughStock,  // more pieces than the shelf holds: nothing written
    NotWholePieces,  // a fraction of a stock item sold by whole pieces: nothing written
};

struct CorrectionResult {
    CorrectionOutcome outcome = CorrectionOutcome::Corrected;
    Money jobTotal;  // the job's new total when Corrected
};

// The correction, written through dm.Temp with its row in the audit trail. The money is
// price x quantity (with the item's express surcharge for an express line); an engine error
// rolls everything back and is thrown on (DbError).
CorrectionResult correctLineQuantity(TDM& dm, const LineCorrection& correction);

}  // namespace pd::pickup
