/*
 * Creates labels, buttons and money edits with an object name set; the Qt parent owns each one, so
 * callers keep plain pointers and never delete them.
 */
#include "accounts/WindowParts.h"

#include <QLabel>
#include <QPushButton>

#include "ui/CurrencyEdit.h"

namespace pd::accounts {

QLabel* makeLabel(QWidget* parent, const char* objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    // fromLatin1 suits plain ASCII names only; Chinese text belongs in the QString parameter.
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* objectName, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

ui::CurrencyEdit* makeMoneyEdit(QWidget* parent, const char* objectName, bool readOnly) {
    auto* edit = new ui::CurrencyEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setReadOnly(readOnly);
    if (readOnly) edit->setFocusPolicy(Qt::NoFocus);
    edit->setValue(Money());
    return edit;
}

}  // namespace pd::accounts
