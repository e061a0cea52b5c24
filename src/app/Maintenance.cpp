#include "app/Maintenance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include "data/Clock.h"
#include "data/DataModule.h"

namespace pd::app {

namespace {
const QString kBackupFolder = QStringLiteral("Bak");

QString backupName(const QDateTime& moment, const QString& format) {
    return kBackupFolder + QStringLiteral("/DSDB_") + QLocale::c().toString(moment, format) +
           QStringLiteral(".mdb");
}
}  // namespace

QString automaticBackupName(const QDateTime& moment) {
    return backupName(moment, QStringLiteral("yyMMddHH"));
}

QString manualBackupName(const QDateTime& moment) {
    return backupName(moment, QStringLiteral("yyMMddHHmmss"));
}

QString makeAutomaticBackup() {
    // The folder is made only by the menu's backup; without it the shop has not asked for copies.
    if (!QFileInfo(kBackupFolder).isDir()) return QString();
    const QString target = automaticBackupName(clock::now());
    if (QFileInfo::exists(target)) return QString();
    DM->DSDB.backupTo(target);
    return target;
}

QString makeManualBackup() {
    QDir().mkdir(kBackupFolder);  // already there is fine
    const QString target = manualBackupName(clock::now());
    DM->DSDB.backupTo(target);
    return target;
}

QStringList businessTables() {
    return {QStringLiteral("BusinessMain"), QStringLiteral("BusinessMainBak"),
            QStringLiteral("ReturnMain"),   QStringLiteral("BusinessSec_Temp"),
            QStringLiteral("Hint"),         QStringLiteral("ServiceInput"),
            QStringLiteral("UseLog"),       QStringLiteral("ZAcc")};
}

void clearBusinessData() {
    Query& temp = DM->Temp;
    for (const QString& table : businessTables()) {
        temp.close();
        temp.setSql(QStringLiteral("Delete From ") + table);
        temp.execSql();
    }
    temp.close();
}

}  // namespace pd::app
