#include "ui/CurrencyEdit.h"

#include <QFocusEvent>

#include "ui/KeyFilters.h"

namespace pd::ui {

CurrencyEdit::CurrencyEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    KeyRules rules;
    rules.digits = true;
    rules.dot = true;
    rules.minus = true;
    KeyFilter::install(this, rules);
    connect(this, &QLineEdit::textEdited, this, [this] { emit valueChanged(); });
}

std::optional<pd::Money> CurrencyEdit::parseText(const QString& text) {
    QString plain = text.trimmed();
    plain.remove(QChar(0xFFE5));  // ￥ (full width)
    plain.remove(QChar(0x00A5));  // ¥
    plain.remove(QLatin1Char(','));
    if (plain.trimmed().isEmpty()) return std::nullopt;
    return pd::Money::parse(plain);
}

bool CurrencyEdit::isBlank() const { return text().trimmed().isEmpty(); }

std::optional<pd::Money> CurrencyEdit::parsedValue() const {
    if (isBlank()) return pd::Money::zero();
    return parseText(text());
}

pd::Money CurrencyEdit::value() const { return parsedValue().value_or(pd::Money::zero()); }

void CurrencyEdit::setValue(pd::Money value) {
    formatting_ = true;
    setText(hasFocus() ? value.toPlainText() : value.toCurrency());
    formatting_ = false;
    emit valueChanged();
}

void CurrencyEdit::clearValue() {
    formatting_ = true;
    clear();
    formatting_ = false;
    emit valueChanged();
}

void CurrencyEdit::reformat() {
    if (isBlank()) return;
    auto amount = parseText(text());
    if (!amount) return;  // leave a wrong text for the window to report
    formatting_ = true;
    setText(hasFocus() ? amount->toPlainText() : amount->toCurrency());
    formatting_ = false;
}

void CurrencyEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (!isReadOnly()) {
        reformat();
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            selectAll();
    }
}

void CurrencyEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    reformat();
}

}  // namespace pd::ui
