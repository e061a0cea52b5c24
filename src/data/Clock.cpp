#include "data/Clock.h"

#include <mutex>
#include <optional>

namespace pd::clock {
namespace {
// The notice sender reads the clock on a thread of its own while a test sets it on the main
// thread: the moment is guarded.
struct Fixed {
    std::mutex lock;
    std::optional<QDateTime> moment;
};
Fixed& fixed() {
    static Fixed f;
    return f;
}
}  // namespace

QDateTime now() {
    Fixed& f = fixed();
    std::lock_guard<std::mutex> hold(f.lock);
    return f.moment ? *f.moment : QDateTime::currentDateTime();
}

void setFixed(const QDateTime& moment) {
    Fixed& f = fixed();
    std::lock_guard<std::mutex> hold(f.lock);
    f.moment = moment;
}

void advance(qint64 seconds) {
    Fixed& f = fixed();
    std::lock_guard<std::mutex> hold(f.lock);
    f.moment = (f.moment ? *f.moment : QDateTime::currentDateTime()).addSecs(seconds);
}

void useSystem() {
    Fixed& f = fixed();
    std::lock_guard<std::mutex> hold(f.lock);
    f.moment.reset();
}

}  // namespace pd::clock
