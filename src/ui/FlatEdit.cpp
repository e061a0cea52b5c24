/*
 * Sets a line edit up for display, with text that can still be selected by mouse.
 */
#include "ui/FlatEdit.h"

namespace pd::ui {

FlatEdit::FlatEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    // Style sheets write the :: of a class name as --.
    setStyleSheet(QStringLiteral("pd--ui--FlatEdit { border: 1px solid palette(mid); }"));
}

}  // namespace pd::ui
