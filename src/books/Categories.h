#pragma once
// The shop's kinds of customer, each with the price type it pays, and its kinds of item, each
// with the letter its codes begin with: what the type boxes of the member and item lookups and
// of the member and catalogue windows list, and what a choice there selects. The boxes
// themselves are ui/SearchBox.h, what the code and name boxes find data/Search.h.
#include <QString>
#include <QStringList>

namespace pd::books {

// The customer types ("门市" ... "行业VIP") and the price type each pays.
QStringList customerTypeItems();
QString priceTypeOfItem(int item);  // "门市价" ...; empty for -1
// Every price type, in that order ("门市价" ... "行业VIP价"): a customer's cPriceType.
QStringList priceTypes();

// The item categories ("普通胶卷" ... "制作服务") and the code pattern each lists: the category
// letter followed by "%", or "%%" (every item) for -1.
QStringList itemCategoryItems();
QString codePatternOfItem(int item);

}  // namespace pd::books
