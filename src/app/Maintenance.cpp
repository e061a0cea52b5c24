#include "app/Maintenance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include "data/Audit.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Log.h"
#include "data/PrivateFiles.h"

namespace pd::app {

namespace {
const QString kBackupFolder = QStringLiteral("Bak");

QString backupName(const QDateTime& moment, const QString& format) {
    // A server's copy is pg_dump's archive, restored with pg_restore, not a shop file.
    const bool server = DM && DM->DSDB.onServer();
    return kBackupFolder + QStringLiteral("/DSDB_") + QLocale::c().toString(moment, format) +
           (server ? QStringLiteral(".dump") : QStringLiteral(".mdb"));
}
}  // namespace

QString automaticBackupName(const QDateTime& moment) {
    return backupName(moment, QStringLiteral("yyMMddHH"));
}

QString manualBackupName(const QDateTime& moment) {
    return backupName(moment, QStringLiteral("yyMMddHHmmss"));
}

QString makeAutomaticBackup() {
    // A new shop has no folder yet: its first hourly copy makes one, so the shop is never
    // without a copy until someone thinks of the menu.
    if (!files::makePrivateFolder(kBackupFolder))
        throw DbError(QStringLiteral("备份文件夹 %1 无法建立。").arg(kBackupFolder),
                      QStringLiteral("mkdir %1 failed").arg(QDir().absoluteFilePath(kBackupFolder)));
    const QString target = automaticBackupName(clock::now());
    if (QFileInfo::exists(target)) return QString();
    DM->DSDB.backupTo(target);
    return target;
}

QString makeManualBackup() {
    files::makePrivateFolder(kBackupFolder);  // already there is fine; made, its owner's only
    const QString target = manualBackupName(clock::now());
    DM->DSDB.backupTo(target);
    // After the copy: the trail of the database in use says a copy of it was made (the copy
    // itself is of the moment before). The copy is made whatever becomes of the row; the log
    // has the line in any case.
    try {
        audit::recordAndLog(*DM, {audit::kind::kBackup, QFileInfo(target).fileName(),
                                  QStringLiteral("手工备份"), QString(), target, QString()});
    } catch (const DbError& e) {
        log::write(audit::kind::kBackup, QStringLiteral("操作记录未能写入: ") + e.message() +
                                             QLatin1Char(' ') + e.detail());
    }
    return target;
}

QStringList businessTables() {
    return {QStringLiteral("BusinessMain"), QStringLiteral("BusinessMainBak"),
            QStringLiteral("ReturnMain"),   QStringLiteral("BusinessSec_Temp"),
            QStringLiteral("Hint"),         QStringLiteral("ServiceInput"),
            QStringLiteral("UseLog"),       QStringLiteral("ZAcc"),
            QStringLiteral("Finished"),     QStringLiteral("Notice")};
}

void clearBusinessData() {
    Query& temp = DM->Temp;
    QStringList cleared;
    // The initialisation records itself, also when it stops part-way: the audit trail (which it
    // keeps) says which tables it emptied.
    auto recordWhatWasCleared = [&](const QString& outcome) {
        audit::record(*DM,
                      {audit::kind::kInitialisation, QString(), outcome, QString(),
                       QStringLiteral("已清空: ") + cleared.join(QStringLiteral(", ")), QString()});
    };
    for (const QString& table : businessTables()) {
        temp.close();
        temp.setSql(QStringLiteral("Delete From ") + table);
        try {
            temp.execSql();
        } catch (...) {
            temp.close();
            try {
                recordWhatWasCleared(QStringLiteral("中途失败于 ") + table);
            } catch (...) {
                // The failure of the delete is the one to show.
            }
            throw;
        }
        cleared << table;
    }
    temp.close();
    recordWhatWasCleared(QStringLiteral("业务数据已清空"));
}

}  // namespace pd::app
