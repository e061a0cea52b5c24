#pragma once
// The frame the shop's small fixed-size dialogs share: name, caption and window buttons, and the
// row of closing buttons at the bottom.
#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace pd::ui {

// Names the dialog and gives it its caption and the window buttons of a fixed-size dialog
// (title bar, system menu, close box; no resizing).
void initFixedDialog(QDialog& dialog, const QString& objectName, const QString& title);

struct OkCancelButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// The right-aligned row of an OK button (`okName`, `okText`; closes with Accepted) and
// bbtnCancel "取消" (closes with Rejected), added to `layout`. Built last: it also makes the OK
// button the dialog's only default button and lets Enter press a focused button
// (setupDialogButtons).
OkCancelButtons addOkCancelRow(QDialog& dialog, QBoxLayout& layout,
                               const QString& okName = QStringLiteral("bbtnOK"),
                               const QString& okText = QStringLiteral("确定"));

}  // namespace pd::ui
