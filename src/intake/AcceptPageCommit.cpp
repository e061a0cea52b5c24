// The intake page, money and commit: the cash and change, the commit with its receipt, and the
// page made ready for the next customer.
#include "intake/AcceptPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <exception>

#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Log.h"
#include "intake/AcceptPageShared.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"
#include "report/Report.h"
#include "slips/AcceptReceipt.h"
#include "ui/ButtonEdit.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/FlatEdit.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/PaymentChoice.h"
#include "ui/SlipPrinting.h"

namespace pd::intake {

using ui::Interaction;
using ui::guarded;

using namespace acceptpage;

namespace {
const QString kCommitFailed = QStringLiteral("收件未能保存,数据库没有任何改动:");
}  // namespace

// --------------------------------------------------------------------------------------------
// Payment

Money AcceptPage::cashHandedOver() const
{
    const auto cash = edtGetMoney->parsedValue();
    if (!cash) throw ConversionError(quoted(edtGetMoney->text()) + QStringLiteral("不是有效的金额"));
    return *cash;
}

std::optional<Money> AcceptPage::checkedPrepayment()
{
    const auto typed = edtBBeforePay->parsedValue();
    if (!typed)
        throw ConversionError(quoted(edtBBeforePay->text()) + QStringLiteral("不是有效的金额"));
    // A prepayment is money in the hand: taken as shown, to the fen.
    const Money beforePay = ui::roundedToFen(*typed);
    if (!prepaymentWithinTotal(beforePay, runningTotal_)) {
        info(prepaymentOutOfRangeMessage(beforePay, runningTotal_), this);
        focusPrepayment();
        return std::nullopt;
    }
    return beforePay;
}

IntakeJob AcceptPage::moneyShown() const
{
    IntakeJob job;
    job.total = runningTotal_;
    const auto typed = edtBBeforePay->parsedValue();
    if (typed && prepaymentWithinTotal(ui::roundedToFen(*typed), runningTotal_))
        job.beforePay = ui::roundedToFen(*typed);
    job.collectNow = chkAllowGetMoney->isChecked();
    job.creditCustomer = customerCredit_;
    return job;
}

Money AcceptPage::amountDueNow() const { return moneyShown().amountDue(); }

Money AcceptPage::takenNow() const { return moneyShown().takenNow(); }

void AcceptPage::showAmountDue()
{
    edtChange->clearValue();
    edtGetMoney->setPlaceholderText(chkAllowGetMoney->isChecked()
                                        ? QStringLiteral("应收") + amountDueNow().toMask()
                                        : QString());
    followMeans();
}

void AcceptPage::followMeans()
{
    // Only cash is counted into 收银 by the clerk; a split also paid the prepayment.
    if (!chkAllowGetMoney->isChecked()) {
        edtGetMoney->setReadOnly(!payMeans->cashChosen());
        return;
    }
    payMeans->showIn(*edtGetMoney, *edtChange, amountDueNow(), takenNow());
}

void AcceptPage::payMeansChanged() { followMeans(); }

void AcceptPage::openSplitPayment()
{
    if (payMeans->openSplit(takenNow())) {
        followMeans();
        bbtnAccept->setFocus();
    }
}

void AcceptPage::chkAllowGetMoneyClick()
{
    const bool on = chkAllowGetMoney->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(labGetMoney), static_cast<QWidget*>(edtGetMoney),
                       static_cast<QWidget*>(labChange), static_cast<QWidget*>(edtChange)})
        w->setEnabled(on);
    if (on) {
        edtGetMoney->setFocus();
    } else {
        // No money taken, no change to hand back.
        edtGetMoney->clearValue();
    }
    showAmountDue();
}

// The cash is counted as the edits show it, to the fen: 9.999 handed over for an amount due
// shown as ￥10.00 is enough (see ui::cashIsShort). A prepayment already taken is not asked for
// again: the cash covers the total less the prepayment.
void AcceptPage::edtGetMoneyExit()
{
    // On the way to 付款方式 the clerk is choosing how the money comes, not short of cash.
    const QWidget* next = QApplication::focusWidget();
    if (next && payMeans->isAncestorOf(next)) return;
    if (chkAllowGetMoney->isChecked() && payMeans->cashChosen() &&
        ui::cashIsShort(amountDueNow(), cashHandedOver()))
        info(QStringLiteral("金额不足,请重新输入!"), this);
}

void AcceptPage::edtGetMoneyKeyPress(QChar key)
{
    if (key != kEnter) return;
    if (!payMeans->cashChosen()) {
        // Filled in by the means chosen: nothing to count.
        followMeans();
        bbtnAccept->setFocus();
        return;
    }
    const Money cash = cashHandedOver();
    const auto beforePay = checkedPrepayment();
    if (!beforePay) return;
    IntakeJob job;
    job.total = runningTotal_;
    job.beforePay = *beforePay;
    if (ui::cashIsShort(job.amountDue(), cash)) {
        info(QStringLiteral("金额不足,请重新输入!"), this);
        edtGetMoney->setFocus();
        return;
    }
    edtChange->setValue(ui::changeFor(job.amountDue(), cash));
    bbtnAccept->setFocus();
}

bool AcceptPage::cbPKeyDown(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Delete) return false;
    cbP->setCurrentIndex(-1);
    return true;
}

// --------------------------------------------------------------------------------------------
// The commit

void AcceptPage::bbtnAcceptClick()
{
    if (!pendingLinesReady()) return;
    if (!customerCodeConfirmed()) return;
    if (cbBGetTime->currentText().trimmed().isEmpty()) {
        info(QStringLiteral("取件时间不能为空,请选择!"), this);
        cbBGetTime->setFocus();
        return;
    }
    const auto beforePay = checkedPrepayment();
    if (!beforePay) return;
    const bool collectNow = chkAllowGetMoney->isChecked();
    const Money cash = collectNow ? cashHandedOver() : Money::zero();
    IntakeJob job;
    job.total = runningTotal_;
    job.beforePay = *beforePay;
    job.collectNow = collectNow;
    job.creditCustomer = customerCredit_;
    const bool inCash = payMeans->cashChosen();
    if (collectNow && inCash && ui::cashIsShort(job.amountDue(), cash)) {
        info(QStringLiteral("金额不足,请重新输入!"), this);
        edtGetMoney->setFocus();
        return;
    }
    // How the money taken now is paid: the cash counted, another means, or the split.
    std::optional<payment::Payment> paid;
    if (!job.takenNow().isZero()) {
        paid = payMeans->paymentOf(job.takenNow(), job.beforePay + cash);
        if (!paid) {
            payMeans->setFocus();
            return;
        }
        job.means = paid->kept();
    }
    if (!Interaction::instance().ask(ui::MsgKind::Confirmation, QStringLiteral("确定输入完毕,打印清单吗?"), this))
        return;

    const QString batchCode = edtBBatchCode->text().trimmed();
    if (batchCode.isEmpty()) {
        // Without a serial number the job could never be found again.
        info(QStringLiteral("流水号不能为空,请修改流水号!"), this);
        edtBBatchCode->setFocus();
        return;
    }
    job.batchCode = batchCode;
    describeJob(job);

    slips::AcceptReceiptValues slip = slipOf(job, cash, paid, inCash);
    if (collectNow) edtChange->setValue(*slip.change);

    report::Document document;
    const std::optional<IntakeCommitResult> result = commitShownJob(job, slip, document);
    if (result) finishCommittedJob(job, *result, document);
}

bool AcceptPage::pendingLinesReady()
{
    Query& pending = DM->BusinessSec_Temp;
    // A remark still being typed in the grid belongs to the job.
    if (QWidget* focus = QApplication::focusWidget(); focus && dxDBGBusinessSecTemp->isAncestorOf(focus))
        bbtnAccept->setFocus();
    if (pending.isOpen() && pending.state() != Query::State::Browse) pending.post();
    if (!pending.isOpen()) {
        // The list could not be read again after a lost connection: what the database holds for
        // this desk is shown, and the clerk checks it before the job is taken in.
        showStoredPendingLines();
        if (!pending.isEmpty()) {
            info(QStringLiteral("表格已重新显示本收银台保存在数据库中的商品记录,请核对后再按收件!"), this);
            return false;
        }
    }
    if (pending.isEmpty()) {
        info(QStringLiteral("商品列表为空,请输入!"), this);
        edtSCode->setFocus();
        return false;
    }
    return true;
}

void AcceptPage::describeJob(IntakeJob& job) const
{
    job.customerCode = edtCCode->text().trimmed();
    job.customerName = fedtCName->text().trimmed();
    job.priceType = fedtCPriceType->text().trimmed();
    job.pickupTime = cbBGetTime->currentText();
    job.reminder = chkBHint->isChecked();
    job.invoice = cbP->currentText();
    job.cjName = fcbCJ_->currentText();
    job.jfName = fcbJF_->currentText();
    job.dnName = fcbDN_->currentText();
    job.syName = fcbSY_->currentText();
    job.operatorCode = DM->operatorCode;
}

slips::AcceptReceiptValues AcceptPage::slipOf(const IntakeJob& job, Money cash,
                                              const std::optional<payment::Payment>& paid,
                                              bool inCash) const
{
    const bool collectNow = job.collectNow;
    slips::AcceptReceiptValues slip;
    slip.batchCode = job.batchCode;
    slip.customerCode = job.customerCode;
    slip.customerName = job.customerName;
    slip.pickupTime = job.pickupTime;
    slip.total = job.total;
    slip.beforePay = job.beforePay;
    slip.collectNow = collectNow;
    slip.cash = ui::roundedToFen(cash);
    // The rest after a prepayment, on the slip where both were taken.
    if (collectNow && !job.beforePay.isZero()) slip.due = job.amountDue();
    // Worked out again from the cash as it stands now: a change computed for other money, or
    // left from before the box was unticked, must not reach the slip. Only cash gives change.
    slip.change = collectNow ? ui::changeFor(job.amountDue(), cash) : Money::zero();
    if (collectNow && paid && !inCash) {
        slip.cash = (payment::sum(paid->handed) - job.beforePay).roundedToFen();
        slip.change = paid->change();
    }
    if (paid) slip.means = paid->text();
    slip.operatorName = DM->operatorName;
    slip.cjName = job.cjName;
    slip.jfName = job.jfName;
    slip.dnName = job.dnName;
    slip.syName = job.syName;
    return slip;
}

std::optional<IntakeCommitResult> AcceptPage::commitShownJob(const IntakeJob& job,
                                                             slips::AcceptReceiptValues& slip,
                                                             report::Document& document)
{
    // The slip is laid out while the job is written but shown only once it is stored, so a
    // printed number always belongs to a job in the database.
    try {
        return commitIntake(*DM, job, clock::now(), [&](const QString& stored) {
            slip.batchCode = stored;
            document = receipt().layout(slip);
        });
    } catch (const SerialNumberTaken& e) {
        // Set so by hand: the clerk chooses another with the serial-number dialog.
        edtBBatchCode->setText(e.batchCode());
        info(e.message(), this);
        edtBBatchCode->setFocus();
    } catch (const PendingLinesChanged& e) {
        info(e.message(), this);
        showStoredPendingLines();
    } catch (const PrepaymentOutOfRange& e) {
        info(e.message(), this);
        focusPrepayment();
    } catch (const NotEnoughStock& e) {
        // The lines stay on the desk: the clerk corrects the quantity or removes the line.
        info(e.message(), this);
    } catch (const payment::PaymentRefused& e) {
        // A means another desk's supervisor took off the list, or a split for another amount.
        payMeans->refused(e);
    } catch (const std::exception& e) {
        // Nothing of the job was stored; its lines are still on the desk to be committed again.
        ui::showFailure(kCommitFailed, e, this, QStringLiteral("保存收件 %1").arg(job.batchCode));
    }
    return std::nullopt;
}

void AcceptPage::finishCommittedJob(const IntakeJob& job, const IntakeCommitResult& result,
                                    const report::Document& document)
{
    // The job is stored: whatever becomes of its slip, the lists learn of it and the desk is
    // made ready for the next customer (a next job must not add to this one's total).
    std::exception_ptr previewFailed;
    try {
        ui::deliverSlips({document}, takingsOf(job), DM->settings, ui::SlipRecovery::Reprint, this);
    } catch (...) {
        previewFailed = std::current_exception();
    }
    if (result.reminderTime) lbHint->addItem(result.reminderEntry);
    if (!job.collectNow) emit openJobAdded(result.batchCode, edtCCode->text(), fedtCName->text());
    resetAfterCommit();
    if (result.counterMoved)
        info(QStringLiteral("流水号") + quoted(job.batchCode)
                 + QStringLiteral("已被其它收银台使用,这张收件单的流水号是")
                 + quoted(result.batchCode) + QStringLiteral("。"),
             this);
    if (previewFailed) reportReceiptNotShown(result.batchCode, previewFailed);
    info(QStringLiteral("处理完毕,按回车继续!"), this);
}

// The job is stored; only its slip is missing. The clerk is told so (the engine's or the
// preview's own text in the details), not that the commit failed.
void AcceptPage::reportReceiptNotShown(const QString& batchCode, std::exception_ptr failure)
{
    QString detail = QStringLiteral("unknown exception");
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        const ui::FailureText text = ui::failureText(e);
        detail = text.detail.isEmpty() ? text.reason : text.detail;
    } catch (...) {
    }
    log::write(QStringLiteral("显示收件单 %1").arg(batchCode), detail);
    Interaction::instance().message(
        ui::MsgKind::Error,
        QStringLiteral("收件已保存(流水号%1),但收件单未能显示。").arg(quoted(batchCode)),
        ui::Buttons::Ok, this, detail);
}

void AcceptPage::showStoredPendingLines()
{
    // What the database holds for this desk is what the page shows from now on.
    Query& pending = DM->BusinessSec_Temp;
    if (pending.isOpen() && pending.state() != Query::State::Browse) pending.cancel();
    DM->openPendingLines();
    Money total;
    for (int row = 0; row < pending.recordCount(); ++row) {
        pending.setCurrentRow(row);
        total += pending.money("bMoney");
    }
    if (pending.recordCount() > 0) pending.first();
    runningTotal_ = total;
    showTotal();
}

void AcceptPage::resetAfterCommit()
{
    resetForNextJob();
    edtCCode->setFocus();
}

void AcceptPage::dropJobInProgress()
{
    // The pending lines were cleared from the database: neither they nor their total may reach
    // a later commit (its stock and total would come from rows that are gone).
    Query& pending = DM->BusinessSec_Temp;
    if (pending.isOpen()) {
        if (pending.state() != Query::State::Browse) pending.cancel();
        pending.close();
    }
    resetItemPanel();
    resetForNextJob();
}

void AcceptPage::resetForNextJob()
{
    runningTotal_ = Money::zero();
    customerCredit_ = false;
    shownCustomerCode_.clear();
    edtCCode->clear();
    edtCCode->setStyleSheet(QString());
    fedtCName->clear();
    fedtCPriceType->clear();
    cbBGetTime->setCurrentIndex(-1);
    edtBSumMoney->clearValue();
    edtBBeforePay->clearValue();
    chkBHint->setChecked(false);
    chkAllowGetMoney->setChecked(false);
    payMeans->reset();
    edtGetMoney->clearValue();
    edtChange->clearValue();
    cbP->setCurrentIndex(-1);
    // The next number last: should the database not answer now, the page is reset all the
    // same, and the number is shown when the customer code is next entered.
    edtBBatchCode->clear();
    try {
        showBatchCodeIfBlank();
    } catch (const std::exception&) {
    }
}

}  // namespace pd::intake
