#pragma once
// Looking after the database as a whole: backup copies in "Bak" and clearing the business data.
#include <QDateTime>
#include <QString>

namespace pd::app {

// "Bak/DSDB_" + yyMMddHH + ".mdb": the copy made at login, one per clock hour.
QString automaticBackupName(const QDateTime& moment);
// "Bak/DSDB_" + yyMMddHHmmss + ".mdb": the copy made from the menu.
QString manualBackupName(const QDateTime& moment);

// The login's copy: made when this hour's file does not exist yet, creating the folder "Bak"
// when it is missing. Returns the file written, or an empty text when none was due; DbError
// when the folder or the copy failed (the login tells the clerk in the status bar).
QString makeAutomaticBackup();

// The menu's copy: creates "Bak" when missing and writes this second's file, overwriting one of
// the same name. Returns the file written; DbError when the copy fails.
QString makeManualBackup();

// The business tables cleared by the data initialisation, in the order they are cleared.
QStringList businessTables();
// Clears them one after the other through DM->Temp; the first failing delete stops the rest
// (its DbError comes out; the tables already cleared stay cleared).
void clearBusinessData();

}  // namespace pd::app
