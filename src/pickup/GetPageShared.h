#pragma once
// Small things the pickup page's files share (the page's own, not for other windows).
#include <QLabel>
#include <QString>

#include "data/Money.h"

namespace pd::pickup::getpage {

inline const QString kQuantityColumn = QStringLiteral("dxDBGridMaskbNumber");
inline const QString kMemoColumn = QStringLiteral("dxDBGridMemobMemo");

inline QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

// Money as the engine reads it as text; a blank text counts as nothing.
inline Money moneyOfText(const QString& text)
{
    return Money::parse(text.trimmed().isEmpty() ? QStringLiteral("0") : text).value_or(Money());
}

}  // namespace pd::pickup::getpage
