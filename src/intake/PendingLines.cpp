/*
 * Adds a line of the job to this desk's pending rows, and words the error raised when those rows
 * no longer match the page.
 */
#include "intake/PendingLines.h"

#include "data/DataModule.h"

namespace pd::intake {

void savePendingLine(TDM& dm, const PendingLine& line)
{
    Query& pending = dm.BusinessSec_Temp;
    if (!pending.isOpen()) {
        dm.openPendingLines();
    } else if (pending.state() != Query::State::Browse) {
        // A row still being edited is posted before the new one is appended, so its values are
        // kept and stay out of the new line.
        pending.post();
    }
    pending.append();
    pending.setText("bDeskKey", dm.deskKey());
    pending.setText("bBatchCode", line.batchCode);
    pending.setText("sCode", line.itemCode);
    pending.setText("sName", line.itemName);
    pending.setValue("bNumber", line.quantityText);
    pending.setText("sUnit", line.unit);
    pending.setMoney("bPrice", line.price);
    pending.setFlag("bPress", line.express);
    pending.setMoney("bMoney", line.amount);
    pending.post();
}

PendingLinesChanged::PendingLinesChanged()
    : DbError(QStringLiteral("本收银台待收件的商品记录已被清除或改动(可能是数据初始化),收件没有保存。"
                             "表格已重新显示,请核对后再试!"))
{
}

}  // namespace pd::intake
