#pragma once
// Stock follows every sale: the goods on the shelf (item codes beginning with "C") leave the
// stock when a line of them is taken in, appended or raised, and come back when a line is
// lowered. Every change is relative (sNumber = sNumber + change), so what another desk sells
// at the same time is never overwritten.
#include <QString>
#include <optional>

#include "data/Money.h"

namespace pd::pickup {

// Is this item counted on the shelf?
bool isStockItem(const QString& itemCode);

// The whole pieces a quantity stands for; nullopt for a fraction (goods are sold by the piece).
std::optional<qint64> wholePieces(const Decimal& quantity);

// The stock of an item as stored now (DM->Temp, left closed); nullopt when the catalogue has no
// such item any more.
std::optional<qint64> stockOnHand(const QString& itemCode);

// The refusals of a stock line, in the shop's words.
QString notEnoughStockMessage();  // "库存商品数量不足,请重新输入!"
QString wholePiecesMessage();     // a stock item's quantity with a fraction

}  // namespace pd::pickup
