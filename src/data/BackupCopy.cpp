/*
 * Decides whether a file can serve as the database by opening it read-only and running checks that
 * each rely on the one before: a readable database, this program's application id, a schema
 * version it knows, sound pages, and a matching password. The first failure fills refusal and ends
 * the check, so later queries run only on a file that passed the earlier ones. The engine's text
 * goes into detail.
 */
#include "data/BackupCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "data/Passwords.h"
#include "data/engine/DatabaseImpl.h"
#include "data/schema/SchemaSteps.h"

namespace pd::backup {

namespace {

QString utf8(const unsigned char* s) {
    // SQLite returns a null pointer for a NULL column; it becomes an empty string.
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

// The first column of each row of a statement; false (with the engine's text) when it fails.
bool rowsOf(sqlite3* db, const char* sql, QStringList& rows, QString& error, int& code) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        code = sqlite3_extended_errcode(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) rows << utf8(sqlite3_column_text(st, 0));
    const bool done = rc == SQLITE_DONE;
    if (!done) {
        // Read before the finalize below, while the connection still holds the error of the failed
        // step.
        error = QString::fromUtf8(sqlite3_errmsg(db));
        code = sqlite3_extended_errcode(db);
    }
    sqlite3_finalize(st);
    return done;
}

}  // namespace

CopyCheck checkCopy(const QString& path, const QString& databasePassword) {
    CopyCheck check;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        check.refusal = QStringLiteral("找不到备份文件。");
        return check;
    }
    sqlite3* db = nullptr;
    const QByteArray native = QFile::encodeName(path);
    if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        check.refusal = QStringLiteral("备份文件无法打开。");
        check.detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        // SQLite usually hands back a handle even when opening fails, and it must be closed as
        // well; closing a null one does nothing.
        sqlite3_close_v2(db);
        return check;
    }
    // Closes the connection on every return below. rowsOf finalizes its statements itself, so none
    // is left open by then.
    struct Close {
        sqlite3* db;
        ~Close() { sqlite3_close_v2(db); }
    } close{db};
    sqlite3_busy_timeout(db, Database::kBusyWaitMs);

    QStringList rows;
    QString error;
    int code = 0;
    // Opening does not yet read the file's content, so a file that is no database is first noticed
    // at this query.
    if (!rowsOf(db, "PRAGMA application_id", rows, error, code)) {
        // The code is an extended one; its low byte is the primary code that SQLITE_NOTADB is
        // compared with.
        check.refusal = (code & 0xff) == SQLITE_NOTADB
                            ? QStringLiteral("该文件不是数据库文件(或已损坏)。")
                            : QStringLiteral("备份文件无法读取。");
        check.detail = error;
        return check;
    }
    if (rows.value(0).toInt() != kApplicationId) {
        check.refusal = QStringLiteral("该文件不是本系统的数据库。");
        return check;
    }
    rows.clear();
    if (!rowsOf(db, "PRAGMA user_version", rows, error, code)) {
        check.refusal = QStringLiteral("备份文件无法读取。");
        check.detail = error;
        return check;
    }
    check.version = rows.value(0).toInt();
    // Only newer versions are refused; an older one passes and is reported in check.version.
    if (check.version > schema::currentVersion()) {
        check.refusal = QStringLiteral(
                            "该备份是较新版本的程序建立的(版本 %1),本程序只能使用到版本 %2 "
                            "的数据库。")
                            .arg(check.version)
                            .arg(schema::currentVersion());
        return check;
    }
    // Every page, index and constraint: a copy with a flaw is never put in place.
    rows.clear();
    // A sound file yields exactly one row, "ok"; otherwise the rows describe the flaws, and the
    // first three are enough for the detail.
    if (!rowsOf(db, "PRAGMA integrity_check", rows, error, code) || rows != QStringList{"ok"}) {
        check.refusal = QStringLiteral("备份文件已损坏。");
        check.detail = error.isEmpty() ? rows.mid(0, 3).join(QStringLiteral("; ")) : error;
        return check;
    }
    rows.clear();
    // Also shows that the Config table is there: without it the statement fails to prepare.
    if (!rowsOf(db, "SELECT CfgValue FROM Config WHERE CfgName='_dbpassword'", rows, error, code)) {
        check.refusal = QStringLiteral("备份文件缺少本系统的表,无法使用。");
        check.detail = error;
        return check;
    }
    // A missing row and an empty value look the same here: the copy has no password, so it matches
    // only when the settings have none either.
    const QString stored = rows.value(0);
    bool matches = false;
    try {
        matches = stored.isEmpty() ? databasePassword.isEmpty()
                                   : passwords::verify(databasePassword, stored);
    } catch (const DbError& e) {
        // matches stays false, so a stored value that cannot be verified is refused below, with
        // the reason in detail.
        check.detail = e.message();
    }
    if (!matches)
        check.refusal =
            QStringLiteral("备份的数据库密码与当前设置的数据库密码不同,恢复后将无法打开。");
    return check;
}

}  // namespace pd::backup
