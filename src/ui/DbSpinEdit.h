#pragma once
// A data-aware whole-number edit with an up-down spin (the item's express surcharge): shows the
// field of the current row, and typing or stepping puts the row into edit state and writes the
// number into the edit buffer. Only digits can be typed; the arrows step within the range.
#include "ui/DbEdits.h"
#include "ui/SpinEdit.h"

namespace pd::ui {

class DbSpinEdit : public SpinEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbSpinEdit(QWidget* parent = nullptr);

protected:
    void showValue() override;
    void writeValue() override;
    QWidget* asWidget() override { return this; }
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace pd::ui
