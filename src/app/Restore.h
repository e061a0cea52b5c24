#pragma once
// Getting an earlier database back from one of the copies in "Bak": from the system menu (a
// supervisor only) or with `photodesk --restore FILE` while the program is not running.
//
// A copy is checked (one of our databases, sound on every page, of a schema this program knows,
// with the database password of the settings) before it is offered; the restore is refused while
// another desk has the database open. Then the current database is saved as a backup of its own,
// every query and the connection are closed, and the copy replaces the database by one rename:
// the file is either the old database or the copy, never half of each. The restored database's
// audit trail records the backup and the restore, and so does the log.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QWidget;

namespace pd {
class TDM;
}

namespace pd::app {

struct BackupCopy {
    QString path;
    QString fileName;
    QDateTime moment;  // from the name
    qint64 size = 0;   // bytes
};

// "DSDB_26031710.mdb" (the login's hourly copy) is 2026-03-17 10:00, "DSDB_260317103005.mdb"
// (the menu's) 10:30:05; an invalid moment for any other name.
QDateTime momentOfBackupName(const QString& fileName);
// The copies in the folder named as the program names them, newest first.
std::vector<BackupCopy> backupCopies(const QString& folder = QStringLiteral("Bak"));
// "1.2 MB", "640 KB".
QString sizeText(qint64 bytes);

// Does another desk have the database open? Each running program holds a row in Desk while it
// has the database open (data/Desk.h); one that has not stopped, other than this desk, counts.
// A restore asks here before it replaces the file.
bool otherDesksOpen(TDM& dm);

struct Refusal {
    QString reason;  // in the shop's words
    QString detail;  // the engine's text, when there is one
};
// Why the copy may not replace the database now (the copy fails its check, or another desk is
// on the database); nullopt when the restore may go on.
std::optional<Refusal> refuseRestore(TDM& dm, const QString& copyPath);

// With no connection open on it: stages a copy of `copyPath` beside `databasePath`, checks the
// staged file again and renames it over the database. DbError on failure, with the database as it
// was and nothing left beside it.
void swapIn(const QString& copyPath, const QString& databasePath, const QString& databasePassword);

// A restore that is to happen, and what the restored database's trail will say of it.
struct RestorePlan {
    QString copyPath;
    QString savedAs;  // the backup the replaced database was saved as
    QString operatorCode;
    QString operatorName;
};
// Writes the trail's two rows (the backup of the replaced database, then the restore) into the
// database now open, and the log's lines.
void recordRestore(TDM& dm, const RestorePlan& plan);

// "恢复数据库...": the list of copies, the checks, the confirmation, the login log's row and the
// backup of the current database; then the program starts again at the login on the copy
// (Program::restartOnCopy), once the handler has returned.
void restoreFromMenu(QWidget* parent);

// `photodesk --restore FILE [--yes]` in the database's folder: a supervisor's user name and
// password (PHOTODESK_SUPERVISOR_USER / PHOTODESK_SUPERVISOR_PASSWORD, or asked on the terminal),
// the same checks, a confirmation on the terminal unless --yes, then the same restore. Returns
// the process exit code.
int runRestoreCommand(const QStringList& arguments);

}  // namespace pd::app
