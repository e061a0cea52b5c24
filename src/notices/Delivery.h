#pragma once
// Handing a notice to the shop's mail server (SMTP, STARTTLS when the server offers it and
// always when the desk logs in, or TLS from the start with smtps://) or to its SMS gateway (an
// HTTPS form post), through libcurl. Blocks for the exchange (a minute at most): the sender's
// thread calls these, never a window.
#include <QString>
#include <functional>

#include "data/Outbox.h"
#include "data/Settings.h"
#include "notices/MailMessage.h"

namespace pd::notices {

struct Delivery {
    outbox::Result result = outbox::Result::Temporary;
    QString reason;  // why it failed, in the shop's words, with the server's own reply
    QString answer;  // the server's last reply, or the gateway's status and answer
};

// Returns true to give a transfer under way up (the program is closing).
using StopRequested = std::function<bool()>;

// Once, before a second thread uses libcurl.
void initialiseCurl();

// For settings mailSettingsProblem() finds nothing wrong with.
Delivery sendMail(const NoticeSettings& settings, const MailMessage& message,
                  const StopRequested& stop = {});
// For settings smsSettingsProblem() finds nothing wrong with; `phone` checked.
Delivery sendSms(const NoticeSettings& settings, const QString& phone, const QString& text,
                 const StopRequested& stop = {});

// How long one exchange may take at most.
inline constexpr long kConnectTimeoutSeconds = 15;
inline constexpr long kExchangeTimeoutSeconds = 60;

}  // namespace pd::notices
