#include "data/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <cstdio>

#include "data/Log.h"

namespace pd {
namespace {

constexpr QFileDevice::Permissions kOthers =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

}  // namespace

QString Settings::fileName() { return QStringLiteral("photodesk.ini"); }

QString Settings::text(const QSettings& ini, const QString& key, const QString& fallback) {
    // An address typed by hand ("北京路12号, 二楼") must come back whole.
    const QVariant value = ini.value(key, fallback);
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool Settings::isOpenToOthers(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && (info.permissions() & kOthers);
}

bool Settings::restrictToOwner(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString Settings::openToOthersWarning(const QString& path) {
    return QStringLiteral("警告: 设置文件 %1 其他用户也能读取,其中的数据库密码可能泄露。"
                          "请只让本机的店主帐户读取它(chmod 600 %2)。")
        .arg(QDir::toNativeSeparators(path), fileName());
}

QString Settings::databaseLocation(const QString& directory) const {
    if (!database.isEmpty()) return database;
    return QDir(directory).filePath(QStringLiteral("DSDB.mdb"));
}

bool Settings::isDirectPrinter(const QString& receiptPrinter) {
    const QString p = receiptPrinter.trimmed();
    return p.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive) || p.startsWith(QLatin1Char('/'));
}

Settings Settings::load(const QString& directory) {
    const QString path = QDir(directory).filePath(fileName());
    if (isOpenToOthers(path)) {
        const QString warning = openToOthersWarning(path);
        std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
        log::write(QStringLiteral("读取设置"), warning);
    }
    QSettings ini(path, QSettings::IniFormat);
    Settings s;
    s.databasePassword = text(ini, QStringLiteral("DatabasePassword"));
    s.database = text(ini, QStringLiteral("Database")).trimmed();
    s.receiptPrinter = text(ini, QStringLiteral("ReceiptPrinter")).trimmed();
    const int width =
        ini.value(QStringLiteral("ReceiptWidth"), s.receiptPrinterIsDirect() ? 80 : 100).toInt();
    s.receiptWidth = (width == 58 || width == 80) ? width : 100;
    bool baudOk = false;
    const int baud = ini.value(QStringLiteral("ReceiptBaud"), 9600).toInt(&baudOk);
    s.receiptBaud = baudOk ? baud : 0;
    const int drawer = ini.value(QStringLiteral("CashDrawer"), 0).toInt();
    s.cashDrawer = (drawer == 1 || drawer == 2) ? drawer : 0;
    bool intervalOk = false;
    const int interval = ini.value(QStringLiteral("ScanKeyInterval"), 30).toInt(&intervalOk);
    s.scanKeyInterval = intervalOk && interval > 0 && interval <= 1000 ? interval : 30;
    if (qEnvironmentVariableIsSet("PHOTODESK_DATABASE_PASSWORD"))
        s.databasePassword = qEnvironmentVariable("PHOTODESK_DATABASE_PASSWORD");
    return s;
}

}  // namespace pd
