#include "data/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace pd {
namespace {
// QSettings reads an unquoted comma in an INI value as a list; a shop address typed by hand
// ("北京路12号, 二楼") must still come back whole.
QString textOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}
}  // namespace

QString Settings::fileName() { return QStringLiteral("photodesk.ini"); }

Settings Settings::load(const QString& directory) {
    QSettings ini(QDir(directory).filePath(fileName()), QSettings::IniFormat);
    Settings s;
    s.databasePassword = textOf(ini.value(QStringLiteral("DatabasePassword")));
    s.shopName = textOf(ini.value(QStringLiteral("ShopName")));
    s.shopAddress = textOf(ini.value(QStringLiteral("ShopAddress")));
    s.shopTelephone = textOf(ini.value(QStringLiteral("ShopTelephone")));
    s.webAddress = textOf(ini.value(QStringLiteral("WebAddress"),
                                    QStringLiteral("https://www.example.com/")));
    const int width = ini.value(QStringLiteral("ReceiptWidth"), 100).toInt();
    s.receiptWidth = (width == 58 || width == 80) ? width : 100;
    s.receiptPrinter = textOf(ini.value(QStringLiteral("ReceiptPrinter"))).trimmed();
    bool intervalOk = false;
    const int interval = ini.value(QStringLiteral("ScanKeyInterval"), 30).toInt(&intervalOk);
    s.scanKeyInterval = intervalOk && interval > 0 && interval <= 1000 ? interval : 30;
    if (qEnvironmentVariableIsSet("PHOTODESK_DATABASE_PASSWORD"))
        s.databasePassword = qEnvironmentVariable("PHOTODESK_DATABASE_PASSWORD");
    return s;
}

}  // namespace pd
