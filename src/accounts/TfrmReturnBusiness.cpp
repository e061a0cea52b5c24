/*
 * Takes a job back out of the business: the clerk picks a row in the open or the archived list,
 * checks the refund worked out for it and confirms. openWindow binds the DataModule's two queries
 * to the window, runs it modally and lets them go in FormClose. Both lists are open together, and
 * archivedView_ decides which one the serial field, the search, the refund and the return work on.
 * A row change or a reset in a list leads to showRefund, which sets the amount and the means;
 * bbtnOKClick then passes them to returnJob and rereads the active list.
 */
#include "accounts/TfrmReturnBusiness.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "accounts/JobColumns.h"
#include "accounts/JobReturn.h"
#include "accounts/ReopenList.h"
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

// rereadActiveList uses these statements again, so a reread keeps the order of the first opening.
const QString kOpenListSql = QStringLiteral("Select * From BusinessMain Order By bBatchCode");
const QString kArchivedListSql =
    QStringLiteral("Select * From BusinessMainBAK Order By bBatchCode");

// The button is checkable so that it can show which view is active. A QToolButton takes the focus
// by Tab alone unless told otherwise; StrongFocus lets a click move it there too.
QToolButton* makeViewButton(QWidget* parent, const char* objectName, const QString& text) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setText(text);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

}  // namespace

TfrmReturnBusiness::TfrmReturnBusiness(QWidget* parent) : QDialog(parent) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmReturnBusiness"), QStringLiteral("退件处理"));
    auto* top = new QVBoxLayout(this);

    auto* viewRow = new QHBoxLayout;
    sbtnAccept = makeViewButton(this, "sbtnAccept", QStringLiteral("收件未取件记录"));
    sbtnGet = makeViewButton(this, "sbtnGet", QStringLiteral("收件已取件记录"));
    views_ = new QButtonGroup(this);
    // Exclusive: checking one button releases the other, so showView has to check just the active
    // one.
    views_->setExclusive(true);
    views_->addButton(sbtnAccept);
    views_->addButton(sbtnGet);
    sbtnAccept->setChecked(true);
    viewRow->addWidget(sbtnAccept);
    viewRow->addWidget(sbtnGet);
    viewRow->addSpacing(24);

    labBatchCode = makeLabel(this, "labBatchCode", QStringLiteral("流水号:"));
    dbedtBBatchCode = new ui::DbButtonEdit(this);
    dbedtBBatchCode->setObjectName(QStringLiteral("dbedtBBatchCode"));
    // The number comes from the current row and cannot be typed over, because bbtnOKClick reads
    // the job to return from this field.
    dbedtBBatchCode->setReadOnly(true);
    dbedtBBatchCode->setToolTip(QStringLiteral("按回车键或右端的按钮查询流水号"));
    labBatchCode->setBuddy(dbedtBBatchCode);
    labReturnMoney = makeLabel(this, "labReturnMoney", QStringLiteral("退  款:"));
    edtReturnMoney = makeMoneyEdit(this, "edtReturnMoney", true);
    viewRow->addWidget(labBatchCode);
    viewRow->addWidget(dbedtBBatchCode);
    viewRow->addWidget(labReturnMoney);
    viewRow->addWidget(edtReturnMoney);
    refundMeans = new ui::PaymentChoice(this, ui::PaymentChoice::Kind::Refund);
    viewRow->addWidget(refundMeans);
    viewRow->addStretch();
    bbtnOK = makeButton(this, "bbtnOK", QStringLiteral("确定"));
    bbtnClose = makeButton(this, "bbtnClose", QStringLiteral("退出"));
    viewRow->addWidget(bbtnOK);
    viewRow->addWidget(bbtnClose);
    top->addLayout(viewRow);

    // The two lists lie in the same place; the active view's is the one in front.
    dxdbgBusinessMain = makeJobGrid(this, "dxdbgBusinessMain", openJobColumns());
    dxdbgBusinessMain->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxdbgBusinessMainBAK = makeJobGrid(this, "dxdbgBusinessMainBAK", archivedJobColumns());
    grids_ = new QStackedLayout;
    grids_->addWidget(dxdbgBusinessMain);
    grids_->addWidget(dxdbgBusinessMainBAK);
    auto* gridArea = new QWidget(this);
    gridArea->setLayout(grids_);
    gridArea->setMinimumSize(900, 400);
    top->addWidget(gridArea, 1);

    // The list comes first (the arrows choose the job), then the serial number and the buttons.
    QWidget* const order[] = {dxdbgBusinessMain,   dxdbgBusinessMainBAK, dbedtBBatchCode,
                              refundMeans->cbMeans, bbtnOK,              bbtnClose,
                              sbtnAccept,           sbtnGet};
    // Each call links a widget to the one before it, hence the start at 1. The grid of the
    // inactive view is hidden by the stacked layout, so Tab passes over it.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    ui::setupDialogButtons(*this, nullptr);
    // clicked comes from the user and not from setChecked, so showView can check a button without
    // running these handlers again.
    connect(sbtnAccept, &QToolButton::clicked, this, ui::guarded([this] { sbtnAcceptClick(); }));
    connect(sbtnGet, &QToolButton::clicked, this, ui::guarded([this] { sbtnGetClick(); }));
    connect(dbedtBBatchCode, &ui::DbButtonEdit::buttonClicked, this,
            ui::guarded([this] { dbedtBBatchCodeButtonClick(); }));
    // From the keyboard the search is Enter (or space) in the serial-number field.
    ui::KeyHandler::install(dbedtBBatchCode, [this](QKeyEvent& e) {
        if (!ui::isEnter(e) && e.key() != Qt::Key_Space) return false;
        dbedtBBatchCodeButtonClick();
        return true;
    });
    connect(bbtnOK, &QPushButton::clicked, this, ui::guarded([this] { bbtnOKClick(); }));
    connect(bbtnClose, &QPushButton::clicked, this, ui::guarded([this] { bbtnCloseClick(); }));
    connect(refundMeans, &ui::PaymentChoice::splitAsked, this,
            ui::guarded([this] { openSplitRefund(); }));
    connect(refundMeans, &ui::PaymentChoice::moveOn, this, [this] { bbtnOK->setFocus(); });
}

// The queries belong to the DataModule, not to the window, so the grids and connections must let
// go of them here. After FormClose has done so, this finds nothing left to disconnect.
TfrmReturnBusiness::~TfrmReturnBusiness() { unbindLists(); }

// The local struct runs FormClose on leaving the scope, also when execModal throws. FormClose
// leaves archivedView_ as it is, so the focus goes to the grid of the view used last.
void TfrmReturnBusiness::openWindow() {
    auto& window = ui::forms::get<TfrmReturnBusiness>();
    window.openLists();
    struct CloseWhenDone {
        TfrmReturnBusiness& window;
        ~CloseWhenDone() { window.FormClose(); }
    } closeWhenDone{window};
    (window.archivedView() ? window.dxdbgBusinessMainBAK : window.dxdbgBusinessMain)->setFocus();
    Interaction::instance().execModal(window);
}

Query& TfrmReturnBusiness::activeList() const {
    return archivedView_ ? DM->BusinessMainBAK : DM->BusinessMain;
}

// The early return keeps a second call from connecting again, which would run showRefund twice for
// one row change. Both lists are connected to the same slot; showRefund reads the active one,
// whichever sent the signal.
void TfrmReturnBusiness::bindLists() {
    if (dxdbgBusinessMain->query() == &DM->BusinessMain) return;
    dxdbgBusinessMain->setQuery(&DM->BusinessMain);
    dxdbgBusinessMainBAK->setQuery(&DM->BusinessMainBAK);
    for (Query* list : {&DM->BusinessMain, &DM->BusinessMainBAK}) {
        connect(list, &Query::currentRowChanged, this, ui::guarded([this] { showRefund(); }));
        connect(list, &Query::layoutReset, this, ui::guarded([this] { showRefund(); }));
    }
}

// The query is taken from the grid before the grid is cleared, since its pointer is needed for the
// disconnect. The null signal and slot drop whatever connects that query to this window.
void TfrmReturnBusiness::unbindLists() {
    for (ui::DbGrid* grid : {dxdbgBusinessMain, dxdbgBusinessMainBAK}) {
        if (Query* list = grid->query()) disconnect(list, nullptr, this, nullptr);
        grid->setQuery(nullptr);
    }
    dbedtBBatchCode->setField(nullptr, QString());
}

// Binding comes first so that the window hears the lists being read, and showView last so that the
// serial field and the refund come from rows already loaded.
void TfrmReturnBusiness::openLists() {
    bindLists();
    reopenList(DM->BusinessMain, kOpenListSql);
    reopenList(DM->BusinessMainBAK, kArchivedListSql);
    showView();
}

// The lists are unbound before they are closed, so closing them cannot call showRefund on a window
// that is finishing.
void TfrmReturnBusiness::FormClose() {
    unbindLists();
    if (!DM) return;
    DM->BusinessMain.close();
    DM->BusinessMainBAK.close();
    edtReturnMoney->clearValue();
}

// openLists comes here without a click, so the button is checked by code. The serial field is
// moved to the active list as well; otherwise bbtnOKClick would take its number from the other
// view's row.
void TfrmReturnBusiness::showView() {
    (archivedView_ ? sbtnGet : sbtnAccept)->setChecked(true);
    grids_->setCurrentWidget(archivedView_ ? dxdbgBusinessMainBAK : dxdbgBusinessMain);
    if (DM) dbedtBBatchCode->setField(&activeList(), QStringLiteral("bBatchCode"));
    showRefund();
}

void TfrmReturnBusiness::sbtnAcceptClick() {
    archivedView_ = false;
    showView();
}

void TfrmReturnBusiness::sbtnGetClick() {
    archivedView_ = true;
    showView();
}

// Worked out from the row at each call, by a separate rule for open and archived jobs, and not
// read back from the edit. With no current row it is zero.
Money TfrmReturnBusiness::refundOfCurrent() const {
    if (!DM) return Money();
    Query& list = activeList();
    if (!list.isOpen() || list.currentRow() < 0) return Money();
    return archivedView_ ? archivedJobRefund(list) : openJobRefund(list);
}

// Brings the amount, the means on offer and the means chosen into line with the current row. With
// no row it clears them.
void TfrmReturnBusiness::showRefund() {
    // Emptied first so that the parts of the job shown before cannot stay behind when there is no
    // row or the lookup throws.
    takenShown_.clear();
    if (!DM || !activeList().isOpen() || activeList().currentRow() < 0) {
        edtReturnMoney->clearValue();
        refundMeans->reset();
        return;
    }
    const Money refund = refundOfCurrent();
    edtReturnMoney->setValue(refund);
    // The money goes back the way it came: the means the job was paid by, each with its part.
    takenShown_ = payment::takenByMeans(DM->DSDB, activeList().text(QStringLiteral("bBatchCode")),
                                        refund);
    // A means that took money for this job is added even when it is not on offer now, so the
    // refund can go back by it. With A and B on offer, a job paid by C gives A, B, C; one paid by
    // B leaves the list as it was.
    QStringList offered = payment::offeredMeans(DM->DSDB);
    for (const payment::Part& p : takenShown_)
        if (!offered.contains(p.means)) offered << p.means;
    refundMeans->setOffered(offered);
    // Two or more parts preset a split: a refund of 50 with parts of 30 and 20 goes to setSplit. A
    // single part selects its means, and a job with none recorded falls back to cash.
    if (takenShown_.size() > 1)
        refundMeans->setSplit(refund, refundAsTaken(takenShown_, refund));
    else
        refundMeans->choose(takenShown_.empty() ? payment::cash() : takenShown_.front().means);
}

// The split starts from the same refund and parts as showRefund. The focus moves on to "确定" when
// openSplit returns true and otherwise stays.
void TfrmReturnBusiness::openSplitRefund() {
    if (!DM || !activeList().isOpen() || activeList().currentRow() < 0) return;
    if (refundMeans->openSplit(refundOfCurrent(), takenShown_)) bbtnOK->setFocus();
}

// Cancelling the box ends the search, while a blank entry is still looked up. Spaces around the
// number are trimmed so that they cannot spoil the match. A hit changes the current row, and that
// signal brings the refund up to date.
void TfrmReturnBusiness::dbedtBBatchCodeButtonClick() {
    auto& ui = Interaction::instance();
    std::optional<QString> typed = ui.inputBox(
        QStringLiteral("查询流水号"), QStringLiteral("请输入要查询的流水号:"), QString(), this);
    if (!typed) return;
    *typed = typed->trimmed();
    // The search looks in the list shown and moves it, so the job returned is the one found.
    Query& list = activeList();
    if (!list.isOpen() || !list.locate(QStringLiteral("bBatchCode"), *typed))
        ui.information(QStringLiteral("没有流水号为'%1'的记录,请重新输入!").arg(*typed), this);
}

// Rereads the list in view alone; the other one keeps the rows it had.
void TfrmReturnBusiness::rereadActiveList() {
    reopenList(activeList(), archivedView_ ? kArchivedListSql : kOpenListSql);
}

// Goes from the checks and the question through building the JobReturn to returnJob. Each early
// return before that call leaves the data as it was.
void TfrmReturnBusiness::bbtnOKClick() {
    auto& ui = Interaction::instance();
    const QString batchCode = dbedtBBatchCode->text().trimmed();
    if (batchCode.isEmpty()) {
        ui.information(QStringLiteral("请选择退件记录!"), this);
        dbedtBBatchCode->setFocus();
        return;
    }
    if (!ui.ask(ui::MsgKind::Information,
                QStringLiteral("真的要删除流水号为'%1'的业务信息吗?").arg(batchCode), this))
        return;

    // The JobReturn carries the refund as worked out from the row on screen, which lets the
    // outcome tell the clerk that the amount has changed elsewhere in the meantime.
    JobReturn r;
    r.batchCode = batchCode;
    r.archived = archivedView_;
    r.refund = refundOfCurrent();
    r.operatorCode = DM->operatorCode;
    r.returnedAt = clock::now();
    // A refund of zero needs no means, so the choice is not consulted. Otherwise the same amount
    // is passed as due and as handed over, for example 35 and 35, because a refund gives no
    // change. No payment back means the return is dropped.
    if (!r.refund.isZero()) {
        const std::optional<payment::Payment> back = refundMeans->paymentOf(r.refund, r.refund);
        if (!back) return;
        r.refundMeans = back->handed;
    }
    ReturnOutcome outcome;
    try {
        outcome = returnJob(*DM, r);
    } catch (const RefundNotAsTaken& e) {
        // Paid back by a means that did not take that much of the job's money: nothing stored.
        ui.information(e.message(), this);
        refundMeans->setFocus();
        return;
    } catch (const DbError& e) {
        ui::showFailure(
            QStringLiteral("退件处理失败,流水号'%1'的业务信息未作任何改动。").arg(batchCode), e,
            this, QStringLiteral("退件处理 %1").arg(batchCode));
        return;
    }
    // In both of these cases the row on screen is out of date, so the list is read again before
    // the clerk goes on.
    if (outcome != ReturnOutcome::Returned) {
        ui.information(
            outcome == ReturnOutcome::NotThere
                ? QStringLiteral("流水号为'%1'的业务信息已不在本列表中(已在别处退件或取件),"
                                 "未作任何改动!")
                      .arg(batchCode)
                : QStringLiteral("流水号为'%1'的业务信息已在别处改动,退款金额已不同,"
                                 "未作任何改动,请核对后重试!")
                      .arg(batchCode),
            this);
        rereadActiveList();
        return;
    }
    // The reread may move to another job, but r holds its own copies, so the drawer is still
    // opened for the job just returned.
    rereadActiveList();
    ui::openDrawerFor(takingsOf(r), DM->settings, this);
    ui.information(QStringLiteral("退件处理完毕!"), this);
}

// Only ends the modal run; openWindow does the cleaning up through FormClose.
void TfrmReturnBusiness::bbtnCloseClick() { reject(); }

}  // namespace pd::accounts
