#include "ui/CurrencyEdit.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <algorithm>

#include "ui/KeyFilters.h"

namespace pd::ui {

pd::Money roundedToFen(pd::Money amount) { return amount.roundedToFen(); }

namespace {

// An amount as typed or pasted, without the currency signs and the thousands' commas the desk
// shows (the one reading of a typed amount, for the validator and for the value).
QString withoutCurrencySigns(const QString& text) {
    QString plain = text.trimmed();
    plain.remove(QChar(0xFFE5));  // ￥ (full width)
    plain.remove(QChar(0x00A5));  // ¥
    plain.remove(QLatin1Char(','));
    return plain;
}

// An amount too large for the books is refused as it is typed or pasted, never wrapped or cut
// later. Any other text stands as typed: the window reports what is not an amount.
class AmountValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        QString plain = withoutCurrencySigns(input).trimmed();
        if (plain.endsWith(QLatin1Char('.'))) plain.chop(1);
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]*)?$"));
        if (!number.match(plain).hasMatch()) return Acceptable;
        return pd::Money::parse(plain) ? Acceptable : Invalid;
    }
};

}  // namespace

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
    setValidator(new AmountValidator(this));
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
    const QString plain = withoutCurrencySigns(text);
    if (plain.trimmed().isEmpty()) return std::nullopt;
    return pd::Money::parse(plain);
}

int CurrencyEdit::wholeAmountWidth() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    // The text, the line edit's own margin of two pixels each side, and the cursor.
    const int text = fontMetrics().horizontalAdvance(QStringLiteral("￥99,999.00")) + 2 * 2 +
                     margins.left() + margins.right() + 1;
    return style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, fontMetrics().height()), this)
        .width();
}

QSize CurrencyEdit::minimumSizeHint() const {
    QSize size = QLineEdit::minimumSizeHint();
    size.setWidth(std::max(size.width(), wholeAmountWidth()));
    return size;
}

QSize CurrencyEdit::sizeHint() const {
    QSize size = QLineEdit::sizeHint();
    size.setWidth(std::max(size.width(), wholeAmountWidth()));
    return size;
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
