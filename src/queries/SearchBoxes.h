#pragma once
// The type boxes of the member and item lookups, which work as the same boxes of the member and
// catalogue windows: a change of the type box lists one price type or one item category. The
// boxes themselves are ui/SearchBox.h, what the code and name boxes find data/Search.h.
#include <QString>
#include <QStringList>

namespace pd::queries {

// The customer types of the lookup ("门市" ... "行业VIP") and the price type each lists.
QStringList customerTypeItems();
QString priceTypeOfItem(int item);  // "门市价" ...; empty for -1

// The item categories of the lookup ("普通胶卷" ... "制作服务") and the code pattern each lists:
// the category letter followed by "%", or "%%" (every item) for -1.
QStringList itemCategoryItems();
QString codePatternOfItem(int item);

}  // namespace pd::queries
