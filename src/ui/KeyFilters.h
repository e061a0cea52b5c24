#pragma once
// Keyboard conventions of the shop's windows, as event filters on ordinary Qt controls.
//
// - A key filter lets through only the characters it is told to (digits, ".", "-", ...) and drops
//   every other printable character; Backspace, Enter, Tab, arrows, Delete, Home/End, Escape and
//   Ctrl/Alt combinations always pass, so the field and the dialog still work.
// - An upper-case filter turns letters into capitals, typed or pasted.
// - A key handler sees each key press first; a key it consumes (returns true) goes no further.
// - Code fields act on Enter; the space key opens their picker and is not typed.
#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace pd::ui {

// Which characters a KeyFilter lets reach its field.
struct KeyRules {
    bool digits = true;     // 0..9
    bool dot = false;       // "."
    bool minus = false;     // "-"
    bool backspace = true;  // Backspace (#8); false drops it too
    QString extra;          // more characters that pass
    // "." only once and never into a blank field (the price override's rule).
    bool dotOnlyOnceAndNotFirst = false;
    // Enter and Tab are let through unless this is set (a field that discards Enter after its
    // own handler has run it).
    bool dropEnter = false;
    // A last word on a character that passed the rules above: return false to drop it.
    // Receives the character and the field's current text.
    std::function<bool(QChar, const QString&)> accept;
};

// Is a key press a "control" key that every filter lets through (Enter, Tab, arrows, Delete,
// Home/End, Escape, function keys, Ctrl/Alt/Meta combinations)?
bool isControlKey(const QKeyEvent& event);

class KeyFilter : public QObject {
    Q_OBJECT
public:
    explicit KeyFilter(const KeyRules& rules, QObject* parent = nullptr);
    // Installs a filter on a field (owned by the field). Returns it.
    static KeyFilter* install(QWidget* field, const KeyRules& rules);

    const KeyRules& rules() const { return rules_; }
    void setRules(const KeyRules& rules) { rules_ = rules; }
    // Would this key press on a field with this text pass?
    bool passes(const QKeyEvent& event, const QString& currentText) const;
    // The same for one typed character (#8 is Backspace), as a dialog's key rule is stated.
    bool passes(QChar typed, const QString& currentText) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyRules rules_;
};

// Turns letters into capitals (the code fields of customers and items): typed keys, and on a
// line edit also what is pasted or dropped into it, so a code reaches the database as the shop
// writes it.
class UpperCaseFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static UpperCaseFilter* install(QWidget* field);
    // Takes the filter off the field again (and its hold on pasted text).
    static void remove(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool resending_ = false;
};

// Makes every text the operator puts into a line edit upper case, whichever way it arrives
// (typing, pasting, dropping). Text the program sets with setText stays as it is. A reader of
// the edit's textEdited connected before this sees the text as entered: it calls
// upperCaseInPlace itself first.
void keepUpperCase(QLineEdit* edit);
void stopUpperCase(QLineEdit* edit);
// Turns the letters a to z the operator just put into the edit into capitals (all of its text
// when the edit keeps no upper case), keeping the cursor where it was.
void upperCaseInPlace(QLineEdit& edit);

// Calls a handler on every key press of a widget before the widget sees it; a key the handler
// consumes (returns true) goes no further. Several handlers may be stacked on one widget: the
// last installed sees the key first.
class KeyHandler : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QKeyEvent&)>;
    KeyHandler(Handler handler, QObject* parent);
    // The handler runs inside the handler guard: an exception shows the general error box and
    // consumes the key.
    static KeyHandler* install(QWidget* widget, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
};

// Enter (Return or keypad Enter) without Ctrl/Alt.
bool isEnter(const QKeyEvent& event);

// A code field: Enter runs onEnter and goes no further (so a dialog's default button does not
// fire); space runs onSpace (opens the picker) and is not typed. Either may be empty: an empty
// onSpace lets the space be typed. Runs inside the handler guard.
KeyHandler* installCodeKeys(QWidget* field, std::function<void()> onEnter,
                            std::function<void()> onSpace = {});

}  // namespace pd::ui
