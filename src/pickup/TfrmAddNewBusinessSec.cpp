/*
 * Collects one more item for an open job and has it appended. prepare sets the serial number and
 * price type and empties the fields. A code is then typed or handed over by the picker, and
 * edtSCodeEnter fills in the name, stock, unit, price and express surcharge from the Service
 * table. Those values, lookedUpCode_ and priceOverride_ describe one item, so clearItem resets
 * them together. "确定" runs saveLine, which checks the input, passes a NewLine to appendJobLine and
 * reports the new job total through onLineSaved. DM->Temp is shared with other code, so a lookup
 * closes it when done.
 */
#include "pickup/TfrmAddNewBusinessSec.h"

#include <optional>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "books/Pricing.h"
#include "books/Stock.h"
#include "data/Audit.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/DateText.h"
#include "data/Search.h"
#include "intake/TfrmModifyPrice.h"
#include "intake/TfrmSelectService.h"
#include "operators/SupervisorCheck.h"
#include "pickup/AppendLine.h"
#include "pickup/JobLines.h"
#include "ui/ButtonEdit.h"
#include "ui/Dialogs.h"
#include "ui/FlatEdit.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/SpinEdit.h"

namespace pd::pickup {

using ui::Interaction;

namespace {

const QString kPlainExpressCaption = QStringLiteral("加急.");

}  // namespace

TfrmAddNewBusinessSec::TfrmAddNewBusinessSec(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmAddNewBusinessSec"));
    setWindowTitle(QStringLiteral("追加销售记录"));
    setWindowFlags(ui::closeBoxOnly());
    setModal(true);

    edtSCode = new ui::ButtonEdit(this);
    edtSCode->setObjectName(QStringLiteral("edtSCode"));
    edtSCode->setUpperCase(true);
    edtSCode->setToolTip(QStringLiteral("按空格键可快捷地选择服务项目"));
    // Takes the member pointer by reference, so one call both creates the edit and assigns the
    // member.
    auto flat = [&](ui::FlatEdit*& edit, const char* name) {
        edit = new ui::FlatEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
    };
    flat(fedtSName, "fedtSName");
    flat(fedtSNumber, "fedtSNumber");
    edtBNumber = new ui::SpinEdit(this);
    edtBNumber->setObjectName(QStringLiteral("edtBNumber"));
    edtBNumber->setToolTip(QStringLiteral("按回车键将保存这条记录"));
    edtBNumber->setRange(0, 100);
    edtBNumber->setValue(1);
    flat(fedtSUnit, "fedtSUnit");
    flat(fedtSPrice, "fedtSPrice");
    chkSPress = new QCheckBox(kPlainExpressCaption, this);
    chkSPress->setObjectName(QStringLiteral("chkSPress"));
    bbtnOK = new QPushButton(QStringLiteral("确定"), this);
    bbtnOK->setObjectName(QStringLiteral("bbtnOK"));
    bbtnCancel = new QPushButton(QStringLiteral("取消"), this);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));
    sbtnModifyPrice = new QToolButton(this);
    sbtnModifyPrice->setObjectName(QStringLiteral("sbtnModifyPrice"));
    sbtnModifyPrice->setText(QStringLiteral("…"));
    sbtnModifyPrice->setToolTip(QStringLiteral("修改单价"));
    sbtnModifyPrice->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("商品代号:"), this), 0, 0);
    grid->addWidget(edtSCode, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("商品名称:"), this), 1, 0);
    grid->addWidget(fedtSName, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("库存数量:"), this), 2, 0);
    grid->addWidget(fedtSNumber, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("数   量:"), this), 3, 0);
    grid->addWidget(edtBNumber, 3, 1);
    grid->addWidget(fedtSUnit, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("单   价:"), this), 4, 0);
    grid->addWidget(fedtSPrice, 4, 1);
    grid->addWidget(sbtnModifyPrice, 4, 2, Qt::AlignLeft);
    grid->addWidget(chkSPress, 5, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOK);
    buttons->addWidget(bbtnCancel);
    grid->addLayout(buttons, 6, 0, 1, 3);
    setTabOrder(edtSCode, edtBNumber);
    setTabOrder(edtBNumber, chkSPress);
    setTabOrder(chkSPress, bbtnOK);
    setTabOrder(bbtnOK, bbtnCancel);
    setMinimumWidth(340);

    // Enter in the code field looks the item up and never presses "确定": no default button.
    ui::setupDialogButtons(*this, nullptr);

    connect(edtSCode, &ui::CodeEdit::enterPressed, this, ui::guarded([this] { edtSCodeEnter(); }));
    connect(edtSCode, &ui::CodeEdit::spacePressed, this,
            ui::guarded([this] { edtSCodeButtonClick(); }));
    connect(edtSCode, &ui::ButtonEdit::buttonClicked, this,
            ui::guarded([this] { edtSCodeButtonClick(); }));
    // Double clicks in the code field reach eventFilter only through this registration.
    edtSCode->installEventFilter(this);
    // The filter must exist before the setDecimalQuantity call below, which writes its rules
    // through quantityFilter_ without a null check.
    quantityFilter_ = ui::KeyFilter::install(edtBNumber, ui::KeyRules{});
    setDecimalQuantity(false);
    ui::KeyHandler::install(edtBNumber, [this](QKeyEvent& e) { return edtBNumberKeyPress(e); });
    // Enter on 加急 goes on to 确定, as it does from the quantity.
    ui::KeyHandler::install(chkSPress, [this](QKeyEvent& e) { return edtBNumberKeyPress(e); });
    connect(sbtnModifyPrice, &QToolButton::clicked, this,
            ui::guarded([this] { sbtnModifyPriceClick(); }));
    connect(bbtnOK, &QPushButton::clicked, this, ui::guarded([this] { bbtnOKClick(); }));
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The item picker hands its choice back here when it was opened from this dialog.
    intake::TfrmSelectService::setReceiver(QStringLiteral("ADDNEW"), [this](const QString& code) {
        // The chosen code goes in as if typed, and Enter then starts the ordinary lookup, so a
        // picked item and a typed one are filled in by the same path.
        edtSCode->setText(code);
        edtSCode->pressEnter();
    });
}

// The receiver registered in the constructor holds a bare this. It is replaced by an empty one
// here, or a later choice in the picker would call into a destroyed dialog.
TfrmAddNewBusinessSec::~TfrmAddNewBusinessSec() {
    intake::TfrmSelectService::setReceiver(QStringLiteral("ADDNEW"), {});
}

// Keeps the flag and the key filter in step: a dot can be typed only for an item sold in
// fractions. The once-and-not-first rule is set in both cases but matters only while dots are
// allowed.
void TfrmAddNewBusinessSec::setDecimalQuantity(bool decimal) {
    sDecimal_ = decimal;
    ui::KeyRules rules;
    rules.dot = decimal;
    rules.dotOnlyOnceAndNotFirst = true;
    quantityFilter_->setRules(rules);
}

// Drops everything the last lookup brought, including a price override not yet saved, and puts the
// quantity back to 1. The code field is left alone, so callers that want it empty clear it
// themselves. With lookedUpCode_ empty, the next save has to look its item up again.
void TfrmAddNewBusinessSec::clearItem() {
    for (ui::FlatEdit* edit : {fedtSName, fedtSNumber, fedtSUnit, fedtSPrice}) edit->clear();
    edtBNumber->setTextValue(QStringLiteral("1"));
    setDecimalQuantity(false);
    sModifyPrice_ = false;
    priceOverride_.reset();
    sPress_ = 0;
    chkSPress->setChecked(false);
    chkSPress->setText(kPlainExpressCaption);
    lookedUpCode_.clear();
}

// Must run before a lookup or a save for the job: the price type picks the catalogue's price
// column, and the serial number says which job the line goes to. Neither is touched by clearItem.
void TfrmAddNewBusinessSec::prepare(const QString& batchCode, const QString& priceType) {
    batchCode_ = batchCode;
    priceType_ = priceType;
    edtSCode->clear();
    clearItem();
}

void TfrmAddNewBusinessSec::FormActivate() { edtSCode->setFocus(); }

// Focus returns to the code field each time the dialog is shown, not only the first time, since
// the same dialog can be shown again after "确定" closed it.
void TfrmAddNewBusinessSec::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// A double click opens the picker and is swallowed, so the edit does not also select the word
// under the mouse. Other events take the normal way.
bool TfrmAddNewBusinessSec::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtSCode && event->type() == QEvent::MouseButtonDblClick) {
        ui::guard([this] { edtSCodeButtonClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAddNewBusinessSec::edtSCodeButtonClick() { openPicker(nullptr); }

void TfrmAddNewBusinessSec::openPicker(const search::Search* only) {
    // The same tag as in setReceiver: it marks this dialog as the one the choice goes back to.
    DM->pickerCallerTag = QStringLiteral("ADDNEW");
    // The pattern is the first character of the typed code and a wildcard: "C012" gives "C%", and
    // an empty field gives "%", which matches every code.
    intake::TfrmSelectService::loadList(only, edtSCode->text().trimmed().left(1) + QLatin1Char('%'));
    intake::TfrmSelectService::showPicker();
}

// Tries the text as an exact item code first and as name initials only when no such code exists.
// Fields are overwritten only after a row is found. On a miss the former item's values and
// lookedUpCode_ stay, and saveLine notices the difference by comparing the codes.
bool TfrmAddNewBusinessSec::edtSCodeEnter(bool otherwiseSearch) {
    const QString code = edtSCode->text();
    if (code.trimmed().isEmpty()) return false;
    Query& temp = DM->Temp;
    temp.close();
    temp.setSql(QStringLiteral("Select * From Service Where sCode=:_sCode"));
    temp.bindText(QStringLiteral("_sCode"), code);
    temp.open();
    if (temp.isEmpty()) {
        temp.close();
        // The initials of an item's name: one item is taken, several are offered in the picker.
        if (otherwiseSearch) {
            if (const auto found = search::lookUp(DM->DSDB, search::itemLookups(code))) {
                if (found->codes.size() == 1) {
                    // The single hit replaces the typed initials, and the lookup runs again with
                    // its real code. Passing false rules out a second search, so the recursion
                    // ends after one step even if that code is gone by now.
                    edtSCode->setText(found->codes.first());
                    return edtSCodeEnter(false);
                }
                openPicker(&found->search);
                return false;
            }
        }
        Interaction::instance().information(
            QStringLiteral("没有存在代号为'%1'的商品!请重新输入!").arg(code), this);
        return false;
    }
    fedtSName->setText(temp.text(QStringLiteral("sName")));
    fedtSNumber->setText(temp.text(QStringLiteral("sNumber")));
    fedtSUnit->setText(temp.text(QStringLiteral("sUnit")));
    // The job's price type decides which catalogue price applies, so the same item can cost
    // differently from job to job.
    QString price = temp.text(books::priceColumnFor(priceType_));
    // An item with no price in this column is offered at 0 instead of an empty text.
    if (price.trimmed().isEmpty()) price = QStringLiteral("0");
    fedtSPrice->setText(price);
    setDecimalQuantity(temp.flag(QStringLiteral("sDecimal")));
    sModifyPrice_ = temp.flag(QStringLiteral("sModifyPrice"));
    priceOverride_.reset();  // another item: its catalogue price stands
    sPress_ = temp.integer(QStringLiteral("sPress"));
    temp.close();
    // The percentage is the item's own: with sPress 50 the box reads "加急(另收50％).".
    chkSPress->setText(QStringLiteral("加急(另收%1％).").arg(sPress_));
    // Set last, once all fields belong to this code. It is kept trimmed because saveLine compares
    // it with the trimmed text.
    lookedUpCode_ = code.trimmed();
    edtBNumber->setFocus();
    // The quantity is selected whole, so the first digit typed replaces the preset 1.
    edtBNumber->selectAll();
    return true;
}

// Enter only moves the focus to "确定", and a second Enter there saves. Returning true consumes the
// key; other keys go on to the control.
bool TfrmAddNewBusinessSec::edtBNumberKeyPress(QKeyEvent& event) {
    if (!ui::isEnter(event)) return false;
    bbtnOK->setFocus();
    return true;
}

void TfrmAddNewBusinessSec::sbtnModifyPriceClick() {
    if (edtSCode->text().trimmed().isEmpty()) return;
    // The item's own flag is passed along, and the result names who allowed the change. An empty
    // result means no approval, and the price stays as it is.
    const auto allowedBy = operators::approvePriceOverride(sModifyPrice_, this);
    if (!allowedBy) return;
    if (auto price = intake::TfrmModifyPrice::ask(fedtSName->text(), fedtSPrice->text())) {
        // Must come before setText, because it is given the price still on show: going from 12 to
        // 10, it receives "12". Nothing is written to the database until the line is saved.
        books::noteOverride(priceOverride_, fedtSPrice->text(), *allowedBy);
        fedtSPrice->setText(*price);
    }
}

// The closing sits in a destructor so that it happens on a normal return and also when saveLine
// throws. A blank quantity closes the dialog with nothing saved and no message.
void TfrmAddNewBusinessSec::bbtnOKClick() {
    // "确定" ends the dialog whatever the save did, as the shop is used to.
    struct CloseAtEnd {
        QDialog* dialog;
        ~CloseAtEnd() { dialog->accept(); }
    } closeAtEnd{this};
    if (!edtBNumber->textValue().trimmed().isEmpty()) saveLine();
}

// Checks run from cheap to costly, and each refusal shows its message and returns before anything
// is written. Only a line that was really appended reaches the callback and the clearing at the
// end.
bool TfrmAddNewBusinessSec::saveLine() {
    auto& ui = Interaction::instance();
    const QString code = edtSCode->text();
    const QString trimmedCode = code.trimmed();
    if (trimmedCode.isEmpty()) {
        ui.information(QStringLiteral("商品代号不能为空,请重新输入!"), this);
        edtSCode->setFocus();
        return false;
    }
    if (!DM->RecIfExist(QStringLiteral("Service"), QStringLiteral("sCode"), trimmedCode)) {
        ui.information(QStringLiteral("不存在代号为'%1'的商品,请重新输入!").arg(code), this);
        edtSCode->setFocus();
        return false;
    }
    // A code typed but never looked up: its name, stock and price are fetched first.
    if (trimmedCode.compare(lookedUpCode_, Qt::CaseInsensitive) != 0 && !edtSCodeEnter())
        return false;
    const QString quantityText = edtBNumber->textValue().trimmed();
    const std::optional<Decimal> quantity = Decimal::parse(quantityText);
    if (!quantity) {
        ui.information(QStringLiteral("数量'%1'不是有效的数字,请重新输入!").arg(quantityText),
                       this);
        edtBNumber->setFocus();
        return false;
    }
    // Only goods counted on the shelf are held against the stock: with 3 shown, a quantity of 4 is
    // refused and 3 goes on. Services skip the check.
    if (stock::isStockItem(trimmedCode)) {
        // The shelf as the lookup showed it; the append checks the stock as it stands now.
        if (stock::quantityOf(fedtSNumber->text()) < *quantity) {
            ui.information(stock::notEnoughStockMessage(), this);
            edtBNumber->setFocus();
            return false;
        }
    }
    // A price that is no number (an override typed as "-").
    const std::optional<Money> price = intake::TfrmModifyPrice::priceValue(fedtSPrice->text());
    if (!price) {
        ui.error(intake::TfrmModifyPrice::invalidPriceMessage(fedtSPrice->text()), this);
        return false;
    }

    NewLine line;
    line.batchCode = batchCode_;
    line.itemCode = code;
    line.itemName = fedtSName->text();
    line.unit = fedtSUnit->text();
    line.quantityText = quantityText;
    line.quantity = *quantity;
    line.price = *price;
    line.express = chkSPress->isChecked();
    line.surchargePercent = sPress_;
    // The memo records who appended the line and on which day, in the form operator:date追加!.
    line.memo = DM->operatorName + QLatin1Char(':') +
                pd::dateText(clock::today()) + QStringLiteral("追加!");
    // A price overridden for the line: its audit row stands or falls with the line.
    line.alongside = [&] {
        // The lambda holds saveLine's locals by reference, so it may run only during the
        // appendJobLine call below and must not be stored beyond it.
        books::recordPriceOverride(*DM, priceOverride_, batchCode_, trimmedCode, fedtSName->text(),
                                   *price);
    };
    AppendResult result;
    try {
        // Only the overflow of price times quantity is turned into a message here. Other errors,
        // such as one from the database, pass through to the guarded click handler.
        result = appendJobLine(*DM, line);
    } catch (const ConversionError&) {
        ui.information(QStringLiteral("单价乘以数量的金额太大,超出允许的范围,请重新输入!"), this);
        edtBNumber->setFocus();
        return false;
    }
    switch (result.outcome) {
    case AppendOutcome::Appended:
        break;
    case AppendOutcome::JobGone:
        // The pickup page tells the operator and lets the serial number go once the dialog
        // has closed.
        return false;
    case AppendOutcome::NotEnoughStock:
        ui.information(stock::notEnoughStockMessage(), this);
        edtBNumber->setFocus();
        return false;
    case AppendOutcome::NotWholePieces:
        ui.information(stock::wholePiecesMessage(), this);
        edtBNumber->setFocus();
        return false;
    }
    // The callback is optional. It gets the total of the whole job, not the amount of this line,
    // and runs only after the append has succeeded.
    if (onLineSaved) onLineSaved(result.jobTotal);

    edtSCode->clear();
    edtSCode->setFocus();
    clearItem();
    return true;
}

}  // namespace pd::pickup
