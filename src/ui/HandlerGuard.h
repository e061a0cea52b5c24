#pragma once
// Wraps a slot so that it runs inside the handler guard (ui/Interaction.h: guard): whatever it
// throws is shown in the general error box and ends the operation.
//   connect(button, &QPushButton::clicked, this, guarded([this] { bbtnAcceptClick(); }));
// A wrapped function that takes no arguments ignores the signal's arguments.
#include <type_traits>
#include <utility>

#include "ui/Interaction.h"

namespace pd::ui {

namespace detail {
// Calls f with the signal's arguments when it takes them, else with none. A function template of
// its own, so that the call not taken is never compiled (clang checks a call that does not
// depend on the lambda's arguments even in the branch not taken).
template <class F, class... Args>
void callWithWhatFits(F& f, Args&&... args) {
    if constexpr (std::is_invocable_v<F&, Args...>)
        f(std::forward<Args>(args)...);
    else
        f();
}
}  // namespace detail

template <class F>
auto guarded(F f) {
    return [f = std::move(f)](auto&&... args) mutable {
        guard([&] { detail::callWithWhatFits(f, std::forward<decltype(args)>(args)...); });
    };
}

}  // namespace pd::ui
