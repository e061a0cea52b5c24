#pragma once
// Pieces the master-data windows share: named controls, text editors and grid columns that take
// no more than the table's column holds, the modal showing with its closing work, and the
// incoming quantity of a stock addition.
#include <QString>
#include <functional>
#include <optional>

#include "data/Money.h"

#include "ui/DbGrid.h"

class QDialog;
class QPushButton;
class QWidget;

namespace pd::ui {
class DbEdit;
class SpinEdit;
}  // namespace pd::ui

namespace pd::masterdata {

template <class Widget>
Widget* named(Widget* widget, const char* objectName) {
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

// A data-aware text edit; maxLength 0: no limit.
ui::DbEdit* textEdit(QWidget* parent, const char* objectName, int maxLength = 0);
// A button that Enter in an editor never presses.
QPushButton* plainButton(QWidget* parent, const char* objectName, const QString& caption);
// A grid column edited in place takes no more characters than the table's column holds.
ui::GridColumn limited(ui::GridColumn column, int maxLength);

// The frame of the member and item windows: name, caption, the window buttons of a sizeable
// modal window.
void initDataWindow(QDialog& window, const QString& objectName, const QString& title);

// Shows the window modally through Interaction; `closing` runs however the window closes (its
// FormClose).
void showModal(QDialog& window, const std::function<void()>& closing);

// The incoming quantity typed into `edit`, exactly as typed ("2.6"; blank is 0); nullopt after
// the message "新进数量'…'不是有效的数字,请重新输入!" when it is no number.
std::optional<Decimal> typedQuantity(ui::SpinEdit& edit, QWidget* parent);
// The keys of a quantity coming in: digits, one decimal point (the item decides whether it may
// have decimals), a minus for a correction.
void installStockQuantityKeys(ui::SpinEdit& edit);

}  // namespace pd::masterdata
