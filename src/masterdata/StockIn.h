#pragma once
// Stock coming in: the item's stock raised by a relative update and its stock-in record
// (ServiceInput) written, both in one transaction. A quantity keeps its decimals where the item
// allows decimal quantities; an item counted in whole pieces refuses them. The stock is never written back as a figure
// read earlier, so a sale made meanwhile at another desk is not undone; the item is found again
// inside the transaction, so the record always names the item whose stock changed.
#include <QDateTime>
#include <QString>
#include <optional>

#include "data/Money.h"

namespace pd {
class TDM;
}

namespace pd::masterdata {

// The item as it stands after the stock came in.
struct StockedItem {
    qint64 index = 0;  // _index
    QString code;
    QString name;
    QString unit;
    Decimal stock;
    qint64 minStock = 0;
    bool decimalQuantities = false;  // sDecimal
};

struct StockArrival {
    Decimal quantity;      // may be negative (a correction); 0 writes nothing
    QString operatorCode;  // who registered it
    QDateTime at;          // the record's date and time
};

enum class StockInOutcome {
    Added,
    NothingToAdd,    // the quantity is 0: nothing written
    NoSuchItem,      // no item has the code (or the row was deleted meanwhile): nothing written
    WholePiecesOnly, // a quantity with decimals for an item counted in whole pieces
};

struct StockInResult {
    StockInOutcome outcome = StockInOutcome::Added;
    StockedItem item;  // as it stands after the stock came in (Added, WholePiecesOnly)
};

// The item whose code is `code` (an exact match, as the database compares text) gets the stock.
// An engine error rolls everything back and is thrown on (DbError).
StockInResult raiseStockByCode(TDM& dm, const QString& code, const StockArrival& arrival);
// The same for the catalogue's current row, by its _index.
StockInResult raiseStockOfRow(TDM& dm, qint64 index, const StockArrival& arrival);

// The quantity an operator typed, exactly ("2.6" stays 2.6): a blank text is 0; nullopt when the
// text is not a number or lies beyond what the books hold.
std::optional<Decimal> typedStockQuantity(const QString& typed);

// "'name'新增库存'q',新增成功!"
QString stockAddedMessage(const QString& name, const Decimal& quantity);
// "'柯达电池'按整数计数,新进数量'2.6'不能有小数,请重新输入!"
QString wholePiecesOnlyMessage(const QString& name, const Decimal& quantity);

namespace sql {
extern const char* const kInsertStockIn;
}

}  // namespace pd::masterdata
