/*
 * Deletes old settled jobs from the archive with one statement and writes the audit entry in the
 * same transaction, so that neither is kept without the other.
 */
#include "accounts/Purge.h"

#include "data/Audit.h"
#include "data/DataModule.h"
#include "data/DateText.h"

namespace pd::accounts {

int purgeSettledJobs(TDM& dm, const QDate& before) {
    Database::Transaction transaction(dm.DSDB);
    Query& q = dm.Temp;
    q.close();
    q.setSql(
        QStringLiteral("Delete From BusinessMainBAK Where bSumMoney+bBeforePay=bPay And "
                       "bGetTime_<:_dedtDeleteDate"));
    q.bindDate(QStringLiteral("_dedtDeleteDate"), before);
    q.execSql();
    // Read while the statement's result is still there; the audit text and the caller both need
    // it.
    const int deleted = q.rowsAffected();
    q.close();
    audit::record(dm, {audit::kind::kPurge, pd::dateText(before),
                       QStringLiteral("删除取件日期以前已结清的记录"), QString(),
                       QStringLiteral("删除 %1 笔").arg(deleted), QString()});
    transaction.commit();
    return deleted;
}

}  // namespace pd::accounts
