#pragma once
// The search and filter boxes of the member and item lookups, which work as the same boxes of
// the member and catalogue windows: Enter in a code or name box lists the rows whose column
// contains the text; a change of the type box lists one price type or one item category.
#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace pd::queries {

// An editable box with suggestions, typed letters in capitals, the hint
// "选择或输入后按回车键刷新".
QComboBox* makeSearchBox(QWidget* parent, const char* objectName, const QStringList& items);

// The item of a type box the text names (typed or chosen, without regard to letter case);
// -1 when it names none.
int chosenItem(const QComboBox& box);

// The customer types of the lookup ("门市" ... "行业VIP") and the price type each lists.
QStringList customerTypeItems();
QString priceTypeOfItem(int item);  // "门市价" ...; empty for -1

// The item categories of the lookup ("普通胶卷" ... "制作服务") and the code pattern each lists:
// the category letter followed by "%", or "%%" (every item) for -1.
QStringList itemCategoryItems();
QString codePatternOfItem(int item);

// "%" + text + "%": the column contains the text anywhere.
QString containing(const QString& text);

}  // namespace pd::queries
