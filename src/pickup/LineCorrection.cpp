#include "pickup/LineCorrection.h"

#include "books/Stock.h"
#include "data/Audit.h"
#include "data/DataModule.h"
#include "pickup/JobLines.h"

namespace pd::pickup {

CorrectionResult correctLineQuantity(TDM& dm, const LineCorrection& c) {
    CorrectionResult result;
    const bool stockItem = stock::isStockItem(c.itemCode);

    // The job's row is held, as by every operation that changes the job, and the item's before
    // its shelf is read: both stay as read until the commit.
    Database::Transaction transaction(dm.DSDB, Database::Hold::Rows);
    dm.DSDB.lockRows(QStringLiteral("BusinessMain"), QStringLiteral("bBatchCode"), c.batchCode.trimmed());
    if (stockItem) dm.DSDB.lockRows(QStringLiteral("Service"), QStringLiteral("sCode"), c.itemCode.trimmed());
    // The job and its line in one statement: no row when the job is no longer open, a row
    // without a line when the line was removed meanwhile.
    Query& q = dm.Temp;
    q.close();
    q.setSql(QStringLiteral(
        "Select m.bBatchCode As JobCode, l.sCode, l.bNumber, l.bMoney, l.bPrice, l.bPress "
        "From BusinessMain m Left Join BusinessSec l On l.bBatchCode=m.bBatchCode And "
        "l._index=:_index Where m.bBatchCode=:_bBatchCode"));
    q.bindInt(QStringLiteral("_index"), c.lineKey);
    q.bindText(QStringLiteral("_bBatchCode"), c.batchCode.trimmed());
    q.open();
    if (c.batchCode.trimmed().isEmpty() || q.isEmpty()) {
        q.close();
        result.outcome = CorrectionOutcome::JobGone;
        return result;
    }
    const bool asShown = !q.isNull(QStringLiteral("sCode")) &&
                         q.text(QStringLiteral("bNumber")) == c.quantityShown &&
                         q.money(QStringLiteral("bMoney")) == c.moneyShown &&
                         q.text(QStringLiteral("sCode")) == c.itemCode;
    const Money price = asShown ? q.money(QStringLiteral("bPrice")) : Money();
    const bool express = asShown && q.flag(QStringLiteral("bPress"));
    const std::optional<Decimal> oldQuantity =
        asShown ? Decimal::parse(q.text(QStringLiteral("bNumber"))) : std::nullopt;
    q.close();
    // The shelf as it stands now: whole pieces unless the item allows decimals.
    const std::optional<stock::Shelf> shelf =
        stockItem ? stock::shelf(dm, c.itemCode) : std::nullopt;
    if (stockItem && !stock::quantityFits(c.newQuantity, shelf && shelf->decimalQuantities)) {
        result.outcome = CorrectionOutcome::NotWholePieces;
        return result;
    }
    if (!asShown) {
        result.outcome = CorrectionOutcome::LineChanged;
        return result;
    }

    // The shelf gives up what the line takes more, and takes back what it takes less.
    Decimal taken;
    if (stockItem) {
        taken = c.newQuantity - oldQuantity.value_or(Decimal());
        if (taken > Decimal() && shelf && shelf->onHand < taken) {
            result.outcome = CorrectionOutcome::NotEnoughStock;
            return result;
        }
    }

    const qint64 surcharge = express ? expressSurchargeFor(dm, c.itemCode) : 0;
    const Money money = lineMoney(price, c.newQuantity, express, surcharge);
    q.close();
    q.setSql(QStringLiteral(
        "Update BusinessSec Set bNumber=:_bNumber, bMoney=:_bMoney Where _index=:_index"));
    q.bindDouble(QStringLiteral("_bNumber"), c.newQuantity.toDouble());
    q.bindMoney(QStringLiteral("_bMoney"), money);
    q.bindInt(QStringLiteral("_index"), c.lineKey);
    q.execSql();
    q.close();
    if (!taken.isZero()) dm.UpdateServiceNumber(c.itemCode.trimmed(), -taken);
    result.jobTotal = recomputeJobTotal(dm, c.batchCode);
    audit::record(dm, {audit::kind::kQuantity, c.batchCode, c.itemCode + QLatin1Char(' ') + c.itemName,
                       QStringLiteral("数量:") + c.quantityShown,
                       QStringLiteral("数量:") + c.newQuantity.toString() +
                           QStringLiteral(" 合计:") + result.jobTotal.toMask()});
    transaction.commit();
    return result;
}

}  // namespace pd::pickup
