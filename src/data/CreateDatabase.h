#pragma once
#include <QStringList>

namespace pd {
// `photodesk --create-database [--demo] [--desk-role=NAME]`: makes DSDB.mdb in the working
// directory, or the tables in the server's database photodesk.ini names, with the role the
// desks log in with there (photodesk_desk unless named). Returns the process exit code.
int runCreateDatabase(const QStringList& arguments);
}  // namespace pd
