#include "ui/SpinEdit.h"

#include <QLineEdit>
#include <algorithm>

namespace pd::ui {

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::textValueChanged);
}

QString SpinEdit::textValue() const { return lineEdit()->text(); }

void SpinEdit::setTextValue(const QString& text) { lineEdit()->setText(text); }

std::optional<pd::Decimal> SpinEdit::number() const {
    return pd::Decimal::parse(lineEdit()->text());
}

void SpinEdit::setValue(qint64 value) { setTextValue(QString::number(value)); }

void SpinEdit::setRange(qint64 minimum, qint64 maximum) {
    min_ = minimum;
    max_ = std::max(minimum, maximum);
}

void SpinEdit::stepBy(int steps) {
    // Stepping starts from what is typed (rounded to a whole number) and stays in the range;
    // a text that is no number steps from the nearer end of the range.
    qint64 base;
    if (auto typed = number()) base = typed->roundedToWhole();
    else base = steps > 0 ? min_ - step_ : max_ + step_;
    const qint64 next = std::clamp<qint64>(base + qint64(steps) * step_, min_, max_);
    setTextValue(QString::number(next));
    lineEdit()->selectAll();
    update();
}

QValidator::State SpinEdit::validate(QString&, int&) const {
    return QValidator::Acceptable;  // the window judges what was typed
}

void SpinEdit::fixup(QString&) const {}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    auto typed = number();
    if (!typed) return StepUpEnabled | StepDownEnabled;
    const qint64 whole = typed->roundedToWhole();
    StepEnabled enabled = StepNone;
    if (whole < max_) enabled |= StepUpEnabled;
    if (whole > min_) enabled |= StepDownEnabled;
    return enabled;
}

}  // namespace pd::ui
