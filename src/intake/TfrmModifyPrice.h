#pragma once
// The price-override dialog (修改商品单价): the operator types the unit price the next saved
// line uses instead of the catalogue price. The callers (the intake page and the append-line
// dialog) run the supervisor check first (operators/SupervisorCheck.h), then:
//     if (auto price = TfrmModifyPrice::ask(fedtSName->text(), fedtSPrice->text()))
//         fedtSPrice->setText(*price);
// The text comes back as typed (digits, "-" and "."); when the line is saved the caller reads it
// with priceValue() and refuses a text that is no number with invalidPriceMessage().
#include <QDialog>
#include <QString>
#include <optional>

#include "data/Money.h"

class QLabel;
class QPushButton;

namespace pd::ui {
class SpinEdit;
class KeyFilter;
}  // namespace pd::ui

namespace pd::intake {

class TfrmModifyPrice : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModifyPrice(QWidget* parent = nullptr);
    ~TfrmModifyPrice() override;

    // Prepares the one dialog (ui::forms) for the item and its current price, shows it modally
    // through Interaction and returns the text of edtNewPrice on OK, nullopt on Cancel / Esc /
    // the close box.
    static std::optional<QString> ask(const QString& itemName, const QString& currentPrice);

    // The unit price an override text stands for; nullopt for a text that is no number ("",
    // "-", "1.2.3" pasted in).
    static std::optional<pd::Money> priceValue(const QString& overrideText);
    // The message for such a text, shown in an error box when the line is saved.
    // "单价不是有效的数字,请重新输入!"; for a number too large for the books, that it is.
    static QString invalidPriceMessage(const QString& overrideText = QString());

    // The key rules of edtNewPrice: Backspace, the digits, "-" anywhere and "." once but not
    // into a blank field.
    static bool priceKeyPasses(QChar key, const QString& currentText);

    // Fills the labels and the edit for an item (what ask() does before showing).
    void prepare(const QString& itemName, const QString& currentPrice);
    QString newPriceText() const;

    // --- controls ---
    QLabel* labModify = nullptr;
    QLabel* Label1 = nullptr;
    // The edit with its up-down (udBNumber of the old form): the arrows step by whole units
    // between 0 and 100; typed text is never clamped.
    pd::ui::SpinEdit* edtNewPrice = nullptr;
    QLabel* labPrice = nullptr;  // hidden: carries the current price into the edit
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnCancel = nullptr;

    // --- handlers ---
    void FormActivate();  // focus to edtNewPrice, which takes the caption of labPrice

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace pd::intake
