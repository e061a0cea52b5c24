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
#include <QDialog>
#include <QString>
#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QToolButton;

namespace pd::ui {
class DbGrid;
}

namespace pd::intake {

class TfrmSelectCustomer : public QDialog {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QString& code)>;

    explicit TfrmSelectCustomer(QWidget* parent = nullptr);
    ~TfrmSelectCustomer() override;

    // Registering again replaces it; an empty function removes it.
    static void setReceiver(Receiver receiver);
    static bool hasReceiver();

    // Shows the one customer picker (ui::forms) modally through Interaction; returns the
    // dialog's result (QDialog::Accepted after a choice).
    static int showPicker();

    // The card number handed back by the last choice (empty when the last showing closed
    // without one).
    QString chosenCode() const { return chosenCode_; }

    // --- controls ---
    QToolButton* sbtnM = nullptr;
    QToolButton* sbtnN = nullptr;
    QToolButton* sbtnT = nullptr;
    QButtonGroup* priceTypeGroup = nullptr;
    QGroupBox* gbFind = nullptr;
    QLabel* labCCode = nullptr;
    QLabel* labCName = nullptr;
    QComboBox* cbCCode = nullptr;
    QComboBox* cbCName = nullptr;
    pd::ui::DbGrid* dxdbgCustomer = nullptr;
    QPushButton* bbtnClose = nullptr;

    // --- handlers ---
    // Lists the customers of the button's price type.
    void sbtnNClick(QToolButton* button);
    // Enter in cbCCode or cbCName: lists the customers whose card number (name) contains the text.
    void cbCCodeKeyPress(QComboBox* field);
    // Hands the current row's card number back (double-click, or Enter in the grid).
    void dxdbgCustomerDblClick();
    // Keys the form sees first: Enter while the grid has the focus chooses. True: consumed.
    bool FormKeyPress(QKeyEvent& event);
    void bbtnCloseClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bindToDataModule();
    void reload(const QString& sql, const QString& parameter, const QString& value);

    QString chosenCode_;
};

}  // namespace pd::intake
