#include "notices/MailMessage.h"

#include <QList>
#include <QLocale>
#include <algorithm>
#include <cstdlib>

namespace pd::notices {

namespace {

// "Tue, 17 Mar 2026 10:30:00 +0800"
QByteArray rfc5322Date(const QDateTime& moment) {
    const int offset = moment.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(moment, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

constexpr int kLineLength = 76;  // RFC 2047's limit for a line holding encoded words

// "=?UTF-8?B?...?= <address>", the address on a line of its own when it would not fit.
QByteArray mailbox(const QString& name, const QString& address, int used) {
    const QByteArray angle = '<' + address.toLatin1() + '>';
    if (name.trimmed().isEmpty()) return angle;
    const QByteArray words = encodedWords(name.trimmed(), used);
    const qsizetype lastLine = words.size() - (words.lastIndexOf('\n') + 1) +
                               (words.contains('\n') ? 0 : used);
    return words + (lastLine + 1 + angle.size() > kLineLength ? "\r\n " : " ") + angle;
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); i += 76) out += encoded.mid(i, 76) + "\r\n";
    return out;
}

}  // namespace

QByteArray encodedWords(const QString& text, int used) {
    // A word of n bytes takes 12 + 4 * ceil(n / 3) characters ("=?UTF-8?B?", base64, "?="): a
    // continuation line (a blank, then the word) has room for 45 bytes, the first line for what
    // `used` leaves. Words hold whole characters, never half of one.
    auto room = [](int characters) { return qsizetype(std::max(characters - 12, 4) / 4 * 3); };
    qsizetype bytesPerWord = room(std::min(75, kLineLength - used));
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(i, length).toUtf8();
        if (!chunk.isEmpty() && chunk.size() + character.size() > bytesPerWord) {
            words << chunk;
            chunk.clear();
            bytesPerWord = room(kLineLength - 1);
        }
        chunk += character;
        i += length;
    }
    if (!chunk.isEmpty() || words.isEmpty()) words << chunk;
    QByteArray out;
    for (const QByteArray& word : words) {
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return out;
}

QString noticeMessageId(qint64 noticeId, const QString& batchCode, const QString& fromAddress) {
    const QString domain = fromAddress.section(QLatin1Char('@'), 1);
    // Only what a message id may carry as it stands (the serial number is digits anyway).
    QString serial;
    for (const QChar c : batchCode)
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('.'))) serial += c;
    return QStringLiteral("<photodesk.notice.%1.%2@%3>").arg(noticeId).arg(serial, domain);
}

QByteArray mailMessageBytes(const MailMessage& m) {
    QByteArray out;
    out += "Date: " + rfc5322Date(m.date) + "\r\n";
    out += "From: " + mailbox(m.fromName, m.fromAddress, 6) + "\r\n";
    out += "To: " + mailbox(m.toName, m.toAddress, 4) + "\r\n";
    out += "Subject: " + encodedWords(m.subject, 9) + "\r\n";
    out += "Message-ID: " + m.messageId.toLatin1() + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    out += base64Lines((m.body + QStringLiteral("\r\n")).toUtf8());
    return out;
}

}  // namespace pd::notices
