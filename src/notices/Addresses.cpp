/*
 * Turns free text from a customer's card into one address in a strict form, or a refusal with its
 * reason. Both checks trim first, tell blank input apart from malformed input, and end in a
 * pattern that must match the whole text.
 */
#include "notices/Addresses.h"

#include <QRegularExpression>

namespace pd::notices {

namespace {

// Callers that need no reason pass null.
void say(QString* why, const QString& text) {
    if (why) *why = text;
}

}  // namespace

std::optional<QString> checkedEmail(const QString& text, QString* why) {
    const QString address = text.trimmed();
    if (address.isEmpty()) {
        say(why, QStringLiteral("没有电子邮件地址"));
        return std::nullopt;
    }
    const QString bad = QStringLiteral("电子邮件地址“%1”格式不对").arg(address.left(60));
    if (address.size() > 254) {
        say(why, QStringLiteral("电子邮件地址太长"));
        return std::nullopt;
    }
    // RFC 5321's dot-atom local part (without quoted strings) and a host name: nothing that a
    // header could read as a line break, a second address, a comment or a display name.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral(
        "[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z]{2,63}")));
    // The index of the @ equals the length of the local part, so exactly 64 characters still pass
    // and 65 are refused. The pattern itself sets no such limit.
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (!shape.match(address).hasMatch() || at > 64) {
        say(why, bad);
        return std::nullopt;
    }
    return address;
}

std::optional<QString> checkedMobile(const QString& text, QString* why) {
    const QString shown = text.trimmed();
    if (shown.isEmpty()) {
        say(why, QStringLiteral("没有手机号码"));
        return std::nullopt;
    }
    QString digits = shown;
    static const QRegularExpression separators(QStringLiteral("[\\s\\-()（）]"));
    // Separators go before the prefix test, so "(+86) 138-0013-8000" becomes "+8613800138000" and
    // then "13800138000". Two numbers in one field run together into too many digits and are
    // refused below.
    digits.remove(separators);
    if (digits.startsWith(QLatin1String("+86")))
        digits.remove(0, 3);
    else if (digits.startsWith(QLatin1String("0086")))
        digits.remove(0, 4);
    else if (digits.size() == 13 && digits.startsWith(QLatin1String("86")))
        digits.remove(0, 2);
    static const QRegularExpression mobile(
        QRegularExpression::anchoredPattern(QStringLiteral("1[3-9][0-9]{9}")));
    if (!mobile.match(digits).hasMatch()) {
        say(why, QStringLiteral("电话“%1”不是手机号码").arg(shown.left(40)));
        return std::nullopt;
    }
    return digits;
}

}  // namespace pd::notices
