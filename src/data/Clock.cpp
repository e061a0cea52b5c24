/*
 * Keeps one optional moment shared by the whole program: while it is set now() returns it and time
 * stands still, otherwise the system clock is read.
 */
#include "data/Clock.h"

#include <optional>

namespace pd::clock {
namespace {
std::optional<QDateTime>& fixedMoment() {
    static std::optional<QDateTime> moment;
    return moment;
}
}  // namespace

QDateTime now() {
    auto& fixed = fixedMoment();
    return fixed ? *fixed : QDateTime::currentDateTime();
}

void setFixed(const QDateTime& moment) { fixedMoment() = moment; }

// Starts from now(), so advancing the system clock also freezes it.
void advance(qint64 seconds) {
    auto& fixed = fixedMoment();
    fixed = now().addSecs(seconds);
}

void useSystem() { fixedMoment().reset(); }

}  // namespace pd::clock
