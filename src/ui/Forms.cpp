/*
 * Holds the window list in a function static and deletes its windows in reverse order.
 */
#include "ui/Forms.h"

namespace pd::ui::forms {

std::vector<QPointer<QWidget>>& all() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

void clear() {
    auto& windows = all();
    // A window already destroyed is null here, which delete ignores.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) delete it->data();
    windows.clear();
}

}  // namespace pd::ui::forms
