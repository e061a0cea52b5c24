/*
 * Judges the mail and SMS settings and builds the form posted to the gateway. Each check returns
 * the first problem it meets, so the order runs from a channel that is not set up, through its
 * address and login, to the certificate file both share. The SMS check and smsRequest split the
 * gateway at the same question mark, so what was checked is what gets posted.
 */
#include "notices/ChannelSettings.h"

#include <QFileInfo>
#include <QUrl>

#include "notices/Addresses.h"

namespace pd::notices {

namespace {

QString caFileProblem(const NoticeSettings& s) {
    // No file named is no problem; the sender then sets no certificate file of its own.
    if (s.caFile.isEmpty()) return QString();
    const QFileInfo file(s.caFile);
    if (!file.isFile() || !file.isReadable())
        return QStringLiteral("设置 NoticeCaFile 指定的证书文件“%1”不存在或不能读取。").arg(s.caFile);
    return QString();
}

// The part of the gateway's address before its query, and the query.
std::pair<QString, QString> splitGateway(const QString& gateway) {
    const qsizetype q = gateway.indexOf(QLatin1Char('?'));
    if (q < 0) return {gateway, QString()};
    return {gateway.left(q), gateway.mid(q + 1)};
}

}  // namespace

QString mailSettingsProblem(const NoticeSettings& s) {
    if (!s.mailConfigured()) return QStringLiteral("没有设置邮件服务器 (SmtpServer)。");
    const QUrl url(s.smtpServer, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A lone "/" after the host is accepted; a longer path, a query or a fragment is not.
    if (!url.isValid() || (scheme != QLatin1String("smtp") && scheme != QLatin1String("smtps")) ||
        url.host().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment())
        return QStringLiteral("设置 SmtpServer 应写成 smtp://服务器:端口 或 smtps://服务器:端口。");
    if (!url.userInfo().isEmpty())
        return QStringLiteral("设置 SmtpServer 中不能写用户名或密码: 用户名写在 SmtpUser,"
                              "密码放在 PHOTODESK_SMTP_PASSWORD 或只有店主能读的设置文件中。");
    QString why;
    if (!checkedEmail(s.smtpFrom, &why))
        return QStringLiteral("设置 SmtpFrom (发件人地址) 不对: %1。").arg(why);
    if (!s.smtpUser.isEmpty() && s.smtpPassword.isEmpty())
        return QStringLiteral("设置了 SmtpUser 但没有邮箱密码 (PHOTODESK_SMTP_PASSWORD 或 SmtpPassword)。");
    return caFileProblem(s);
}

QString smsSettingsProblem(const NoticeSettings& s) {
    if (!s.smsConfigured()) return QStringLiteral("没有设置短信网关 (SmsGateway)。");
    const auto [base, query] = splitGateway(s.smsGateway);
    // A # after the question mark is looked for here because the URL check below sees only the
    // part before it.
    if (!query.contains(QLatin1String("{phone}")) || !query.contains(QLatin1String("{text}")) ||
        query.contains(QLatin1Char('#')))
        return QStringLiteral("设置 SmsGateway 的 ? 后面应有 {phone} 和 {text},例如 "
                              "https://网关/send?mobile={phone}&content={text}。");
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty() ||
        url.hasFragment())
        return QStringLiteral("设置 SmsGateway 应是 https:// 开头的短信网关地址。");
    if (!url.userInfo().isEmpty())
        return QStringLiteral("设置 SmsGateway 的地址中不能写用户名或密码,请写在 ? 后面的参数中。");
    return caFileProblem(s);
}

SmsRequest smsRequest(const QString& gateway, const QString& phone, const QString& text) {
    const auto [base, query] = splitGateway(gateway);
    // The owner's fields stay as written (already form-encoded); the two values are encoded
    // whole, so neither can add a field or end one.
    QByteArray form = query.toUtf8();
    // Encoding turns braces into %7B and %7D, so a phone value can't bring in a {text} for the
    // next step to fill. A text "A&B" goes in as "A%26B" and stays one value.
    form.replace("{phone}", QUrl::toPercentEncoding(phone));
    form.replace("{text}", QUrl::toPercentEncoding(text));
    return {base, form};
}

}  // namespace pd::notices
