#include "app/Restore.h"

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
#include "data/Desk.h"
#include "data/Log.h"
#include "data/OpeningHold.h"
#include "data/PrivateFiles.h"
#include "data/Settings.h"
#include "data/Terminal.h"
#include "operators/SupervisorCheck.h"
#include "ui/Interaction.h"

namespace pd::app {

namespace {

// The C locale keeps the digits and separators the same whatever language the desk is set to.
QString shownMoment(const QDateTime& moment) {
    return QLocale::c().toString(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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

namespace {

// The desks a restore must wait for, in the shop's words.
std::optional<Refusal> othersOnTheFile(Database& db, const QString& ownDeskKey) {
    QStringList running, silent;
    const QDateTime now = clock::now();
    for (const DeskRow::Seen& desk : DeskRow::desksOn(db, now)) {
        if (desk.key == ownDeskKey || desk.state == DeskRow::State::Gone) continue;
        if (desk.state == DeskRow::State::Running) {
            running << desk.host;
            continue;
        }
        silent << (desk.hasRow ? QStringLiteral("%1(%2 分钟没有响应)")
                                     .arg(desk.host)
                                     .arg(desk.heartbeat.isValid() ? desk.heartbeat.secsTo(now) / 60 : 0)
                               : QStringLiteral("没有登记的收银台的 %1 行收件").arg(desk.pendingLines));
    }
    if (!running.isEmpty())
        return Refusal{
            QStringLiteral("还有其它电脑正在使用数据库,请先在其它电脑上退出本系统,再恢复数据库。"),
            running.join(QStringLiteral(", "))};
    if (!silent.isEmpty())
        return Refusal{QStringLiteral("有收银台没有正常退出,它可能还会回来,恢复会丢掉它未提交的收件:%1。"
                                      "请在那台电脑上退出本系统,或由超级用户在“系统设置 → 收银台...”中"
                                      "释放它,再恢复数据库。")
                           .arg(silent.join(QStringLiteral("; "))),
                       QString()};
    return std::nullopt;
}

}  // namespace

std::optional<Refusal> refuseRestore(TDM& dm, const QString& copyPath) {
    return refuseRestore(dm.DSDB, dm.settings.databasePassword, copyPath, dm.deskKey());
}

std::optional<Refusal> refuseRestore(Database& db, const QString& databasePassword,
                                     const QString& copyPath, const QString& ownDeskKey) {
    // A server's database is restored with the server's own tool, while no desk uses it: the
    // program cannot swap a file in for it.
    if (db.onServer())
        return Refusal{QStringLiteral("数据库在服务器上,不能在这里恢复。\n"
                                      "服务器自己的备份是持续归档(WAL 归档加上每晚的基础备份):"
                                      "管理员可以把数据库恢复到任意时刻,例如误操作之前的那一分钟。\n"
                                      "各收银台每小时的备份在“Bak”文件夹中,请由管理员在所有电脑都退出本系统后,"
                                      "用 pg_restore 恢复到服务器上。两种做法见 README 中服务器一节。"),
                       QString()};
    const backup::CopyCheck check = backup::checkCopy(copyPath, databasePassword);
    if (!check.ok())
        return Refusal{QStringLiteral("备份“%1”不能用于恢复: %2")
                           .arg(QFileInfo(copyPath).fileName(), check.refusal),
                       check.detail};
    return othersOnTheFile(db, ownDeskKey);
}

SwapHold holdForSwap(Database& db, const QString& ownDeskKey) {
    SwapHold taken;
    try {
        taken.hold = std::make_shared<OpeningHold>(db.path(), OpeningHold::Kind::Restore);
    } catch (const DbError& e) {
        taken.refusal = Refusal{e.message(), e.detail()};
        return taken;
    }
    // A desk that opened while the question was read is on the list now; none opens from here
    // until the copy is in place.
    try {
        taken.refusal = othersOnTheFile(db, ownDeskKey);
    } catch (const DbError& e) {
        taken.refusal = Refusal{e.message(), e.detail()};
    }
    if (taken.refusal) taken.hold.reset();
    return taken;
}

QString saveReplacedDatabase(Database& db, const QString& savedAs) {
    files::makePrivateFolder(QFileInfo(savedAs).path());
    if (!db.refusesWrites()) {
        db.backupTo(savedAs);
        return savedAs;
    }
    // A damaged file is kept as it lies, for whoever looks into the damage; its name is none a
    // restore offers (a damaged copy would be refused anyway). No desk writes it now.
    QString damaged = savedAs;
    damaged.replace(QRegularExpression(QStringLiteral("\\.mdb$")), QStringLiteral(".damaged.mdb"));
    QFile::remove(damaged);
    if (!QFile::copy(db.path(), damaged) || !files::restrictToOwner(damaged)) {
        QFile::remove(damaged);
        throw DbError(QStringLiteral("无法写入备份文件“%1”。").arg(QDir::toNativeSeparators(damaged)),
                      QStringLiteral("copy failed"), DbError::Cause::DiskError);
    }
    return damaged;
}

void swapIn(const QString& copyPath, const QString& databasePath, const QString& databasePassword) {
    const QString staged = OpeningHold::stagedCopyOf(databasePath);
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
    QFile::remove(staged);
    if (!QFile::copy(copyPath, staged))
        fail(QStringLiteral("备份文件无法复制到数据库所在的文件夹。"),
             QStringLiteral("copy failed"));
    // The shop's database is its owner's alone, whatever the copy's mode was.
    if (!files::restrictToOwner(staged))
        fail(QStringLiteral("备份文件的权限无法设为只有本帐户可读。"), QStringLiteral("chmod failed"));
    if (!files::flushToDisk(staged))
        fail(QStringLiteral("备份文件无法写入磁盘。"), QStringLiteral("fsync failed"));
    // The copy as it lies beside the database now is the one checked.
    const backup::CopyCheck check = backup::checkCopy(staged, databasePassword);
    if (!check.ok()) fail(check.refusal, check.detail);
    // One rename replaces the file whole (POSIX): a reader sees the old database or the copy.
    if (std::rename(QFile::encodeName(staged).constData(),
                    QFile::encodeName(databasePath).constData()) != 0)
        fail(QStringLiteral("备份文件无法换入。"), QString::fromLocal8Bit(std::strerror(errno)));
}

void recordRestore(TDM& dm, const RestorePlan& plan) {
    Database::Transaction transaction(dm.DSDB);
    // The copy's desks are those that ran at its moment: none runs on it now (the restore made
    // sure of that), and none comes back to their pending lines.
    Query q(dm.DSDB, QStringLiteral("恢复数据库"));
    q.setSql(QStringLiteral(
        "Delete From BusinessSec_Temp Where bDeskKey Is Null Or bDeskKey<>:_bDeskKey"));
    q.bindText(QStringLiteral("_bDeskKey"), dm.deskKey());
    q.execSql();
    q.setSql(QStringLiteral("Delete From Desk Where dKey<>:_dKey"));
    q.bindText(QStringLiteral("_dKey"), dm.deskKey());
    q.execSql();
    audit::recordAndLog(dm,
                        {audit::kind::kBackup, QFileInfo(plan.savedAs).fileName(),
                         QStringLiteral("恢复前的数据库"), QString(), plan.savedAs, QString()},
                        plan.operatorCode, plan.operatorName);
    const QDateTime moment = momentOfBackupName(QFileInfo(plan.copyPath).fileName());
    audit::recordAndLog(dm,
                        {audit::kind::kRestore, QFileInfo(plan.copyPath).fileName(),
                         moment.isValid() ? QStringLiteral("恢复到 ") + shownMoment(moment)
                                          : QStringLiteral("从备份恢复"),
                         plan.savedAs, plan.copyPath, QString()},
                        plan.operatorCode, plan.operatorName);
    transaction.commit();
}

void restoreFromMenu(QWidget* parent) {
    auto& ui = ui::Interaction::instance();
    if (DM->operatorGrade != 1) {
        ui.information(QStringLiteral("只有超级用户才能恢复数据库!"), parent);
        return;
    }
    const std::optional<BackupCopy> copy = TfrmRestore::choose(backupCopies());
    if (!copy) return;
    auto refuse = [&](const Refusal& refusal) {
        ui.message(ui::MsgKind::Error, refusal.reason, ui::Buttons::Ok, parent, refusal.detail);
    };
    if (const auto refusal = refuseRestore(*DM, copy->path)) return refuse(*refusal);
    // No is the answer of a hasty Enter: the shop's work since the copy would be put aside.
    if (!ui.askDefaultNo(ui::MsgKind::Warning,
                         QStringLiteral("真的要用%1的备份“%2”恢复数据库吗?当前的数据库将先另存为备份,"
                                        "恢复后要重新登录。")
                             .arg(shownMoment(copy->moment), copy->fileName),
                         parent))
        return;
    Program* program = Program::current();
    if (!program) throw DbError(QStringLiteral("程序无法重新启动,数据库没有恢复。"));

    // From here until the copy is in place no desk opens the file.
    SwapHold swap = holdForSwap(DM->DSDB, DM->deskKey());
    if (swap.refusal) return refuse(*swap.refusal);

    // This run ends here: its login log row, then a copy of the database as it stands.
    try {
        writeUseLogRow();
    } catch (const std::exception& e) {
        ui::showFailure(QStringLiteral("数据库没有恢复:"), e, parent, QStringLiteral("恢复数据库"));
        return;
    }
    QString savedAs;
    try {
        savedAs = saveReplacedDatabase(DM->DSDB, manualBackupName(clock::now()));
    } catch (const std::exception& e) {
        ui::showFailure(QStringLiteral("当前的数据库未能备份,数据库没有恢复:"), e, parent,
                        QStringLiteral("恢复数据库"));
        return;
    }
    program->restartOnCopy({copy->path, savedAs, DM->operatorCode, DM->operatorName, swap.hold});
}

namespace {

// The supervisor of the command: from the environment or asked; nullopt (after saying why)
// when the name and password are not a supervisor's. Which of the two was wrong is not told.
std::optional<operators::Supervisor> commandSupervisor(Database& db) {
    const QString user =
        qEnvironmentVariableIsSet("PHOTODESK_SUPERVISOR_USER")
            ? qEnvironmentVariable("PHOTODESK_SUPERVISOR_USER").trimmed()
            : terminal::askLine(QStringLiteral("超级用户的用户名: "), false).trimmed();
    const QString password = qEnvironmentVariableIsSet("PHOTODESK_SUPERVISOR_PASSWORD")
                                 ? qEnvironmentVariable("PHOTODESK_SUPERVISOR_PASSWORD")
                                 : terminal::askLine(QStringLiteral("超级用户的密码: "), true);
    const auto who = operators::supervisorNamed(db, user, password);
    if (!who) {
        terminal::say(QStringLiteral("超级用户的用户名或密码不正确,数据库没有恢复。"));
        return std::nullopt;
    }
    return who;
}

QString withDetail(const QString& message, const QString& detail) {
    return detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + QLatin1Char(')');
}

}  // namespace

int runRestoreCommand(const QStringList& arguments) {
    using terminal::say;
    const qsizetype at = arguments.indexOf(QStringLiteral("--restore"));
    const QString copyPath = at >= 0 ? arguments.value(at + 1) : QString();
    if (copyPath.isEmpty() || copyPath.startsWith(QLatin1String("--"))) {
        say(QStringLiteral("用法: photodesk --restore 备份文件 [--yes]"));
        return 2;
    }
    const bool confirmed = arguments.contains(QStringLiteral("--yes"));
    const QString copy = QFileInfo(copyPath).absoluteFilePath();
    const QString here = QDir::currentPath();
    log::setDirectory(here);
    const Settings settings = Settings::load(here);
    const QString database = settings.databaseLocation(here);

    RestorePlan plan;
    try {
        // Read, never written: this command is no desk, so a refused restore leaves the file
        // as it was to the byte.
        Database db;
        db.open(database, settings.databasePassword);
        const auto who = commandSupervisor(db);
        if (!who) return 1;
        // Not a desk: every desk on the file counts.
        if (const auto refusal = refuseRestore(db, settings.databasePassword, copy, QString())) {
            say(withDetail(refusal->reason, refusal->detail));
            return 1;
        }
        if (!confirmed &&
            terminal::askLine(QStringLiteral("真的要用“%1”恢复数据库吗?当前的数据库将先另存为备份。"
                                             "输入 yes 继续,直接回车不恢复: ")
                                  .arg(QDir::toNativeSeparators(copy)),
                              false)
                    .trimmed()
                    .compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0) {
            say(QStringLiteral("数据库没有恢复。"));
            return 1;
        }
        SwapHold swap = holdForSwap(db, QString());
        if (swap.refusal) {
            say(withDetail(swap.refusal->reason, swap.refusal->detail));
            return 1;
        }
        plan = {copy, saveReplacedDatabase(db, manualBackupName(clock::now())), who->code,
                who->name, swap.hold};
    } catch (const DbError& e) {
        say(withDetail(e.message(), e.detail()));
        return 1;
    }
    // The connection is closed, the hold kept: the copy goes in.
    try {
        swapIn(copy, database, settings.databasePassword);
    } catch (const DbError& e) {
        say(e.message());
        return 1;
    }
    // From here the file is the copy: what fails is said, and the exit code says it too.
    std::unique_ptr<TDM> dm;
    try {
        dm = std::make_unique<TDM>(here, true);
    } catch (const DbError& e) {
        // The checked copy does not open after all: the database saved a moment ago goes back.
        try {
            swapIn(plan.savedAs, database, settings.databasePassword);
            say(withDetail(QStringLiteral("恢复的数据库无法打开(%1),已换回恢复前的数据库。数据库没有恢复。")
                               .arg(e.message()),
                           e.detail()));
        } catch (const DbError& back) {
            say(QStringLiteral("恢复的数据库无法打开(%1),也未能换回恢复前的数据库(%2)。恢复前的数据库"
                               "已另存为“%3”,请把它放回 DSDB.mdb 的位置。")
                    .arg(e.message(), back.message(), QDir::toNativeSeparators(plan.savedAs)));
        }
        return 1;
    }
    try {
        recordRestore(*dm, plan);
    } catch (const DbError& e) {
        say(withDetail(QStringLiteral("数据库已从“%1”恢复,但操作记录未能写入: %2 原数据库已另存为“%3”。")
                           .arg(QDir::toNativeSeparators(copy), e.message(),
                                QDir::toNativeSeparators(plan.savedAs)),
                       e.detail()));
        return 1;
    }
    dm.reset();
    plan.hold.reset();
    say(QStringLiteral("数据库已从“%1”恢复;原数据库已另存为“%2”。")
            .arg(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(plan.savedAs)));
    return 0;
}

}  // namespace pd::app
