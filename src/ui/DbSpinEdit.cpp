/*
 * Ties a SpinEdit to a field of a query: showValue loads the field's text, writeValue sends the
 * edited text through writeFieldText.
 */
#include "ui/DbSpinEdit.h"

#include <QLineEdit>

#include "data/Query.h"
#include "ui/FieldText.h"
#include "ui/KeyFilters.h"

namespace pd::ui {

DbSpinEdit::DbSpinEdit(QWidget* parent) : SpinEdit(parent) {
    KeyFilter::install(this, KeyRules{});
    connect(this, &SpinEdit::textValueChanged, this, [this] {
        // Text set while loading() holds must not count as the user's change.
        if (!loading()) userChanged();
    });
}

void DbSpinEdit::showValue() { setTextValue(hasRow() ? query()->text(field()) : QString()); }

void DbSpinEdit::writeValue() { writeFieldText(*query(), field(), textValue()); }

void DbSpinEdit::focusOutEvent(QFocusEvent* event) {
    SpinEdit::focusOutEvent(event);
    editorLeft();
}

}  // namespace pd::ui
