#pragma once
// The shop's settings, in "photodesk.ini" beside the database in the working directory.
// PHOTODESK_DATABASE_PASSWORD, when set, overrides DatabasePassword.
#include <QString>

namespace pd {

struct Settings {
    QString databasePassword;  // never shown or logged
    QString shopName;
    QString shopAddress;
    QString shopTelephone;
    QString webAddress;        // the "公司网站" button

    static QString fileName();                       // "photodesk.ini"
    static Settings load(const QString& directory = QStringLiteral("."));
};

}  // namespace pd
