#pragma once
// The words of a ready notice. `NoticeText` in photodesk.ini may use {shop} (the shop's name),
// {name} (the customer's), {serial} (the job's serial number) and {telephone} (the shop's
// telephone); without it the notice names the shop and the serial number (and the telephone,
// when the shop has one).
#include <QString>

namespace pd::notices {

struct NoticeFields {
    QString shop;       // ShopName; "本店" when the shop has none
    QString name;       // the customer's name
    QString serial;     // the serial number
    QString telephone;  // ShopTelephone
};

// The text used when NoticeText is empty.
QString defaultNoticeText(bool withTelephone);

// `pattern` with its placeholders filled in, in one pass: a name that itself reads "{serial}"
// stays as it is. Unknown braces are left alone. Line breaks become blanks (an SMS is one line).
QString fillNoticeText(const QString& pattern, const NoticeFields& fields);

// The text of a notice as the settings make it (`pattern` empty: the default).
QString noticeText(const QString& pattern, NoticeFields fields);

// The subject of the e-mail.
QString mailSubject(const NoticeFields& fields);

}  // namespace pd::notices
