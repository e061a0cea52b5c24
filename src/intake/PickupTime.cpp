/*
 * Offers the pickup times, turns the chosen text into the moment its reminder falls due, and
 * builds the list entry that isReminderOf later recognises by its opening. Texts are compared
 * whole, so a choice reworded in pickupTimeChoices must change in reminderTime too, or it gets the
 * four-hour default.
 */
#include "intake/PickupTime.h"

#include <QLocale>

#include "data/DataModule.h"

namespace pd::intake {

QStringList pickupTimeChoices()
{
    return {QStringLiteral("一小时"), QStringLiteral("两小时"), QStringLiteral("四小时"),
            QStringLiteral("明天上午"), QStringLiteral("明天下午"), QStringLiteral("加急"),
            QStringLiteral("隔天")};
}

QDateTime reminderTime(const QString& pickupTime, const QDateTime& now)
{
    const QDate tomorrow = now.date().addDays(1);
    if (pickupTime == QStringLiteral("一小时")) return now.addSecs(3600);
    if (pickupTime == QStringLiteral("两小时")) return now.addSecs(2 * 3600);
    if (pickupTime == QStringLiteral("四小时")) return now.addSecs(4 * 3600);
    if (pickupTime == QStringLiteral("加急")) return now.addSecs(30 * 60);
    if (pickupTime == QStringLiteral("明天上午")) return QDateTime(tomorrow, QTime(8, 0));
    if (pickupTime == QStringLiteral("明天下午")) return QDateTime(tomorrow, QTime(14, 0));
    // Midnight opening the second day after: a job taken in on the 10th falls due on the 12th at
    // 00:00.
    if (pickupTime == QStringLiteral("隔天")) return QDateTime(now.date().addDays(2), QTime(0, 0));
    // Any other text, an empty one included, gets four hours: 09:15 gives 13:15.
    return now.addSecs(4 * 3600);
}

QString reminderListEntry(const QString& batchCode, const QString& customerName,
                          const QDateTime& reminder)
{
    // The day and the time on the 24-hour clock, as every other time of the program shows.
    return QStringLiteral("【") + batchCode + QLatin1Char(' ') + TDM::StrSize(customerName)
           + QStringLiteral("】【") + QLocale::c().toString(reminder, QStringLiteral("MM-dd HH:mm"))
           + QStringLiteral("】");
}

bool isReminderOf(const QString& entry, const QString& batchCode)
{
    // The blank after the number ends the match, so 12 does not claim the entry of 123.
    return entry.startsWith(QStringLiteral("【") + batchCode + QLatin1Char(' '));
}

}  // namespace pd::intake
