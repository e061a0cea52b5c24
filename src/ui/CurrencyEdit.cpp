#include "ui/CurrencyEdit.h"

#include <QFocusEvent>

#include "ui/KeyFilters.h"

namespace pd::ui {

pd::Money roundedToFen(pd::Money amount) {
    constexpr int64_t kUnitsPerFen = pd::Money::kUnitsPerYuan / 100;
    int64_t fen = amount.units() / kUnitsPerFen;
    const int64_t rest = amount.units() % kUnitsPerFen;
    if (rest >= kUnitsPerFen / 2) ++fen;
    else if (rest <= -kUnitsPerFen / 2) --fen;
    return pd::Money::fromUnits(fen * kUnitsPerFen);
}

bool cashIsShort(pd::Money due, pd::Money received) {
    return roundedToFen(due) > roundedToFen(received);
}

pd::Money changeFor(pd::Money due, pd::Money received) {
    const pd::Money change = roundedToFen(received) - roundedToFen(due);
    return change > pd::Money::zero() ? change : pd::Money::zero();
}

CurrencyEdit::CurrencyEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    KeyRules rules;
    rules.digits = true;
    rules.dot = true;
    rules.minus = true;
    KeyFilter::install(this, rules);
    // Any text the edit did not format itself (typed, pasted, set from outside) is the amount now.
    // Typing signals textEdited before textChanged, and the data-aware edit reads on textEdited.
    connect(this, &QLineEdit::textEdited, this, [this] {
        showingAmount_ = false;
        emit valueChanged();
    });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!formatting_) showingAmount_ = false;
    });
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
    if (showingAmount_) return shownAmount_;
    if (isBlank()) return pd::Money::zero();
    return parseText(text());
}

pd::Money CurrencyEdit::value() const { return parsedValue().value_or(pd::Money::zero()); }

void CurrencyEdit::showAmount(pd::Money amount) {
    formatting_ = true;
    // Shown rounded to the fen as the shop counts (the display format itself rounds the same
    // way once the amount is whole fen).
    setText(hasFocus() ? amount.toPlainText() : roundedToFen(amount).toCurrency());
    shownAmount_ = amount;
    showingAmount_ = true;
    formatting_ = false;
}

void CurrencyEdit::setValue(pd::Money value) {
    showAmount(value);
    emit valueChanged();
}

void CurrencyEdit::clearValue() {
    formatting_ = true;
    showingAmount_ = false;
    clear();
    formatting_ = false;
    emit valueChanged();
}

void CurrencyEdit::reformat() {
    if (isBlank()) return;
    auto amount = parsedValue();
    if (!amount) return;  // leave a wrong text for the window to report
    showAmount(*amount);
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
