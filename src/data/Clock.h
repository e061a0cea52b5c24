#pragma once
// The program's one clock. Everything that asks "what time is it" (the status bar, intake times,
// SQL Date()) reads it, so tests can set the time of day the shop is working at. Any thread may
// read it (the notice sender does, on its own).
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace pd::clock {

QDateTime now();
inline QDate today() { return now().date(); }
inline QTime timeOfDay() { return now().time(); }

// Test seam: freeze the clock at a moment, move it on, or go back to the system clock.
void setFixed(const QDateTime& moment);
void advance(qint64 seconds);
void useSystem();

}  // namespace pd::clock
