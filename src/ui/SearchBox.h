#pragma once
// The search boxes of the lists and the pickers (代号, 名称, 类型 ...): an editable box with
// suggestions, typed letters in capitals, the hint "选择或输入后按回车键刷新", and no completion
// into a suggestion (a search box narrows by what was typed). A box given a search runs it on
// Enter (which goes no further) and also as the clerk types: each change of the text (a key, a
// deletion, a paste, a suggestion picked) searches once the keys waiting have been read, so the
// list follows the typing. What a box searches for is the one rule of data/Search.h.
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace pd::ui {

// An empty `onSearch` leaves Enter and the typing to the box (a type box acts on its changes
// through its own signal).
QComboBox* makeSearchBox(QWidget* parent, const char* objectName, const QStringList& items,
                         std::function<void()> onSearch = {});

// The same for a plain text field (the member lookup's, which keep the letters as typed).
void searchOnEnterAndTyping(QLineEdit* field, std::function<void()> onSearch);

// The item of a box whose text equals what the box shows (letters without regard to case);
// -1 when the text was typed and names no item.
int chosenItem(const QComboBox& box);

}  // namespace pd::ui
