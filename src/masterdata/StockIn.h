#pragma once
// Stock coming in: the item's stock raised by a relative update and its stock-in record
// (ServiceInput) written, both in one transaction. The stock is never written back as a figure
// read earlier, so a sale made meanwhile at another desk is not undone; the item is found again
// inside the transaction, so the record always names the item whose stock changed.
#include <QDateTime>
#include <QString>
#include <optional>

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
    qint64 stock = 0;
    qint64 minStock = 0;
};

struct StockArrival {
    qint64 quantity = 0;   // may be negative (a correction); 0 writes nothing
    QString operatorCode;  // who registered it
    QDateTime at;          // the record's date and time
};

// The item whose code is `code` (an exact match, as the database compares text) gets the stock.
// nullopt when there is no such item or the quantity is 0: nothing is written. An engine error
// rolls everything back and is thrown on (DbError).
std::optional<StockedItem> raiseStockByCode(TDM& dm, const QString& code,
                                            const StockArrival& arrival);
// The same for the catalogue's current row, by its _index.
std::optional<StockedItem> raiseStockOfRow(TDM& dm, qint64 index, const StockArrival& arrival);

// The quantity an operator typed, as a whole number (rounded, halves to even): a blank text is 0;
// nullopt when the text is not a number.
std::optional<qint64> wholeQuantity(const QString& typed);

// "'name'新增库存'q',新增成功!"
QString stockAddedMessage(const QString& name, qint64 quantity);

namespace sql {
extern const char* const kInsertStockIn;
}

}  // namespace pd::masterdata
