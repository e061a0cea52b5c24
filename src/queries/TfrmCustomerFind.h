#pragma once
// The member lookup (会员查询): every member customer, read only, searched by code or name and
// narrowed to one price type.
#include <QDialog>

class QComboBox;
class QLineEdit;

namespace pd::ui {
class DbGrid;
}

namespace pd::queries {

class TfrmCustomerFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCustomerFind(QWidget* parent = nullptr);
    ~TfrmCustomerFind() override;

    // miCustomerFindClick: lists every customer, shows the one window modally, closes the list.
    static void openWindow();

    void openQuery();
    void FormClose();

    // --- handlers ---
    // Enter in the code or the name field (the field the key came from), or a change typed
    // there: the customers whose code contains the text, or (the name field) whose name,
    // initials or telephone do (data/Search.h); an empty code field lists every customer.
    void edtCCodeKeyPress(QLineEdit& field);
    // One price type, or every customer when the text names none of the six types.
    void cbCTypeChange();

    QLineEdit* edtCCode = nullptr;
    QLineEdit* edtCName = nullptr;
    QComboBox* cbCType = nullptr;
    pd::ui::DbGrid* dxdCustomer = nullptr;

private:
    void bindToDataModule();
};

}  // namespace pd::queries
