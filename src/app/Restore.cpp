/*
 * Replaces the shop's database with an earlier backup, either from the system menu or from the
 * command line. Both ways run the same checks in refuseRestore, save the current database under a
 * new name and carry what happened in a RestorePlan. The menu way hands the plan to
 * Program::restartOnCopy, because its own windows must go first; the command closes its TDM
 * itself, then calls swapIn and recordRestore in turn. The order is fixed: backup, connection
 * closed, swap, reopening, and only then the audit rows, which would otherwise land in the
 * replaced file.
 */
#include "app/Restore.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/Maintenance.h"
#include "app/Program.h"
#include "app/TfrmRestore.h"
#include "app/UseLogRow.h"
#include "data/Audit.h"
#include "data/BackupCopy.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Log.h"
#include "data/Terminal.h"
#include "operators/SupervisorCheck.h"
#include "ui/Interaction.h"

namespace pd::app {

namespace {

const QString kDatabaseFile = QStringLiteral("DSDB.mdb");

// The C locale keeps the digits and separators the same whatever language the desk is set to.
QString shownMoment(const QDateTime& moment) {
    return QLocale::c().toString(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The file's bytes on the disk before the rename makes it the database.
bool flushToDisk(const QString& path) {
    // A read-only descriptor is enough for fsync, which flushes the file's data whoever wrote it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

QDateTime momentOfBackupName(const QString& fileName) {
    // Eight digits, or twelve with minutes and seconds; ten digits do not match, as the last two
    // pairs come together or not at all. Upper and lower case are both taken.
    static const QRegularExpression name(
        QStringLiteral("^DSDB_(\\d{2})(\\d{2})(\\d{2})(\\d{2})(?:(\\d{2})(\\d{2}))?\\.mdb$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = name.match(fileName);
    if (!m.hasMatch()) return QDateTime();
    const QDate day(2000 + m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // In the short form groups 5 and 6 are empty and toInt gives 0, so "DSDB_26031723.mdb" becomes
    // 23:00:00.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern only counts digits: month 13 or hour 24 gets this far and is turned away here.
    if (!day.isValid() || !time.isValid()) return QDateTime();
    return QDateTime(day, time);
}

std::vector<BackupCopy> backupCopies(const QString& folder) {
    std::vector<BackupCopy> copies;
    const QDir dir(folder);
    // A missing folder gives an empty list, not an error. The paths start with the folder as it
    // was passed, so the default "Bak" depends on the working directory.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
        const QDateTime moment = momentOfBackupName(file.fileName());
        if (!moment.isValid()) continue;
        copies.push_back({file.filePath(), file.fileName(), moment, file.size()});
    }
    // Stable, so two names for the same moment, such as "DSDB_26031710.mdb" and
    // "DSDB_260317100000.mdb", keep the name order of the listing.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const BackupCopy& a, const BackupCopy& b) { return a.moment > b.moment; });
    return copies;
}

QString sizeText(qint64 bytes) {
    if (bytes >= 1024 * 1024)
        return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
    // Rounds up, so a file of 1 byte shows "1 KB" and only an empty one "0 KB". One byte short of
    // a megabyte shows "1024 KB"; 1572864 bytes take the branch above and show "1.5 MB".
    return QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

bool otherDesksOpen(TDM& dm) { return dm.desk.othersRunning() > 0; }

std::optional<Refusal> refuseRestore(TDM& dm, const QString& copyPath) {
    // A server's database is restored with the server's own tool, while no desk uses it: the
    // program cannot swap a file in for it.
    if (dm.DSDB.onServer())
        return Refusal{QStringLiteral("数据库在服务器上,不能在这里恢复。请由管理员在所有电脑都退出本系统后,"
                                      "用 pg_restore 把“Bak”文件夹中的备份恢复到服务器上(见 README)。"),
                       QString()};
    const backup::CopyCheck check = backup::checkCopy(copyPath, dm.settings.databasePassword);
    if (!check.ok())
        return Refusal{QStringLiteral("备份“%1”不能用于恢复: %2")
                           .arg(QFileInfo(copyPath).fileName(), check.refusal),
                       check.detail};
    // Asked last, after the check of the copy, so the answer is as fresh as possible when the
    // caller goes on.
    if (otherDesksOpen(dm))
        return Refusal{
            QStringLiteral("还有其它电脑正在使用数据库,请先在其它电脑上退出本系统,再恢复数据库。"),
            QString()};
    return std::nullopt;
}

void swapIn(const QString& copyPath, const QString& databasePath, const QString& databasePassword) {
    // In the database's own folder, so that the final rename stays within one file system; it
    // could not replace the file in one step across two.
    const QString staged = databasePath + QStringLiteral(".restore");
    // Clears the staged file and throws, so no check below needs an else: nothing after a failed
    // one runs.
    auto fail = [&](const QString& why, const QString& detail) {
        QFile::remove(staged);
        throw DbError(QStringLiteral("数据库未能恢复,原数据库没有改动: ") + why, detail,
                      DbError::Cause::Other);
    };
    // A journal beside the database belongs to a write still in progress (another program on
    // the file): it would be played into the copy at the next opening.
    if (QFileInfo::exists(databasePath + QStringLiteral("-journal")))
        fail(QStringLiteral("数据库正被另一台电脑或程序写入。"),
             QStringLiteral("a journal exists"));
    // QFile::copy does not overwrite, so a staged file left by an interrupted run would block
    // every later restore.
    QFile::remove(staged);
    if (!QFile::copy(copyPath, staged))
        fail(QStringLiteral("备份文件无法复制到数据库所在的文件夹。"),
             QStringLiteral("copy failed"));
    // The copy arrives with the backup's permissions; it takes over those of the database it
    // replaces. With no database there, it keeps its own.
    QFile(staged).setPermissions(QFile(databasePath).exists() ? QFile(databasePath).permissions()
                                                              : QFile(staged).permissions());
    // Before the rename: otherwise a power cut could leave the database's name on a file whose
    // bytes never reached the disk.
    if (!flushToDisk(staged))
        fail(QStringLiteral("备份文件无法写入磁盘。"), QStringLiteral("fsync failed"));
    // The copy as it lies beside the database now is the one checked.
    const backup::CopyCheck check = backup::checkCopy(staged, databasePassword);
    if (!check.ok()) fail(check.refusal, check.detail);
    // One rename replaces the file whole (POSIX): a reader sees the old database or the copy.
    if (std::rename(QFile::encodeName(staged).constData(),
                    QFile::encodeName(databasePath).constData()) != 0)
        fail(QStringLiteral("备份文件无法换入。"), QString::fromLocal8Bit(std::strerror(errno)));
}

// `dm` must be open on the restored database. The plan supplies the operator, since that database
// knows nothing of who replaced it.
void recordRestore(TDM& dm, const RestorePlan& plan) {
    audit::recordAndLog(dm,
                        {audit::kind::kBackup, QFileInfo(plan.savedAs).fileName(),
                         QStringLiteral("恢复前的数据库"), QString(), plan.savedAs, QString()},
                        plan.operatorCode, plan.operatorName);
    // The command takes a file of any name; without a moment in it, the row says only that a
    // backup was restored.
    const QDateTime moment = momentOfBackupName(QFileInfo(plan.copyPath).fileName());
    audit::recordAndLog(dm,
                        {audit::kind::kRestore, QFileInfo(plan.copyPath).fileName(),
                         moment.isValid() ? QStringLiteral("恢复到 ") + shownMoment(moment)
                                          : QStringLiteral("从备份恢复"),
                         plan.savedAs, plan.copyPath, QString()},
                        plan.operatorCode, plan.operatorName);
}

void restoreFromMenu(QWidget* parent) {
    auto& ui = ui::Interaction::instance();
    // Asked again here, although applyGradeRestrictions also disables the menu item for other
    // grades.
    if (DM->operatorGrade != 1) {
        ui.information(QStringLiteral("只有超级用户才能恢复数据库!"), parent);
        return;
    }
    const std::optional<BackupCopy> copy = TfrmRestore::choose(backupCopies());
    if (!copy) return;
    if (const auto refusal = refuseRestore(*DM, copy->path)) {
        ui.message(ui::MsgKind::Error, refusal->reason, ui::Buttons::Ok, parent, refusal->detail);
        return;
    }
    if (!ui.ask(ui::MsgKind::Warning,
                QStringLiteral("真的要用%1的备份“%2”恢复数据库吗?当前的数据库将先另存为备份,"
                               "恢复后要重新登录。")
                    .arg(shownMoment(copy->moment), copy->fileName),
                parent))
        return;
    // Looked up before anything is written: without a program to restart, neither the log row nor
    // the backup is made.
    Program* program = Program::current();
    if (!program) throw DbError(QStringLiteral("程序无法重新启动,数据库没有恢复。"));

    // This run ends here: its login log row, then a copy of the database as it stands.
    try {
        // Before the backup, so that the saved copy holds this run's log row too; the database
        // that comes in will not have it.
        writeUseLogRow();
    } catch (const std::exception& e) {
        ui::showFailure(QStringLiteral("数据库没有恢复:"), e, parent, QStringLiteral("恢复数据库"));
        return;
    }
    // The result is ignored, since mkdir also returns false when the folder is there already. If
    // it really is missing, the backup below has nowhere to go.
    QDir().mkdir(QStringLiteral("Bak"));
    const QString savedAs = manualBackupName(clock::now());
    try {
        DM->DSDB.backupTo(savedAs);
    } catch (const std::exception& e) {
        ui::showFailure(QStringLiteral("当前的数据库未能备份,数据库没有恢复:"), e, parent,
                        QStringLiteral("恢复数据库"));
        return;
    }
    // The plan holds its own copies of the operator's code and name, as the data module they come
    // from is closed before recordRestore uses them.
    program->restartOnCopy({copy->path, savedAs, DM->operatorCode, DM->operatorName});
}

namespace {

// The supervisor of the command: from the environment or asked; nullopt (after saying why)
// when the name and password are not a supervisor's.
std::optional<operators::Supervisor> commandSupervisor(TDM& dm) {
    // A variable that is set counts even when empty, and then nothing is asked. The name is
    // trimmed, the password taken exactly as given.
    const QString user =
        qEnvironmentVariableIsSet("PHOTODESK_SUPERVISOR_USER")
            ? qEnvironmentVariable("PHOTODESK_SUPERVISOR_USER").trimmed()
            : terminal::askLine(QStringLiteral("超级用户的用户名: "), false).trimmed();
    const QString password = qEnvironmentVariableIsSet("PHOTODESK_SUPERVISOR_PASSWORD")
                                 ? qEnvironmentVariable("PHOTODESK_SUPERVISOR_PASSWORD")
                                 : terminal::askLine(QStringLiteral("超级用户的密码: "), true);
    Q_UNUSED(dm);  // the check reads the data module's database
    const auto who = operators::supervisorNamed(user, password);
    if (!who) {
        terminal::say(operators::supervisorRefusedMessage() + QStringLiteral(" 数据库没有恢复。"));
        return std::nullopt;
    }
    return who;
}

}  // namespace

// Returns 2 for wrong usage, 1 when the database was not restored and 0 once the copy is in, even
// if the audit rows then fail.
int runRestoreCommand(const QStringList& arguments) {
    using terminal::say;
    const qsizetype at = arguments.indexOf(QStringLiteral("--restore"));
    const QString copyPath = at >= 0 ? arguments.value(at + 1) : QString();
    // value() gives an empty string past the end, and a following option is not a file name:
    // "--restore --yes" shows the usage.
    if (copyPath.isEmpty() || copyPath.startsWith(QLatin1String("--"))) {
        say(QStringLiteral("用法: photodesk --restore 备份文件 [--yes]"));
        return 2;
    }
    const bool confirmed = arguments.contains(QStringLiteral("--yes"));
    const QString copy = QFileInfo(copyPath).absoluteFilePath();

    // Declared outside the block because they are needed after the data module in it has gone.
    RestorePlan plan;
    QString password;
    try {
        // Local to this block on purpose: its end closes the connection, which swapIn requires.
        TDM dm(QStringLiteral("."));
        const auto who = commandSupervisor(dm);
        if (!who) return 1;
        if (const auto refusal = refuseRestore(dm, copy)) {
            say(refusal->reason +
                (refusal->detail.isEmpty()
                     ? QString()
                     : QStringLiteral(" (") + refusal->detail + QLatin1Char(')')));
            return 1;
        }
        // Anything but "yes", in either case and with spaces around it allowed, counts as no, an
        // empty line included.
        if (!confirmed &&
            terminal::askLine(QStringLiteral("真的要用“%1”恢复数据库吗?当前的数据库将先另存为备份。"
                                             "输入 yes 继续: ")
                                  .arg(QDir::toNativeSeparators(copy)),
                              false)
                    .trimmed()
                    .compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0) {
            say(QStringLiteral("数据库没有恢复。"));
            return 1;
        }
        QDir().mkdir(QStringLiteral("Bak"));
        plan = {copy, manualBackupName(clock::now()), who->code, who->name};
        dm.DSDB.backupTo(plan.savedAs);
        password = dm.settings.databasePassword;
    } catch (const DbError& e) {
        say(e.message() + (e.detail().isEmpty()
                               ? QString()
                               : QStringLiteral(" (") + e.detail() + QLatin1Char(')')));
        return 1;
    }
    // The connection is closed: the copy goes in.
    try {
        swapIn(copy, QDir::current().filePath(kDatabaseFile), password);
    } catch (const DbError& e) {
        say(e.message());
        return 1;
    }
    // The swap cannot be taken back at this point, so a failure to open or record is reported and
    // the command still ends as a success.
    try {
        TDM dm(QStringLiteral("."));
        recordRestore(dm, plan);
    } catch (const DbError& e) {
        say(QStringLiteral("数据库已恢复,但操作记录未能写入: ") + e.message());
    }
    say(QStringLiteral("数据库已从“%1”恢复;原数据库已另存为“%2”。")
            .arg(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(plan.savedAs)));
    return 0;
}

}  // namespace pd::app
