/*
 * Writes dates and times as fixed-width digits and reads a hand-typed date back into a QDate. Each
 * writer sizes its string first and fills it through one moving pointer, so digits and separators
 * must add up to that size. The parser cuts the input into year, month and day strings by one of
 * two routes, then puts both through the same final checks.
 */
#include "data/DateText.h"

#include <QStringList>

namespace pd {

namespace {

// Fills from the right, so 7 in width 2 becomes "07", then moves the caller's pointer past the
// field. Digits beyond the width are dropped, hence the year range checks in the callers.
void putDigits(QChar*& out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out += width;
}

bool allDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

QString dateText(const QDate& d) {
    if (!d.isValid()) return QString();
    if (d.year() < 1 || d.year() > 9999) return d.toString(QStringLiteral("yyyy-MM-dd"));
    QString s(10, Qt::Uninitialized);
    QChar* out = s.data();
    putDigits(out, d.year(), 4);
    *out++ = u'-';
    putDigits(out, d.month(), 2);
    *out++ = u'-';
    putDigits(out, d.day(), 2);
    return s;
}

QString timeText(const QTime& t) {
    if (!t.isValid()) return QString();
    QString s(5, Qt::Uninitialized);
    QChar* out = s.data();
    putDigits(out, t.hour(), 2);
    *out++ = u':';
    putDigits(out, t.minute(), 2);
    return s;
}

QString dateTimeText(const QDateTime& dt) {
    // An invalid date has year 0, so it takes the toString path below, which returns an empty
    // string for it.
    const QDate d = dt.date();
    if (d.year() < 1 || d.year() > 9999) return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QTime t = dt.time();
    QString s(19, Qt::Uninitialized);
    QChar* out = s.data();
    putDigits(out, d.year(), 4);
    *out++ = u'-';
    putDigits(out, d.month(), 2);
    *out++ = u'-';
    putDigits(out, d.day(), 2);
    *out++ = u' ';
    putDigits(out, t.hour(), 2);
    *out++ = u':';
    putDigits(out, t.minute(), 2);
    *out++ = u':';
    putDigits(out, t.second(), 2);
    return s;
}

TypedDate parseTypedDate(const QString& typed) {
    QString text = typed.trimmed();
    if (text.isEmpty()) return {};
    TypedDate none{TypedDate::Kind::NoDate, QDate()};
    QString year, month, day;
    if (text.size() == 8 && allDigits(text)) {
        year = text.left(4);
        month = text.mid(4, 2);
        day = text.mid(6, 2);
    } else {
        // The Chinese way of writing it reads as any other separator.
        if (text.endsWith(u'日')) text.chop(1);
        // "1990年5月20日" has lost its 日 by now and becomes "1990-5-20".
        text.replace(u'年', u'-').replace(u'月', u'-');
        QChar separator;
        // The first separator found is the one split on, so a mix such as "1990-5/20" yields two
        // parts and is refused.
        for (QChar c : text)
            if (c == u'-' || c == u'/' || c == u'.') {
                separator = c;
                break;
            }
        if (separator.isNull()) return none;
        const QStringList parts = text.split(separator);
        if (parts.size() != 3) return none;
        year = parts[0];
        month = parts[1];
        day = parts[2];
        if (month.size() > 2 || day.size() > 2) return none;
    }
    if (year.size() != 4 || !allDigits(year) || !allDigits(month) || !allDigits(day)) return none;
    // QDate does the calendar check: 1990-02-30 passes the digit tests but is invalid here.
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    if (!date.isValid()) return none;
    return {TypedDate::Kind::Date, date};
}

QString notADateMessage(const QString& typed) {
    return QStringLiteral("'%1'不是有效的日期,请按 1990-05-20 的样子输入!").arg(typed.trimmed());
}

}  // namespace pd
