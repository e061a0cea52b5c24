#pragma once
// Which sale-price column of Service a customer's price type selects.
#include <QString>

#include "data/Money.h"

namespace pd::books {

// The Service column holding the unit price for a customer of the given price type. The type
// is compared after trimming; any other text, and the empty type of a walk-in customer, take the
// shop's normal price.
inline QString priceColumnFor(const QString& priceType)
{
    const QString t = priceType.trimmed();
    if (t == QStringLiteral("会员价")) return QStringLiteral("sMemberPrice");
    if (t == QStringLiteral("行业价")) return QStringLiteral("sTradePrice");
    if (t == QStringLiteral("门市VIP价")) return QStringLiteral("sNormalVIPPrice");
    if (t == QStringLiteral("会员VIP价")) return QStringLiteral("sMemberVIPPrice");
    if (t == QStringLiteral("行业VIP价")) return QStringLiteral("sTradeVIPPrice");
    return QStringLiteral("sNormalPrice");
}

// The amount of one line: unit price times quantity, times (1 + percent/100) for an express line,
// rounded once to 1/10000 yuan with exact halves going to the even neighbour.
inline Money lineAmount(Money unitPrice, const Decimal& quantity, bool express, qint64 percent)
{
    return express ? unitPrice.timesWithSurcharge(quantity, percent) : unitPrice.times(quantity);
}

}  // namespace pd::books
