#pragma once
// The stock-in window (商品入库登记): the clerk types or picks the code of a stock item ("C"),
// sees its name, stock and minimum, and registers the quantity that came in (with decimals where
// the item allows them). Every OK looks the code in the field up again, so the stock raised, the
// record written and the figures shown all belong to one item; OK without a quantity looks a
// code not yet looked up, and says why a code cannot take stock.
#include <QDialog>
#include <QString>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace pd::search {
struct Search;
}

namespace pd::ui {
class ButtonEdit;
class FlatEdit;
class SpinEdit;
}  // namespace pd::ui

namespace pd::masterdata {

class TfrmServiceInput : public QDialog {
    Q_OBJECT
public:
    explicit TfrmServiceInput(QWidget* parent = nullptr);
    ~TfrmServiceInput() override;

    // miServiceInputClick of the main window: shows the window modally; it starts empty.
    static void openWindow();

    // --- controls ---
    pd::ui::ButtonEdit* edtSCode = nullptr;  // upper case; space, button, double-click: picker
    pd::ui::SpinEdit* edtNewNumber = nullptr;
    pd::ui::FlatEdit* edtSName = nullptr;
    pd::ui::FlatEdit* edtSNumber = nullptr;
    pd::ui::FlatEdit* edtSMinNumber = nullptr;
    QLabel* labSUnit = nullptr;
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnClose = nullptr;  // also Esc

    // --- handlers ---
    // The item picker over the stock items, handing its choice back here (caller tag "INPUT").
    void edtSCodeButtonClick();
    // Enter in the code: a stock item's name, stock, unit and minimum; when no stock item has the
    // code (and `otherwiseSearch`), the stock items whose name initials it is: one is taken,
    // several open the picker showing them. Another category's code is ignored; anything else
    // that finds nothing is not found. True when an item is shown.
    bool edtSCodeEnter(bool otherwiseSearch = true);
    bool edtNewNumberKeyPress(QKeyEvent& event);  // Enter runs OK
    void bbtnOKClick();
    // Empties every field and puts the focus in the code, so the next opening starts empty.
    void FormClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;  // double-click in the code

private:
    // The item picker over the stock items, or over what `only` finds.
    void openPicker(const pd::search::Search* only);
    void showItem(const QString& name, const QString& stock, const QString& unit,
                  const QString& minStock);

    QString lookedUpCode_;  // the code whose item the fields show
};

}  // namespace pd::masterdata
