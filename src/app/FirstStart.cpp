/*
 * Carries out the ways to get a shop's data onto this computer: create a new shop, open an
 * existing folder, connect to a server, or restore a backup copy. Each returns nothing on success,
 * or a refusal with a reason for the user and sometimes a technical detail. Checks that leave the
 * disk alone come first. Those that write then use a FolderAttempt, which makes the folder and
 * removes what it made unless keep() is called, so keep() belongs after the last step that can
 * fail. Errors from the database layer are caught and turned into refusals.
 */
#include "app/FirstStart.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include "app/ShopFolder.h"
#include "data/BackupCopy.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Log.h"
#include "data/Settings.h"
#include "data/engine/PgConnection.h"
#include "data/schema/SchemaSteps.h"

namespace pd::app::firststart {

namespace {

const QString kDatabaseFile = QStringLiteral("DSDB.mdb");

Refusal refusal(const QString& reason, const QString& detail = QString()) {
    return Refusal{reason, detail};
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The shop's folder for one attempt: made when missing (with the folders above it that are
// missing, each its owner's only), and taken away again when the attempt fails.
class FolderAttempt {
public:
    // Made absolute and cleaned, so that walking up through the parents in prepare isn't misled by
    // ".." or a trailing slash.
    explicit FolderAttempt(const QString& folder)
        : folder_(QDir::cleanPath(QDir(folder).absolutePath())) {}
    ~FolderAttempt() {
        if (done_) return;
        // Innermost first; a folder that holds anything now is not ours to remove.
        for (const QString& made : made_) QDir().rmdir(made);
    }
    const QString& folder() const { return folder_; }
    QString file(const QString& name) const { return QDir(folder_).filePath(name); }

    // Collects the missing folders from the target upwards, then creates them from the top down.
    // If /data exists and /data/a/b is wanted, missing holds /data/a, /data/a/b, and made_ ends as
    // /data/a/b, /data/a, ready for the destructor.
    std::optional<Refusal> prepare() {
        QStringList missing;
        for (QString f = folder_; !QFileInfo::exists(f); f = QFileInfo(f).path()) {
            missing.prepend(f);
            // A root is its own parent; without this stop the loop would never end when the root
            // itself doesn't exist, such as a drive that is not there.
            if (QFileInfo(f).path() == f) break;
        }
        for (const QString& f : missing) {
            if (!QDir().mkdir(f)) return cannotWrite();
            QFile::setPermissions(
                f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            // Noted at once, so that a failure at a deeper folder still takes this one away.
            made_.prepend(f);
        }
        // The path may exist as an ordinary file, which the search for missing folders accepts.
        if (!QFileInfo(folder_).isDir())
            return refusal(QStringLiteral("“%1”不是一个文件夹。").arg(shown(folder_)));
        // Whether the disk takes a file there (a read-only mount says no to everyone).
        QTemporaryFile probe(file(QStringLiteral(".photodesk-XXXXXX")));
        if (!probe.open()) return cannotWrite();
        return std::nullopt;
    }
    // The attempt succeeded: what it made stays.
    void keep() { done_ = true; }

private:
    Refusal cannotWrite() const {
        return refusal(
            QStringLiteral("文件夹“%1”无法建立或不能写入,请另选一个文件夹。").arg(shown(folder_)));
    }
    QString folder_;
    QStringList made_;  // innermost first
    bool done_ = false;
};

std::optional<Refusal> needFolder(const QString& folder) {
    if (folder.trimmed().isEmpty()) return refusal(QStringLiteral("请选择数据文件夹!"));
    return std::nullopt;
}

std::optional<Refusal> alreadyAShop(const QString& folder) {
    // Guards the ways that put data into a folder; openFolder makes the opposite demand and needs
    // a shop to be there.
    if (!shopfolder::holdsShop(folder)) return std::nullopt;
    return refusal(QStringLiteral("文件夹“%1”中已经有店铺的数据,不会覆盖它。要使用它,请选择"
                                  "“打开已有数据”。")
                       .arg(shown(folder)));
}

// The opened database is of a version this program can work with (an older one is brought up
// to date, with a backup first, when the program opens it).
std::optional<Refusal> versionRefusal(Database& db) {
    const int version = schema::fileVersion(db);
    // An equal or lower version passes: if the program's is 5, files of 4 and 5 are accepted and 6
    // is refused.
    if (version <= schema::currentVersion()) return std::nullopt;
    return refusal(
        QStringLiteral("这些数据是较新版本的程序建立的 (版本 %1),本程序只能使用到版本 %2 "
                       "的数据库。请安装新版本的程序。")
            .arg(version)
            .arg(schema::currentVersion()));
}

// Every page of the shop's file is sound, checked once before the folder is kept: a file
// damaged on its way from the old computer is refused here, not found out in the middle of work.
std::optional<Refusal> damageRefusal(Database& db) {
    sqlite3* handle = db.handle();
    if (!handle) return std::nullopt;  // a server looks after its own pages
    sqlite3_stmt* st = nullptr;
    QStringList rows;
    if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Copied before the statement is finalized. It is shown only when no row came back, as when
    // the check could not be prepared or failed at its first step.
    const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(st);
    // A sound file gives exactly one row, "ok". Anything else is refused, an empty result
    // included, and at most three of the reported problems are passed on as detail.
    if (rows == QStringList{QStringLiteral("ok")}) return std::nullopt;
    return refusal(
        QStringLiteral("数据库文件已损坏,不能使用。请用“从备份恢复”放入一个完好的备份。"),
        rows.isEmpty() ? error : rows.mid(0, 3).join(QStringLiteral("; ")));
}

// Writes settings into photodesk.ini of the folder, its owner's only; false when the file
// cannot be written.
bool writeSettings(const QString& iniPath, const QList<std::pair<QString, QString>>& values) {
    {
        // The inner block destroys the QSettings object before the file's permissions are
        // narrowed, so it can't write the file again afterwards.
        QSettings ini(iniPath, QSettings::IniFormat);
        for (const auto& [key, value] : values) ini.setValue(key, value);
        // Forces the write now; without it status() could not yet tell of a file that can't be
        // written.
        ini.sync();
        if (ini.status() != QSettings::NoError) return false;
    }
    return Settings::restrictToOwner(iniPath);
}

}  // namespace

// The typed values are checked before the folder is touched, so correcting a mistake and trying
// again leaves nothing behind.
std::optional<Refusal> createShop(const NewShop& shop) {
    QString why = supervisorRefusal(shop.supervisor);
    if (!why.isEmpty()) return refusal(why + QStringLiteral("!"));
    if (shop.passwordAgain != shop.supervisor.password)
        return refusal(QStringLiteral("两次输入的店长密码不一致,请重新输入!"));
    if (shop.details.name.trimmed().isEmpty()) return refusal(QStringLiteral("请输入店名!"));
    if (auto r = needFolder(shop.folder)) return r;
    if (auto r = alreadyAShop(shop.folder)) return r;
    FolderAttempt attempt(shop.folder);
    if (auto r = attempt.prepare()) return r;
    // Read from the target folder, so a photodesk.ini already there supplies the database password
    // for the new file.
    const Settings settings = Settings::load(attempt.folder());
    try {
        pd::createShop(attempt.file(kDatabaseFile), settings.databasePassword, shop.supervisor,
                       shop.demo, shop.details);
    } catch (const DbError& e) {
        return refusal(QStringLiteral("店铺没有建立: ") + e.message(), e.detail());
    }
    attempt.keep();
    return std::nullopt;
}

// Changes nothing in the folder itself and so needs no FolderAttempt: it opens the database to
// prove that location and password work, then closes it again on return.
std::optional<Refusal> openFolder(const QString& folder) {
    if (auto r = needFolder(folder)) return r;
    if (!QFileInfo(folder).isDir())
        return refusal(QStringLiteral("找不到文件夹“%1”。").arg(shown(folder)));
    if (!shopfolder::holdsShop(folder))
        return refusal(QStringLiteral("文件夹“%1”中没有店铺的数据库文件 %2。请选择旧电脑上存放"
                                      " %2 的文件夹(复制到本机的那一份)。")
                           .arg(shown(folder), kDatabaseFile));
    const Settings settings = Settings::load(folder);
    try {
        Database db;
        db.open(settings.databaseLocation(folder), settings.databasePassword);
        // The version is asked first because it is quick, while the integrity check has to read
        // the whole file.
        if (auto r = versionRefusal(db)) return r;
        if (auto r = damageRefusal(db)) return r;
    } catch (const DbError& e) {
        return refusal(e.message(), e.detail());
    }
    return std::nullopt;
}

// The connection is tried out before the folder is made, so a wrong address or password leaves no
// trace on the disk.
std::optional<Refusal> connectServer(const QString& folder, const QString& url,
                                     const QString& databasePassword) {
    const QString location = url.trimmed();
    if (location.isEmpty())
        return refusal(
            QStringLiteral("请输入数据库服务器的地址,例如 "
                           "postgresql://shop-server/photodesk?user=photodesk"));
    if (!Database::isServer(location))
        return refusal(QStringLiteral("“%1”不是 PostgreSQL 数据库服务器的地址。地址的写法是 "
                                      "postgresql://服务器/数据库?user=用户名")
                           .arg(location));
    if (auto r = needFolder(folder)) return r;
    if (auto r = alreadyAShop(folder)) return r;
    try {
        // The password never goes into the settings file; libpq reads it from ~/.pgpass.
        engine::PgConnection::checkUrl(location);
        Database db;
        db.open(location, databasePassword);
        if (auto r = versionRefusal(db)) return r;
    } catch (const DbError& e) {
        return refusal(e.message(), e.detail());
    }
    FolderAttempt attempt(folder);
    if (auto r = attempt.prepare()) return r;
    const QString ini = attempt.file(Settings::fileName());
    // Remembered before writing, because afterwards a new file can't be told from one that was
    // there. Only a new one is removed on failure, which also lets the attempt take its folder
    // away.
    const bool iniWasThere = QFileInfo::exists(ini);
    QList<std::pair<QString, QString>> values{{QStringLiteral("Database"), location}};
    // An empty password writes no key at all, so a value already in the file stays as it is.
    if (!databasePassword.isEmpty())
        values.append({QStringLiteral("DatabasePassword"), databasePassword});
    if (!writeSettings(ini, values)) {
        if (!iniWasThere) QFile::remove(ini);
        return refusal(QStringLiteral("设置文件“%1”不能写入。").arg(shown(ini)));
    }
    attempt.keep();
    return std::nullopt;
}

std::optional<Refusal> restoreCopy(const QString& folder, const QString& copyPath,
                                   const QString& databasePassword) {
    if (copyPath.trimmed().isEmpty())
        return refusal(
            QStringLiteral("请选择要恢复的备份文件(在旧电脑数据文件夹的 Bak 文件夹中)!"));
    if (auto r = needFolder(folder)) return r;
    const QString copy = QFileInfo(copyPath.trimmed()).absoluteFilePath();
    // A password typed by the user wins; otherwise the one in the folder's own settings is tried.
    const QString password =
        databasePassword.isEmpty() ? Settings::load(folder).databasePassword : databasePassword;
    // The copy is examined before a folder is made or a file put in place, and the reason it gives
    // is passed on with the file's name.
    const backup::CopyCheck check = backup::checkCopy(copy, password);
    if (!check.ok())
        return refusal(QStringLiteral("备份“%1”不能用于恢复: %2")
                           .arg(QFileInfo(copy).fileName(), check.refusal),
                       check.detail);
    if (auto r = alreadyAShop(folder)) return r;
    FolderAttempt attempt(folder);
    if (auto r = attempt.prepare()) return r;
    const QString database = attempt.file(kDatabaseFile);
    try {
        swapIn(copy, database, password);
    } catch (const DbError& e) {
        return refusal(e.message(), e.detail());
    }
    // The shop's database is its owner's only, whatever the copy's mode was.
    QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Only a typed password needs saving; one that came from the folder's settings is already
    // there.
    if (!databasePassword.isEmpty()) {
        const QString ini = attempt.file(Settings::fileName());
        const bool iniWasThere = QFileInfo::exists(ini);
        if (!writeSettings(ini, {{QStringLiteral("DatabasePassword"), databasePassword}})) {
            // The restore is undone as a whole: a database left here would make the next try fail
            // as a folder that already holds a shop, and would keep the attempt from removing the
            // folder.
            QFile::remove(database);
            if (!iniWasThere) QFile::remove(ini);
            return refusal(QStringLiteral("设置文件“%1”不能写入,数据库没有恢复。").arg(shown(ini)));
        }
    }
    attempt.keep();
    // The log is pointed at the new shop's folder for this one entry, so the shop's own log tells
    // where its database came from, and the directory is cleared again afterwards.
    log::setDirectory(attempt.folder());
    log::write(QStringLiteral("恢复数据库"),
               QStringLiteral("首次启动时用备份 %1 建立了本店的数据库").arg(copy));
    log::setDirectory(QString());
    return std::nullopt;
}

}  // namespace pd::app::firststart
