#include "data/OpeningHold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "data/Database.h"
#include "data/DbError.h"

namespace pd {
namespace {

// Tries the lock once: true when taken, false when the other kind holds it; errno otherwise.
bool tryLock(int fd, bool alone, int& error) {
#ifdef F_OFD_SETLK
    struct flock lock {};
    lock.l_type = alone ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno == EAGAIN || errno == EACCES) return false;
    if (errno != EINVAL) {
        error = errno;
        return false;
    }
#endif
    // A kernel without open file description locks: the whole-file lock of flock(), per open
    // file too.
    if (::flock(fd, (alone ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) error = errno;
    return false;
}

}  // namespace

QString OpeningHold::holdFileOf(const QString& databasePath) {
    // Hidden beside the database, as the lock files of other programs are.
    const QFileInfo database(databasePath);
    return database.dir().filePath(QLatin1Char('.') + database.fileName() + QStringLiteral(".hold"));
}

QString OpeningHold::stagedCopyOf(const QString& databasePath) {
    return databasePath + QStringLiteral(".restore");
}

OpeningHold::OpeningHold(const QString& databasePath, Kind kind) {
    const bool alone = kind == Kind::Restore;
    // No database, nothing to hold: the opening says what is missing.
    if (!alone && !QFileInfo(databasePath).isFile()) return;
    const int fd = ::open(QFile::encodeName(holdFileOf(databasePath)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (!alone) return;
        throw DbError(QStringLiteral("数据库所在的文件夹不允许写入,不能恢复数据库。"),
                      QString::fromLocal8Bit(std::strerror(errno)), DbError::Cause::ReadOnly);
    }
    QElapsedTimer waiting;
    waiting.start();
    for (int attempt = 0;; ++attempt) {
        int error = 0;
        if (tryLock(fd, alone, error)) break;
        if (error != 0 || !Database::pauseForLock(attempt, waiting.elapsed(), kWaitMs)) {
            ::close(fd);
            const QString detail = error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                              : QStringLiteral("the hold is taken");
            if (alone)
                throw DbError(QStringLiteral("另一台电脑正在打开本系统,请稍后再恢复数据库。"), detail,
                              DbError::Cause::Busy);
            throw DbError(QStringLiteral("正在用备份恢复数据库,请稍后再打开本系统。"), detail,
                          DbError::Cause::Busy);
        }
    }
    fd_ = fd;
}

OpeningHold::~OpeningHold() { release(); }

void OpeningHold::release() {
    // Closing the file lets go of its lock.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace pd
