/*
 * Reads the desk's INI file into a Settings value, replacing missing or unusable numbers with
 * defaults and letting two environment variables override the passwords. load checks the file's
 * permissions first, since the answer decides both the warning about stored passwords and whether
 * the mail password is accepted. The printer has to be read before the paper width, whose default
 * depends on it. The small helpers serve load and other callers alike.
 */
#include "data/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <cstdio>

#include "data/Log.h"
#include "data/PrivateFiles.h"

namespace pd {
namespace {

// QSettings reads an unquoted comma in an INI value as a list; a shop address typed by hand
// ("北京路12号, 二楼") must still come back whole.
QString textOf(const QVariant& value) {
    // The parts are joined with a comma and a space, so "a,b" typed without a space comes back as
    // "a, b".
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

}  // namespace

QString Settings::fileName() { return QStringLiteral("photodesk.ini"); }

bool Settings::isOpenToOthers(const QString& path) { return files::isOpenToOthers(path); }

QString Settings::text(const QSettings& ini, const QString& key, const QString& fallback) {
    return textOf(ini.value(key, fallback));
}

bool Settings::restrictToOwner(const QString& path) { return files::restrictToOwner(path); }

// Both values go in with one arg call, so a path that itself contains %2 is left as it is.
QString Settings::openToOthersWarning(const QString& path) {
    return QStringLiteral("警告: 设置文件 %1 其他用户也能读取,其中的数据库密码可能泄露。"
                          "请只让本机的店主帐户读取它(chmod 600 %2)。")
        .arg(QDir::toNativeSeparators(path), fileName());
}

// A configured database is returned unchanged, without being resolved against the directory.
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
    const bool openToOthers = isOpenToOthers(path);
    QSettings ini(path, QSettings::IniFormat);
    Settings s;
    // Passwords are not trimmed, unlike the other texts, because a space at either end may belong
    // to them.
    s.databasePassword = textOf(ini.value(QStringLiteral("DatabasePassword")));
    // Only a file that holds a password is a danger open: the shop's name, address and a
    // server's URL are no secret (a server's password is never in it).
    if (openToOthers &&
        (!s.databasePassword.isEmpty() || ini.contains(QStringLiteral("SmtpPassword")))) {
        const QString warning = openToOthersWarning(path);
        std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
        log::write(QStringLiteral("读取设置"), warning);
    }
    s.database = textOf(ini.value(QStringLiteral("Database"))).trimmed();
    s.receiptPrinter = textOf(ini.value(QStringLiteral("ReceiptPrinter"))).trimmed();
    const int width =
        ini.value(QStringLiteral("ReceiptWidth"), s.receiptPrinterIsDirect() ? 80 : 100).toInt();
    // A value such as 72, or text that converts to 0, becomes 100, even for a direct printer whose
    // default was 80.
    s.receiptWidth = (width == 58 || width == 80) ? width : 100;
    bool baudOk = false;
    const int baud = ini.value(QStringLiteral("ReceiptBaud"), 9600).toInt(&baudOk);
    // Any number passes through unjudged, so code that opens the line must be ready for a speed it
    // does not support.
    s.receiptBaud = baudOk ? baud : 0;
    const int drawer = ini.value(QStringLiteral("CashDrawer"), 0).toInt();
    s.cashDrawer = (drawer == 1 || drawer == 2) ? drawer : 0;
    bool intervalOk = false;
    const int interval = ini.value(QStringLiteral("ScanKeyInterval"), 30).toInt(&intervalOk);
    // Accepts 1 to 1000; 0, 1001 or a word all give 30.
    s.scanKeyInterval = intervalOk && interval > 0 && interval <= 1000 ? interval : 30;
    // Comes after the warning on purpose: a password lying in a readable file is reported even
    // when the variable replaces it. A variable set to nothing still counts as set and empties the
    // password.
    if (qEnvironmentVariableIsSet("PHOTODESK_DATABASE_PASSWORD"))
        s.databasePassword = qEnvironmentVariable("PHOTODESK_DATABASE_PASSWORD");

    NoticeSettings& n = s.notices;
    n.text = textOf(ini.value(QStringLiteral("NoticeText"))).trimmed();
    n.smtpServer = textOf(ini.value(QStringLiteral("SmtpServer"))).trimmed();
    n.smtpUser = textOf(ini.value(QStringLiteral("SmtpUser"))).trimmed();
    n.smtpFrom = textOf(ini.value(QStringLiteral("SmtpFrom"))).trimmed();
    n.smsGateway = textOf(ini.value(QStringLiteral("SmsGateway"))).trimmed();
    n.caFile = textOf(ini.value(QStringLiteral("NoticeCaFile"))).trimmed();
    // The variable wins whatever the file holds or who can read it. When it is set, the file's
    // SmtpPassword is not looked at here, so the message about an unused one does not appear.
    if (qEnvironmentVariableIsSet("PHOTODESK_SMTP_PASSWORD")) {
        n.smtpPassword = qEnvironmentVariable("PHOTODESK_SMTP_PASSWORD");
    } else if (ini.contains(QStringLiteral("SmtpPassword"))) {
        // The mail password is the shop's mailbox: from a file others may read it is not taken.
        if (openToOthers)
            log::write(QStringLiteral("读取设置"),
                       QStringLiteral("设置文件其他用户也能读取,其中的 SmtpPassword 没有使用。"));
        else
            n.smtpPassword = textOf(ini.value(QStringLiteral("SmtpPassword")));
    }
    return s;
}

}  // namespace pd
