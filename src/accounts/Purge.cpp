#include "accounts/Purge.h"

#include "data/DataModule.h"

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
    const int deleted = q.rowsAffected();
    q.close();
    transaction.commit();
    return deleted;
}

}  // namespace pd::accounts
