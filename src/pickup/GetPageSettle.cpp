// Settling the job shown on the pickup page, and emptying the page afterwards.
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

// ---------------------------------------------------------------------------------------------
// Taking the money

void GetPage::chkAllowGetMoney_Click() {
    const bool on = chkAllowGetMoney_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(labGetMoney_), static_cast<QWidget*>(edtGetMoney_),
                       static_cast<QWidget*>(labChange_), static_cast<QWidget*>(edtChange_)})
        w->setEnabled(on);
    if (!on) {
        // No money taken, no change to hand back.
        edtGetMoney_->clearValue();
        edtChange_->clearValue();
    }
    followMeans();
}

void GetPage::followMeans() {
    // Only cash is counted into 收银 by the clerk.
    if (!chkAllowGetMoney_->isChecked()) {
        edtGetMoney_->setReadOnly(!payMeans_->cashChosen());
        return;
    }
    payMeans_->showIn(*edtGetMoney_, *edtChange_, edtBSumMoney_->value());
}

Money GetPage::receivedShown() const {
    if (payMeans_->isSplit()) return payment::sum(payMeans_->splitParts());
    if (!payMeans_->cashChosen()) return edtBSumMoney_->value();
    return edtGetMoney_->value();
}

void GetPage::payMeansChanged() { followMeans(); }

void GetPage::openSplitPayment() {
    const Money due = chkAllowGetMoney_->isChecked() && !shownBatchCode().isEmpty()
                          ? edtBSumMoney_->value()
                          : Money();
    if (payMeans_->openSplit(due)) {
        followMeans();
        bbtnGet->setFocus();
    }
}

// Cash is counted as the edits show it, to the fen: a due of 0.6249 shows ￥0.62, and 0.62 is
// enough; the change is what was received less the due as shown.
bool GetPage::edtGetMoney_KeyPress(QKeyEvent& event) {
    if (!ui::isEnter(event)) return false;
    if (!payMeans_->cashChosen()) {
        // Filled in by the means chosen: nothing to count.
        followMeans();
        bbtnGet->setFocus();
        return true;
    }
    const Money due = edtBSumMoney_->value();
    const Money received = edtGetMoney_->value();
    if (ui::cashIsShort(due, received)) {
        Interaction::instance().information(QStringLiteral("金额不足,请重新输入!"), this);
        edtGetMoney_->setFocus();
    } else {
        edtChange_->setValue(ui::changeFor(due, received));
        bbtnGet->setFocus();
    }
    return true;
}

bool GetPage::cbP_KeyDown(QKeyEvent& event) {
    if (event.key() != Qt::Key_Delete) return false;
    cbP_->setCurrentIndex(-1);
    return true;
}

void GetPage::bbtnGetClick() {
    const int index = cbBatchCode->currentIndex();
    // Only the job whose header and lines are on the page can be settled.
    if (index < 0 || shownBatchCode().isEmpty()) {
        Interaction::instance().information(QStringLiteral("请选择流水号!"), this);
        cbBatchCode->setFocus();
        return;
    }
    if (!isOpenJob(*DM, shownBatchCode())) {
        dropStaleJob(shownBatchCode());
        return;
    }
    bool leftOwing = false;
    if (!choosePayment(leftOwing)) return;
    // How the amount due is paid, when it is paid now.
    std::optional<payment::Payment> paid;
    if (chkAllowGetMoney_->isChecked() && !leftOwing) {
        paid = payMeans_->paymentOf(edtBSumMoney_->value(), receivedShown());
        if (!paid) {
            payMeans_->setFocus();
            return;
        }
    }

    const QString batchCode = shownBatchCode();
    // The slips are laid out now, from the lines as they stand, and shown once the job is
    // safely archived: a printed slip always belongs to a stored pickup.
    const PickupSlips slips = layoutSlips(leftOwing, paid);
    const Settlement settlement = settlementShown(leftOwing, paid);
    if (!settle(settlement)) return;
    finishSettlement(index, batchCode, slips, takingsOf(settlement));
}

bool GetPage::choosePayment(bool& leftOwing) {
    auto& ui = Interaction::instance();
    switch (paymentModeFor(selectedJobCredit_, chkAllowGetMoney_->isChecked(),
                           edtBSumMoney_->value(), receivedShown())) {
        case PaymentMode::Collect:
        case PaymentMode::OnAccount:
            return true;
        case PaymentMode::AskLeaveOwing:
            // Only 否 itself books the job as owing: Enter, Esc or the close box go back to the
            // cash, as 是 does.
            if (ui.message(MsgKind::Information,
                           QStringLiteral("金额不足,请重新输入!(选择\"No\"则作欠款处理(不能先付一部分))"),
                           Buttons::YesNoEscCancels, this) != Answer::No) {
                edtGetMoney_->setFocus();
                return false;
            }
            edtGetMoney_->setValue(Money());
            chkAllowGetMoney_->setChecked(false);
            leftOwing = true;
            return true;
        case PaymentMode::ShortOnCredit:
            ui.information(QStringLiteral("金额不足,请重新输入!"), this);
            edtGetMoney_->setFocus();
            return false;
    }
    return false;
}

GetPage::PickupSlips GetPage::layoutSlips(bool leftOwing,
                                          const std::optional<payment::Payment>& paid) {
    PickupSlips slips;
    const QString batchCode = shownBatchCode();
    const Money due = edtBSumMoney_->value();
    const bool collectNow = chkAllowGetMoney_->isChecked();
    if (Interaction::instance().message(MsgKind::Information, QStringLiteral("是否打印单据?"),
                                        Buttons::YesNo, this) == Answer::Yes) {
        slips::GetReceiptValues v;
        v.batchCode = batchCode;
        v.customerCode = fcbCCode->currentText().trimmed();
        v.customerName = fcbCName->currentText().trimmed();
        v.acceptDate = fedtAcceptDate->text();
        v.acceptTime = fedtAcceptTime->text();
        v.total = moneyOfText(fedtSumMoney->text());
        v.beforePayText = fedtBeforePay->text();
        v.beforePay = beforePay_;
        v.amountDue = due;
        v.collectNow = collectNow;
        v.received = edtGetMoney_->shownValue();
        // Worked out again from the money as it stands now, never a change left from before.
        v.change = collectNow ? ui::changeFor(due, edtGetMoney_->value()) : Money();
        if (paid) {
            v.received = payment::sum(paid->handed).roundedToFen();
            v.change = paid->change();
            v.means = paid->text();
        }
        v.operatorName = DM->operatorName;
        slips.pickup = qrepGet().layout(v);
    }
    if (leftOwing) {
        slips::LackOfReceiptValues v;
        v.batchCode = batchCode;
        v.customerCode = fcbCCode->currentText();
        v.customerName = fcbCName->currentText();
        v.acceptDate = fedtAcceptDate->text();
        v.acceptTime = fedtAcceptTime->text();
        v.amountDue = due;
        v.operatorCode = DM->operatorCode;
        slips.unpaid = qrepLackOf().layout(v);
    }
    return slips;
}

Settlement GetPage::settlementShown(bool leftOwing,
                                   const std::optional<payment::Payment>& paid) const {
    const bool collectNow = chkAllowGetMoney_->isChecked();
    const Money due = edtBSumMoney_->value();
    Settlement s;
    s.batchCode = shownBatchCode();
    s.customerCode = fcbCCode->currentText().trimmed();
    s.operatorCode = DM->operatorCode;
    s.pickedUpAt = clock::now();
    s.pay = collectNow ? due : Money();
    s.amountDue = due;
    s.jobTotal = moneyOfText(fedtSumMoney->text());
    s.invoiceN = cbP_->currentIndex() == 0;
    s.invoiceA = cbP_->currentIndex() == 1;
    s.cjname = fcbCJ->currentText();
    s.jfname = fcbJF->currentText();
    s.dnname = fcbDN->currentText();
    s.syname = fcbSY->currentText();
    s.leftOwing = leftOwing;
    s.beforePayShown = beforePay_;
    s.creditShown = selectedJobCredit_;
    s.linesShown = DM->BusinessSec.isOpen() ? DM->BusinessSec.recordCount() : 0;
    s.onAccount = !collectNow && !leftOwing;
    if (paid) s.means = paid->kept();
    return s;
}

bool GetPage::settle(const Settlement& s) {
    SettleOutcome outcome;
    try {
        outcome = settleJob(*DM, s);
    } catch (const payment::PaymentRefused& e) {
        // A means another desk's supervisor took off the list, or a split for another amount.
        payMeans_->refused(e);
        return false;
    } catch (const std::exception& e) {
        ui::showFailure(
            QStringLiteral("取件处理失败,流水号'%1'的收件记录未作任何改动:").arg(s.batchCode), e,
            this, QStringLiteral("取件结算 %1").arg(s.batchCode));
        return false;
    }
    switch (outcome) {
        case SettleOutcome::Settled:
            return true;
        case SettleOutcome::NotOpen:
            dropStaleJob(s.batchCode);
            return false;
        case SettleOutcome::Changed:
            Interaction::instance().information(
                QStringLiteral("流水号'%1'的收件已在其它收银台改动,已重新显示,请核对金额后再取件!")
                    .arg(s.batchCode),
                this);
            cbBatchCodeChange();  // the job as it is stored now
            return false;
    }
    return false;
}

void GetPage::finishSettlement(int index, const QString& batchCode, const PickupSlips& slips,
                               const Takings& takings) {
    auto& ui = Interaction::instance();
    // The job is archived now: the page lets it go even if a preview fails, and the clerk is
    // told that only the slip is missing.
    QString previewFailure;
    try {
        QList<report::Document> printed;
        if (slips.pickup) printed << *slips.pickup;
        if (slips.unpaid) printed << *slips.unpaid;
        pd::ui::deliverSlips(printed, takings, DM->settings, pd::ui::SlipRecovery::Reprint, this);
    } catch (const std::exception& e) {
        const ui::FailureText text = ui::failureText(e);
        previewFailure = text.detail.isEmpty() ? text.reason : text.detail;
    } catch (...) {
        previewFailure = QStringLiteral("unknown exception");
    }
    emit jobSettled(batchCode);
    removeListEntry(index);
    resetPage();
    if (!previewFailure.isEmpty()) {
        log::write(QStringLiteral("显示取件单据 %1").arg(batchCode), previewFailure);
        ui.message(MsgKind::Error,
                   QStringLiteral("取件已处理(流水号'%1'),但单据未能显示。").arg(batchCode),
                   Buttons::Ok, this, previewFailure);
    }
    ui.information(QStringLiteral("处理完毕！"), this);
}

}  // namespace pd::pickup
