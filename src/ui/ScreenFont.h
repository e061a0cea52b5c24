#pragma once
// The font the windows draw with.

namespace pd::ui {

// The shop's Chinese font for every window, with the colour emoji font behind it: the desk's
// own default font (often DejaVu Sans, where the locale is not Chinese) would draw a few emoji
// of a customer's name in black outline and the Chinese from another font beside its Latin.
// Families that are not installed are passed over. Called at start-up, before the first window.
void installScreenFont();

}  // namespace pd::ui
