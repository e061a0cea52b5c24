#pragma once
// The goods-and-services window (商品管理): the catalogue DM->Service on two pages — the editors
// with the navigator and the stock addition ("商品管理"), and the searchable, sortable,
// filterable table with the workbook export ("商品表"). A restricted operator (grade 2) sees
// no cost price and cannot change prices, surcharge, the free-price flag or the stock figure,
// but may still add stock.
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
class DbEdit;
class DbGrid;
class DbMemo;
class DbMoneyEdit;
class DbNavigator;
class DbSpinEdit;
class SpinEdit;
}  // namespace pd::ui

namespace pd::masterdata {

class TfrmServiceManage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmServiceManage(QWidget* parent = nullptr);
    ~TfrmServiceManage() override;

    // sbtnServiceManageClick of the main window: every item in the table's order, the grade
    // restriction of the operator logged in, the page, search texts and type filter of the last
    // use, shown modally; the dataset closes with the window.
    static void openWindow();

    void openQuery();
    void FormClose();

    // --- pages ---
    QTabWidget* pcService = nullptr;
    QWidget* tsServiceManage = nullptr;
    QWidget* tsServiceTable = nullptr;

    // --- 商品管理 ---
    pd::ui::DbEdit* dbeSCode = nullptr;
    pd::ui::DbEdit* dbeSName = nullptr;
    pd::ui::DbComboBox* dbeSUnit = nullptr;  // free text with suggestions
    pd::ui::DbComboBox* dbeSType = nullptr;  // free text with suggestions
    pd::ui::DbEdit* dbeSNumber = nullptr;    // read-only: stock moves by additions and sales
    pd::ui::DbEdit* dbeSMinNumber = nullptr;
    pd::ui::DbMemo* dbeSMemo = nullptr;
    pd::ui::DbCheckBox* dbcSDecimal = nullptr;
    pd::ui::DbCheckBox* dbcbMidifyPrice = nullptr;
    QLabel* labSCostPrice = nullptr;
    pd::ui::DbMoneyEdit* dbeSCostPrice = nullptr;
    pd::ui::DbMoneyEdit* dbeSNormalPrice = nullptr;
    pd::ui::DbMoneyEdit* dbeSMemberPrice = nullptr;
    pd::ui::DbMoneyEdit* dbeSTradePrice = nullptr;
    pd::ui::DbMoneyEdit* dbeSNormalVIPPrice = nullptr;
    pd::ui::DbMoneyEdit* dbeSMemberVIPPrice = nullptr;
    pd::ui::DbMoneyEdit* dbeSTradeVIPPrice = nullptr;
    pd::ui::DbSpinEdit* dbeSPress = nullptr;
    pd::ui::DbNavigator* dbnService = nullptr;
    pd::ui::SpinEdit* edtNewNumber = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // --- 商品表 ---
    QComboBox* cbSCode = nullptr;
    QComboBox* cbSName = nullptr;
    QComboBox* cbSType = nullptr;
    QPushButton* bbtnExportExcel = nullptr;
    pd::ui::DbGrid* dxdbgService = nullptr;

    // --- handlers ---
    // Enter in cbSCode or cbSName, or a change typed there: the items whose code contains the
    // text, or (cbSName) whose name or initials do (data/Search.h).
    void cbSCodeKeyPress(QComboBox* box);
    // Every change of cbSType: the items of the chosen category letter; typed text that is none
    // of the items lists every item.
    void cbSTypeChange();
    // "增加库存": the current item's stock rises by the incoming quantity (its other pending
    // changes posted first), with its stock-in record.
    void BitBtn1Click();
    void bbtnExportExcelClick();
    void dxdbgServiceDblClick();
    // Before an item is stored: an item code that is given and no other item's.
    void ServiceBeforePost(pd::Query& service);

    // What a restricted operator may not see or change (applied at every opening).
    void applyGradeRestriction(int grade);

private:
    QWidget* buildEditPage();
    QWidget* buildTablePage();
    void bindToService();
    void reload(const QString& sql, const QString& parameter = QString(),
                const QString& value = QString(), bool quietly = false);

    QPointer<pd::Query> bound_;
};

}  // namespace pd::masterdata
