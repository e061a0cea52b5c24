#pragma once
// Refilling a list that windows show: its grids, editors and the lines that follow it are
// updated once, when the list is open again, not at every step.
#include <QString>
#include <functional>

#include "data/Query.h"

namespace pd::accounts {

// Suspends the list's controls' updates for a scope.
class ControlsSuspended {
public:
    explicit ControlsSuspended(Query& list) : list_(list) { list_.disableControls(); }
    ~ControlsSuspended() { list_.enableControls(); }
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

private:
    Query& list_;
};

// Closes the list, lets `prepare` set its SQL and parameters, and opens it again.
inline void reopenList(Query& list, const std::function<void()>& prepare) {
    const ControlsSuspended suspended(list);
    list.close();
    prepare();
    list.open();
}

// The same with a statement without parameters.
inline void reopenList(Query& list, const QString& sql) {
    reopenList(list, [&] { list.setSql(sql); });
}

}  // namespace pd::accounts
