/*
 * Sorts a key press into Enter, picker space, letter to capitalise or ordinary input; the first
 * match ends the handling.
 */
#include "ui/CodeEdit.h"

#include <QKeyEvent>

#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::ui {

CodeEdit::CodeEdit(QWidget* parent) : QLineEdit(parent) {}

void CodeEdit::setUpperCase(bool upper) {
    upper_ = upper;
    if (upper) keepUpperCase(this);
    else stopUpperCase(this);
}

void CodeEdit::pressEnter() {
    guard([this] { emit enterPressed(); });
}

void CodeEdit::keyPressEvent(QKeyEvent* event) {
    if (isEnter(*event)) {
        event->accept();
        pressEnter();
        return;
    }
    // Shift is left out, so Shift+Space opens the picker too.
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (event->key() == Qt::Key_Space && plain && spaceOpensPicker_) {
        event->accept();
        guard([this] { emit spacePressed(); });
        return;
    }
    const QString text = event->text();
    // Only text that capitals would change is taken over: "a" goes in as "A", while "A" and "7"
    // pass on to QLineEdit.
    if (upper_ && plain && !text.isEmpty() && text != text.toUpper() && !isControlKey(*event)) {
        event->accept();
        if (!isReadOnly()) insert(text.toUpper());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace pd::ui
