#pragma once
// The mail server's and the SMS gateway's settings checked before anything is queued or sent:
// a channel whose settings cannot work sends nothing, and the window says why.
#include <QString>

#include "data/Settings.h"

namespace pd::notices {

// Empty when e-mail can be sent with these settings; otherwise why not (in the shop's words).
// SmtpServer: smtp:// or smtps://, a host, an optional port, no user or password in it; SmtpFrom:
// an address; SmtpUser with a password (PHOTODESK_SMTP_PASSWORD or SmtpPassword).
QString mailSettingsProblem(const NoticeSettings& settings);

// The same for SMS. SmsGateway: an https:// address whose query holds {phone} and {text}.
QString smsSettingsProblem(const NoticeSettings& settings);

// The gateway's address split: where the form is posted, and the form with {phone} and {text}
// filled in (form-encoded, UTF-8). Only for settings smsSettingsProblem finds nothing wrong with.
struct SmsRequest {
    QString url;
    QByteArray form;
};
SmsRequest smsRequest(const QString& gateway, const QString& phone, const QString& text);

}  // namespace pd::notices
