#pragma once
// The item lookup (商品查询): the whole catalogue, read only, with every column (the cost price
// too, whatever the operator's grade), searched by code or name and narrowed to one category.
#include <QDialog>

class QComboBox;

namespace pd::ui {
class DbGrid;
}

namespace pd::queries {

class TfrmServiceFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmServiceFind(QWidget* parent = nullptr);
    ~TfrmServiceFind() override;

    // miServiceFindClick: lists every item, shows the one window modally, closes the list.
    static void openWindow();

    void openQuery();
    void FormClose();

    // --- handlers ---
    // Enter in the code or the name box, or a change typed there: the items whose code
    // contains the text, or (the name box) whose name or initials do (data/Search.h), ordered
    // by code; an empty box lists every item.
    void cbSCodeKeyPress(QComboBox& box);
    // The items of one category (T, D, R, C, S), or every item when the text names none.
    void cbSTypeChange();

    QComboBox* cbSCode = nullptr;
    QComboBox* cbSName = nullptr;
    QComboBox* cbSType = nullptr;
    pd::ui::DbGrid* dxdbgService = nullptr;

private:
    void bindToDataModule();
};

}  // namespace pd::queries
