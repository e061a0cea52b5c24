#pragma once
// Is a backup copy fit to become the shop's database? Checked before a restore offers it, and
// again on the copy staged beside the database just before it is put in place: one of our
// databases, sound on every page, of a schema this program knows, with the database password the
// settings hold (else the restored file could not be opened).
#include <QString>

namespace pd::backup {

struct CopyCheck {
    QString refusal;  // why the copy cannot serve, in the shop's words; empty when it can
    QString detail;   // the engine's own text, when there is one
    int version = 0;  // its schema version, when it could be read

    bool ok() const { return refusal.isEmpty(); }
};

// Reads the file without writing to it.
CopyCheck checkCopy(const QString& path, const QString& databasePassword);

}  // namespace pd::backup
