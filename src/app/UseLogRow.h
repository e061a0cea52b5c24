#pragma once
// The login log's row of this run (UseLog): who logged in, the day, the login and logout times.
// Written when the program closes, and when a restore ends the run.

namespace pd::app {

// Through DM->Temp, left closed; DbError when it cannot be written. Nothing (a line in the log)
// when the database was found damaged and takes no more writes.
void writeUseLogRow();

}  // namespace pd::app
