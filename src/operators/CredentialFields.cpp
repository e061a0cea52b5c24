/*
 * Builds the name and password rows shared by the windows that ask for an account, and sets how a
 * password field looks and behaves. The struct only carries pointers back to the caller: the
 * widgets belong to the parent.
 */
#include "operators/CredentialFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace pd::operators {

CredentialFields CredentialFields::create(QWidget* parent) {
    CredentialFields f;
    f.Label1 = new QLabel(QStringLiteral("用 户 名:"), parent);
    f.Label1->setObjectName(QStringLiteral("Label1"));
    f.Label2 = new QLabel(QStringLiteral("用户密码:"), parent);
    f.Label2->setObjectName(QStringLiteral("Label2"));
    f.edtoUserName = new QLineEdit(parent);
    f.edtoUserName->setObjectName(QStringLiteral("edtoUserName"));
    f.edtoUserName->setMaxLength(6);
    f.edtoPassword = new QLineEdit(parent);
    f.edtoPassword->setObjectName(QStringLiteral("edtoPassword"));
    f.edtoPassword->setMaxLength(10);
    maskAsStars(*f.edtoPassword);
    f.Label1->setBuddy(f.edtoUserName);
    f.Label2->setBuddy(f.edtoPassword);
    // The grid is made without a parent, so nothing owns it until the caller adds it to a layout.
    f.grid = new QGridLayout;
    f.grid->addWidget(f.Label1, 0, 0);
    f.grid->addWidget(f.edtoUserName, 0, 1);
    f.grid->addWidget(f.Label2, 1, 0);
    f.grid->addWidget(f.edtoPassword, 1, 1);
    return f;
}

void maskAsStars(QLineEdit& field) {
    field.setEchoMode(QLineEdit::Password);
    // Character code 42 is "*"; the style sheet sets it because Password mode alone leaves the
    // masking character to the style.
    field.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    field.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
}

}  // namespace pd::operators
