#pragma once
// Dates as this program writes and reads them: the short date "yyyy-MM-dd" (and the date-time
// "yyyy-MM-dd HH:mm:ss") that the tables store and every window shows, and a date as a clerk
// types it. Every date field, the grids' date cells and the data-aware editors read what was
// typed through parseTypedDate, so one rule holds everywhere: a whole date typed is that date,
// a date that does not exist is refused, and nothing is ever replaced by today's date.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace pd {

// "2026-03-07"; "2026-03-07 09:05:00". Digits in the C locale, whatever the desk's language.
QString dateText(const QDate& date);
QString dateTimeText(const QDateTime& dateTime);
// "09:05": the time of day as the tables keep it beside a date (bAcceptTime, aTime, pTime).
QString timeText(const QTime& time);

struct TypedDate {
    enum class Kind {
        Empty,    // nothing typed (blanks only)
        Date,     // a whole date that exists
        NoDate,   // anything else: a date that does not exist (2027-02-29), half a date, letters
    };
    Kind kind = Kind::Empty;
    QDate date;  // for Kind::Date
};

// A whole date as a clerk types it: "1990-05-20", "19900520", "1990/05/20", "1990.5.20",
// "1990年5月20日" (one separator throughout; month and day of one or two digits, the year of
// four); blanks around it do not count.
TypedDate parseTypedDate(const QString& typed);

// "'2027-02-29'不是有效的日期,请按 1990-05-20 的样子输入!"
QString notADateMessage(const QString& typed);

}  // namespace pd
