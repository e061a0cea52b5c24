#pragma once
// The pickup page (取件窗): finding an open job, correcting it, settling it.
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "books/Payment.h"
#include "books/Takings.h"
#include "data/Money.h"
#include "report/Document.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace pd {
class TDM;
}

namespace pd::ui {
class CurrencyEdit;
class DbGrid;
class FlatEdit;
class PaymentChoice;
}  // namespace pd::ui

namespace pd::slips {
class GetReceipt;
class LackOfReceipt;
}  // namespace pd::slips

namespace pd::pickup {

struct Settlement;

class GetPage : public QWidget {
    Q_OBJECT
public:
    explicit GetPage(QWidget* parent = nullptr);
    ~GetPage() override;

    // The Ctrl keys of the pickup page, sent by the main window while this page is active:
    // M, P, G, D, A, R (reprint the job's slip) and E (correct a line's quantity). True when the
    // key was one of the page's and has been handled.
    bool handleCtrlKey(QKeyEvent* event);
    // Ctrl+F3: the focus goes into the serial-number list.
    void focusBatchCode();
    void setMemoColumnWidth(int width);
    // An open job taken in on the intake page joins the three lists at their end.
    void appendOpenJob(const QString& batchCode, const QString& customerCode,
                       const QString& customerName);
    // After the business data was cleared: the three lists and the job shown are dropped (the
    // shell fills the lists again from what the database still holds).
    void dropOpenJobs();

    // --- lookup: the three open-job lists, in step, and the staff lists; filled at login ---
    QComboBox* cbBatchCode = nullptr;
    QComboBox* fcbCCode = nullptr;
    QComboBox* fcbCName = nullptr;
    QComboBox* fcbCJ = nullptr;
    QComboBox* fcbJF = nullptr;
    QComboBox* fcbDN = nullptr;
    QComboBox* fcbSY = nullptr;

    // --- the job shown ---
    pd::ui::FlatEdit* fedtAcceptDate = nullptr;
    pd::ui::FlatEdit* fedtAcceptTime = nullptr;
    pd::ui::FlatEdit* fedtGetTime = nullptr;
    pd::ui::FlatEdit* fedtPriceType = nullptr;
    pd::ui::FlatEdit* fedtDiscount = nullptr;
    pd::ui::FlatEdit* fedtSumMoney = nullptr;
    pd::ui::FlatEdit* fedtBeforePay = nullptr;
    pd::ui::FlatEdit* fedtOCode = nullptr;
    pd::ui::FlatEdit* fedtMemo = nullptr;
    pd::ui::CurrencyEdit* edtBSumMoney_ = nullptr;  // amount due
    QPushButton* sbtnAddNewBussinessSec = nullptr;
    QPushButton* sbtnReprint = nullptr;  // 补打单据 (Ctrl+R)
    // Whether the job shown is paid, owing or on a monthly account, in words and colour.
    QLabel* labPayState = nullptr;
    pd::ui::DbGrid* dxDBGBusinessSec = nullptr;

    // --- taking the money ---
    QCheckBox* chkAllowGetMoney_ = nullptr;
    QLabel* labGetMoney_ = nullptr;
    pd::ui::CurrencyEdit* edtGetMoney_ = nullptr;
    QLabel* labChange_ = nullptr;
    pd::ui::CurrencyEdit* edtChange_ = nullptr;
    // 付款方式 of the amount due, with "&S分开付款..." beside it; after 收银 in the Tab chain.
    pd::ui::PaymentChoice* payMeans_ = nullptr;
    QComboBox* cbP_ = nullptr;  // invoice choice "1" / "2"
    QLabel* Image1 = nullptr;
    QPushButton* bbtnGet = nullptr;

    // The job last shown belongs to a credit customer (settles monthly).
    bool selectedJobIsCredit() const { return selectedJobCredit_; }

    // --- handlers ---
    void cbBatchCodeChange();
    void fcbCCodeChange();
    void fcbCNameChange();
    bool cbBatchCodeKeyPress(QKeyEvent& event);
    // A click on a column header; only the quantity column "【数量】" corrects the current line.
    void dxDBGBusinessSecColumnClick(int column);
    void dxDBGBusinessSecDblClick();
    // Ctrl+E: the lines grid takes the keyboard (the arrows choose a line, Enter corrects its
    // quantity); pressed again there, the current line's quantity is corrected.
    void correctQuantityFromKeyboard();
    // Ctrl+R: the slip of the job shown, printed again (补打单据).
    void reprintShownJob();
    bool staffListKeyPress(QComboBox* list, QKeyEvent& event);
    void chkAllowGetMoney_Click();
    bool edtGetMoney_KeyPress(QKeyEvent& event);
    // Another means chosen (or a split): the money fields follow it.
    void payMeansChanged();
    // "分开付款..." (Alt+S): the amount due split between means.
    void openSplitPayment();
    bool cbP_KeyDown(QKeyEvent& event);
    void bbtnGetClick();
    void sbtnAddNewBussinessSecClick();

    // The shading of a line of quantity 0 in the grid (Windows colour 14466754).
    static constexpr unsigned kZeroQuantityColor = 14466754;

    // The two slips, made on first use over DM->BusinessSec.
    slips::GetReceipt& qrepGet();
    slips::LackOfReceipt& qrepLackOf();

signals:
    // A job settled: its reminder line leaves the intake page's list.
    void jobSettled(const QString& batchCode);

private:
    void buildControls();
    void buildJobFields();
    void buildLinesGrid();
    void buildMoneyControls();
    void layOutPage();
    void connectHandlers();
    void setMoneyControlsFromCreditFlag();
    // labPayState for the job shown (empty when none).
    void showPayState(Money total);
    void setCustomerCodeColor(bool credit);
    // The job total, and the amount due kept exact: the edit shows it rounded to the fen, but a
    // line can carry ten-thousandths of a yuan and the archive and the money record take the
    // amount itself.
    void showJobTotal(Money total);
    // An appended line was saved: the total and the grid follow.
    void lineAppended(Money newTotal);
    // Empties the page after a settlement (or a serial number that is no longer open).
    void resetPage();
    void removeListEntry(int index);
    // The chosen serial number is no longer an open job: say so, drop it from the lists.
    void dropStaleJob(const QString& batchCode);
    void makeReceiptsForDataModule();

    // Settling, step by step (bbtnGetClick): how the job is paid (false: the clerk goes back to
    // the cash), the slips laid out from the page, the settlement as the page shows it, the
    // operation itself (false: nothing stored, the page says why) and the page afterwards.
    struct PickupSlips {
        std::optional<report::Document> pickup;
        std::optional<report::Document> unpaid;
    };
    bool choosePayment(bool& leftOwing);
    PickupSlips layoutSlips(bool leftOwing, const std::optional<payment::Payment>& paid);
    Settlement settlementShown(bool leftOwing, const std::optional<payment::Payment>& paid) const;
    // The money fields for the means chosen: cash typed by the clerk, another means' amount
    // filled in and no change, a split's money handed over and its change.
    void followMeans();
    // The money received as the means chosen has it (cash as typed).
    Money receivedShown() const;
    bool settle(const Settlement& s);
    // The job is archived: its slips go out (and the drawer opens for the cash taken), the page
    // lets it go.
    void finishSettlement(int index, const QString& batchCode, const PickupSlips& slips,
                          const Takings& takings);
    // The job shown, when the serial-number list still stands on it; empty otherwise.
    QString shownBatchCode() const;

    bool selectedJobCredit_ = false;
    // The serial number whose header and lines the page shows; empty when none.
    QString shownJob_;
    Money beforePay_;
    TDM* receiptsFor_ = nullptr;  // the data module the slips were made over
    std::unique_ptr<slips::GetReceipt> qrepGet_;
    std::unique_ptr<slips::LackOfReceipt> qrepLackOf_;
};

}  // namespace pd::pickup
