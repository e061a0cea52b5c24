/*
 * Gives small dialogs their name, caption and window flags, and closes them off with a row of two
 * buttons wired to accept and reject.
 */
#include "ui/DialogFrame.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

#include "ui/Dialogs.h"

namespace pd::ui {

void initFixedDialog(QDialog& dialog, const QString& objectName, const QString& title) {
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    // Qt hides a widget whose window flags change, so this belongs before the dialog is shown.
    dialog.setWindowFlags(closeBoxOnly());
}

OkCancelButtons addOkCancelRow(QDialog& dialog, QBoxLayout& layout, const QString& okName,
                               const QString& okText) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    OkCancelButtons buttons;
    buttons.ok = new QPushButton(okText, &dialog);
    buttons.ok->setObjectName(okName);
    buttons.cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    buttons.cancel->setObjectName(QStringLiteral("bbtnCancel"));
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    layout.addLayout(row);
    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Works on the push buttons it finds in the dialog, so both must exist by now.
    setupDialogButtons(dialog, buttons.ok);
    return buttons;
}

}  // namespace pd::ui
