/*
 * Collects a supervisor's user name and password in a modal dialog and hands them out as plain
 * text, leaving the decision to the caller. The caller runs prepare, shows the dialog, reads both
 * typed values and runs prepare again, so the fields are empty between uses.
 */
#include "operators/TfrmAdminUserValidate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "operators/CredentialFields.h"
#include "ui/DialogFrame.h"

namespace pd::operators {

TfrmAdminUserValidate::TfrmAdminUserValidate(QWidget* parent) : QDialog(parent) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmAdminUserValidate"), QStringLiteral("用户验证"));

    auto* top = new QVBoxLayout(this);
    Label3 = new QLabel(QStringLiteral("该功能只有超级用户才能使用,请输入超级帐号："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    top->addWidget(Label3);

    // The returned struct may go out of scope: the widgets are already children of this dialog,
    // and addLayout below takes over the grid.
    const CredentialFields fields = CredentialFields::create(this);
    Label1 = fields.Label1;
    Label2 = fields.Label2;
    edtoUserName = fields.edtoUserName;
    edtoPassword = fields.edtoPassword;
    top->addLayout(fields.grid);

    // Enter in either field presses 验证 (the dialog's default button); Esc is QDialog's reject.
    const ui::OkCancelButtons buttons =
        ui::addOkCancelRow(*this, *top, QStringLiteral("bbtnLogin"), QStringLiteral("验证"));
    bbtnLogin = buttons.ok;
    bbtnLogin->setToolTip(QStringLiteral("登录管理系统"));
    bbtnCancel = buttons.cancel;
    bbtnCancel->setToolTip(QStringLiteral("退出管理系统"));

    setTabOrder(edtoUserName, edtoPassword);
    setTabOrder(edtoPassword, bbtnLogin);
    setTabOrder(bbtnLogin, bbtnCancel);
    // The dialog keeps to the size its layout asks for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmAdminUserValidate::~TfrmAdminUserValidate() = default;

void TfrmAdminUserValidate::prepare() {
    edtoUserName->clear();
    edtoPassword->clear();
    edtoUserName->setFocus();
}

QString TfrmAdminUserValidate::typedUserName() const { return edtoUserName->text(); }

QString TfrmAdminUserValidate::typedPassword() const { return edtoPassword->text(); }

// Focus is set again on showing, so the typing starts in the user name even if focus moved after
// prepare.
void TfrmAdminUserValidate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edtoUserName->setFocus();
}

}  // namespace pd::operators
