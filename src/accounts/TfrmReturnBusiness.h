#pragma once
// The returns window (退件处理): an open job (taken in, not collected) or an archived one (taken
// in and collected) is chosen and taken back out of the business with its lines.
#include <QDialog>

#include "books/Payment.h"
#include "data/Money.h"

class QButtonGroup;
class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace pd {
class Query;
}

namespace pd::ui {
class CurrencyEdit;
class DbButtonEdit;
class DbGrid;
class PaymentChoice;
}  // namespace pd::ui

namespace pd::accounts {

class TfrmReturnBusiness : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReturnBusiness(QWidget* parent = nullptr);
    ~TfrmReturnBusiness() override;

    // N6Click of the main window: opens both lists, shows the window modally through
    // Interaction in the view chosen last, and FormClose when it closes.
    static void openWindow();
    void openLists();
    void FormClose();

    // The active view: true for the archived jobs (sbtnGet down), false for the open ones.
    bool archivedView() const { return archivedView_; }
    // The active view's list.
    Query& activeList() const;

    QToolButton* sbtnAccept = nullptr;  // "收件未取件记录"
    QToolButton* sbtnGet = nullptr;     // "收件已取件记录"
    QLabel* labBatchCode = nullptr;
    pd::ui::DbButtonEdit* dbedtBBatchCode = nullptr;
    QLabel* labReturnMoney = nullptr;
    pd::ui::CurrencyEdit* edtReturnMoney = nullptr;  // the refund of the current job
    // 退款方式: the means the current job was paid by (split between them when it was paid by
    // several), or the means the clerk chooses; "分开退款..." beside it.
    pd::ui::PaymentChoice* refundMeans = nullptr;
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnClose = nullptr;
    pd::ui::DbGrid* dxdbgBusinessMain = nullptr;
    pd::ui::DbGrid* dxdbgBusinessMainBAK = nullptr;

    // --- handlers ---
    void sbtnAcceptClick();
    void sbtnGetClick();
    void dbedtBBatchCodeButtonClick();
    void bbtnOKClick();
    void bbtnCloseClick();

private:
    void bindLists();
    void unbindLists();
    void showView();
    void showRefund();
    Money refundOfCurrent() const;
    void openSplitRefund();
    void rereadActiveList();

    bool archivedView_ = false;
    // What the current job took by each means, as far as its refund goes.
    payment::Parts takenShown_;
    QStackedLayout* grids_ = nullptr;
    QButtonGroup* views_ = nullptr;
};

}  // namespace pd::accounts
