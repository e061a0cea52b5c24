/*
 * Works out what a line of an open job costs and keeps the job's stored total equal to the sum of
 * its lines. The queries written here run on the shared dm.Temp, so a result the caller still has
 * open there is lost.
 */
#include "pickup/JobLines.h"

#include "books/Pricing.h"
#include "data/DataModule.h"

namespace pd::pickup {

// "***" is compared before trimming and gives 20. Otherwise the trimmed text must be a whole
// number: " 15 " gives 15, while an empty text or "12.5" gives 0.
qint64 expressSurchargeFor(TDM& dm, const QString& itemCode) {
    const QString text = dm.GetFieldValue("Service", "sCode", itemCode, "sPress");
    if (text == QLatin1String("***")) return 20;
    bool ok = false;
    const qint64 percent = text.trimmed().toLongLong(&ok);
    return ok ? percent : 0;
}

Money lineMoney(Money price, const Decimal& quantity, bool express, qint64 surchargePercent) {
    return books::lineAmount(price, quantity, express, surchargePercent);
}

Money sumOfJobLines(TDM& dm, const QString& batchCode) {
    Query& q = dm.Temp;
    q.close();
    q.setSql("Select Sum(bMoney) As SumMoney From BusinessSec Where bBatchCode=:_bBatchCode");
    q.bindText("_bBatchCode", batchCode);
    q.open();
    const Money sum = q.isEmpty() ? Money() : q.money("SumMoney");
    q.close();
    return sum;
}

void writeJobTotal(TDM& dm, const QString& batchCode, Money total) {
    Query& q = dm.Temp;
    q.close();
    q.setSql("Update BusinessMain Set bSumMoney=:_bSumMoney Where bBatchCode=:_bBatchCode");
    q.bindMoney("_bSumMoney", total);
    q.bindText("_bBatchCode", batchCode);
    q.execSql();
    q.close();
}

// Opens no transaction itself; a caller changing lines runs it inside its own, as
// correctLineQuantity does, so that lines and total commit together.
Money recomputeJobTotal(TDM& dm, const QString& batchCode) {
    const Money total = sumOfJobLines(dm, batchCode);
    writeJobTotal(dm, batchCode, total);
    return total;
}

bool isOpenJob(TDM& dm, const QString& batchCode) {
    if (batchCode.trimmed().isEmpty()) return false;
    return dm.RecIfExist("BusinessMain", "bBatchCode", batchCode.trimmed());
}

QString staleJobMessage(const QString& batchCode) {
    return QStringLiteral(
               "流水号'%1'已不是未取的收件(可能已被取走或退件,也可能已在其它收银台结算,"
               "或已被数据初始化清除),已从取件列表中移除!")
        .arg(batchCode.trimmed());
}

QString lineChangedMessage() {
    return QStringLiteral("这条记录已被其它收银台修改或删除,已重新显示该收件,请核对后再试!");
}

}  // namespace pd::pickup
