/*
 * Tests the possible places in turn and returns at the first hit, so the order of the blocks in
 * find is the order of precedence. find only reads and creates nothing; whether its result holds a
 * shop is asked afterwards, by enterShopFolder through holdsShop. remember and remembered share
 * one key in the user's INI file.
 */
#include "app/ShopFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "data/Settings.h"

namespace pd::app::shopfolder {

namespace {

const QString kDatabaseFile = QStringLiteral("DSDB.mdb");
const QString kChosenKey = QStringLiteral("ShopFolder");

// A relative path counts from the process's current folder: with /srv/shop current, "../b" gives
// /srv/b. It has to be absolute because enterShopFolder changes that folder later.
QString absolute(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

}  // namespace

QString defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("photodesk"));
}

QString userSettingsPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("photodesk/photodesk.conf"));
}

QString remembered() {
    const QSettings user(userSettingsPath(), QSettings::IniFormat);
    return Settings::text(user, kChosenKey).trimmed();
}

void remember(const QString& folder) {
    QSettings user(userSettingsPath(), QSettings::IniFormat);
    user.setValue(kChosenKey, absolute(folder));
    user.sync();
}

bool holdsShop(const QString& folder) {
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(kDatabaseFile))) return true;
    const QString ini = dir.filePath(Settings::fileName());
    if (!QFileInfo::exists(ini)) return false;
    const QSettings settings(ini, QSettings::IniFormat);
    // An INI file alone is not enough: a missing or blank Database entry means no shop.
    return !Settings::text(settings, QStringLiteral("Database")).trimmed().isEmpty();
}

Choice find(const QString& workingFolder) {
    Choice choice;
    const QDir working(workingFolder);
    // Weaker than holdsShop: an INI file without a Database entry still settles the folder.
    if (QFileInfo::exists(working.filePath(kDatabaseFile)) ||
        QFileInfo::exists(working.filePath(Settings::fileName()))) {
        choice.folder = absolute(workingFolder);
        choice.source = Source::WorkingFolder;
        return choice;
    }
    const QString home = qEnvironmentVariable("PHOTODESK_HOME").trimmed();
    if (!home.isEmpty()) {
        // A relative PHOTODESK_HOME counts from the working folder, as the shell would.
        choice.folder = absolute(working.filePath(home));
        choice.source = Source::Environment;
        return choice;
    }
    const QString chosen = remembered();
    if (!chosen.isEmpty()) {
        // A remembered folder that is gone falls through to the default, with its path kept in
        // missingChosen.
        if (QFileInfo(chosen).isDir()) {
            choice.folder = absolute(chosen);
            choice.source = Source::Chosen;
            return choice;
        }
        choice.missingChosen = chosen;
    }
    choice.folder = absolute(defaultFolder());
    choice.source = Source::Default;
    return choice;
}

}  // namespace pd::app::shopfolder
