// The intake page, customer and items: looking up the customer, the items and their pickers,
// saving pending lines, deleting them, and the price and serial-number adjustments.
#include "intake/AcceptPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "books/Pricing.h"
#include "books/Stock.h"
#include "data/DataModule.h"
#include "data/Search.h"
#include "intake/AcceptPageShared.h"
#include "intake/PendingLines.h"
#include "intake/PickupTime.h"
#include "intake/TfrmModifyBatchCode.h"
#include "intake/TfrmModifyPrice.h"
#include "intake/TfrmSelectCustomer.h"
#include "intake/TfrmSelectService.h"
#include "operators/SupervisorCheck.h"
#include "ui/ButtonEdit.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/FlatEdit.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/SpinEdit.h"

namespace pd::intake {

using ui::Interaction;
using ui::guarded;

using namespace acceptpage;

// --------------------------------------------------------------------------------------------
// Customer panel

void AcceptPage::showBatchCodeIfBlank()
{
    // A number already in the field is kept, whether typed or set by the serial-number dialog. A
    // field holding only spaces counts as blank.
    if (edtBBatchCode->text().trimmed().isEmpty()) edtBBatchCode->setText(DM->GetBatchCode());
}

void AcceptPage::edtCCodeEnter() { showBatchCodeIfBlank(); }

void AcceptPage::edtCCodeKeyPress(QChar key)
{
    if (key == kSpace) openCustomerPicker();
    else if (key == kEnter) lookUpCustomer();
}

void AcceptPage::edtCCodeButtonClick() { openCustomerPicker(); }
void AcceptPage::edtCCodeDblClick() { openCustomerPicker(); }

void AcceptPage::lookUpCustomer(bool otherwiseSearch)
{
    const QString code = edtCCode->text();
    if (code.trimmed().isEmpty()) {
        // A walk-in customer.
        edtSCode->setFocus();
        fedtCName->clear();
        fedtCPriceType->clear();
        customerCredit_ = false;
        shownCustomerCode_.clear();
        edtCCode->setStyleSheet(QString());
        return;
    }
    Query& q = DM->Temp;
    q.close();
    q.setSql(QStringLiteral("Select * From Customer Where cCode=:_cCode"));
    q.bindText("_cCode", code);
    q.open();
    if (q.isEmpty()) {
        q.close();
        // No card has that number: the customer may have given a telephone number or the clerk
        // typed the initials of a name. One customer is taken as if the card had been typed;
        // several are offered in the picker.
        if (otherwiseSearch) {
            if (const auto found = search::lookUp(DM->DSDB, search::customerLookups(code))) {
                if (found->codes.size() == 1) {
                    edtCCode->setText(found->codes.first());
                    lookUpCustomer(false);
                } else {
                    openCustomerPicker(&found->search);
                }
                return;
            }
        }
        info(QStringLiteral("没有存在代号为") + quoted(code) + QStringLiteral("的会员客户!请重新输入!"), this);
        return;
    }
    const QString name = q.text("cName");
    const QString priceType = q.text("cPriceType");
    const bool credit = q.flag("cIfChalkItUp");
    const QDate birthday = q.isNull("cBirthday") ? QDate() : q.date("cBirthday");
    q.close();

    fedtCName->setText(name);
    fedtCPriceType->setText(priceType);
    customerCredit_ = credit;
    shownCustomerCode_ = code.trimmed();
    // A credit customer settles monthly: the code shows red so the desk takes no cash.
    edtCCode->setStyleSheet(credit ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    edtSCode->setFocus();
    // A greeting needs no answer: it must not take the item code typed next.
    if (birthday.isValid() && TDM::IfBirthday(birthday))
        Interaction::instance().notice(fedtCName->text() + QStringLiteral(" , 祝你生日快乐!!!"),
                                       fedtCName);
}

bool AcceptPage::customerCodeConfirmed()
{
    const QString typed = edtCCode->text().trimmed();
    // Both sides are trimmed and case is ignored: with "A12" shown, " a12 " passes, while "A13" is
    // refused until Enter has looked it up.
    if (typed.compare(shownCustomerCode_, Qt::CaseInsensitive) == 0) return true;
    // The name, price type and credit shown are another customer's: a job stored now would go
    // to the wrong card.
    info(QStringLiteral("会员卡号") + (typed.isEmpty() ? QString() : quoted(typed))
             + QStringLiteral("与显示的客户不符,请在会员卡号中按回车键确认!"),
         this);
    edtCCode->setFocus();
    return false;
}

void AcceptPage::openCustomerPicker(const search::Search* only)
{
    Query& list = DM->SelectCustomer;
    if (only) {
        only->applyTo(list);
    } else {
        list.close();
        list.setSql(QStringLiteral("Select * From Customer Order By cCode"));
    }
    list.open();
    TfrmSelectCustomer::setReceiver([this](const QString& code) {
        edtCCode->setText(code);
        ui::guard([this] { edtCCodeKeyPress(kEnter); });
    });
    TfrmSelectCustomer::showPicker();
}

// --------------------------------------------------------------------------------------------
// Item panel

void AcceptPage::edtSCodeKeyPress(QChar key)
{
    if (key == kSpace) openItemPicker();
    else if (key == kEnter) lookUpItem();
}

void AcceptPage::edtSCodeButtonClick() { openItemPicker(); }
void AcceptPage::edtSCodeDblClick() { openItemPicker(); }

bool AcceptPage::lookUpItem(bool otherwiseSearch)
{
    const QString code = edtSCode->text();
    if (code.trimmed().isEmpty()) return false;
    Query& q = DM->Temp;
    q.close();
    q.setSql(QStringLiteral("Select * From Service Where sCode=:_sCode"));
    q.bindText("_sCode", code);
    q.open();
    if (q.isEmpty()) {
        q.close();
        // No item has that code: it may be the initials of an item's name (CSJJ for 测试胶卷).
        if (otherwiseSearch) {
            if (const auto found = search::lookUp(DM->DSDB, search::itemLookups(code))) {
                if (found->codes.size() == 1) {
                    edtSCode->setText(found->codes.first());
                    return lookUpItem(false);
                }
                openItemPicker(&found->search);
                return false;
            }
        }
        info(QStringLiteral("没有存在代号为") + quoted(code) + QStringLiteral("的商品!请重新输入!"), this);
        edtSCode->setFocus();
        return false;
    }
    const QString name = q.text("sName");
    const QString stock = q.text("sNumber");
    const QString unit = q.text("sUnit");
    const QString price = q.text(books::priceColumnFor(fedtCPriceType->text()));
    const bool decimal = q.flag("sDecimal");
    const bool free = q.flag("sModifyPrice");
    const qint64 percent = q.integer("sPress");
    q.close();

    fedtSName->setText(name);
    fedtSNumber->setText(stock);
    fedtSUnit->setText(unit);
    fedtSPrice->setText(price.trimmed().isEmpty() ? QStringLiteral("0") : price);
    decimalQuantity_ = decimal;
    freePrice_ = free;
    pressPercent_ = percent;
    priceOverride_.reset();  // another item: its catalogue price stands
    chkSPress->setText(QStringLiteral("加急(另收") + QString::number(percent) + QStringLiteral("％)."));
    lookedUpItemCode_ = code.trimmed();
    edtBNumber->setFocus(Qt::TabFocusReason);
    edtBNumber->selectAll();
    return true;
}

void AcceptPage::openItemPicker(const search::Search* only)
{
    DM->pickerCallerTag = QStringLiteral("MAIN");
    TfrmSelectService::loadList(only, edtSCode->text().trimmed().left(1) + QLatin1Char('%'));
    TfrmSelectService::setReceiver(QStringLiteral("MAIN"), [this](const QString& code) {
        edtSCode->setText(code);
        ui::guard([this] { edtSCodeKeyPress(kEnter); });
    });
    TfrmSelectService::showPicker();
}

void AcceptPage::edtBNumberKeyPress()
{
    // A blank quantity is ignored without a word here, while the button's handler reports it. Both
    // then share SaveToSecTemp().
    if (!edtBNumber->textValue().trimmed().isEmpty()) SaveToSecTemp();
}

void AcceptPage::sbtnSaveToSecTempClick()
{
    if (edtBNumber->textValue().trimmed().isEmpty()) {
        info(QStringLiteral("数量不能为空,请输入!"), this);
        return;
    }
    SaveToSecTemp();
}

void AcceptPage::SaveToSecTemp()
{
    showBatchCodeIfBlank();
    if (!customerCodeConfirmed()) return;
    const QString code = edtSCode->text().trimmed();
    if (code.isEmpty()) {
        info(QStringLiteral("商品代号不能为空,请重新输入!"), this);
        edtSCode->setFocus();
        return;
    }
    if (!DM->RecIfExist(QStringLiteral("Service"), QStringLiteral("sCode"), code)) {
        info(QStringLiteral("不存在代号为") + quoted(code) + QStringLiteral("的商品,请重新输入!"), this);
        edtSCode->setFocus();
        return;
    }
    // A code typed but never looked up: the name, stock and price shown are not its own yet.
    if (code.compare(lookedUpItemCode_, Qt::CaseInsensitive) != 0 && !lookUpItem()) return;
    const QString quantityText = edtBNumber->textValue().trimmed();
    const auto quantity = Decimal::parse(quantityText);
    if (!quantity) {
        info(QStringLiteral("数量") + quoted(quantityText) + QStringLiteral("不是有效的数字,请重新输入!"), this);
        edtBNumber->setFocus();
        return;
    }
    if (stock::isStockItem(code)) {
        // Goods on the shelf go by whole pieces unless the item allows decimals.
        if (!stock::quantityFits(*quantity, decimalQuantity_)) {
            info(stock::wholePiecesMessage(), this);
            edtBNumber->setFocus();
            return;
        }
        // The stock shown must cover this line and the job's other lines of the same item.
        if (stock::quantityOf(fedtSNumber->text()) < pendingQuantityOf(code) + *quantity) {
            info(stock::notEnoughStockMessage(), this);
            edtBNumber->setFocus();
            return;
        }
    }
    const auto price = TfrmModifyPrice::priceValue(fedtSPrice->text());
    if (!price) {
        // An override such as "-" or an empty text: nothing is written.
        Interaction::instance().error(TfrmModifyPrice::invalidPriceMessage(fedtSPrice->text()), this);
        return;
    }
    // The job's first line, or a list that could not be read again after a lost connection: the
    // page first shows what the database holds for this desk, so that the line joins the lines
    // stored before it and the total counts them all.
    if (!DM->BusinessSec_Temp.isOpen()) showStoredPendingLines();
    // Amounts beyond what the books can hold are refused here, before anything is stored, so a
    // total never wraps round into a negative one.
    Money amount, newTotal;
    try {
        amount = books::lineAmount(*price, *quantity, chkSPress->isChecked(), pressPercent_);
    } catch (const ConversionError&) {
        info(QStringLiteral("单价乘以数量的金额太大,超出允许的范围,请重新输入!"), this);
        edtBNumber->setFocus();
        return;
    }
    try {
        newTotal = runningTotal_ + amount;
    } catch (const ConversionError&) {
        info(QStringLiteral("本单的合计金额太大,超出允许的范围,不能再加这条记录!"), this);
        edtBNumber->setFocus();
        return;
    }

    PendingLine line;
    line.batchCode = edtBBatchCode->text();
    line.itemCode = edtSCode->text();
    line.itemName = fedtSName->text();
    line.quantityText = quantityText;
    line.unit = fedtSUnit->text();
    line.price = *price;
    line.express = chkSPress->isChecked();
    line.amount = amount;
    if (priceOverride_) {
        // The line and the override's audit row stand or fall together.
        Database::Transaction transaction(DM->DSDB);
        savePendingLine(*DM, line);
        books::recordPriceOverride(*DM, priceOverride_, edtBBatchCode->text().trimmed(), code,
                                   fedtSName->text(), *price);
        transaction.commit();
    } else {
        savePendingLine(*DM, line);
    }

    runningTotal_ = newTotal;
    showTotal();
    if (cbBGetTime->currentText().isEmpty()) cbBGetTime->setCurrentIndex(0);
    resetItemPanel();
}

Decimal AcceptPage::pendingQuantityOf(const QString& itemCode) const
{
    const Query& pending = DM->BusinessSec_Temp;
    Decimal sum;
    if (!pending.isOpen()) return sum;
    const int codeColumn = pending.fieldIndex(QStringLiteral("sCode"));
    const int numberColumn = pending.fieldIndex(QStringLiteral("bNumber"));
    for (int row = 0; row < pending.recordCount(); ++row)
        if (pending.textAt(row, codeColumn).trimmed().compare(itemCode, Qt::CaseInsensitive) == 0)
            sum = sum + stock::quantityOf(pending.textAt(row, numberColumn));
    return sum;
}

// Returns the panel to the state of no item. Dropping the override keeps one line's special price
// from reaching the next, and clearing lookedUpItemCode_ forces a new lookup even when the same
// code is typed again.
void AcceptPage::resetItemPanel()
{
    edtSCode->clear();
    edtSCode->setFocus();
    fedtSName->clear();
    fedtSNumber->clear();
    fedtSUnit->clear();
    fedtSPrice->clear();
    edtBNumber->setTextValue(QStringLiteral("1"));
    decimalQuantity_ = false;
    freePrice_ = false;
    pressPercent_ = 0;
    priceOverride_.reset();
    chkSPress->setChecked(false);
    chkSPress->setText(QStringLiteral("加急."));
    lookedUpItemCode_.clear();
}

void AcceptPage::showTotal()
{
    edtBSumMoney->setValue(runningTotal_);
    showAmountDue();
}

bool AcceptPage::dxDBGBusinessSecTempKeyDown(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Delete || event.modifiers() != Qt::NoModifier) return false;
    // Delete inside the remark being typed deletes a character, not the line.
    if (QWidget* focus = QApplication::focusWidget();
        focus && dxDBGBusinessSecTemp->view()->viewport()->isAncestorOf(focus))
        return false;
    Query& pending = DM->BusinessSec_Temp;
    if (!pending.isOpen()) {
        // The list could not be read again after a lost connection: the clerk sees the lines
        // first, and chooses the one to delete.
        showStoredPendingLines();
        return true;
    }
    if (pending.isEmpty()) return true;
    if (pending.state() != Query::State::Browse) pending.post();
    const QString question = QStringLiteral("真的要删除表格中商品名称为") + quoted(pending.text("sName"))
                             + QStringLiteral("的记录吗?");
    if (Interaction::instance().message(ui::MsgKind::Information, question, ui::Buttons::YesNo, this)
        != ui::Answer::Yes)
        return true;
    edtBSumMoney->setValue(edtBSumMoney->value() - pending.money("bMoney"));
    pending.deleteRow();

    Query& q = DM->Temp;
    q.close();
    q.setSql(QStringLiteral("Select Sum(bMoney) As SumMoney From BusinessSec_Temp Where bBatchCode=:_bBatchCode "
                            "And bDeskKey=:_bDeskKey"));
    q.bindText("_bBatchCode", edtBBatchCode->text());
    q.bindText("_bDeskKey", DM->deskKey());
    q.open();
    runningTotal_ = q.isEmpty() ? Money::zero() : q.money("SumMoney");
    q.close();
    showTotal();
    return true;
}

// --------------------------------------------------------------------------------------------
// Adjustments

void AcceptPage::sbtnModifyPriceClick()
{
    if (edtSCode->text().trimmed().isEmpty()) return;
    const auto allowedBy = operators::approvePriceOverride(freePrice_, this);
    if (!allowedBy) return;
    if (auto price = TfrmModifyPrice::ask(fedtSName->text(), fedtSPrice->text())) {
        books::noteOverride(priceOverride_, fedtSPrice->text(), *allowedBy);
        fedtSPrice->setText(*price);
    }
}

void AcceptPage::miMidofyBatchCodeClick()
{
    // The dialog moves the pending lines to the new number with it, so none is left behind.
    if (auto code = TfrmModifyBatchCode::change()) edtBBatchCode->setText(*code);
}

}  // namespace pd::intake
