#pragma once
// The search boxes of the member and item tables: editable, typed letters in capitals, the hint
// "选择或输入后按回车键刷新", and Enter running the search (and going no further).
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;

namespace pd::masterdata {

// An empty `onEnter` leaves Enter to the box (a box that acts on every change instead).
QComboBox* makeSearchBox(QWidget* parent, const char* objectName, const QStringList& items,
                         std::function<void()> onEnter = {});

// The item of the box whose text equals what the box shows (letters without regard to case);
// -1 when the text was typed and matches no item.
int chosenItem(const QComboBox& box);

}  // namespace pd::masterdata
