/*
 * Finds an open job, shows its header, lines and amount due, and empties the page again. The three
 * job lists are linked by position alone, so one index stands for the same job in all of them, and
 * whichever list is used, the choice ends in cbBatchCodeChange(), which reads the job from the
 * database. That method sets shownJob_, selectedJobCredit_ and beforePay_, on which the pay state,
 * the money controls, the keys and the reprint depend. A job no longer found is taken out of the
 * lists and the page is reset.
 */
#include "pickup/GetPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>
#include <functional>
#include <optional>

#include "data/Audit.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Log.h"
#include "pickup/GetPageShared.h"
#include "pickup/JobLines.h"
#include "pickup/LineCorrection.h"
#include "pickup/PaymentMode.h"
#include "pickup/ScannedJob.h"
#include "pickup/Settlement.h"
#include "pickup/TfrmAddNewBusinessSec.h"
#include "pickup/TfrmModifyServiceNumber.h"
#include "report/Document.h"
#include "slips/GetReceipt.h"
#include "slips/LackOfReceipt.h"
#include "slips/Reprint.h"
#include "ui/Colors.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/FlatEdit.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/PaymentChoice.h"
#include "ui/ScanDetector.h"
#include "ui/SlipPrinting.h"
#include "ui/SpinEdit.h"

namespace pd::pickup {

using ui::Answer;
using ui::Buttons;
using ui::Interaction;
using ui::MsgKind;
using namespace getpage;

GetPage::GetPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsGetWindow");
    setWindowTitle(QStringLiteral("取件窗"));
    setToolTip(QStringLiteral("取件窗(快捷键F3)"));
    // Creates the controls behind the public pointers, which are null until then, so it comes
    // before anything that could use them.
    buildControls();
    // A slip's barcode read by the scanner finds its job from wherever the focus is on the page.
    new ui::ScanDetector(this, [this](const QString& code) { showScannedJob(*this, code); },
                         DM ? DM->settings.scanKeyInterval : 30);
}

// Defined here, where the two receipt classes are complete; the header only declares them, and
// unique_ptr needs the full type to delete its object.
GetPage::~GetPage() = default;

// ---------------------------------------------------------------------------------------------
// Shell services

bool GetPage::handleCtrlKey(QKeyEvent* event) {
    // Control only has to be among the modifiers, so Ctrl+Shift with one of these letters is taken
    // as well.
    if (!event || !(event->modifiers() & Qt::ControlModifier)) return false;
    switch (event->key()) {
        case Qt::Key_M:
            // A credit customer's job is handed out on account unless the box is ticked by hand.
            if (!selectedJobCredit_) chkAllowGetMoney_->toggle();
            // The key counts as handled even when a credit job leaves the box as it is.
            return true;
        case Qt::Key_P:
            // click() does nothing while the button is disabled, yet the key is still reported as
            // handled.
            bbtnGet->click();
            return true;
        case Qt::Key_G:
            cbP_->setCurrentIndex(0);
            return true;
        case Qt::Key_D:
            cbP_->setCurrentIndex(1);
            return true;
        case Qt::Key_A:
            sbtnAddNewBussinessSec->click();
            return true;
        case Qt::Key_R:
            // This and Ctrl+E call their methods directly instead of through a button, so the
            // guard is put around them here.
            ui::guard([this] { reprintShownJob(); });
            return true;
        case Qt::Key_E:
            ui::guard([this] { correctQuantityFromKeyboard(); });
            return true;
        default:
            return false;
    }
}

void GetPage::focusBatchCode() { cbBatchCode->setFocus(); }

void GetPage::setMemoColumnWidth(int width) {
    dxDBGBusinessSec->setColumnWidth(kMemoColumn, width);
    // Without a horizontal scroll bar the grid must never stay scrolled sideways.
    dxDBGBusinessSec->view()->horizontalScrollBar()->setValue(0);
}

void GetPage::appendOpenJob(const QString& batchCode, const QString& customerCode,
                            const QString& customerName) {
    // All three lists must grow together; an entry missing in one would pair later serial numbers
    // with the wrong customer.
    cbBatchCode->addItem(batchCode);
    fcbCCode->addItem(customerCode);
    fcbCName->addItem(customerName);
}

QString GetPage::shownBatchCode() const {
    if (cbBatchCode->currentIndex() < 0) return QString();
    const QString chosen = cbBatchCode->currentText().trimmed();
    // The list can move on without its job being loaded. With shownJob_ "1001" and the list on
    // "1002" the answer is empty, so nothing is done for a job whose data is not on the page.
    return chosen == shownJob_ ? chosen : QString();
}

void GetPage::makeReceiptsForDataModule() {
    // The slips keep to the data module they were made over, so another DM means new ones.
    // receiptsFor_ is set last: if making either slip throws, the next call builds both again.
    if (receiptsFor_ == DM && qrepGet_) return;
    qrepGet_ = std::make_unique<slips::GetReceipt>(*DM, &DM->BusinessSec);
    qrepLackOf_ = std::make_unique<slips::LackOfReceipt>(*DM, &DM->BusinessSec);
    receiptsFor_ = DM;
}

// The reference holds until the slips are made anew for another data module, so callers should
// fetch it again rather than keep it.
slips::GetReceipt& GetPage::qrepGet() {
    makeReceiptsForDataModule();
    return *qrepGet_;
}

slips::LackOfReceipt& GetPage::qrepLackOf() {
    makeReceiptsForDataModule();
    return *qrepLackOf_;
}

// ---------------------------------------------------------------------------------------------
// Showing a job

void GetPage::cbBatchCodeChange() {
    const int index = cbBatchCode->currentIndex();
    // An index of -1 is passed on too and leaves the customer lists without a choice.
    fcbCCode->setCurrentIndex(index);
    fcbCName->setCurrentIndex(index);

    const QString batchCode = cbBatchCode->currentText();
    Query& temp = DM->Temp;
    temp.close();
    temp.setSql(QStringLiteral("Select * From BusinessMain Where bBatchCode=:_bBatchCode"));
    temp.bindText(QStringLiteral("_bBatchCode"), batchCode);
    temp.open();
    if (temp.isEmpty()) {
        temp.close();
        // Returned meanwhile: the lists learn of it only here, and nothing may be done for it.
        if (index >= 0) {
            // dropStaleJob() resets the page, money controls included, so the last step of this
            // method is skipped.
            dropStaleJob(batchCode);
            return;
        }
    } else {
        fedtAcceptDate->setText(temp.text(QStringLiteral("bAcceptDate")));
        fedtAcceptTime->setText(temp.text(QStringLiteral("bAcceptTime")));
        fedtGetTime->setText(temp.text(QStringLiteral("bGetTime")));
        fedtPriceType->setText(temp.text(QStringLiteral("cPriceType")));
        fedtDiscount->setText(discountText(temp.text(QStringLiteral("cDiscount"))));
        selectedJobCredit_ = temp.flag(QStringLiteral("cIfChalkItUp"));
        setCustomerCodeColor(selectedJobCredit_);
        fedtSumMoney->setText(temp.text(QStringLiteral("bSumMoney")));
        fedtBeforePay->setText(temp.text(QStringLiteral("bBeforePay")));
        fedtOCode->setText(temp.text(QStringLiteral("oCode")));
        fedtMemo->setText(temp.text(QStringLiteral("bMemo")));
        // Read as Money for the arithmetic, apart from the texts shown above, and before temp is
        // closed.
        const Money total = temp.money(QStringLiteral("bSumMoney"));
        beforePay_ = temp.money(QStringLiteral("bBeforePay"));
        temp.close();
        // Trimmed, because shownBatchCode() compares it with the trimmed text of the list.
        shownJob_ = batchCode.trimmed();

        Query& lines = DM->BusinessSec;
        if (dxDBGBusinessSec->query() != &lines) dxDBGBusinessSec->setQuery(&lines);
        // The grid does not follow the query while it is closed and reopened; it catches up once
        // the controls are enabled again.
        lines.disableControls();
        lines.close();
        lines.setSql(QStringLiteral("Select * From BusinessSec Where bBatchCode=:_bBatchCode"));
        lines.bindText(QStringLiteral("_bBatchCode"), batchCode);
        lines.open();
        lines.enableControls();

        // The amount due is the total less what was paid before: 50.00 with 20.00 paid leaves
        // 30.00.
        edtBSumMoney_->setValue(total - beforePay_);
        showPayState(total);
    }
    setMoneyControlsFromCreditFlag();
}

void GetPage::showPayState(Money total) {
    if (shownJob_.isEmpty()) {
        labPayState->clear();
        return;
    }
    // Uses the credit flag and the earlier payment of the job shown, so both must be loaded before
    // this is called.
    const PayStateText pay = payStateOf(selectedJobCredit_, total, beforePay_);
    const char* colour = pay.state == PayState::Paid    ? "rgb(0, 128, 0)"
                         : pay.state == PayState::Owing ? "rgb(200, 0, 0)"
                                                        : "rgb(0, 0, 200)";
    labPayState->setText(pay.words);
    labPayState->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(colour)));
}

void GetPage::reprintShownJob() {
    const QString batchCode = shownBatchCode();
    slips::reprintJobSlip(batchCode, this);
}

void GetPage::fcbCCodeChange() {
    // Only the serial-number list is moved here; the call after it brings the third list into step
    // and loads the job.
    cbBatchCode->setCurrentIndex(fcbCCode->currentIndex());
    cbBatchCodeChange();
}

void GetPage::fcbCNameChange() {
    cbBatchCode->setCurrentIndex(fcbCName->currentIndex());
    cbBatchCodeChange();
}

void GetPage::setCustomerCodeColor(bool credit) {
    QPalette palette = fcbCCode->palette();
    // Windows colours keep red in the lowest byte, so 255 is pure red for a credit customer and 0
    // is black.
    const QColor color = ui::windowsColor(credit ? 255 : 0);
    // Which role paints the text of a combo box depends on the style and on whether it is
    // editable, so all three are set.
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(role, color);
    fcbCCode->setPalette(palette);
}

void GetPage::setMoneyControlsFromCreditFlag() {
    const bool credit = selectedJobCredit_;
    for (QWidget* w : {static_cast<QWidget*>(labGetMoney_), static_cast<QWidget*>(edtGetMoney_),
                       static_cast<QWidget*>(labChange_), static_cast<QWidget*>(edtChange_)})
        w->setEnabled(!credit);
    // A non-credit customer pays now (box checked and locked); a credit customer's job goes on
    // account unless the operator ticks the box.
    chkAllowGetMoney_->setChecked(!credit);
    chkAllowGetMoney_->setEnabled(credit);
}

bool GetPage::cbBatchCodeKeyPress(QKeyEvent& event) {
    // The result tells the caller whether the key was used up; anything but Enter is left to the
    // list.
    if (!ui::isEnter(event)) return false;
    // The cash field is disabled when a credit job is loaded and could not take the focus, so
    // Enter goes straight to the button.
    if (selectedJobCredit_)
        bbtnGet->setFocus();
    else
        edtGetMoney_->setFocus();
    return true;
}

bool GetPage::staffListKeyPress(QComboBox* list, QKeyEvent& event) {
    // Space empties the choice, with Shift held as well; with Ctrl or Alt it is left alone.
    if (event.key() != Qt::Key_Space ||
        (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    list->setCurrentIndex(-1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Emptying the page

void GetPage::removeListEntry(int index) {
    // The range is checked for each list by itself, so -1 or an index past the end removes
    // nothing.
    for (QComboBox* list : {cbBatchCode, fcbCCode, fcbCName})
        if (index >= 0 && index < list->count()) list->removeItem(index);
}

void GetPage::resetPage() {
    setCustomerCodeColor(false);
    for (QComboBox* list : {cbBatchCode, fcbCCode, fcbCName}) list->setCurrentIndex(-1);
    for (ui::FlatEdit* edit : {fedtAcceptDate, fedtAcceptTime, fedtGetTime, fedtPriceType,
                               fedtDiscount, fedtSumMoney, fedtBeforePay, fedtOCode, fedtMemo})
        edit->clear();
    // With shownJob_ empty, shownBatchCode() returns nothing until another job is loaded.
    beforePay_ = Money();
    shownJob_.clear();
    labPayState->clear();
    DM->BusinessSec.close();
    edtBSumMoney_->setValue(Money());
    // Comes before the money fields are set, so anything a change of means fills in is overwritten
    // by the zeros below.
    payMeans_->reset();
    edtGetMoney_->setReadOnly(false);
    edtGetMoney_->setValue(Money());
    edtChange_->setValue(Money());
    cbP_->setCurrentIndex(-1);
    chkAllowGetMoney_->setChecked(false);
    // Undoes the disabling that a credit job leaves behind.
    for (QWidget* w : {static_cast<QWidget*>(labGetMoney_), static_cast<QWidget*>(edtGetMoney_),
                       static_cast<QWidget*>(labChange_), static_cast<QWidget*>(edtChange_)})
        w->setEnabled(true);
}

void GetPage::dropOpenJobs() {
    for (QComboBox* list : {cbBatchCode, fcbCCode, fcbCName}) list->clear();
    resetPage();
}

void GetPage::dropStaleJob(const QString& batchCode) {
    const QString code = batchCode.trimmed();
    // Walks from the end because a removal shifts the entries after it. With matches at 2 and 5,
    // taking out 5 first leaves 2 where it was; repeated entries all go.
    for (int i = cbBatchCode->count() - 1; i >= 0; --i)
        if (cbBatchCode->itemText(i).trimmed() == code) removeListEntry(i);
    // The page is emptied before the message appears, so the stale job is no longer shown behind
    // it.
    resetPage();
    Interaction::instance().warning(staleJobMessage(code), this);
}

}  // namespace pd::pickup
