#include "pickup/AppendLine.h"

#include "books/Stock.h"
#include "data/Audit.h"
#include "data/DataModule.h"
#include "pickup/JobLines.h"

namespace pd::pickup {

AppendResult appendJobLine(TDM& dm, const NewLine& l) {
    AppendResult result;
    const bool stockItem = stock::isStockItem(l.itemCode);
    const Money money = lineMoney(l.price, l.quantity, l.express, l.surchargePercent);

    // The job's row is held, as by every operation that changes the job (a pickup, a return,
    // a correction), and the item's before its shelf is read: the job and the shelf stay as
    // read until the commit, while other desks work on other jobs.
    Database::Transaction transaction(dm.DSDB, Database::Hold::Rows);
    dm.DSDB.lockRows(QStringLiteral("BusinessMain"), QStringLiteral("bBatchCode"), l.batchCode.trimmed());
    if (stockItem) dm.DSDB.lockRows(QStringLiteral("Service"), QStringLiteral("sCode"), l.itemCode.trimmed());
    // Collected or returned meanwhile at another desk: its lines are gone with it.
    if (!isOpenJob(dm, l.batchCode)) {
        result.outcome = AppendOutcome::JobGone;
        return result;
    }
    if (stockItem) {
        // Whole pieces unless the item allows decimals; no more than the shelf holds now.
        const std::optional<stock::Shelf> shelf = stock::shelf(dm, l.itemCode);
        if (!stock::quantityFits(l.quantity, shelf && shelf->decimalQuantities)) {
            result.outcome = AppendOutcome::NotWholePieces;
            return result;
        }
        if (shelf && shelf->onHand < l.quantity) {
            result.outcome = AppendOutcome::NotEnoughStock;
            return result;
        }
    }
    Query& q = dm.Temp;
    q.close();
    q.setSql(QStringLiteral(
        "Insert Into BusinessSec(  bBatchCode,  sCode,  sName,  sUnit,  bNumber,  bPrice,  "
        "bMoney,  bPress,  bMemo) Values(:_bBatchCode,:_sCode,:_sName,:_sUnit,:_bNumber,"
        ":_bPrice,:_bMoney,:_bPress,:_bMemo)"));
    q.bindText(QStringLiteral("_bBatchCode"), l.batchCode);
    q.bindText(QStringLiteral("_sCode"), l.itemCode);
    q.bindText(QStringLiteral("_sName"), l.itemName);
    q.bindText(QStringLiteral("_sUnit"), l.unit);
    q.bindDouble(QStringLiteral("_bNumber"), l.quantity.toDouble());
    q.bindMoney(QStringLiteral("_bPrice"), l.price);
    q.bindMoney(QStringLiteral("_bMoney"), money);
    q.bindFlag(QStringLiteral("_bPress"), l.express);
    q.bindText(QStringLiteral("_bMemo"), l.memo);
    q.execSql();
    q.close();
    if (stockItem) dm.UpdateServiceNumber(l.itemCode.trimmed(), -l.quantity);
    result.jobTotal = recomputeJobTotal(dm, l.batchCode);
    audit::record(dm, {audit::kind::kAppendedLine, l.batchCode,
                       l.itemCode.trimmed() + QLatin1Char(' ') + l.itemName, QString(),
                       QStringLiteral("数量:%1 单价:%2 金额:%3 合计:%4")
                           .arg(l.quantity.toString(), l.price.toMask(), money.toMask(),
                                result.jobTotal.toMask())});
    if (l.alongside) l.alongside();
    transaction.commit();
    return result;
}

}  // namespace pd::pickup
