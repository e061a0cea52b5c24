/*
 * Reads and rewrites the money of a job in the database and words the messages for a job or line
 * that changed meanwhile. The total comes from the stored lines, so a line has to be written
 * before recomputeJobTotal() is called. The sum and the update run on the shared DM->Temp, so a
 * result the caller still has open there is lost.
 */
#include "pickup/JobLines.h"

#include "data/DataModule.h"
#include "intake/Pricing.h"

namespace pd::pickup {

// The text "***" stands for an item that was not found and gives 20. Text such as " 15 " gives 15;
// empty or non-numeric text gives 0.
qint64 expressSurchargeFor(const QString& itemCode) {
    const QString text = DM->GetFieldValue("Service", "sCode", itemCode, "sPress");
    if (text == QLatin1String("***")) return 20;
    bool ok = false;
    const qint64 percent = text.trimmed().toLongLong(&ok);
    return ok ? percent : 0;
}

Money lineMoney(Money price, const Decimal& quantity, bool express, qint64 surchargePercent) {
    return intake::lineAmount(price, quantity, express, surchargePercent);
}

Money sumOfJobLines(const QString& batchCode) {
    Query& q = DM->Temp;
    q.close();
    q.setSql("Select Sum(bMoney) As SumMoney From BusinessSec Where bBatchCode=:_bBatchCode");
    q.bindText("_bBatchCode", batchCode);
    q.open();
    const Money sum = q.isEmpty() ? Money() : q.money("SumMoney");
    q.close();
    return sum;
}

void writeJobTotal(const QString& batchCode, Money total) {
    Query& q = DM->Temp;
    q.close();
    q.setSql("Update BusinessMain Set bSumMoney=:_bSumMoney Where bBatchCode=:_bBatchCode");
    q.bindMoney("_bSumMoney", total);
    q.bindText("_bBatchCode", batchCode);
    q.execSql();
    q.close();
}

Money recomputeJobTotal(const QString& batchCode) {
    const Money total = sumOfJobLines(batchCode);
    writeJobTotal(batchCode, total);
    return total;
}

bool isOpenJob(const QString& batchCode) {
    if (batchCode.trimmed().isEmpty()) return false;
    return DM->RecIfExist("BusinessMain", "bBatchCode", batchCode.trimmed());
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
