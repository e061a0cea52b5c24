/*
 * Small rules for goods counted on the shelf: which codes are stock, which quantities are whole,
 * and how many pieces are stored.
 */
#include "pickup/StockLines.h"

#include "data/DataModule.h"

namespace pd::pickup {

bool isStockItem(const QString& itemCode) {
    return itemCode.trimmed().startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
}

// Decided on the written form: "2.5" has a point and gives nullopt, "3" gives 3.
std::optional<qint64> wholePieces(const Decimal& quantity) {
    if (quantity.toString().contains(QLatin1Char('.'))) return std::nullopt;
    return quantity.roundedToWhole();
}

// Replaces whatever DM->Temp was showing, so a caller must have finished with its own result
// there.
std::optional<qint64> stockOnHand(const QString& itemCode) {
    Query& q = DM->Temp;
    q.close();
    q.setSql(QStringLiteral("Select sNumber From Service Where sCode=:_sCode"));
    q.bindText(QStringLiteral("_sCode"), itemCode.trimmed());
    q.open();
    std::optional<qint64> stock;
    if (!q.isEmpty()) stock = q.integer(QStringLiteral("sNumber"));
    q.close();
    return stock;
}

QString notEnoughStockMessage() { return QStringLiteral("库存商品数量不足,请重新输入!"); }

QString wholePiecesMessage() { return QStringLiteral("库存商品的数量必须是整数,请重新输入!"); }

}  // namespace pd::pickup
