/*
 * Asks for a new quantity for a line and saves nothing itself. The current quantity is passed in
 * through the hidden labNumber, copied into the edit field each time the dialog is shown, and the
 * answer is left in that field. Confirm and cancel do no more than set the dialog's result.
 */
#include "pickup/TfrmModifyServiceNumber.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "ui/Dialogs.h"
#include "ui/KeyFilters.h"
#include "ui/SpinEdit.h"

namespace pd::pickup {

TfrmModifyServiceNumber::TfrmModifyServiceNumber(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmModifyServiceNumber"));
    setWindowTitle(QStringLiteral("修改数量"));
    setWindowFlags(ui::closeBoxOnly());
    setModal(true);

    labModify = new QLabel(this);
    labModify->setObjectName(QStringLiteral("labModify"));
    labNumber = new QLabel(this);
    labNumber->setObjectName(QStringLiteral("labNumber"));
    // Never seen by the operator; it only carries the starting quantity.
    labNumber->hide();
    Label1 = new QLabel(QStringLiteral("新数量:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtNewNumber = new ui::SpinEdit(this);
    edtNewNumber->setObjectName(QStringLiteral("edtNewNumber"));
    edtNewNumber->setToolTip(QStringLiteral("按回车键将保存这条记录"));
    edtNewNumber->setRange(0, 100);
    // A placeholder until the first showing, when FormActivate() puts the text of labNumber in its
    // place.
    edtNewNumber->setValue(1);
    Label1->setBuddy(edtNewNumber);

    // A quantity: digits and one decimal point, never a point first.
    ui::KeyRules rules;
    rules.dot = true;
    rules.dotOnlyOnceAndNotFirst = true;
    ui::KeyFilter::install(edtNewNumber, rules);

    bbtnOK = new QPushButton(QStringLiteral("确定"), this);
    bbtnOK->setObjectName(QStringLiteral("bbtnOK"));
    bbtnCancel = new QPushButton(QStringLiteral("取消"), this);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));
    connect(bbtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Confirm is the default button here, so Enter in the quantity field accepts the dialog.
    ui::setupDialogButtons(*this, bbtnOK);

    auto* grid = new QGridLayout(this);
    grid->addWidget(labModify, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(edtNewNumber, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOK);
    buttons->addWidget(bbtnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setLayout(grid);
}

TfrmModifyServiceNumber::~TfrmModifyServiceNumber() = default;

// The quantity is copied as text, so a fraction such as 2.5 is not cut to a whole number on the
// way. Selecting it comes last, so the first key typed replaces the old quantity.
void TfrmModifyServiceNumber::FormActivate() {
    edtNewNumber->setFocus();
    edtNewNumber->setTextValue(labNumber->text());
    edtNewNumber->selectAll();
}

// Reloading at every showing discards what was typed and cancelled before. labNumber must
// therefore be filled before the dialog is shown.
void TfrmModifyServiceNumber::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

}  // namespace pd::pickup
