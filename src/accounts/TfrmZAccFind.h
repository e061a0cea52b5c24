#pragma once
// The business query (营业情况查询): the archived jobs with their lines, filtered by serial number,
// customer, intake date, pickup date, operator and credit status, with the totals of the list,
// the business report, the purge of old settled jobs and the monthly settlement of a credit
// customer.
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "accounts/BusinessQuery.h"
#include "accounts/ListTotals.h"
#include "accounts/MonthlySettlement.h"

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pd {
class ListSums;
}

namespace pd::ui {
class CodeEdit;
class DbGrid;
class DbNavigator;
class DateEdit;
class PaymentChoice;
}  // namespace pd::ui

namespace pd::accounts {

class ZAccReport;

class TfrmZAccFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZAccFind(QWidget* parent = nullptr);
    ~TfrmZAccFind() override;

    // miZAccFindClick of the main window (miZAccFind, miBackupDataBase, sbtnGetFind): lists every
    // archived job, shows the window modally through Interaction, and FormClose when it closes.
    static void openWindow();

    // The window's work around the modal showing, for a caller holding the window itself.
    void openQuery();
    void FormClose();

    // --- filter panel pnlFind ---
    QWidget* pnlFind = nullptr;
    QLabel* labBatchCode = nullptr;
    QLineEdit* edtBatchCode = nullptr;
    QLabel* labAcceptDate = nullptr;
    pd::ui::DateEdit* dedtAcceptDate = nullptr;
    pd::ui::DateEdit* dedtAcceptDate_ = nullptr;
    QLabel* labDate = nullptr;  // "取件日期:" / "收件日期:"; a click switches
    pd::ui::DateEdit* dedtGetDate = nullptr;
    pd::ui::DateEdit* dedtGetDate_ = nullptr;
    QLabel* labCCode = nullptr;
    pd::ui::CodeEdit* edtCCode = nullptr;
    QLabel* labOCode = nullptr;
    QLineEdit* edtOCode = nullptr;
    QGroupBox* rgFind = nullptr;
    QButtonGroup* rgFindItems = nullptr;  // ids 0, 1, 2
    // How a monthly settlement is paid ("分开付款..." splits it).
    pd::ui::PaymentChoice* payMeans = nullptr;
    QPushButton* sbtnRefresh = nullptr;
    QPushButton* bbtnPrint = nullptr;
    QPushButton* bbtnPay = nullptr;
    QPushButton* sbtnReprint = nullptr;  // "补打单据" (slips/Reprint.h)
    QGroupBox* gbDelete = nullptr;  // "删除取件日期以前:"
    pd::ui::DateEdit* dedtDeleteDate = nullptr;
    QPushButton* sbtnDelete = nullptr;
    QPushButton* bbtnClose = nullptr;
    // The row of buttons under the filters; room is left in it for one more.
    QHBoxLayout* buttonRow = nullptr;

    // --- the lists ---
    pd::ui::DbGrid* dxdbgBusinessMainBAK = nullptr;
    pd::ui::DbNavigator* dbnBusinessMainBAK = nullptr;
    pd::ui::DbGrid* dxdbgBusinessSecBAK = nullptr;

    // --- totals panel pnlAccount ---
    QWidget* pnlAccount = nullptr;
    QLabel* labNum = nullptr;
    QLabel* labSumMoney = nullptr;
    QLabel* labBeforePay = nullptr;
    QLabel* labPay = nullptr;
    QLabel* labArrearage = nullptr;
    // The listed jobs' money by the means it came (现金, 微信, ...; 月结 for what monthly
    // settlements paid): BusinessQuery.h, takingsByMeans.
    QLabel* labByMeans = nullptr;

    // --- state ---
    DateMode dateMode() const { return dateMode_; }
    // The totals of the list shown (added up now, when they are still on their way).
    const ListTotals& totals() const;
    bool totalsReady() const;
    // The money a settlement of the list shown would collect.
    Money settlementAmount() const { return totals().stillOwed; }
    CreditFilter creditFilter() const;
    void setCreditFilter(CreditFilter filter);
    ZAccReport& report() { return *report_; }

    // --- handlers ---
    // The totals of the list shown: at once for a short list; a long one is shown first and
    // its totals fill the panel when they are added up (the list's rows as they were when it
    // opened).
    void Account();
    void edtBatchCodeKeyPress();
    void edtCCodeKeyPress();
    void dedtAcceptDateChange();
    void dedtAcceptDate_Change();
    void labDateClick();
    void sbtnRefreshClick();
    void sbtnDeleteClick();
    void bbtnPayClick();
    void bbtnPrintClick();
    // The slip of the job chosen in the list, printed again.
    void sbtnReprintClick();
    void bbtnCloseClick();

private:
    void buildFilterPanel();
    void buildLists();
    void buildTotalsPanel();
    void bindLists();
    void unbindLists();
    QueryFilter currentFilter() const;
    // The settlement the filters ask for: checked (nullopt after the message saying what is
    // missing), the list opened on exactly its jobs and their totals shown.
    std::optional<SettlementRange> settlementChosen();
    void openSplitPayment();

    void showTotals();

    DateMode dateMode_ = DateMode::Pickup;
    mutable std::unique_ptr<ListSums> sums_;  // still adding up the list shown
    mutable ListTotals totals_;
    std::unique_ptr<ZAccReport> report_;
    bool closing_ = false;  // FormClose empties the dates without running their filters
};

}  // namespace pd::accounts
