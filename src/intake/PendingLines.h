#pragma once
// The lines of the job being taken in: pending lines of this desk in BusinessSec_Temp, shown in
// the intake page's grid through the data module's dataset of that name.
#include <QString>

#include "data/DbError.h"
#include "data/Money.h"

namespace pd {
class TDM;
}

namespace pd::intake {

struct PendingLine {
    QString batchCode;     // edtBBatchCode
    QString itemCode;      // edtSCode as typed
    QString itemName;      // fedtSName
    QString quantityText;  // edtBNumber, trimmed
    QString unit;          // fedtSUnit
    Money price;           // unit price
    bool express = false;  // chkSPress
    Money amount;          // bMoney
};

// Saves one line through dm.BusinessSec_Temp, opening the desk's lines first when the dataset is
// closed. Nothing is cleared: lines the desk holds in the database are the job in progress
// (kept through a lost connection or a failed commit), and the lines of desks that stopped are
// cleared when a desk opens (DeskRow::open).
void savePendingLine(TDM& dm, const PendingLine& line);

// The desk's pending lines are no longer what the page holds (cleared by the data
// initialisation meanwhile, or by another desk that took this one for stopped).
class PendingLinesChanged : public DbError {
public:
    PendingLinesChanged();
};

}  // namespace pd::intake
