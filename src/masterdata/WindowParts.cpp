/*
 * Small helpers that give the master-data windows the same controls, frame, closing behaviour and
 * quantity input.
 */
#include "masterdata/WindowParts.h"

#include <QDialog>
#include <QPushButton>

#include "masterdata/StockIn.h"
#include "ui/DbEdits.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/SpinEdit.h"

namespace pd::masterdata {

ui::DbEdit* textEdit(QWidget* parent, const char* objectName, int maxLength) {
    auto* edit = named(new ui::DbEdit(parent), objectName);
    // Zero or less leaves the editor's own limit as it is.
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

QPushButton* plainButton(QWidget* parent, const char* objectName, const QString& caption) {
    auto* button = named(new QPushButton(caption, parent), objectName);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an editor
    // would then press one.
    button->setAutoDefault(false);
    return button;
}

ui::GridColumn limited(ui::GridColumn column, int maxLength) {
    column.maxLength = maxLength;
    return column;
}

void initDataWindow(QDialog& window, const QString& objectName, const QString& title) {
    window.setObjectName(objectName);
    window.setWindowTitle(title);
    // This replaces the whole set of flags, so Qt::Dialog has to be repeated. Qt hides a visible
    // window when its flags change, so call this before showing it.
    window.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    window.setModal(true);
}

void showModal(QDialog& window, const std::function<void()>& closing) {
    // The work sits in a destructor so that it also runs when execModal leaves by an exception. An
    // empty function is skipped, and since only a reference is held, nothing is copied.
    struct CloseWhenDone {
        const std::function<void()>& closing;
        ~CloseWhenDone() {
            if (closing) closing();
        }
    } closeWhenDone{closing};
    ui::Interaction::instance().execModal(window);
}

void installStockQuantityKeys(ui::SpinEdit& edit) {
    ui::KeyRules keys;
    keys.minus = true;  // a negative quantity corrects a count
    keys.dot = true;
    keys.dotOnlyOnceAndNotFirst = true;
    ui::KeyFilter::install(&edit, keys);
}

std::optional<Decimal> typedQuantity(ui::SpinEdit& edit, QWidget* parent) {
    const QString typed = edit.textValue();
    const std::optional<Decimal> quantity = typedStockQuantity(typed);
    if (!quantity) {
        ui::Interaction::instance().information(
            QStringLiteral("新进数量'%1'不是有效的数字,请重新输入!").arg(typed), parent);
        // Focus goes back to the editor after the message, and the empty result tells the caller
        // to add no stock.
        edit.setFocus();
    }
    return quantity;
}

}  // namespace pd::masterdata
