#pragma once
#include <QStringList>

namespace pd {
// `photodesk --create-database [--demo]`: makes DSDB.mdb in the working directory.
// Returns the process exit code.
int runCreateDatabase(const QStringList& arguments);
}  // namespace pd
