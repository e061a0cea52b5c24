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

// Saves one line through dm.BusinessSec_Temp. The first line of a job (the dataset closed)
// clears what this desk, or a run that ended, left behind, and opens the desk's lines.
void savePendingLine(TDM& dm, const PendingLine& line);

// The desk's pending lines are no longer what the page holds (cleared by the data
// initialisation meanwhile, or by another desk that took this one for stopped).
class PendingLinesChanged : public DbError {
public:
    PendingLinesChanged();
};

}  // namespace pd::intake
