/*
 * Carries a price override from the dialog to the audit trail: noteOverride gathers it in the
 * caller's optional, and recordPriceOverride compares it with the price finally charged.
 */
#include "books/PriceOverride.h"

#include "data/Audit.h"
#include "data/DataModule.h"

namespace pd::books {

void noteOverride(std::optional<PriceOverride>& pending, const QString& priceShownBefore,
                  const QString& allowedBy) {
    if (!pending)
        pending = PriceOverride{priceShownBefore, allowedBy};
    else
        pending->allowedBy = allowedBy;
}

void recordPriceOverride(TDM& dm, const std::optional<PriceOverride>& pending,
                         const QString& batchCode, const QString& itemCode, const QString& itemName,
                         Money price) {
    if (!pending) return;
    const std::optional<Money> catalogue = Money::parse(pending->cataloguePrice);
    // Amounts are compared, not texts. A shown price that does not parse matches nothing, so the
    // row is written and keeps that text as the old value.
    if (catalogue && *catalogue == price) return;
    audit::record(
        dm,
        {audit::kind::kPriceOverride, batchCode, itemCode.trimmed() + QLatin1Char(' ') + itemName,
         QStringLiteral("单价:") + (catalogue ? catalogue->toMask() : pending->cataloguePrice),
         QStringLiteral("单价:") + price.toMask(), pending->allowedBy});
}

}  // namespace pd::books
