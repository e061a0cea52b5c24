/*
 * Inserts the run's row through the shared query DM->Temp, which is closed before use and again
 * whether the insert succeeds or fails. The logout time is the moment of the call, so it belongs
 * at the end of the run.
 */
#include "app/UseLogRow.h"

#include <QLocale>

#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Log.h"

namespace pd::app {

void writeUseLogRow() {
    // A file found damaged takes no more rows, not even this one: the desk may still close.
    if (DM->DSDB.refusesWrites()) {
        log::write(QStringLiteral("写登录日志"), QStringLiteral("数据库已损坏,登录日志没有写入。"));
        return;
    }
    Query& temp = DM->Temp;
    temp.close();
    temp.setSql(
        QStringLiteral("Insert Into UseLog(oCode,  oName,  lDate,  lLoginTime, lLogoutTime) "
                       "Values(:_oCode,:_oName,:_lDate,:_lLoginTime,:_lLogOutTime)"));
    // The C locale keeps the stored times alike whatever language the desk uses, such as "09:05".
    const QLocale c = QLocale::c();
    temp.bindText(QStringLiteral("_oCode"), DM->operatorCode);
    temp.bindText(QStringLiteral("_oName"), DM->operatorName);
    temp.bindDate(QStringLiteral("_lDate"), clock::today());
    temp.bindText(QStringLiteral("_lLoginTime"),
                  c.toString(DM->loginTime, QStringLiteral("HH:mm")));
    temp.bindText(QStringLiteral("_lLogOutTime"),
                  c.toString(clock::timeOfDay(), QStringLiteral("HH:mm")));
    try {
        // A failure still reaches the caller, but only after Temp is closed.
        temp.execSql();
    } catch (...) {
        temp.close();
        throw;
    }
    temp.close();
}

}  // namespace pd::app
