/*
 * Books arriving stock: finds the item, raises its stock, writes the ServiceInput record and an
 * audit entry, and returns the item as read back. The two public entry points differ only in
 * finding the item by code or by _index; each opens the transaction, calls raise() and commits.
 * All statements go one after another through the shared dm.Temp, so results are copied into a
 * StockedItem before the query is reused. wholeQuantity() turns typed text into a quantity these
 * functions can take.
 */
#include "masterdata/StockIn.h"

#include <limits>

#include "data/Audit.h"
#include "data/DataModule.h"
#include "data/Money.h"

namespace pd::masterdata {

namespace sql {
const char* const kInsertStockIn =
    "Insert Into ServiceInput(siCode,  siName,  siNumber,  siDate,  siTime,  oiCode,  siMemo) "
    "Values(:_siCode,:_siName,:_siNumber,:_siDate,:_siTime,:_oiCode,:_siMemo)";
}

namespace {

const QString kItemColumns = QStringLiteral("_index, sCode, sName, sUnit, sNumber, sMinNumber");

// Expects the query to be open on its first row. The values are copied out, so the caller may
// close the query straight away.
std::optional<StockedItem> readItem(Query& temp) {
    if (temp.isEmpty()) return std::nullopt;
    StockedItem item;
    item.index = temp.integer(QStringLiteral("_index"));
    item.code = temp.text(QStringLiteral("sCode"));
    item.name = temp.text(QStringLiteral("sName"));
    item.unit = temp.text(QStringLiteral("sUnit"));
    item.stock = temp.integer(QStringLiteral("sNumber"));
    item.minStock = temp.integer(QStringLiteral("sMinNumber"));
    return item;
}

std::optional<StockedItem> itemByIndex(TDM& dm, qint64 index) {
    Query& temp = dm.Temp;
    temp.close();
    // The placeholder is the column name with an underscore in front, hence two underscores for
    // _index.
    temp.setSql(QStringLiteral("Select %1 From Service Where _index=:__index").arg(kItemColumns));
    temp.bindInt(QStringLiteral("__index"), index);
    temp.open();
    auto item = readItem(temp);
    temp.close();
    return item;
}

std::optional<StockedItem> itemByCode(TDM& dm, const QString& code) {
    Query& temp = dm.Temp;
    temp.close();
    temp.setSql(QStringLiteral("Select %1 From Service Where sCode=:_sCode").arg(kItemColumns));
    temp.bindText(QStringLiteral("_sCode"), code);
    temp.open();
    auto item = readItem(temp);
    temp.close();
    return item;
}

// Inside the caller's transaction: the found item's stock moves by the quantity, the record goes
// in, and the item is read back with its new stock.
StockedItem raise(TDM& dm, const StockedItem& found, const StockArrival& arrival) {
    // Reusing Temp here is possible because `found` is a copy and no longer depends on the query.
    Query& temp = dm.Temp;
    temp.close();
    // An item whose stock was left empty counts from 0.
    temp.setSql(QStringLiteral(
        "Update Service Set sNumber=Coalesce(sNumber,0)+:_sNumber Where _index=:__index"));
    temp.bindInt(QStringLiteral("_sNumber"), arrival.quantity);
    temp.bindInt(QStringLiteral("__index"), found.index);
    temp.execSql();
    temp.close();

    // The record takes code and name from the row found in this transaction, not from what the
    // caller typed or displayed.
    temp.setSql(QString::fromLatin1(sql::kInsertStockIn));
    temp.bindText(QStringLiteral("_siCode"), found.code);
    temp.bindText(QStringLiteral("_siName"), found.name);
    temp.bindInt(QStringLiteral("_siNumber"), arrival.quantity);
    temp.bindDate(QStringLiteral("_siDate"), arrival.at.date());
    temp.bindText(QStringLiteral("_siTime"), arrival.at.time().toString(QStringLiteral("HH:mm")));
    temp.bindText(QStringLiteral("_oiCode"), arrival.operatorCode);
    temp.bindText(QStringLiteral("_siMemo"), QString());
    temp.execSql();
    temp.close();

    // Read back before the commit, so the audit entry can show the stock after the update. With 10
    // in stock and a quantity of -3 it goes from "库存:10" to "库存:7"; if the row cannot be read, the
    // sum 10 + -3 is used instead.
    auto after = itemByIndex(dm, found.index);
    audit::record(
        dm, {audit::kind::kStockIn, found.code,
             found.name + QStringLiteral(" 入库 %1").arg(arrival.quantity),
             QStringLiteral("库存:%1").arg(found.stock),
             QStringLiteral("库存:%1").arg(after ? after->stock : found.stock + arrival.quantity),
             QString()});
    return after ? *after : found;
}

}  // namespace

std::optional<StockedItem> raiseStockByCode(TDM& dm, const QString& code,
                                            const StockArrival& arrival) {
    // Zero is turned away before a transaction is opened, so a blank entry, which wholeQuantity()
    // reads as 0, leaves no record.
    if (arrival.quantity == 0) return std::nullopt;
    Database::Transaction transaction(dm.DSDB);
    const auto found = itemByCode(dm, code);
    if (!found) return std::nullopt;
    const StockedItem item = raise(dm, *found, arrival);
    // Reached only when every step in raise() succeeded; an exception leaves the function before
    // the commit.
    transaction.commit();
    return item;
}

// Searching by _index still finds the row if its code has been changed since the catalogue was
// loaded.
std::optional<StockedItem> raiseStockOfRow(TDM& dm, qint64 index, const StockArrival& arrival) {
    if (arrival.quantity == 0) return std::nullopt;
    Database::Transaction transaction(dm.DSDB);
    // Deleted at another desk meanwhile: no stock for an item that is gone.
    const auto found = itemByIndex(dm, index);
    if (!found) return std::nullopt;
    const StockedItem item = raise(dm, *found, arrival);
    transaction.commit();
    return item;
}

// Blank text gives 0, "2.5" gives 2 and "3.5" gives 4. An empty result covers both text that is no
// number and a number out of range, such as 3000000000, so the caller cannot tell the two apart.
std::optional<qint64> wholeQuantity(const QString& typed) {
    if (typed.trimmed().isEmpty()) return 0;
    const auto number = Decimal::parse(typed);
    if (!number) return std::nullopt;
    const int64_t whole = number->roundedToWhole();
    // sNumber is a 32-bit whole number in the shop's books.
    if (whole > std::numeric_limits<qint32>::max() || whole < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return whole;
}

QString stockAddedMessage(const QString& name, qint64 quantity) {
    // Both values go in with one arg() call, so a "%2" inside an item name is not taken for a
    // placeholder.
    return QStringLiteral("'%1'新增库存'%2',新增成功!").arg(name, QString::number(quantity));
}

}  // namespace pd::masterdata
