#pragma once
// The program's windows: each is created once and lives until the end of the run. The main
// window creates them in its start-up order; a window that another one needs finds it here (and
// a test that needs one gets it made on first use).
#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

namespace pd::ui::forms {

std::vector<QPointer<QWidget>>& all();

// The window of class T, made with `arguments` when it is not there yet.
template <class T, class... Arguments>
T& get(Arguments&&... arguments) {
    for (const auto& w : all())
        if (auto* form = qobject_cast<T*>(w.data())) return *form;
    auto* form = new T(std::forward<Arguments>(arguments)...);
    all().emplace_back(form);
    return *form;
}

// Deletes every window made here (before the application object goes).
void clear();

}  // namespace pd::ui::forms
