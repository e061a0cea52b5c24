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
// A call that depends on the signal's arguments, so that a compiler checks the branch not taken
// only where it is taken (clang checks a call that depends on nothing eagerly).
template <class F, class... A>
void callIgnoringExtra(F& f, A&&... args) {
    if constexpr (std::is_invocable_v<F&, A...>)
        f(std::forward<A>(args)...);
    else
        f();
}
}  // namespace detail

template <class F>
auto guarded(F f) {
    return [f = std::move(f)](auto&&... args) mutable {
        guard([&] { detail::callIgnoringExtra(f, std::forward<decltype(args)>(args)...); });
    };
}

}  // namespace pd::ui
