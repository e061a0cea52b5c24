#pragma once
// The intake page (收件窗): the job being taken in, line by line, and its commit.
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>

#include "books/PriceOverride.h"
#include "data/Money.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace pd::search {
struct Search;
}

namespace pd::ui {
class ButtonEdit;
class CurrencyEdit;
class DbGrid;
class FlatEdit;
class PaymentChoice;
class SpinEdit;
}  // namespace pd::ui

namespace pd::slips {
class AcceptReceipt;
struct AcceptReceiptValues;
}  // namespace pd::slips

namespace pd::report {
class Document;
}

namespace pd::payment {
struct Payment;
}

namespace pd::intake {

struct IntakeJob;
struct IntakeCommitResult;

class AcceptPage : public QWidget {
    Q_OBJECT
public:
    explicit AcceptPage(QWidget* parent = nullptr);
    ~AcceptPage() override;

    // The Ctrl keys of the intake page, sent by the main window while this page is active.
    // True when the key was one of the page's and has been handled.
    bool handleCtrlKey(QKeyEvent* event);
    // Ctrl+F2: the focus goes into the customer code.
    void focusCustomerCode();
    // Ctrl+Y: the focus goes into the prepayment, its text selected.
    void focusPrepayment();
    // The remark column takes the rest of the window's width.
    void setMemoColumnWidth(int width);
    // The lines typed for the job being taken in and not yet committed (lost when the desk
    // closes).
    int pendingLineCount() const;

    // Filled at login.
    QComboBox* fcbCJ_ = nullptr;
    QComboBox* fcbJF_ = nullptr;
    QComboBox* fcbDN_ = nullptr;
    QComboBox* fcbSY_ = nullptr;
    QListWidget* lbHint = nullptr;

    // --- customer panel ---
    QFrame* pnlCustomerInfo = nullptr;
    pd::ui::ButtonEdit* edtCCode = nullptr;
    QLineEdit* edtBBatchCode = nullptr;
    pd::ui::FlatEdit* fedtCName = nullptr;
    pd::ui::FlatEdit* fedtCPriceType = nullptr;

    // --- item panel ---
    QFrame* pnlServiceInfo = nullptr;
    pd::ui::ButtonEdit* edtSCode = nullptr;
    pd::ui::FlatEdit* fedtSName = nullptr;
    pd::ui::FlatEdit* fedtSNumber = nullptr;
    pd::ui::SpinEdit* edtBNumber = nullptr;  // with its up-down udBNumber
    pd::ui::FlatEdit* fedtSUnit = nullptr;
    pd::ui::FlatEdit* fedtSPrice = nullptr;
    QCheckBox* chkSPress = nullptr;
    QToolButton* sbtnSaveToSecTemp = nullptr;
    QToolButton* sbtnModifyPrice = nullptr;

    // --- pending lines ---
    pd::ui::DbGrid* dxDBGBusinessSecTemp = nullptr;

    // --- bottom panels ---
    QFrame* pnlMoney = nullptr;
    QFrame* pnlGetMoney = nullptr;
    QFrame* pnlHint = nullptr;
    QComboBox* cbBGetTime = nullptr;
    pd::ui::CurrencyEdit* edtBSumMoney = nullptr;
    pd::ui::CurrencyEdit* edtBBeforePay = nullptr;
    QCheckBox* chkBHint = nullptr;
    QCheckBox* chkAllowGetMoney = nullptr;
    QLabel* labGetMoney = nullptr;
    pd::ui::CurrencyEdit* edtGetMoney = nullptr;
    QLabel* labChange = nullptr;
    pd::ui::CurrencyEdit* edtChange = nullptr;
    // 付款方式 of the money taken now (the prepayment, and the rest when paid at once), with
    // "&S分开付款..." beside it; after 收银 in the Tab chain.
    pd::ui::PaymentChoice* payMeans = nullptr;
    QComboBox* cbP = nullptr;
    QPushButton* bbtnAccept = nullptr;

    // --- page state of the job being assembled ---
    pd::Money runningTotal() const { return runningTotal_; }
    bool customerCredit() const { return customerCredit_; }
    bool decimalQuantity() const { return decimalQuantity_; }
    bool freePrice() const { return freePrice_; }
    qint64 pressPercent() const { return pressPercent_; }

    // --- handlers (run inside the handler guard when a control calls them) ---
    void edtCCodeEnter();
    // Enter ('\r') looks the customer up; space opens the customer picker.
    void edtCCodeKeyPress(QChar key);
    void edtCCodeButtonClick();
    void edtCCodeDblClick();
    // Enter ('\r') looks the item up; space opens the item picker.
    void edtSCodeKeyPress(QChar key);
    void edtSCodeButtonClick();
    void edtSCodeDblClick();
    // Enter in the quantity saves the line (the key filter lets only the quantity's keys in).
    void edtBNumberKeyPress();
    void sbtnSaveToSecTempClick();
    void SaveToSecTemp();
    // The Delete key in the pending grid. True when the key was taken.
    bool dxDBGBusinessSecTempKeyDown(QKeyEvent& event);
    void sbtnModifyPriceClick();
    // The serial-number change (the menu's "修改流水号..." and a double-click on edtBBatchCode).
    void miMidofyBatchCodeClick();
    void modifyBatchCode() { miMidofyBatchCodeClick(); }
    void chkAllowGetMoneyClick();
    void edtGetMoneyExit();
    void edtGetMoneyKeyPress(QChar key);
    // Another means chosen (or a split): the money fields follow it (only cash is typed and
    // gives change; another means pays what is due).
    void payMeansChanged();
    // "分开付款..." (Alt+S): the money taken now split between means.
    void openSplitPayment();
    bool cbPKeyDown(QKeyEvent& event);
    void bbtnAcceptClick();

    // The receipt as the commit lays it out (for tests and fine tuning).
    slips::AcceptReceipt& receipt();

    // After the business data was cleared: the job being assembled (its pending lines, total and
    // customer) is dropped and the page starts afresh.
    void dropJobInProgress();

signals:
    // A job committed as open: the pickup page's three lists take it at their end.
    void openJobAdded(const QString& batchCode, const QString& customerCode,
                      const QString& customerName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    QWidget* buildCustomerPanel();
    QWidget* buildItemPanel();
    QWidget* buildPendingGrid();
    QLayout* buildMoneyPanels();
    QWidget* buildHintPanel();
    void setTabChain();
    void connectHandlers();
    void showBatchCodeIfBlank();
    // The customer whose card number is typed; when there is none (and `otherwiseSearch`), the
    // customers whose telephone or name initials it is (data/Search.h): one is taken as if its
    // card number had been typed, several open the picker showing just them.
    void lookUpCustomer(bool otherwiseSearch = true);
    // The item of the typed code, else (with `otherwiseSearch`) the items whose name initials it
    // is, as for the customer. False when no item is looked up now (after its message, or while
    // the picker offers several).
    bool lookUpItem(bool otherwiseSearch = true);
    // The customer code in the field is the customer shown (the lines are priced for that one)?
    // If not, says so and puts the focus there: the clerk confirms the card number with Enter.
    bool customerCodeConfirmed();
    // With `only`: the picker lists what that search finds instead of every customer (item).
    void openCustomerPicker(const pd::search::Search* only = nullptr);
    void openItemPicker(const pd::search::Search* only = nullptr);
    void resetItemPanel();
    // The quantity of an item on the job's pending lines so far.
    pd::Decimal pendingQuantityOf(const QString& itemCode) const;
    void resetAfterCommit();
    // The pending lines and the total as this desk's lines are stored now.
    void showStoredPendingLines();
    void resetForNextJob();
    // The commit's steps. The pending lines posted and there to be taken in (false after the
    // message: none, or read again after a lost connection for the clerk to check).
    bool pendingLinesReady();
    // What the page holds of the job besides its money and serial number.
    void describeJob(IntakeJob& job) const;
    // The intake slip of the job as it is about to be stored.
    slips::AcceptReceiptValues slipOf(const IntakeJob& job, pd::Money cash,
                                      const std::optional<payment::Payment>& paid,
                                      bool inCash) const;
    // Writes the job, its slip laid out into `document` at the receipt step; nullopt (after the
    // refusal is told as the page tells it) when nothing was stored.
    std::optional<IntakeCommitResult> commitShownJob(const IntakeJob& job,
                                                     slips::AcceptReceiptValues& slip,
                                                     report::Document& document);
    // The job is stored: its slip delivered, the lists told, the page ready for the next job.
    void finishCommittedJob(const IntakeJob& job, const IntakeCommitResult& result,
                            const report::Document& document);
    void reportReceiptNotShown(const QString& batchCode, std::exception_ptr failure);
    void showTotal();
    pd::Money cashHandedOver() const;
    // The prepayment typed, to the fen; nullopt (after its message, the focus there) when it
    // is no amount or lies outside 0 and the total.
    std::optional<pd::Money> checkedPrepayment();
    // What paying at once collects now: the total less a prepayment that lies within it (the
    // whole total while the prepayment is not yet a valid one, which the commit refuses).
    pd::Money amountDueNow() const;
    // The collect-now fields say what is due; a change worked out for other figures goes.
    void showAmountDue();
    // The money the page takes with the job now: the prepayment typed (when a valid one) and,
    // when paid at once, the rest (a credit customer's rest is booked, not taken).
    pd::Money takenNow() const;
    // The money of the job as the page shows it: the total, the prepayment typed (nothing while
    // it is no valid one), paid at once or not, a credit customer or not.
    IntakeJob moneyShown() const;
    // The money fields for the means chosen: cash typed by the clerk, another means' amount
    // filled in and no change, a split's money handed over and its change.
    void followMeans();

    pd::Money runningTotal_;
    bool customerCredit_ = false;
    bool decimalQuantity_ = false;
    bool freePrice_ = false;
    qint64 pressPercent_ = 0;
    std::optional<books::PriceOverride> priceOverride_;  // of the item in the panel
    bool followsBatchCodeDialog_ = false;
    // The code of the customer whose name and price type are shown ("" for a walk-in customer),
    // and the item code whose name, stock and price are shown: what the fields meant at the last
    // Enter.
    QString shownCustomerCode_;
    QString lookedUpItemCode_;
    std::unique_ptr<slips::AcceptReceipt> receipt_;
};

}  // namespace pd::intake
