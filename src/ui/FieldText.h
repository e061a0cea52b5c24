#pragma once
// Reading and writing a field of a pd::Query as the text an editor shows and takes.
#include <QString>
#include <QVariant>
#include <optional>

#include "data/Money.h"

namespace pd {
class Query;
}

namespace pd::ui {

// Writes typed text into the current row's edit buffer, converted to the field's kind: a blank
// text empties a field that is not text; money is read exactly ("12.5", "￥1,234.50"); a text
// that does not convert raises pd::ConversionError with a clear message.
void writeFieldText(pd::Query& query, const QString& field, const QString& text);

// A money value out of what the engine returns for a column (Money, a number or its text).
std::optional<pd::Money> moneyOf(const QVariant& value);

// The conversion message for a text that is not an amount / not a number / not a date.
QString notAnAmountMessage(const QString& text);

}  // namespace pd::ui
