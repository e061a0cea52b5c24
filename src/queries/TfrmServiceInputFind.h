#pragma once
// The stock-in query (商品进仓查询): the stock-in records, newest first, read only, narrowed by
// the beginning of the item code and by the date, so that stock added can be checked.
#include <QDialog>
#include <memory>

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace pd {
class Query;
}

namespace pd::ui {
class DateEdit;
class DbGrid;
}

namespace pd::queries {

class TfrmServiceInputFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmServiceInputFind(QWidget* parent = nullptr);
    ~TfrmServiceInputFind() override;

    // miServiceInputFindClick: lists the records by the filters shown, shows the one window
    // modally, closes the list after.
    static void openWindow();

    void openQuery();
    void FormClose();

    // --- handlers ---
    // The records whose item code begins with the code typed and, when a date is shown, of
    // that date; both filters apply together.
    void refresh();
    bool edtSCodeKeyPress(QKeyEvent& key);  // Enter lists; true when consumed

    QLineEdit* edtSCode = nullptr;
    pd::ui::DateEdit* dedtDate = nullptr;
    QPushButton* bbtnQuit = nullptr;
    pd::ui::DbGrid* dxdbgServiceInput = nullptr;

    // The records listed (while the window is open).
    pd::Query* records() const { return records_.get(); }

private:
    std::unique_ptr<pd::Query> records_;
};

}  // namespace pd::queries
