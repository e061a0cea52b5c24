/*
 * Asks for a new unit price in a modal dialog and returns it as text. ask() loads the shared
 * dialog through prepare, runs it and reads the field only if it was accepted. The text is not
 * checked on the way out: priceValue turns it into Money, and invalidPriceMessage words the
 * refusal when that fails.
 */
#include "intake/TfrmModifyPrice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "ui/DialogFrame.h"
#include "ui/Forms.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/SpinEdit.h"

namespace pd::intake {

namespace {

// Digits, Backspace and "-"; "." once, and never into an empty field.
ui::KeyRules priceKeyRules() {
    // Used by both the installed filter and priceKeyPasses, so a change here reaches the two
    // together.
    ui::KeyRules rules;
    rules.dot = true;
    rules.minus = true;
    rules.dotOnlyOnceAndNotFirst = true;
    return rules;
}

}  // namespace

TfrmModifyPrice::TfrmModifyPrice(QWidget* parent) : QDialog(parent) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmModifyPrice"), QStringLiteral("修改商品单价"));

    auto* top = new QVBoxLayout(this);
    labModify = new QLabel(this);
    labModify->setObjectName(QStringLiteral("labModify"));
    top->addWidget(labModify);

    auto* row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("新价格:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtNewPrice = new ui::SpinEdit(this);
    edtNewPrice->setObjectName(QStringLiteral("edtNewPrice"));
    edtNewPrice->setToolTip(QStringLiteral("按回车键将保存这条记录"));
    // The up-down steps by whole yuan within 0..100 and starts at 1.
    edtNewPrice->setRange(0, 100);
    edtNewPrice->setSingleStep(1);
    edtNewPrice->setTextValue(QStringLiteral("1"));
    Label1->setBuddy(edtNewPrice);
    row->addWidget(Label1);
    row->addWidget(edtNewPrice, 1);
    top->addLayout(row);

    // Never shown: it holds the price given to prepare, from which FormActivate refills the field.
    labPrice = new QLabel(this);
    labPrice->setObjectName(QStringLiteral("labPrice"));
    labPrice->setVisible(false);

    // edtNewPriceKeyPress
    ui::KeyFilter::install(edtNewPrice, priceKeyRules());

    const ui::OkCancelButtons buttons = ui::addOkCancelRow(*this, *top);
    bbtnOK = buttons.ok;
    bbtnCancel = buttons.cancel;

    setMinimumWidth(320);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmModifyPrice::~TfrmModifyPrice() = default;

bool TfrmModifyPrice::priceKeyPasses(QChar key, const QString& currentText) {
    return ui::KeyFilter(priceKeyRules()).passes(key, currentText);
}
// Has to run before FormActivate, which would otherwise bring back the price of the item asked
// about earlier.
void TfrmModifyPrice::prepare(const QString& itemName, const QString& currentPrice) {
    labModify->setText(QStringLiteral("名称:") + itemName + QStringLiteral("  单价:") +
                       currentPrice);
    labPrice->setText(currentPrice);
    edtNewPrice->setTextValue(currentPrice);
}

QString TfrmModifyPrice::newPriceText() const { return edtNewPrice->textValue(); }

void TfrmModifyPrice::FormActivate() {
    edtNewPrice->setTextValue(labPrice->text());
    edtNewPrice->setFocus();
    edtNewPrice->selectAll();
}

void TfrmModifyPrice::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing resets the field to the prepared price and selects it, so typing replaces it;
    // text put into the field before the dialog appears is lost.
    FormActivate();
}

std::optional<QString> TfrmModifyPrice::ask(const QString& itemName, const QString& currentPrice) {
    auto& dialog = ui::forms::get<TfrmModifyPrice>();
    dialog.prepare(itemName, currentPrice);
    // The field is already set before the modal call, and showEvent repeats this when the dialog
    // appears.
    dialog.FormActivate();
    if (ui::Interaction::instance().execModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.newPriceText();
}

std::optional<pd::Money> TfrmModifyPrice::priceValue(const QString& overrideText) {
    return pd::Money::parse(overrideText);
}

// Meant for text that priceValue has refused; it judges only the form, not the size. "123456" or
// "-3." counts as a number and gets the message about size, while ".5", "1.2.3" and an empty text
// get the other one.
QString TfrmModifyPrice::invalidPriceMessage(const QString& overrideText) {
    // A number all the same: then it could not be stored only for its size.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]*)?$"));
    if (number.match(overrideText.trimmed()).hasMatch())
        return QStringLiteral("单价太大,超出允许的范围,请重新输入!");
    return QStringLiteral("单价不是有效的数字,请重新输入!");
}

}  // namespace pd::intake
