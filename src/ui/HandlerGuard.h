#pragma once
// Wraps a slot so that it runs inside the handler guard (ui/Interaction.h: guard): whatever it
// throws is shown in the general error box and ends the operation.
//   connect(button, &QPushButton::clicked, this, guarded([this] { bbtnAcceptClick(); }));
// A wrapped function that takes no arguments ignores the signal's arguments.
#include <type_traits>
#include <utility>

#include "ui/Interaction.h"

namespace pd::ui {

template <class F>
auto guarded(F f) {
    return [f = std::move(f)](auto&&... args) mutable {
        guard([&] {
            if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f();
        });
    };
}

}  // namespace pd::ui
