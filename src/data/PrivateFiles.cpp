/*
 * Keeps the shop's files to their owner: it sets the process's umask, creates files and folders
 * with owner-only modes, and looks for existing ones that others may use. The check at start runs
 * from openToOthersIn through openToOthersWarning to the terminal and the log, and changes no
 * modes itself. flushToDisk stands apart and serves callers about to rename a file.
 */
#include "data/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "data/Log.h"

namespace pd::files {
namespace {

constexpr QFileDevice::Permissions kOthers =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

const QString kBackupFolder = QStringLiteral("Bak");

}  // namespace

// Takes the group's and others' bits from every mode asked for later: 0666 becomes 0600, 0777
// becomes 0700.
void makeNewFilesPrivate() { ::umask(077); }

// A path that does not exist counts as not open.
bool isOpenToOthers(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && (info.permissions() & kOthers);
}

bool restrictToOwner(const QString& path) {
    return QFile::setPermissions(path, QFileInfo(path).isDir() ? kOwnerFolder : kOwnerFile);
}

bool createPrivateFile(const QString& path) {
    // O_EXCL makes the existence test and the creation one step, so a file made by another process
    // meanwhile is never taken over.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    ::close(fd);
    // The umask only ever takes bits away: 0600 it is.
    return true;
}

bool makePrivateFolder(const QString& path) {
    if (QFileInfo(path).isDir()) return true;
    // The second look covers another process making the folder between the first test and mkdir.
    return QDir().mkdir(path, kOwnerFolder) || QFileInfo(path).isDir();
}

QStringList openToOthersIn(const QString& directory, bool databaseInFile) {
    const QDir here(directory);
    QStringList open;
    if (databaseInFile) {
        const QString database = here.absoluteFilePath(QStringLiteral("DSDB.mdb"));
        if (isOpenToOthers(database)) open << database;
    }
    const QString bak = here.absoluteFilePath(kBackupFolder);
    if (QFileInfo(bak).isDir()) {
        if (isOpenToOthers(bak)) open << bak;
        // Hidden files are listed too, but folders inside Bak are not entered.
        for (const QFileInfo& copy : QDir(bak).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            if (copy.permissions() & kOthers) open << copy.absoluteFilePath();
    }
    return open;
}

QString openToOthersWarning(const QStringList& paths) {
    QStringList lines;
    for (const QString& path : paths) {
        const bool folder = QFileInfo(path).isDir();
        // One line per path without a break inside, as warnAboutFilesOpenToOthers splits the text
        // at line breaks to log each warning separately.
        lines << QStringLiteral("警告: %1 %2 其他用户也能读取,其中有顾客的姓名、电话和生日以及操作员的密码散列。"
                                "请只让本机的店主帐户使用它(chmod %3 %4)。")
                     .arg(folder ? QStringLiteral("文件夹") : QStringLiteral("文件"),
                          QDir::toNativeSeparators(path),
                          folder ? QStringLiteral("700") : QStringLiteral("600"),
                          QDir::toNativeSeparators(path));
    }
    return lines.join(QLatin1Char('\n'));
}

void warnAboutFilesOpenToOthers(const QString& directory, bool databaseInFile) {
    const QStringList open = openToOthersIn(directory, databaseInFile);
    if (open.isEmpty()) return;
    const QString warning = openToOthersWarning(open);
    std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
    for (const QString& line : warning.split(QLatin1Char('\n')))
        log::write(QStringLiteral("文件权限"), line);
}

bool flushToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The result is kept before close, so the descriptor is released on failure too.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace pd::files
