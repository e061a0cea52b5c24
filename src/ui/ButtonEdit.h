#pragma once
// An edit with one button at its right end (the code fields with a picker button): the button
// emits buttonClicked. It is a CodeEdit: Enter emits enterPressed, space spacePressed.
#include "ui/CodeEdit.h"

class QAction;

namespace pd::ui {

class ButtonEdit : public CodeEdit {
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget* parent = nullptr);
    QAction* buttonAction() const { return button_; }
    void clickButton();  // as if the button were clicked

signals:
    void buttonClicked();

private:
    QAction* button_;
};

}  // namespace pd::ui
