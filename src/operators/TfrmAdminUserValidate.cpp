#include "operators/TfrmAdminUserValidate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Dialogs.h"

namespace pd::operators {

TfrmAdminUserValidate::TfrmAdminUserValidate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmAdminUserValidate"));
    setWindowTitle(QStringLiteral("用户验证"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* top = new QVBoxLayout(this);
    Label3 = new QLabel(QStringLiteral("该功能只有超级用户才能使用,请输入超级帐号："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    top->addWidget(Label3);

    auto* grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("用 户 名:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("用户密码:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    edtoUserName = new QLineEdit(this);
    edtoUserName->setObjectName(QStringLiteral("edtoUserName"));
    edtoUserName->setMaxLength(6);
    edtoPassword = new QLineEdit(this);
    edtoPassword->setObjectName(QStringLiteral("edtoPassword"));
    edtoPassword->setMaxLength(10);
    edtoPassword->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(edtoUserName);
    Label2->setBuddy(edtoPassword);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edtoUserName, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edtoPassword, 1, 1);
    top->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bbtnLogin = new QPushButton(QStringLiteral("验证"), this);
    bbtnLogin->setObjectName(QStringLiteral("bbtnLogin"));
    bbtnLogin->setToolTip(QStringLiteral("登录管理系统"));
    bbtnCancel = new QPushButton(QStringLiteral("取消"), this);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));
    bbtnCancel->setToolTip(QStringLiteral("退出管理系统"));
    buttons->addWidget(bbtnLogin);
    buttons->addWidget(bbtnCancel);
    top->addLayout(buttons);
    connect(bbtnLogin, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in either field presses 验证 (the dialog's default button); Esc is QDialog's reject.
    ui::setupDialogButtons(*this, bbtnLogin);

    setTabOrder(edtoUserName, edtoPassword);
    setTabOrder(edtoPassword, bbtnLogin);
    setTabOrder(bbtnLogin, bbtnCancel);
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

void TfrmAdminUserValidate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edtoUserName->setFocus();
}

}  // namespace pd::operators
