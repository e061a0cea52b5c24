/*
 * Tracks two lamp states in one of two ways, chosen once in the constructor. If Qt runs on X11 and
 * both library functions are found, x11_ is set and every refresh or key event reads the real
 * state; otherwise x11_ stays null and key presses flip the stored flags.
 */
#include "app/KeyboardIndicators.h"

#include <QtGui/qguiapplication_platform.h>
#include <dlfcn.h>

#include <QGuiApplication>
#include <QKeyEvent>

namespace pd::app {

// The few XKB calls needed, found in libX11 at run time.
struct KeyboardIndicators::X11 {
    using XAtom = unsigned long;
    using InternAtom = XAtom (*)(Display*, const char*, int);
    using GetNamedIndicator = int (*)(Display*, XAtom, int*, int*, void*, int*);

    void* library = nullptr;
    // Borrowed from Qt's application object and not closed here.
    Display* display = nullptr;
    GetNamedIndicator getNamedIndicator = nullptr;
    XAtom capsAtom = 0;
    XAtom numAtom = 0;

    // Returns false and leaves *on untouched when the atom is 0 or the keyboard has no such
    // indicator, so the lamp keeps its last value.
    bool indicator(XAtom atom, bool* on) const {
        int index = 0, state = 0;
        if (!atom || !getNamedIndicator(display, atom, &index, &state, nullptr, nullptr))
            return false;
        *on = state != 0;
        return true;
    }
};

KeyboardIndicators::KeyboardIndicators() {
#if QT_CONFIG(xcb)
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = app ? app->display() : nullptr;
    if (!display) return;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return;
    auto internAtom = reinterpret_cast<X11::InternAtom>(dlsym(library, "XInternAtom"));
    auto getNamed =
        reinterpret_cast<X11::GetNamedIndicator>(dlsym(library, "XkbGetNamedIndicator"));
    // Both functions are needed; with one missing, the library reference is given back and the
    // lamps follow key presses.
    if (!internAtom || !getNamed) {
        dlclose(library);
        return;
    }
    x11_ = new X11;
    x11_->library = library;
    x11_->display = display;
    x11_->getNamedIndicator = getNamed;
    // The final 1 means only if the atom exists: an unknown name gives 0, which indicator() turns
    // away.
    x11_->capsAtom = internAtom(display, "Caps Lock", 1);
    x11_->numAtom = internAtom(display, "Num Lock", 1);
    refresh();
#endif
}

KeyboardIndicators::~KeyboardIndicators() {
    if (x11_) {
        // libX11 stays loaded: Qt's own connection uses it until the end of the program.
        delete x11_;
    }
}

void KeyboardIndicators::refresh() {
    if (!x11_) return;
    x11_->indicator(x11_->capsAtom, &caps_);
    x11_->indicator(x11_->numAtom, &num_);
}

void KeyboardIndicators::keySeen(const QKeyEvent& event) {
    if (x11_) {
        refresh();
        return;
    }
    // Releases and auto-repeats are ignored, since one held key would otherwise flip its lamp many
    // times.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return;
    if (event.key() == Qt::Key_CapsLock) caps_ = !caps_;
    if (event.key() == Qt::Key_NumLock) num_ = !num_;
}

}  // namespace pd::app
