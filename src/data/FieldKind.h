#pragma once
#include <QMetaType>
#include "data/Money.h"

namespace pd {

// Kinds of column, as the schema declares them (declared types in the CREATE TABLE statements):
// TEXT(n) / MEMO / INTEGER / BYTE / DOUBLE / MONEY / DATE / DATETIME / TIMETEXT / FLAG / COUNTER.
enum class FieldKind { Text, Memo, Integer, Byte, Double, Money, Date, DateTime, TimeText, Flag,
                       AutoNumber, Unknown };

// Maps a declared column type to its kind (case-insensitive; "TEXT(12)" is Text).
FieldKind fieldKindFromDeclType(const QString& declType);
// True for the money columns of the schema and the parameters named after them
// ("bSumMoney", "_bPay", "_bReturnMoney_", "pMoney" ...).
bool isMoneyColumnName(const QString& name);

}  // namespace pd

Q_DECLARE_METATYPE(pd::Money)
