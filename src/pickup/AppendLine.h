#pragma once
// Appending a sales line to an open job from the pickup page: the line, the job's new total and,
// for goods on the shelf, the stock change together in one transaction, and only while the job
// is still open and the shelf still holds the pieces.
#include <QString>
#include <functional>

#include "data/Money.h"

namespace pd {
class TDM;
}

namespace pd::pickup {

struct NewLine {
    QString batchCode;
    QString itemCode;  // as typed (the line keeps it so)
    QString itemName, unit;
    QString quantityText;  // trimmed, as typed
    Decimal quantity;
    Money price;
    bool express = false;
    qint64 surchargePercent = 0;
    QString memo;
    // What else is written with the line, inside its transaction (the audit row of a price
    // override); may be empty.
    std::function<void()> alongside;
};

enum class AppendOutcome {
    Appended,
    JobGone,         // no longer an open job: nothing written
    NotEnoughStock,  // the shelf holds fewer pieces now: nothing written
    NotWholePieces,  // a fraction of a stock item sold by whole pieces: nothing written
};

struct AppendResult {
    AppendOutcome outcome = AppendOutcome::Appended;
    Money jobTotal;  // the job's new total when Appended
};

// Writes the line through dm.Temp, with its row in the audit trail. An engine error (or an
// amount beyond what can be stored) rolls everything back and is thrown on (DbError).
AppendResult appendJobLine(TDM& dm, const NewLine& line);

}  // namespace pd::pickup
