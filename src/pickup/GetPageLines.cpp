// Correcting a quantity and appending a line on the pickup page.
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

#include "books/Stock.h"
#include "data/Audit.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Log.h"
#include "pickup/GetPageShared.h"
#include "pickup/JobLines.h"
#include "pickup/LineCorrection.h"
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
// Correcting a quantity

void GetPage::dxDBGBusinessSecDblClick() {
    // Double click, Enter in the grid and Ctrl+E all come through here and pass for a click on the
    // quantity header, so there is one path for corrections.
    dxDBGBusinessSecColumnClick(dxDBGBusinessSec->columnIndex(kQuantityColumn));
}

// Corrects the query's current line: asks for the new quantity, lets correctLineQuantity() store
// it, then reads the lines again and shows the new total. Each early return before that call
// leaves the stored job as it was.
void GetPage::dxDBGBusinessSecColumnClick(int column) {
    // Clicks on other headers do nothing. The negative test comes first so that a negative result
    // of columnIndex() can't match itself.
    if (column < 0 || column != dxDBGBusinessSec->columnIndex(kQuantityColumn)) return;
    Query& lines = DM->BusinessSec;
    if (!lines.isOpen() || lines.isEmpty() || lines.currentRow() < 0) return;
    const QString batchCode = shownBatchCode();
    if (batchCode.isEmpty()) return;
    // Another desk may have closed the job since it was shown. It is asked before the dialog
    // opens, and JobGone below covers a job that goes while the dialog is open.
    if (!isOpenJob(*DM, batchCode)) {
        dropStaleJob(batchCode);
        return;
    }

    auto& dialog = ui::forms::get<TfrmModifyServiceNumber>();
    const QString quantityNow = lines.text(QStringLiteral("bNumber"));
    dialog.labModify->setText(QStringLiteral("名称:") + lines.text(QStringLiteral("sName")) +
                              QStringLiteral("  数量: ") + quantityNow +
                              lines.text(QStringLiteral("sUnit")));
    dialog.labNumber->setText(quantityNow);
    dialog.edtNewNumber->setTextValue(quantityNow);
    if (Interaction::instance().execModal(dialog) != QDialog::Accepted) return;

    QString quantityText = dialog.edtNewNumber->textValue().trimmed();
    // An emptied field counts as 0, so the line is corrected to nothing and the grid then colours
    // it.
    if (quantityText.isEmpty()) quantityText = QStringLiteral("0");
    const std::optional<Decimal> quantity = Decimal::parse(quantityText);
    if (!quantity) {
        Interaction::instance().information(
            QStringLiteral("数量'%1'不是有效的数字,请重新输入!").arg(quantityText), this);
        return;
    }

    // Besides the new quantity the correction carries the quantity and money shown on the page,
    // the basis for telling that the line was changed elsewhere meanwhile.
    LineCorrection correction;
    correction.batchCode = batchCode;
    correction.lineKey = lines.integer(QStringLiteral("_index"));
    correction.itemCode = lines.text(QStringLiteral("sCode"));
    correction.itemName = lines.text(QStringLiteral("sName"));
    correction.quantityShown = quantityNow;
    correction.moneyShown = lines.money(QStringLiteral("bMoney"));
    correction.newQuantity = *quantity;
    CorrectionResult result;
    // Only a product of price and quantity that is out of range is answered here; other exceptions
    // go on to the guard around the handler.
    try {
        result = correctLineQuantity(*DM, correction);
    } catch (const ConversionError&) {
        Interaction::instance().information(
            QStringLiteral("单价乘以数量的金额太大,超出允许的范围,请重新输入!"), this);
        return;
    }
    // Every outcome but Corrected returns from within the switch, so the refresh below runs only
    // after a stored correction.
    switch (result.outcome) {
    case CorrectionOutcome::Corrected:
        break;
    case CorrectionOutcome::JobGone:
        dropStaleJob(batchCode);
        return;
    case CorrectionOutcome::LineChanged:
        Interaction::instance().information(lineChangedMessage(), this);
        cbBatchCodeChange();  // the job as it is stored now
        return;
    case CorrectionOutcome::NotEnoughStock:
        Interaction::instance().information(stock::notEnoughStockMessage(), this);
        return;
    case CorrectionOutcome::NotWholePieces:
        Interaction::instance().information(stock::wholePiecesMessage(), this);
        return;
    }
    // The row is noted before refresh() reads the lines anew. It is put back only if it still
    // exists: row 4 of a list that now has 4 lines is out of range and is left alone.
    const int row = lines.currentRow();
    lines.disableControls();
    lines.refresh();
    if (row >= 0 && row < lines.recordCount()) lines.setCurrentRow(row);
    lines.enableControls();
    showJobTotal(result.jobTotal);
}

void GetPage::showJobTotal(Money total) {
    // The text is also data: settlementShown() and layoutSlips() read the job total back out of
    // this field.
    fedtSumMoney->setText(total.toPlainText());
    // The amount due is the total less the prepayment: 120 with 50 paid before leaves 70. A total
    // corrected below the prepayment gives a negative amount.
    edtBSumMoney_->setValue(total - beforePay_);
    showPayState(total);
    // Comes after the amount due is set, because followMeans() reads it to fill in the money
    // received.
    followMeans();
}

// With several lines the first call only moves the focus to the grid, on the first line if none is
// current; a second call, or Enter there, opens the dialog for the line chosen.
void GetPage::correctQuantityFromKeyboard() {
    Query& lines = DM->BusinessSec;
    if (shownBatchCode().isEmpty() || !lines.isOpen() || lines.isEmpty()) return;
    QTableView* view = dxDBGBusinessSec->view();
    // A job of one line has nothing to choose; otherwise the arrows choose the line first.
    if (!view->hasFocus() && lines.recordCount() > 1) {
        if (dxDBGBusinessSec->currentRow() < 0) dxDBGBusinessSec->setCurrentRow(0);
        view->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    dxDBGBusinessSecDblClick();
}

// ---------------------------------------------------------------------------------------------
// Appending a line

void GetPage::sbtnAddNewBussinessSecClick() {
    const QString batchCode = shownBatchCode();
    if (batchCode.isEmpty()) return;
    if (!isOpenJob(*DM, batchCode)) {
        dropStaleJob(batchCode);
        return;
    }
    auto& dialog = ui::forms::get<TfrmAddNewBusinessSec>();
    dialog.prepare(batchCode, fedtPriceType->text().trimmed());
    // Called while the dialog is still open, so the page behind it already shows the new line and
    // total.
    dialog.onLineSaved = [this](Money total) { lineAppended(total); };
    Interaction::instance().execModal(dialog);
    // The dialog is not owned by this method, so the callback holding the page's pointer is taken
    // out again once the dialog closes.
    dialog.onLineSaved = nullptr;
    // Returned while the dialog was open: the dialog saved nothing, the page says why.
    if (!isOpenJob(*DM, batchCode)) dropStaleJob(batchCode);
}

void GetPage::lineAppended(Money newTotal) {
    // The total comes from the dialog and not from the grid's lines, so it can be shown before
    // they are read again.
    showJobTotal(newTotal);
    Query& lines = DM->BusinessSec;
    lines.disableControls();
    lines.refresh();
    lines.enableControls();
}

}  // namespace pd::pickup
