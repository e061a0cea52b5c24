#pragma once
// The customer picker (客户选择/查询...): member customers narrowed by price-type buttons or a
// search text; choosing a row hands its card number to the intake page.
//
// The intake page registers once what receives a chosen code:
//     TfrmSelectCustomer::setReceiver([this](const QString& code) {
//         edtCCode->setText(code); edtCCodeEnter(); });
// and, each time, reloads DM->SelectCustomer and shows the picker:
//     TfrmSelectCustomer::showPicker();   // or Interaction::instance().execModal(the picker)
// On a choice the picker closes first and then calls the receiver. Without a receiver a choice
// does nothing and the picker stays open.
#include <QString>

#include "intake/PickerBase.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QToolButton;

namespace pd::intake {

class TfrmSelectCustomer : public PickerBase {
    Q_OBJECT
public:
    explicit TfrmSelectCustomer(QWidget* parent = nullptr);
    ~TfrmSelectCustomer() override;

    // Registering again replaces it; an empty function removes it.
    static void setReceiver(Receiver receiver);
    static bool hasReceiver();

    // Shows the one customer picker (ui::forms) modally through Interaction; returns the
    // dialog's result (QDialog::Accepted after a choice).
    static int showPicker();

    // chosenCode(): the card number handed back by the last choice (PickerBase).

    // --- controls ---
    QToolButton* sbtnM = nullptr;
    QToolButton* sbtnN = nullptr;
    QToolButton* sbtnT = nullptr;
    QButtonGroup* priceTypeGroup = nullptr;
    // gbFind, bbtnClose: PickerBase
    QLabel* labCCode = nullptr;
    QLabel* labCName = nullptr;
    QComboBox* cbCCode = nullptr;
    QComboBox* cbCName = nullptr;
    pd::ui::DbGrid* dxdbgCustomer = nullptr;

    // --- handlers ---
    // Lists the customers of the button's price type.
    void sbtnNClick(QToolButton* button);
    // Enter in cbCCode or cbCName, or a change typed there: lists the customers whose card
    // number contains the text, or (cbCName) whose name, initials or telephone do.
    void cbCCodeKeyPress(QComboBox* field);
    // Hands the current row's card number back (double-click, or Enter in the grid).
    void dxdbgCustomerDblClick();
    // FormKeyPress (Enter in the grid chooses) and bbtnCloseClick: PickerBase.

protected:
    Query& dataset() const override;
    Receiver currentReceiver() const override;
};

}  // namespace pd::intake
