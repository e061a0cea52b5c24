#pragma once
// The shop's files are its owner's alone: the database and every copy of it hold customers'
// names, telephones and birthdays and the operators' password hashes, the log names operators,
// the settings hold the database password. Every file the program makes is readable and
// writable by its owner only (0600), every folder (Bak) usable by its owner only (0700); an
// existing file or folder others may read is warned about at start, on the terminal and in the
// log.
#include <QString>
#include <QStringList>

namespace pd::files {

// From now on, every file and folder this process makes (exports, slips, the journal of a new
// file, QSettings' files) is its owner's only, whatever made it: the process's umask.
void makeNewFilesPrivate();

// Is the file or folder readable, writable or usable by its group or by others?
bool isOpenToOthers(const QString& path);
// The file made its owner's only (0600), or the folder (0700); false when it cannot be.
bool restrictToOwner(const QString& path);

// A new, empty file made its owner's only from its first byte; false (nothing made) when the
// file exists already or cannot be made.
bool createPrivateFile(const QString& path);
// Creates the folder, its owner's only; true when it is there afterwards (also when it was
// there already, whatever its mode).
bool makePrivateFolder(const QString& path);

// The shop's files in `directory` that others may read: the database file `DSDB.mdb` (when the
// shop keeps its database in a file), the folder `Bak` and the copies in it. Paths as given.
QStringList openToOthersIn(const QString& directory, bool databaseInFile);
// The warning given for them (one line per file or folder).
QString openToOthersWarning(const QStringList& paths);
// Writes that warning on the terminal and in the log when there is anything to warn about.
void warnAboutFilesOpenToOthers(const QString& directory, bool databaseInFile);

// The file's bytes on the disk (fsync), before a rename makes it the database or a backup.
bool flushToDisk(const QString& path);

}  // namespace pd::files
