/*
 * Decides, key press by key press, what reaches a field: event filters owned by the field drop
 * refused characters, turn letters into capitals or hand the key to a callback. On a line edit the
 * capitals also rest on a child object that follows the edit's signals and knows where the next
 * entry begins, so pasted text is turned too. Qt asks the filter installed last first, and one
 * that returns true ends the key for the others, so the order of the install calls matters.
 */
#include "ui/KeyFilters.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "ui/Interaction.h"

namespace pd::ui {

namespace {

// A widget of none of these three kinds is asked for its "text" property; without one the result
// is empty, which the dot rule takes for a blank field.
QString currentTextOf(QObject* watched) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(watched)) return combo->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(watched)) return spin->text();
    return watched->property("text").toString();
}

// The text that stays once a typed key replaces the selection: typing "." over a selected
// "1.5" leaves no point behind.
QString textAroundSelectionOf(QObject* watched) {
    QString text = currentTextOf(watched);
    auto* line = qobject_cast<QLineEdit*>(watched);
    // Combo and spin boxes hold their selection in an inner line edit. Its offsets fit only if it
    // shows the same text, hence the comparison; otherwise the whole text is returned.
    if (!line) line = watched->findChild<QLineEdit*>();
    if (line && line->hasSelectedText() && line->text() == text)
        text.remove(line->selectionStart(), line->selectedText().size());
    return text;
}

// The child that keeps an edit's entries in capitals. It remembers where the next entry goes
// in (the selection it replaces, or the cursor), so that only what the operator puts in is
// turned, never a stored code around it.
const QString kUpperCaseKeeper = QStringLiteral("pdUpperCaseKeeper");

class UpperCaseKeeper final : public QObject {
public:
    explicit UpperCaseKeeper(QLineEdit* edit) : QObject(edit), edit_(edit) {
        setObjectName(kUpperCaseKeeper);
        settle();
    }
    // The text stands: note where an entry would begin.
    void settle() {
        before = edit_->text();
        entryStart = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    }
    // Once the text differs from `before`, a change is under way and entryStart must hold still,
    // or upperCaseInPlace would lose the beginning of the entry.
    void moved() {
        if (edit_->text() == before) settle();
    }
    QString before;
    int entryStart = 0;

private:
    QLineEdit* edit_;
};

// The class has no Q_OBJECT, so it is found by object name and cast unchecked: no other direct
// child of the edit may bear this name.
UpperCaseKeeper* keeperOf(QLineEdit& edit) {
    return static_cast<UpperCaseKeeper*>(
        edit.findChild<QObject*>(kUpperCaseKeeper, Qt::FindDirectChildrenOnly));
}

QChar capital(QChar c) {
    // Only a to z: the codes are ASCII, and a capital never changes the text's length.
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c;
}

}  // namespace

void upperCaseInPlace(QLineEdit& edit) {
    const QString text = edit.text();
    // What was just put in: from where the entry began to where the cursor stands now.
    qsizetype from = 0, to = text.size();
    // With "ab1" stored and "c" typed at its end, entryStart is 3 and the cursor 4, so the result
    // is "ab1C". After a Backspace there, entryStart 3 exceeds the new length 2; the min and max
    // leave an empty range.
    if (const UpperCaseKeeper* keeper = keeperOf(edit)) {
        from = std::min<qsizetype>(keeper->entryStart, text.size());
        to = std::max<qsizetype>(from, edit.cursorPosition());
    }
    QString upper = text;
    for (qsizetype i = from; i < to; ++i) upper[i] = capital(upper[i]);
    if (upper == text) return;
    const int cursor = edit.cursorPosition();
    // setText emits textChanged but not textEdited, so this does not call itself again. It also
    // moves the cursor to the end; putting it back lets moved() note the right start for the next
    // entry.
    edit.setText(upper);
    edit.setCursorPosition(cursor);
}

void keepUpperCase(QLineEdit* edit) {
    // A second keeper would double the connections. Null arrives here from
    // UpperCaseFilter::install when the field is no line edit.
    if (!edit || keeperOf(*edit)) return;
    auto* keeper = new UpperCaseKeeper(edit);
    // textEdited comes of the operator's own changes only (typing, pasting, dropping), never of
    // a text the program sets: a stored code is shown as it is stored.
    QObject::connect(edit, &QLineEdit::textEdited, keeper, [edit] { upperCaseInPlace(*edit); });
    // Settling has to follow the capitals: it moves entryStart up to the cursor, which would leave
    // upperCaseInPlace nothing to turn.
    QObject::connect(edit, &QLineEdit::textChanged, keeper, [keeper] { keeper->settle(); });
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, keeper, [keeper] { keeper->moved(); });
    QObject::connect(edit, &QLineEdit::selectionChanged, keeper, [keeper] { keeper->moved(); });
}

void stopUpperCase(QLineEdit* edit) {
    if (!edit) return;
    // The keeper is the context of the connections, so they end with it; deleting null does
    // nothing.
    delete keeperOf(*edit);
}

bool isEnter(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool isControlKey(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    switch (event.key()) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab: case Qt::Key_Backtab:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Delete: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp:
    case Qt::Key_PageDown: case Qt::Key_Escape: case Qt::Key_Insert:
        return true;
    default:
        break;
    }
    if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35) return true;
    const QString text = event.text();
    // Shift, Caps Lock and other keys that type nothing.
    if (text.isEmpty()) return true;
    // One printable character makes it a typing key. Backspace also counts as one, so that a
    // filter can decide on it.
    for (QChar c : text)
        if (c.isPrint() || c == QLatin1Char('\b')) return false;
    return true;
}

KeyFilter::KeyFilter(const KeyRules& rules, QObject* parent) : QObject(parent), rules_(rules) {}

KeyFilter* KeyFilter::install(QWidget* field, const KeyRules& rules) {
    auto* filter = new KeyFilter(rules, field);
    field->installEventFilter(filter);
    return filter;
}

bool KeyFilter::passes(const QKeyEvent& event, const QString& currentText) const {
    // Backspace and Enter come before isControlKey, which would let Enter, and Backspace with
    // Ctrl, through whatever the rules say.
    if (event.key() == Qt::Key_Backspace) return rules_.backspace;
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) return !rules_.dropEnter;
    if (isControlKey(event)) return true;
    for (QChar c : event.text()) {
        bool ok = false;
        // isDigit is also true for full-width and other scripts' digits; the bound keeps 0 to 9.
        if (c.isDigit() && c.unicode() < 128) ok = rules_.digits;
        else if (c == QLatin1Char('.')) {
            ok = rules_.dot;
            if (ok && rules_.dotOnlyOnceAndNotFirst)
                ok = !currentText.contains(QLatin1Char('.')) && !currentText.trimmed().isEmpty();
        } else if (c == QLatin1Char('-')) ok = rules_.minus;
        // `extra` can readmit what the rules above refused, even a second "."; `accept` can only
        // refuse further.
        if (!ok && rules_.extra.contains(c)) ok = true;
        if (ok && rules_.accept) ok = rules_.accept(c, currentText);
        if (!ok) return false;
    }
    return true;
}

bool KeyFilter::passes(QChar typed, const QString& currentText) const {
    const bool backspace = typed == QChar(8);
    // Key 0 matches no control key, so a printable character is judged by the rules.
    const QKeyEvent event(QEvent::KeyPress, backspace ? Qt::Key_Backspace : 0, Qt::NoModifier,
                          backspace ? QString() : QString(typed));
    return passes(event, currentText);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!passes(*key, textAroundSelectionOf(watched))) return true;
    } else if (event->type() == QEvent::InputMethod) {
        // Text composed with an input method arrives without key presses: the same rules apply.
        const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
        // An empty commit is text still being composed and must pass. A commit is taken or dropped
        // whole: "12a" in a digits-only field enters nothing.
        if (!text.isEmpty()) {
            QKeyEvent asKey(QEvent::KeyPress, 0, Qt::NoModifier, text);
            if (!passes(asKey, textAroundSelectionOf(watched))) return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

UpperCaseFilter* UpperCaseFilter::install(QWidget* field) {
    auto* filter = new UpperCaseFilter(field);
    field->installEventFilter(filter);
    keepUpperCase(qobject_cast<QLineEdit*>(field));
    return filter;
}

void UpperCaseFilter::remove(QWidget* field) {
    if (!field) return;
    for (auto* f : field->findChildren<UpperCaseFilter*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Taking the filter off works at once, while the deferred deletion allows a call from
        // within its own event.
        field->removeEventFilter(f);
        f->deleteLater();
    }
    stopUpperCase(qobject_cast<QLineEdit*>(field));
}

bool UpperCaseFilter::eventFilter(QObject* watched, QEvent* event) {
    // The copy sent below comes back through this filter; resending_ lets it go on to the field.
    if (event->type() != QEvent::KeyPress || resending_) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (isControlKey(*key) || text.isEmpty() || text == text.toUpper())
        return QObject::eventFilter(watched, event);
    const QString upper = text.toUpper();
    QLineEdit* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) {
        if (auto* combo = qobject_cast<QComboBox*>(watched)) edit = combo->lineEdit();
    }
    if (edit) {
        // insert replaces the selection as typing would. A read-only edit stays as it is, but the
        // key ends here too.
        if (!edit->isReadOnly()) edit->insert(upper);
        return true;
    }
    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), upper, key->isAutoRepeat(),
                   ushort(key->count()));
    resending_ = true;
    QCoreApplication::sendEvent(watched, &copy);
    resending_ = false;
    return true;
}

KeyHandler::KeyHandler(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

KeyHandler* KeyHandler::install(QWidget* widget, Handler handler) {
    auto* filter = new KeyHandler(std::move(handler), widget);
    widget->installEventFilter(filter);
    return filter;
}

bool KeyHandler::eventFilter(QObject* watched, QEvent* event) {
    // An empty handler lets the key through; calling it would throw.
    if (event->type() == QEvent::KeyPress && handler_) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool consumed = true;  // a handler that failed ends the key too
        // `consumed` is read straight afterwards, so guard must have run the handler before it
        // returns.
        guard([&] { consumed = handler_(*key); });
        if (consumed) return true;
    }
    return QObject::eventFilter(watched, event);
}

KeyHandler* installCodeKeys(QWidget* field, std::function<void()> onEnter,
                            std::function<void()> onSpace) {
    return KeyHandler::install(field, [onEnter = std::move(onEnter),
                                       onSpace = std::move(onSpace)](QKeyEvent& key) {
        // Enter is consumed even when onEnter is empty, which still keeps it from a dialog's
        // default button.
        if (isEnter(key)) {
            if (onEnter) onEnter();
            return true;
        }
        if (key.key() == Qt::Key_Space && onSpace &&
            !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            onSpace();
            return true;
        }
        return false;
    });
}

}  // namespace pd::ui
