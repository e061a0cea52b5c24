#pragma once
// The goods-sales query (商品销售查询): the lines of archived jobs whose item code begins with
// the text typed, ordered by item code.
#include <QDialog>

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace pd::ui {
class DbGrid;
}

namespace pd::queries {

class TfrmWareFindF : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWareFindF(QWidget* parent = nullptr);
    ~TfrmWareFindF() override;

    // N9Click: shows the one window modally (the list is empty until the first query), then
    // empties the code field and closes the list.
    static void openWindow();

    void FormClose();

    // --- handlers ---
    // The archived lines whose code begins with the text; an empty field lists every one.
    void bbtnRefreshClick();
    void bbtnQuitClick();
    bool edtSCodeKeyPress(QKeyEvent& key);  // Enter runs 查询; true when consumed

    QLineEdit* edtSCode = nullptr;
    QPushButton* bbtnRefresh = nullptr;
    QPushButton* bbtnQuit = nullptr;
    pd::ui::DbGrid* dxDBGrid1 = nullptr;

private:
    void bindToDataModule();
};

}  // namespace pd::queries
