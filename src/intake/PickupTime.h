#pragma once
// The pickup-time choices of the intake page and the reminder time each one stands for.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pd::intake {

// The seven choices of cbBGetTime, in the order of the list (Ctrl+1, 2, 4, 3, 5, J, 6 take them
// by position).
QStringList pickupTimeChoices();

// When the shop should remind itself that a job is due, for the pickup-time text as stored with
// the job (not trimmed), counted from `now`. An unknown text gives four hours.
QDateTime reminderTime(const QString& pickupTime, const QDateTime& now);

// One line of the reminder list: "【serial name】【MM-dd HH:mm】", the name padded to line up.
QString reminderListEntry(const QString& batchCode, const QString& customerName,
                          const QDateTime& reminder);
// Whether a line of the reminder list is the reminder of that job (the serial number and its
// blank open the line, so job 1 is not taken for job 10).
bool isReminderOf(const QString& entry, const QString& batchCode);

}  // namespace pd::intake
