#pragma once
// The e-mail of a ready notice as it goes to the mail server (RFC 5322 with MIME). Every header is
// built from checked values only: the addresses are checked (Addresses.h) and every text a
// person typed (the shop's name, the customer's name, the subject) goes in as RFC 2047 encoded
// words, the body as base64, so no name or notice text can end a header or start another.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace pd::notices {

struct MailMessage {
    QString fromAddress;  // checked
    QString fromName;     // the shop's name
    QString toAddress;    // checked
    QString toName;       // the customer's name
    QString subject;
    QString body;
    QString messageId;    // "<...@...>": the same for every try of one notice
    QDateTime date;
};

// The message, lines ending CRLF.
QByteArray mailMessageBytes(const MailMessage& message);

// A text as RFC 2047 encoded words (UTF-8, base64), each at most 75 characters, folded onto
// continuation lines of at most 76: only ASCII letters, digits, "+/=?" and the folding's CRLF
// and blank. `used`: the characters of the first line before it ("Subject: ").
QByteArray encodedWords(const QString& text, int used = 0);

// The Message-ID of a notice: stable across its tries, so that a mail program seeing the rare
// second copy (a desk that died after the server took the first) can tell it is the same mail.
QString noticeMessageId(qint64 noticeId, const QString& batchCode, const QString& fromAddress);

}  // namespace pd::notices
