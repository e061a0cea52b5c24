#pragma once
// A unit price overridden for the line about to be saved (on the intake page or in the
// append-line dialog): the price it replaces and who allowed it. The override goes into the audit
// trail with the line, inside the transaction that saves the line.
#include <QString>
#include <optional>

#include "data/Money.h"

namespace pd {
class TDM;
}

namespace pd::books {

struct PriceOverride {
    QString cataloguePrice;  // the price shown before the first override of the item
    QString allowedBy;       // who allowed the last one (SupervisorCheck: approvePriceOverride)
};

// After an override was accepted in the price dialog: the first override of an item keeps the
// catalogue price it replaced; the one who allowed it is the last.
void noteOverride(std::optional<PriceOverride>& pending, const QString& priceShownBefore,
                  const QString& allowedBy);

// The audit row of a line saved at an overridden price; nothing when there is no override or the
// price came back to the catalogue's.
void recordPriceOverride(TDM& dm, const std::optional<PriceOverride>& pending,
                         const QString& batchCode, const QString& itemCode, const QString& itemName,
                         Money price);

}  // namespace pd::books
