#pragma once
// The append-line dialog (追加销售记录): one more sales line for the open job shown on the pickup
// page, priced by the job's price type; the line and the job's new total are written together.
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "books/PriceOverride.h"
#include "data/Money.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace pd::search {
struct Search;
}

namespace pd::ui {
class ButtonEdit;
class FlatEdit;
class KeyFilter;
class SpinEdit;
}  // namespace pd::ui

namespace pd::pickup {

class TfrmAddNewBusinessSec : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddNewBusinessSec(QWidget* parent = nullptr);
    ~TfrmAddNewBusinessSec() override;

    // Clears the fields for the job the lines go to (its serial number and price type).
    void prepare(const QString& batchCode, const QString& priceType);
    // Called after a line and the job's new total have been written.
    std::function<void(Money newTotal)> onLineSaved;

    // --- controls, in tab order ---
    pd::ui::ButtonEdit* edtSCode = nullptr;
    pd::ui::FlatEdit* fedtSName = nullptr;
    pd::ui::FlatEdit* fedtSNumber = nullptr;
    // The quantity, with its up-down spin (udBNumber, 0 to 100) built in.
    pd::ui::SpinEdit* edtBNumber = nullptr;
    pd::ui::FlatEdit* fedtSUnit = nullptr;
    pd::ui::FlatEdit* fedtSPrice = nullptr;
    QCheckBox* chkSPress = nullptr;
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnCancel = nullptr;
    QToolButton* sbtnModifyPrice = nullptr;

    // The item last looked up.
    bool decimalQuantity() const { return sDecimal_; }
    bool freePrice() const { return sModifyPrice_; }
    qint64 expressPercent() const { return sPress_; }
    const QString& batchCode() const { return batchCode_; }
    const QString& priceType() const { return priceType_; }

    // --- handlers ---
    void FormActivate();
    void edtSCodeButtonClick();  // the item picker (also edtSCodeDblClick)
    // Looks the item up; when no item has the code (and `otherwiseSearch`), the items whose name
    // initials it is: one is taken, several open the picker showing them. False when no item is
    // looked up now.
    bool edtSCodeEnter(bool otherwiseSearch = true);
    bool edtBNumberKeyPress(QKeyEvent& event);
    void sbtnModifyPriceClick();
    void bbtnOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;  // double click in edtSCode

private:
    // The item picker, listing what `only` finds, or (none) the items of the typed code's letter.
    void openPicker(const pd::search::Search* only);
    // Saves the line; false (after its message) when it is refused.
    bool saveLine();
    void clearItem();
    void setDecimalQuantity(bool decimal);

    QString batchCode_;
    QString priceType_;
    bool sDecimal_ = false;
    bool sModifyPrice_ = false;
    std::optional<books::PriceOverride> priceOverride_;  // of the item being appended
    qint64 sPress_ = 0;
    QString lookedUpCode_;  // the code whose name, stock and price are shown
    pd::ui::KeyFilter* quantityFilter_ = nullptr;
};

}  // namespace pd::pickup
