#pragma once
// The Num Lock and Caps Lock lamps for the status bar.
//
// On X11 the keyboard's own indicator state is read through XKB (libX11 is loaded when the
// program runs on an X display, so nothing extra is linked). Elsewhere (offscreen, Wayland) the
// lamps follow the Num Lock and Caps Lock presses the program has seen, starting from off.
class QKeyEvent;

namespace pd::app {

class KeyboardIndicators {
public:
    KeyboardIndicators();
    ~KeyboardIndicators();
    KeyboardIndicators(const KeyboardIndicators&) = delete;
    KeyboardIndicators& operator=(const KeyboardIndicators&) = delete;

    // Asks the keyboard again (X11); otherwise keeps what was seen.
    void refresh();
    // A key the program saw: Caps Lock and Num Lock toggle the tracked lamps when the keyboard
    // cannot be asked.
    void keySeen(const QKeyEvent& event);

    bool numLock() const { return num_; }
    bool capsLock() const { return caps_; }
    bool readsKeyboard() const { return x11_ != nullptr; }

private:
    struct X11;
    X11* x11_ = nullptr;
    bool num_ = false;
    bool caps_ = false;
};

}  // namespace pd::app
