#pragma once
// The member-customer window (会员客户管理): one dataset, DM->Customer, on two pages — the
// editors with the navigator ("客户管理") and the searchable, sortable, filterable table with the
// birthday lists and the workbook export ("客户表").
#include <QDialog>
#include <QPointer>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace pd {
class Query;
}

namespace pd::ui {
class DbCheckBox;
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbGrid;
class DbMemo;
class DbMoneyEdit;
class DbNavigator;
}  // namespace pd::ui

namespace pd::masterdata {

class TfrmCustomerManage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCustomerManage(QWidget* parent = nullptr);
    ~TfrmCustomerManage() override;

    // sbtnCustomerManageClick of the main window: the full list ordered by card number, the page
    // and the search texts of the last use, shown modally; the dataset closes with the window.
    static void openWindow();

    // The window's work around the modal showing, for a caller holding the window itself.
    void openQuery();
    void FormClose();

    // --- pages ---
    QTabWidget* pcCustomer = nullptr;
    QWidget* tsCustomerManage = nullptr;
    QWidget* tsCustomerTable = nullptr;

    // --- 客户管理 ---
    pd::ui::DbEdit* dbeCCode = nullptr;
    pd::ui::DbEdit* dbeCName = nullptr;
    pd::ui::DbEdit* dbeCCompany = nullptr;
    pd::ui::DbComboBox* dbcCPriceType = nullptr;
    pd::ui::DbEdit* dbeCAddress = nullptr;
    pd::ui::DbEdit* dbeCPostCode = nullptr;
    pd::ui::DbEdit* dbeCTelephone = nullptr;
    pd::ui::DbEdit* dbeCEMail = nullptr;
    pd::ui::DbDateEdit* dbeCBirthday = nullptr;
    pd::ui::DbMoneyEdit* dbeCAddUpMoney = nullptr;  // read-only here; editable in the grid
    pd::ui::DbEdit* dbeCDiscount = nullptr;
    pd::ui::DbCheckBox* dbcCIfChalkItUp = nullptr;
    pd::ui::DbMemo* dbeCMemo = nullptr;
    pd::ui::DbNavigator* dbnCustomer = nullptr;

    // --- 客户表 ---
    QComboBox* cbCCode = nullptr;
    QComboBox* cbCName = nullptr;
    QComboBox* cbCType = nullptr;
    QPushButton* bbtnExportExcel = nullptr;
    QPushButton* bbtnShowNowBirthdayCustomer = nullptr;
    QPushButton* bbtnShowBirthdayCustomerByMonth = nullptr;
    pd::ui::DbGrid* dxdCustomer = nullptr;

    // --- handlers ---
    // Enter in cbCCode or cbCName, or a change typed there: the customers whose card number
    // contains the text, or (cbCName) whose name, initials or telephone do (data/Search.h).
    void cbCCodeKeyPress(QComboBox* box);
    // Every change of cbCType: the customers of the chosen price type; typed text that is none
    // of the items lists every customer.
    void cbCTypeChange();
    void bbtnShowNowBirthdayCustomerClick();
    void bbtnShowBirthdayCustomerByMonthClick();
    void bbtnExportExcelClick();
    // The customer double-clicked becomes the one on the first page.
    void dxdCustomerDblClick();
    // Before a customer is stored: a card number that is given and no other customer's, a name
    // and a price type.
    void CustomerBeforePost(pd::Query& customer);

private:
    QWidget* buildEditPage();
    QWidget* buildTablePage();
    void bindToCustomer();
    // Closes the dataset, gives it the SQL (with one bound text when `parameter` is set) and
    // opens it again; `quietly` suspends the bound controls meanwhile.
    void reload(const QString& sql, const QString& parameter = QString(),
                const QString& value = QString(), bool quietly = false);

    QPointer<pd::Query> bound_;
};

}  // namespace pd::masterdata
