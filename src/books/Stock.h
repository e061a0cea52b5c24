#pragma once
// Goods on the shelf: the items whose code begins with "C" have a stock (Service.sNumber) that
// every sale lowers and every stock-in raises, always by a relative update, so that what another
// desk sells or stocks meanwhile is never overwritten. An item counts in whole pieces unless it
// allows decimal quantities (sDecimal, "小数"): then its stock and its lines keep their decimals.
#include <QString>
#include <optional>

#include "data/Money.h"

namespace pd {
class TDM;
}

namespace pd::stock {

// Is this item counted on the shelf?
bool isStockItem(const QString& itemCode);

struct Shelf {
    Decimal onHand;
    bool decimalQuantities = false;  // sDecimal
};

// The item's stock as stored now (dm.Temp, left closed); nullopt when the catalogue has no such
// item. A stock left empty counts as 0.
std::optional<Shelf> shelf(TDM& dm, const QString& itemCode);

// A stock figure as the engine reads it as text ("5", "2.6", empty) as a quantity: empty or not a
// number counts as 0.
Decimal quantityOf(const QString& storedText);

// Whole pieces for an item that does not allow decimals; any quantity for one that does.
bool quantityFits(const Decimal& quantity, bool decimalQuantities);

// The refusals of a stock line, in the shop's words.
QString notEnoughStockMessage();  // "库存商品数量不足,请重新输入!"
QString wholePiecesMessage();     // a whole-piece item's quantity with a fraction

}  // namespace pd::stock
