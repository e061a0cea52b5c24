#pragma once
// Small controls the accounts windows make alike: named labels, buttons and money edits.
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace pd::ui {
class CurrencyEdit;
}

namespace pd::accounts {

QLabel* makeLabel(QWidget* parent, const char* objectName, const QString& text);
QPushButton* makeButton(QWidget* parent, const char* objectName, const QString& text);
// A money edit showing 0; a read-only one takes no focus (change, amounts shown).
ui::CurrencyEdit* makeMoneyEdit(QWidget* parent, const char* objectName, bool readOnly);

}  // namespace pd::accounts
