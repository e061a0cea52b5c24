/*
 * Turns field values into money and typed text into field values. writeFieldText picks the query's
 * setter by the field's kind; text that does not fit an amount, flag or date throws
 * pd::ConversionError before a setter is called, so the field keeps its old value.
 */
#include "ui/FieldText.h"

#include <QDate>

#include "data/DateText.h"
#include "data/Query.h"
#include "ui/CurrencyEdit.h"

namespace pd::ui {

QString notAnAmountMessage(const QString& text) {
    return QStringLiteral("'%1'不是有效的金额").arg(text);
}

// Gives nullopt for a null value. Whole numbers count as yuan (5 is five yuan), doubles are
// rounded, and other types go through the same parser as typed amounts.
std::optional<pd::Money> moneyOf(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    // Tested before the switch because the id of a custom type is not a constant that a case label
    // could name.
    if (value.metaType() == QMetaType::fromType<pd::Money>()) return value.value<pd::Money>();
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return pd::Money::fromYuan(value.toLongLong());
    case QMetaType::Double:
        return pd::Money::fromDoubleRounded(value.toDouble());
    default:
        return CurrencyEdit::parseText(value.toString());
    }
}

void writeFieldText(pd::Query& query, const QString& field, const QString& text) {
    const int index = query.fieldIndex(field);
    // An unknown field name is treated as text, so it reaches setText, name included.
    const pd::FieldKind kind = index >= 0 ? query.fieldKind(index) : pd::FieldKind::Text;
    switch (kind) {
    case pd::FieldKind::Text:
    case pd::FieldKind::Memo:
    case pd::FieldKind::TimeText:
    case pd::FieldKind::Unknown:
        // Stored exactly as typed, so blanks stay and an empty text does not become null here.
        query.setText(field, text);
        return;
    default:
        break;
    }
    // For the remaining kinds blank text means no value; this must come before the parsers, which
    // would be handed an empty text.
    if (text.trimmed().isEmpty()) {
        query.setNull(field);
        return;
    }
    switch (kind) {
    case pd::FieldKind::Money: {
        auto amount = CurrencyEdit::parseText(text);
        if (!amount) throw pd::ConversionError(notAnAmountMessage(text));
        query.setMoney(field, *amount);
        return;
    }
    case pd::FieldKind::Flag: {
        const QString t = text.trimmed();
        // Blanks around the word and its case do not matter: " TRUE " and "1" both set the flag.
        // Other words are refused, not taken as false.
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            query.setFlag(field, true);
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
                 t == QLatin1String("0"))
            query.setFlag(field, false);
        else
            throw pd::ConversionError(QStringLiteral("'%1'不是有效的布尔值").arg(text));
        return;
    }
    case pd::FieldKind::Date: {
        const TypedDate typed = parseTypedDate(text);
        if (typed.kind != TypedDate::Kind::Date) throw pd::ConversionError(notADateMessage(text));
        query.setDate(field, typed.date);
        return;
    }
    default:
        // Numbers and date-times: the engine converts to the field's kind (and refuses a text
        // that is no number with its own conversion error).
        query.setValue(field, QVariant(text.trimmed()));
        return;
    }
}

}  // namespace pd::ui
