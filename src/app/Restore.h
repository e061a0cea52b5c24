#pragma once
// Getting an earlier database back from one of the copies in "Bak": from the system menu (a
// supervisor only) or with `photodesk --restore FILE` while the program is not running.
//
// A copy is checked (one of our databases, sound on every page, of a schema this program knows,
// with the database password of the settings) before it is offered; the restore is refused while
// another desk is on the database (running, or silent and not released: it may come back). The
// question answered, the restore takes the opening hold (data/OpeningHold.h), which keeps every
// desk from opening the file until the copy is in place, and looks at the desks again: one that
// started while the question was read stops the restore, with the file as it was. Then the
// current database is saved as a backup of its own, every query and the connection are closed,
// and the copy replaces the database by one rename: the file is either the old database or the
// copy, never half of each. The restored database's audit trail records the backup and the
// restore, and so does the log; the copy's desks of its own moment (and their pending lines) are
// cleared from it. The hold goes once the copy is open.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace pd {
class Database;
class OpeningHold;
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
// has the database open (data/Desk.h); one that is not gone, other than this desk, counts, and
// so do pending lines whose desk row is missing. A restore asks here before it replaces the file.
bool otherDesksOpen(TDM& dm);

struct Refusal {
    QString reason;  // in the shop's words
    QString detail;  // the engine's text, when there is one
};
// Why the copy may not replace the database now (the copy fails its check, or another desk is
// on the database); nullopt when the restore may go on.
std::optional<Refusal> refuseRestore(TDM& dm, const QString& copyPath);
// The same on a database no data module has open (the command), this process being no desk.
std::optional<Refusal> refuseRestore(Database& db, const QString& databasePassword,
                                     const QString& copyPath, const QString& ownDeskKey);

// After the question: takes the opening hold alone and looks at the desks again. The hold, or
// (with nothing taken) why the restore may not go on.
struct SwapHold {
    std::shared_ptr<OpeningHold> hold;
    std::optional<Refusal> refusal;
};
SwapHold holdForSwap(Database& db, const QString& ownDeskKey);

// Saves the database about to be replaced into Bak under `savedAs` (a file found damaged is
// copied as it lies, under a name no restore offers). Returns the file written; DbError when
// it cannot be saved.
QString saveReplacedDatabase(Database& db, const QString& savedAs);

// With no connection open on it and the hold taken: stages a copy of `copyPath` beside
// `databasePath`, checks the staged file again and renames it over the database. DbError on
// failure, with the database as it was and nothing left beside it.
void swapIn(const QString& copyPath, const QString& databasePath, const QString& databasePassword);

// A restore that is to happen, and what the restored database's trail will say of it.
struct RestorePlan {
    QString copyPath;
    QString savedAs;  // the backup the replaced database was saved as
    QString operatorCode;
    QString operatorName;
    // The opening hold, taken alone, until the copy is open and recorded.
    std::shared_ptr<OpeningHold> hold;
};
// Into the database now open on the copy, in one transaction: clears the copy's desks of its
// own moment (all but `dm`'s) with their pending lines, and writes the trail's two rows (the
// backup of the replaced database, then the restore); and the log's lines.
void recordRestore(TDM& dm, const RestorePlan& plan);

// "恢复数据库...": the list of copies, the checks, the confirmation, the login log's row and the
// backup of the current database; then the program starts again at the login on the copy
// (Program::restartOnCopy), once the handler has returned.
void restoreFromMenu(QWidget* parent);

// `photodesk --restore FILE [--yes]` in the database's folder: a supervisor's user name and
// password (PHOTODESK_SUPERVISOR_USER / PHOTODESK_SUPERVISOR_PASSWORD, or asked on the terminal),
// the same checks, a confirmation on the terminal unless --yes (anything but "yes" is no), then
// the same restore. The command reads the database without becoming a desk, so a refused restore
// leaves every byte of the file as it was. Returns the process exit code: 0 only when the copy
// is in place and recorded.
int runRestoreCommand(const QStringList& arguments);

}  // namespace pd::app
