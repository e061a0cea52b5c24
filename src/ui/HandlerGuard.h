#pragma once
// Wraps a slot so that it runs inside the handler guard (ui/Interaction.h: guard): whatever it
// throws is shown in the general error box and ends the operation.
//   connect(button, &QPushButton::clicked, this, guarded([this] { bbtnAcceptClick(); }));
//   connect(header, &QHeaderView::sectionClicked, this,
//           guarded([this](int section) { columnClick(section); }));
// A wrapped function that takes the signal's arguments gets them; one that takes none ignores
// them. One that takes arguments the signal does not give is refused when it is compiled.
#include <type_traits>
#include <utility>

#include "ui/Interaction.h"

namespace pd::ui {

namespace detail {

// Calls `f` with the signal's arguments when it takes them, else with none. A template of the
// arguments, so that only the call that fits is ever compiled (a handler taking an int must
// not be called with nothing, which clang rightly refuses even in a branch never taken).
template <class F, class... Args>
void callHandler(F& f, Args&&... args) {
    if constexpr (std::is_invocable_v<F&, Args&&...>) {
        f(std::forward<Args>(args)...);
    } else {
        static_assert(std::is_invocable_v<F&>,
                      "a guarded handler takes the signal's arguments or none at all");
        f();
    }
}

}  // namespace detail

template <class F>
auto guarded(F f) {
    // The return type is stated, so Qt can tell how many of a signal's arguments the slot takes
    // without looking into its body.
    return [f = std::move(f)](auto&&... args) mutable -> void {
        guard([&] { detail::callHandler(f, std::forward<decltype(args)>(args)...); });
    };
}

}  // namespace pd::ui
