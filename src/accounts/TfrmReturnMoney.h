#pragma once
// The arrears window (还款处理): the archived jobs left owing at pickup, one of which is paid
// when its customer comes back with the money.
#include <QDialog>

#include "data/Money.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace pd::ui {
class CurrencyEdit;
class DbEdit;
class DbGrid;
class PaymentChoice;
}  // namespace pd::ui

namespace pd::accounts {

class TfrmReturnMoney : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReturnMoney(QWidget* parent = nullptr);
    ~TfrmReturnMoney() override;

    // N4Click of the main window: opens the list, shows the window modally through Interaction
    // and FormClose when it closes.
    static void openWindow();
    void openList();
    void FormClose();

    // What the current job still owes, as the desk counts it (to the fen); zero without a job.
    Money owedShown() const;

    // --- pnlFind ---
    QLabel* labBatchCode = nullptr;
    pd::ui::DbEdit* dbedtBBatchCode = nullptr;
    QLabel* labCCode = nullptr;
    pd::ui::DbEdit* dbedtCCode = nullptr;
    // What the current job owes (total less prepayment less payment), so the clerk sees what to
    // collect.
    QLabel* labArrearage = nullptr;
    pd::ui::CurrencyEdit* edtArrearage = nullptr;
    QLabel* labGetMoney = nullptr;
    pd::ui::CurrencyEdit* edtGetMoney = nullptr;
    QLabel* labChange = nullptr;
    pd::ui::CurrencyEdit* edtChange = nullptr;
    // 付款方式 of the money owed, with "分开付款..." beside it; after 收银 in the Tab chain.
    pd::ui::PaymentChoice* payMeans = nullptr;
    QComboBox* cbP = nullptr;  // invoice choice "1" / "2"
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnClose = nullptr;
    pd::ui::DbGrid* dxdbgBusinessMainBAK = nullptr;

    // --- handlers ---
    bool edtGetMoneyKeyPress(QKeyEvent& event);  // Enter: checks the money, works out the change
    void bbtnOKClick();
    void bbtnCloseClick();

private:
    void bindList();
    void unbindList();
    void showOwed();
    void rereadList();
    // 收银 and 找零 for the means chosen.
    void followMeans();
    void openSplitPayment();
};

}  // namespace pd::accounts
