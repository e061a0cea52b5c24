/*
 * Takes the money still owed on a collected job: the clerk picks a row of the arrears list, enters
 * what was received and confirms. openWindow binds the DataModule's ReturnMoney query, runs the
 * window modally and lets the query go in FormClose. A row change or a reset goes to showOwed and
 * on to followMeans, which keeps the received and change fields in step with the means chosen. The
 * debt is used in two forms: rounded to the fen for display and cash checks, unrounded for the
 * split and for the Repayment that bbtnOKClick passes to repay.
 */
#include "accounts/TfrmReturnMoney.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/JobColumns.h"
#include "accounts/ListTotals.h"
#include "accounts/ReopenList.h"
#include "accounts/Repayment.h"
#include "accounts/WindowParts.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbEdits.h"
#include "ui/DbGrid.h"
#include "ui/DialogFrame.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/PaymentChoice.h"
#include "ui/SlipPrinting.h"

namespace pd::accounts {

using ui::Interaction;

namespace {

// For fields that mirror the current row. They are read-only because bbtnOKClick takes the serial
// and customer numbers from them.
ui::DbEdit* makeShownEdit(QWidget* parent, const char* objectName) {
    auto* edit = new ui::DbEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

TfrmReturnMoney::TfrmReturnMoney(QWidget* parent) : QDialog(parent) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmReturnMoney"), QStringLiteral("还款处理"));
    auto* top = new QVBoxLayout(this);

    auto* pnlFind = new QWidget(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* fields = new QGridLayout(pnlFind);
    labBatchCode = makeLabel(pnlFind, "labBatchCode", QStringLiteral("流水号:"));
    dbedtBBatchCode = makeShownEdit(pnlFind, "dbedtBBatchCode");
    labCCode = makeLabel(pnlFind, "labCCode", QStringLiteral("会员号:"));
    dbedtCCode = makeShownEdit(pnlFind, "dbedtCCode");
    labArrearage = makeLabel(pnlFind, "labArrearage", QStringLiteral("欠款:"));
    edtArrearage = makeMoneyEdit(pnlFind, "edtArrearage", true);
    labGetMoney = makeLabel(pnlFind, "labGetMoney", QStringLiteral("收银:"));
    edtGetMoney = makeMoneyEdit(pnlFind, "edtGetMoney", false);
    labChange = makeLabel(pnlFind, "labChange", QStringLiteral("找零:"));
    edtChange = makeMoneyEdit(pnlFind, "edtChange", true);
    payMeans = new ui::PaymentChoice(pnlFind);
    cbP = new QComboBox(pnlFind);
    cbP->setObjectName(QStringLiteral("cbP"));
    cbP->addItems({QStringLiteral("1"), QStringLiteral("2")});
    // A combo box selects its first item when items are added to an empty one, so the selection is
    // cleared after addItems. With -1 neither invoice flag is set in bbtnOKClick.
    cbP->setCurrentIndex(-1);
    labBatchCode->setBuddy(dbedtBBatchCode);
    labCCode->setBuddy(dbedtCCode);
    labGetMoney->setBuddy(edtGetMoney);

    fields->addWidget(labBatchCode, 0, 0, Qt::AlignRight);
    fields->addWidget(dbedtBBatchCode, 0, 1);
    fields->addWidget(labCCode, 0, 2, Qt::AlignRight);
    fields->addWidget(dbedtCCode, 0, 3);
    fields->addWidget(labArrearage, 0, 4, Qt::AlignRight);
    fields->addWidget(edtArrearage, 0, 5);
    fields->addWidget(labGetMoney, 1, 0, Qt::AlignRight);
    fields->addWidget(edtGetMoney, 1, 1);
    fields->addWidget(labChange, 1, 2, Qt::AlignRight);
    fields->addWidget(edtChange, 1, 3);
    fields->addWidget(payMeans, 1, 4);
    fields->addWidget(cbP, 1, 5);
    top->addWidget(pnlFind);

    dxdbgBusinessMainBAK = makeJobGrid(this, "dxdbgBusinessMainBAK", archivedJobColumns());
    dxdbgBusinessMainBAK->setMinimumSize(860, 360);
    top->addWidget(dxdbgBusinessMainBAK, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bbtnOK = makeButton(this, "bbtnOK", QStringLiteral("确定"));
    bbtnClose = makeButton(this, "bbtnClose", QStringLiteral("退出"));
    buttons->addWidget(bbtnOK);
    buttons->addWidget(bbtnClose);
    top->addLayout(buttons);

    // The money received comes right after "确定" in the tab order.
    setTabOrder(bbtnOK, edtGetMoney);
    setTabOrder(edtGetMoney, payMeans->cbMeans);
    setTabOrder(payMeans->cbMeans, cbP);
    setTabOrder(cbP, dxdbgBusinessMainBAK);
    setTabOrder(dxdbgBusinessMainBAK, bbtnClose);

    // Enter belongs to the money received; "确定" is pressed by Enter once it has the focus.
    ui::setupDialogButtons(*this, nullptr);
    // Enter in this field checks the amount and works out the change instead of pressing a button.
    ui::KeyHandler::install(edtGetMoney, [this](QKeyEvent& e) { return edtGetMoneyKeyPress(e); });
    // Another means changes what belongs in the received and change fields, so they are worked out
    // again at once.
    connect(payMeans, &ui::PaymentChoice::changed, this, ui::guarded([this] { followMeans(); }));
    connect(payMeans, &ui::PaymentChoice::splitAsked, this,
            ui::guarded([this] { openSplitPayment(); }));
    connect(payMeans, &ui::PaymentChoice::moveOn, this, [this] { bbtnOK->setFocus(); });
    connect(bbtnOK, &QPushButton::clicked, this, ui::guarded([this] { bbtnOKClick(); }));
    connect(bbtnClose, &QPushButton::clicked, this, ui::guarded([this] { bbtnCloseClick(); }));
}

// Needed when the window goes while still bound; after FormClose the grid has no query and
// unbindList returns at once.
TfrmReturnMoney::~TfrmReturnMoney() { unbindList(); }

void TfrmReturnMoney::openWindow() {
    auto& window = ui::forms::get<TfrmReturnMoney>();
    window.openList();
    // A guard object, so FormClose also runs when execModal leaves by an exception.
    struct CloseWhenDone {
        TfrmReturnMoney& window;
        ~CloseWhenDone() { window.FormClose(); }
    } closeWhenDone{window};
    window.edtGetMoney->setFocus();
    Interaction::instance().execModal(window);
}

// Already bound means already connected; going on would connect showOwed a second time. The two
// fields are tied to the same query as the grid, so the three follow one current row.
void TfrmReturnMoney::bindList() {
    Query& list = DM->ReturnMoney;
    if (dxdbgBusinessMainBAK->query() == &list) return;
    dxdbgBusinessMainBAK->setQuery(&list);
    dbedtBBatchCode->setField(&list, QStringLiteral("bBatchCode"));
    dbedtCCode->setField(&list, QStringLiteral("cCode"));
    connect(&list, &Query::currentRowChanged, this, ui::guarded([this] { showOwed(); }));
    connect(&list, &Query::layoutReset, this, ui::guarded([this] { showOwed(); }));
}

// Takes the query from the grid and not from DM, so the destructor can call it without touching
// DM. Disconnecting comes first, so that letting go of the fields cannot run showOwed.
void TfrmReturnMoney::unbindList() {
    Query* list = dxdbgBusinessMainBAK->query();
    if (!list) return;
    disconnect(list, nullptr, this, nullptr);
    dxdbgBusinessMainBAK->setQuery(nullptr);
    dbedtBBatchCode->setField(nullptr, QString());
    dbedtCCode->setField(nullptr, QString());
}

// Binds before reading, so that the signals of the fresh list already reach showOwed.
void TfrmReturnMoney::openList() {
    bindList();
    rereadList();
}

void TfrmReturnMoney::rereadList() {
    reopenList(DM->ReturnMoney, QString::fromUtf8(kArrearsListSql));
}

// Clears the payment so that the next opening does not start with the last customer's money or
// invoice choice. The list is unbound before it is closed, and the debt is cleared last, when no
// list signal can fill it again.
void TfrmReturnMoney::FormClose() {
    payMeans->reset();
    edtGetMoney->setValue(Money());
    edtChange->setValue(Money());
    cbP->setCurrentIndex(-1);
    unbindList();
    if (DM) DM->ReturnMoney.close();
    edtArrearage->setValue(Money());
}

// Zero without a list or a current row. Rounding matters to the checks: a debt of 12.344 counts as
// 12.34, so 12.34 received is enough, while a comparison with the unrounded debt would call it
// short.
Money TfrmReturnMoney::owedShown() const {
    Query* list = dxdbgBusinessMainBAK->query();
    if (!list || !list->isOpen() || list->currentRow() < 0) return Money();
    return owedBy(*list).roundedToFen();  // as the desk counts cash, and "￥0.00" shows it
}

void TfrmReturnMoney::showOwed() {
    edtArrearage->setValue(owedShown());
    followMeans();
}

// Passes both edits by reference, so the payment choice can write the received and change amounts
// itself.
void TfrmReturnMoney::followMeans() { payMeans->showIn(*edtGetMoney, *edtChange, owedShown()); }

// Splits the unrounded debt, the same amount bbtnOKClick later gives to paymentOf; the rounded one
// could differ from it by part of a fen. The fields are refreshed only after openSplit returns
// true.
void TfrmReturnMoney::openSplitPayment() {
    Query* list = dxdbgBusinessMainBAK->query();
    const Money owed = list && list->isOpen() && list->currentRow() >= 0 ? owedBy(*list) : Money();
    if (payMeans->openSplit(owed)) {
        followMeans();
        bbtnOK->setFocus();
    }
}

// Returns true for Enter, which is dealt with here, and false for other keys. In cash, 50 received
// for a debt of 35 sets the change to 15 and moves to "确定"; 30 brings the message and stays in the
// field; exactly 35 passes with no change.
bool TfrmReturnMoney::edtGetMoneyKeyPress(QKeyEvent& event) {
    if (!ui::isEnter(event)) return false;
    if (!payMeans->cashChosen()) {
        // Filled in by the means chosen: nothing to count.
        followMeans();
        bbtnOK->setFocus();
        return true;
    }
    const Money owed = owedShown();
    const Money received = edtGetMoney->value();
    if (owed > received) {
        Interaction::instance().information(QStringLiteral("金额不足,请重新输入!"), this);
        edtGetMoney->setFocus();
    } else {
        edtChange->setValue(received - owed);
        bbtnOK->setFocus();
    }
    return true;
}

// Checks the row and the money, builds the Repayment and has repay store it. A return before the
// call leaves the stored debt untouched.
void TfrmReturnMoney::bbtnOKClick() {
    auto& ui = Interaction::instance();
    Query& list = DM->ReturnMoney;
    if (!list.isOpen() || list.currentRow() < 0) {
        ui.information(QStringLiteral("没有需要还款的记录!"), this);
        return;
    }
    const Money owed = owedShown();
    // Checked again here because "确定" can be clicked without Enter ever being pressed in the money
    // field. It applies to cash alone, since other means fill in the amount themselves.
    if (payMeans->cashChosen() && owed > edtGetMoney->value()) {
        ui.information(QStringLiteral("金额不足,请重新输入!"), this);
        edtGetMoney->setFocus();
        return;
    }
    // The first amount is the debt unrounded, the second what was received, for example 35 and 50.
    const std::optional<payment::Payment> paid =
        payMeans->paymentOf(owedBy(list), edtGetMoney->value());
    if (!paid) {
        payMeans->setFocus();
        return;
    }

    // Filled from the current row before any reread, so r stays with this job when the list moves.
    // The debt goes in unrounded, which lets repay report that it was changed elsewhere.
    Repayment r;
    r.batchCode = dbedtBBatchCode->text();
    r.customerCode = dbedtCCode->text().trimmed();
    r.owed = owedBy(list);
    r.operatorCode = DM->operatorCode;
    r.repaidAt = clock::now();
    // The first entry sets invoiceN, the second invoiceA, and no selection leaves both false; they
    // are never true together.
    r.invoiceN = cbP->currentIndex() == 0;
    r.invoiceA = cbP->currentIndex() == 1;
    r.means = paid->kept();

    RepaymentOutcome outcome;
    // Both handlers return before the fields are cleared, so the clerk can correct the payment or
    // try again without starting over.
    try {
        outcome = repay(*DM, r);
    } catch (const payment::PaymentRefused& e) {
        // A means another desk's supervisor took off the list, or a split for another amount.
        payMeans->refused(e);
        return;
    } catch (const DbError& e) {
        ui::showFailure(QStringLiteral("还款处理失败,流水号'%1'的记录未作任何改动。").arg(r.batchCode),
                        e, this, QStringLiteral("还款处理 %1").arg(r.batchCode));
        return;
    }
    if (outcome != RepaymentOutcome::Repaid) {
        ui.information(
            outcome == RepaymentOutcome::NotOwing
                ? QStringLiteral("流水号'%1'的欠款已在别处处理,未作任何改动!").arg(r.batchCode)
                : QStringLiteral("流水号'%1'的欠款金额已在别处改动,未作任何改动,"
                                 "请核对后重新收银!")
                      .arg(r.batchCode),
            this);
        rereadList();
        return;
    }
    // The reread comes before the clearing because a new current row runs followMeans on these
    // same fields. Clearing them afterwards keeps this payment from being applied to the next
    // debtor.
    rereadList();
    payMeans->reset();
    edtGetMoney->setValue(Money());
    edtChange->setValue(Money());
    cbP->setCurrentIndex(-1);
    // Works from r, so it does not matter that the fields are already empty.
    ui::openDrawerFor(takingsOf(r), DM->settings, this);
    ui.information(QStringLiteral("还款处理完毕!"), this);
}

// Ends the modal run; the clearing is left to FormClose, which openWindow calls.
void TfrmReturnMoney::bbtnCloseClick() { reject(); }

}  // namespace pd::accounts
