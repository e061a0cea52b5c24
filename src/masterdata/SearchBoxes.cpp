/*
 * Builds the editable search boxes and looks up which of their items the shown text stands for.
 * Enter is caught by key handlers that run the caller's search and report the key as handled.
 */
#include "masterdata/SearchBoxes.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "ui/KeyFilters.h"

namespace pd::masterdata {

QComboBox* makeSearchBox(QWidget* parent, const char* objectName, const QStringList& items,
                         std::function<void()> onEnter) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    // Adding items to an empty combo box selects the first one, so the selection and text are
    // cleared to start blank.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    box->setToolTip(QStringLiteral("选择或输入后按回车键刷新"));
    // A search box narrows nothing by itself while typing: no completion into an item.
    box->setCompleter(nullptr);
    ui::UpperCaseFilter::install(box);
    ui::UpperCaseFilter::install(box->lineEdit());
    if (onEnter) {
        auto onKey = [onEnter](QKeyEvent& e) {
            if (!ui::isEnter(e)) return false;
            onEnter();
            return true;
        };
        // The line edit inside the box is a widget of its own, so the handler goes on both.
        ui::KeyHandler::install(box, onKey);
        ui::KeyHandler::install(box->lineEdit(), onKey);
    }
    return box;
}

int chosenItem(const QComboBox& box) {
    const QString text = box.currentText();
    if (text.isEmpty()) return -1;
    // MatchFixedString compares the whole text without regard to case: "sm" finds "SM", but "S"
    // does not.
    return box.findText(text, Qt::MatchFixedString);
}

}  // namespace pd::masterdata
