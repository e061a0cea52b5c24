/*
 * Reads an item's stock figure from the catalogue and judges quantities against its decimal flag.
 */
#include "books/Stock.h"

#include "data/DataModule.h"

namespace pd::stock {

bool isStockItem(const QString& itemCode) {
    return itemCode.trimmed().startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
}

Decimal quantityOf(const QString& storedText) {
    return Decimal::parse(storedText).value_or(Decimal());
}

std::optional<Shelf> shelf(TDM& dm, const QString& itemCode) {
    // dm.Temp is shared: a result still open there is lost, and the values are copied out before
    // the close below.
    Query& q = dm.Temp;
    q.close();
    q.setSql(QStringLiteral("Select sNumber, sDecimal From Service Where sCode=:_sCode"));
    q.bindText(QStringLiteral("_sCode"), itemCode.trimmed());
    q.open();
    std::optional<Shelf> found;
    if (!q.isEmpty())
        found = Shelf{quantityOf(q.text(QStringLiteral("sNumber"))),
                      q.flag(QStringLiteral("sDecimal"))};
    q.close();
    return found;
}

bool quantityFits(const Decimal& quantity, bool decimalQuantities) {
    // A quantity of 2.5 passes only with decimalQuantities set; 3 passes either way.
    return decimalQuantities || quantity.isWhole();
}

QString notEnoughStockMessage() { return QStringLiteral("库存商品数量不足,请重新输入!"); }

QString wholePiecesMessage() { return QStringLiteral("库存商品的数量必须是整数,请重新输入!"); }

}  // namespace pd::stock
