#include "masterdata/StockIn.h"

#include <limits>

#include "books/Stock.h"
#include "data/Audit.h"
#include "data/DataModule.h"
#include "data/DateText.h"
#include "data/Money.h"

namespace pd::masterdata {

namespace sql {
const char* const kInsertStockIn =
    "Insert Into ServiceInput(siCode,  siName,  siNumber,  siDate,  siTime,  oiCode,  siMemo) "
    "Values(:_siCode,:_siName,:_siNumber,:_siDate,:_siTime,:_oiCode,:_siMemo)";
}

namespace {

// A whole quantity as a whole number (the column keeps it so on either engine), decimals as
// the decimal it is.
void bindQuantity(Query& q, const QString& name, const Decimal& quantity) {
    if (quantity.isWhole()) q.bindInt(name, quantity.roundedToWhole());
    else q.bindDouble(name, quantity.toDouble());
}

const QString kItemColumns =
    QStringLiteral("_index, sCode, sName, sUnit, sNumber, sMinNumber, sDecimal");

std::optional<StockedItem> readItem(Query& temp) {
    if (temp.isEmpty()) return std::nullopt;
    StockedItem item;
    item.index = temp.integer(QStringLiteral("_index"));
    item.code = temp.text(QStringLiteral("sCode"));
    item.name = temp.text(QStringLiteral("sName"));
    item.unit = temp.text(QStringLiteral("sUnit"));
    item.stock = stock::quantityOf(temp.text(QStringLiteral("sNumber")));
    item.minStock = temp.integer(QStringLiteral("sMinNumber"));
    item.decimalQuantities = temp.flag(QStringLiteral("sDecimal"));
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
    Query& temp = dm.Temp;
    temp.close();
    // An item whose stock was left empty counts from 0.
    temp.setSql(QStringLiteral(
        "Update Service Set sNumber=pd_quantity(Coalesce(sNumber,0)+:_sNumber) "
        "Where _index=:__index"));
    bindQuantity(temp, QStringLiteral("_sNumber"), arrival.quantity);
    temp.bindInt(QStringLiteral("__index"), found.index);
    temp.execSql();
    temp.close();

    temp.setSql(QString::fromLatin1(sql::kInsertStockIn));
    temp.bindText(QStringLiteral("_siCode"), found.code);
    temp.bindText(QStringLiteral("_siName"), found.name);
    bindQuantity(temp, QStringLiteral("_siNumber"), arrival.quantity);
    temp.bindDate(QStringLiteral("_siDate"), arrival.at.date());
    temp.bindText(QStringLiteral("_siTime"), timeText(arrival.at.time()));
    temp.bindText(QStringLiteral("_oiCode"), arrival.operatorCode);
    temp.bindText(QStringLiteral("_siMemo"), QString());
    temp.execSql();
    temp.close();

    auto after = itemByIndex(dm, found.index);
    audit::record(
        dm, {audit::kind::kStockIn, found.code,
             found.name + QStringLiteral(" 入库 %1").arg(arrival.quantity.toString()),
             QStringLiteral("库存:%1").arg(found.stock.toString()),
             QStringLiteral("库存:%1")
                 .arg((after ? after->stock : found.stock + arrival.quantity).toString()),
             QString()});
    return after ? *after : found;
}

// Inside the caller's transaction: the item found, then the quantity as it suits the item.
StockInResult raiseFound(TDM& dm, const std::optional<StockedItem>& found,
                         const StockArrival& arrival) {
    StockInResult result;
    if (!found) {
        result.outcome = StockInOutcome::NoSuchItem;
        return result;
    }
    result.item = *found;
    if (!stock::quantityFits(arrival.quantity, found->decimalQuantities)) {
        result.outcome = StockInOutcome::WholePiecesOnly;
        return result;
    }
    result.item = raise(dm, *found, arrival);
    return result;
}

}  // namespace

StockInResult raiseStockByCode(TDM& dm, const QString& code, const StockArrival& arrival) {
    if (arrival.quantity.isZero()) return {StockInOutcome::NothingToAdd, {}};
    // The item's row is held before it is read: its stock stays as read until the commit.
    Database::Transaction transaction(dm.DSDB, Database::Hold::Rows);
    dm.DSDB.lockRows(QStringLiteral("Service"), QStringLiteral("sCode"), code);
    const StockInResult result = raiseFound(dm, itemByCode(dm, code), arrival);
    transaction.commit();
    return result;
}

StockInResult raiseStockOfRow(TDM& dm, qint64 index, const StockArrival& arrival) {
    if (arrival.quantity.isZero()) return {StockInOutcome::NothingToAdd, {}};
    Database::Transaction transaction(dm.DSDB, Database::Hold::Rows);
    dm.DSDB.lockRows(QStringLiteral("Service"), QStringLiteral("_index"), QString::number(index));
    // Deleted at another desk meanwhile: no stock for an item that is gone.
    const StockInResult result = raiseFound(dm, itemByIndex(dm, index), arrival);
    transaction.commit();
    return result;
}

std::optional<Decimal> typedStockQuantity(const QString& typed) {
    if (typed.trimmed().isEmpty()) return Decimal();
    const auto number = Decimal::parse(typed);
    // A stock figure of the shop's books stays within what a 32-bit count held.
    const Decimal limit = Decimal::whole(std::numeric_limits<qint32>::max());
    if (!number || *number > limit || *number < -limit) return std::nullopt;
    return number;
}

QString stockAddedMessage(const QString& name, const Decimal& quantity) {
    return QStringLiteral("'%1'新增库存'%2',新增成功!").arg(name, quantity.toString());
}

QString wholePiecesOnlyMessage(const QString& name, const Decimal& quantity) {
    return QStringLiteral("'%1'按整数计数,新进数量'%2'不能有小数,请重新输入!")
        .arg(name, quantity.toString());
}

}  // namespace pd::masterdata
