#pragma once
// The shop's settings, in "photodesk.ini" beside the database in the working directory.
// PHOTODESK_DATABASE_PASSWORD, when set, overrides DatabasePassword.
#include <QString>

namespace pd {

struct Settings {
    QString databasePassword;  // never shown or logged
    // Where the shop's database is: empty for the file DSDB.mdb beside the settings, or a
    // PostgreSQL server's URL ("postgresql://host/dbname?user=..."; the server's password never
    // here, but in ~/.pgpass or PGPASSWORD, as libpq reads them).
    QString database;
    // The database of a shop in `directory` as these settings name it.
    QString databaseLocation(const QString& directory) const;
    QString shopName;
    QString shopAddress;
    QString shopTelephone;
    QString webAddress;        // the "公司网站" button
    // The slips' paper: 58 or 80 mm thermal roll, or the 100 mm sheets (the default). Any other
    // value in the file counts as 100.
    int receiptWidth = 100;
    // The printer the slips go to straight away; empty: each slip is previewed first.
    QString receiptPrinter;
    // A burst of digits and Enter, each key within this many milliseconds of the one before, is
    // a barcode scan at the pickup desk.
    int scanKeyInterval = 30;

    static QString fileName();                       // "photodesk.ini"
    // Reads the file of `directory`. The file may hold the database password in clear text: when
    // it does and others than its owner may read it, a warning goes to the terminal and to the
    // log.
    static Settings load(const QString& directory = QStringLiteral("."));

    // Is the file readable or writable by its group or by others?
    static bool isOpenToOthers(const QString& path);
    // Makes the file readable and writable by its owner only; false when it cannot.
    static bool restrictToOwner(const QString& path);
    // The warning given for a settings file others may read.
    static QString openToOthersWarning(const QString& path);
};

}  // namespace pd
