/*
 * Adds one sales line to an open job, takes the pieces off the stock, renews the job's total and
 * writes the audit row, all in one transaction. The checks come before the first write, so each
 * refusal returns with nothing to undo. The commit is the last step, and an exception before it
 * leaves the transaction uncommitted.
 */
#include "pickup/AppendLine.h"

#include "data/Audit.h"
#include "data/DataModule.h"
#include "pickup/JobLines.h"
#include "pickup/StockLines.h"

namespace pd::pickup {

AppendResult appendJobLine(const NewLine& l) {
    AppendResult result;
    const bool stockItem = isStockItem(l.itemCode);
    std::optional<qint64> pieces;
    if (stockItem) {
        // Only stock items are counted in whole pieces; other items may have a fraction as their
        // quantity. From here on pieces has a value whenever stockItem is true, which the later
        // uses rely on.
        pieces = wholePieces(l.quantity);
        if (!pieces) {
            result.outcome = AppendOutcome::NotWholePieces;
            return result;
        }
    }
    const Money money = lineMoney(l.price, l.quantity, l.express, l.surchargePercent);

    Database::Transaction transaction(DM->DSDB);
    // Collected or returned meanwhile at another desk: its lines are gone with it.
    if (!isOpenJob(l.batchCode)) {
        result.outcome = AppendOutcome::JobGone;
        return result;
    }
    if (stockItem) {
        const std::optional<qint64> stock = stockOnHand(l.itemCode);
        // Exactly enough is accepted: with 3 on hand, 3 pieces pass and 4 are refused. When
        // stockOnHand gives no figure, no limit applies.
        if (stock && *stock < *pieces) {
            result.outcome = AppendOutcome::NotEnoughStock;
            return result;
        }
    }
    Query& q = DM->Temp;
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
    // The change is negative because goods leave the shelf: a line of 3 pieces passes -3. The code
    // is trimmed here, while the line above stores it as typed.
    if (stockItem) DM->UpdateServiceNumber(l.itemCode.trimmed(), -*pieces);
    // Must follow the insert, so that the new line is part of the total that goes into the audit
    // row and the result.
    result.jobTotal = recomputeJobTotal(l.batchCode);
    audit::record(*DM, {audit::kind::kAppendedLine, l.batchCode,
                        l.itemCode.trimmed() + QLatin1Char(' ') + l.itemName, QString(),
                        QStringLiteral("数量:%1 单价:%2 金额:%3 合计:%4")
                            .arg(l.quantity.toString(), l.price.toMask(), money.toMask(),
                                 result.jobTotal.toMask())});
    if (l.alongside) l.alongside();
    transaction.commit();
    return result;
}

}  // namespace pd::pickup
