/*
 * Shows the accepted jobs of one day, or of all days, in an upper grid and the lines of a job in a
 * lower one, and reprints a job's slip. The grids and the navigator work directly on the datasets
 * of DM, so openQuery() gives those their statements before the window is shown and FormClose()
 * closes them afterwards. A change of the date reloads the jobs, while a serial number typed with
 * Enter only moves within the rows already listed.
 */
#include "queries/TfrmAcceptFind.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "data/Clock.h"
#include "data/DataModule.h"
#include "queries/QueryWindow.h"
#include "slips/Reprint.h"
#include "ui/DateEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::queries {

using ui::ColumnKind;
using ui::GridColumn;

namespace {

// Each job with the moment the lab marked it finished (完工登记), empty while it is not.
// In the order of their serial numbers, as the open jobs' own table holds them on the file: the
// join would leave a server free to list them in any order.
const QString kJobs = QStringLiteral(
    "Select m.*, f.fTime As fFinished From BusinessMain m Left Join Finished f On "
    "f.bBatchCode=m.bBatchCode");
// The column needs its prefix here, since both joined tables have a bBatchCode.
const QString kAllJobs = kJobs + QStringLiteral(" Order By m.bBatchCode");
const QString kJobsOfDate =
    kJobs + QStringLiteral(" Where m.bAcceptDate=:_bAcceptDate Order By m.bBatchCode");
// The parameter bears the name of the job's key field; no method below binds it.
const QString kLinesOfJob =
    QStringLiteral("Select * From BusinessSec Where bBatchCode=:bBatchCode");

// The first three columns name no band and stay in sight; those marked inBand(1) scroll. fFinished
// is the alias given in kJobs, so the two must change together.
std::vector<GridColumn> jobColumns() {
    return {
        GridColumn::make(QStringLiteral("流水号"), QStringLiteral("bBatchCode")).centred().serialNumber(),
        GridColumn::make(QStringLiteral("会员号"), QStringLiteral("cCode")),
        GridColumn::make(QStringLiteral("姓名"), QStringLiteral("cName")).withWidth(90),
        GridColumn::make(QStringLiteral("完工时间"), QStringLiteral("fFinished"),
                         ColumnKind::DateTime)
            .centred()
            .inBand(1)
            .withWidth(140),
        GridColumn::make(QStringLiteral("价格类型"), QStringLiteral("cPriceType")).inBand(1),
        GridColumn::make(QStringLiteral("收件日期"), QStringLiteral("bAcceptDate"),
                         ColumnKind::Date)
            .centred()
            .inBand(1),
        GridColumn::make(QStringLiteral("时间"), QStringLiteral("bAcceptTime"), ColumnKind::Time)
            .centred()
            .inBand(1)
            .withWidth(60),
        GridColumn::make(QStringLiteral("取件时间"), QStringLiteral("bGetTime")).inBand(1),
        GridColumn::make(QStringLiteral("总金额"), QStringLiteral("bSumMoney"), ColumnKind::Mask)
            .right()
            .inBand(1),
        GridColumn::make(QStringLiteral("预付款"), QStringLiteral("bBeforePay"), ColumnKind::Mask)
            .right()
            .inBand(1),
        GridColumn::make(QStringLiteral("操作员代号"), QStringLiteral("oCode")).centred().inBand(1),
        GridColumn::make(QStringLiteral("备注"), QStringLiteral("bMemo"), ColumnKind::Memo)
            .inBand(1)
            .withWidth(200),
    };
}

}  // namespace

// Builds the controls first and binds them last, because bindToDataModule() reaches for both grids
// and the navigator.
TfrmAcceptFind::TfrmAcceptFind(QWidget* parent) : QDialog(parent) {
    initListWindow(*this, QStringLiteral("TfrmAcceptFind"), QStringLiteral("收件数据查询"), 960,
                   600);
    auto* top = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    edtBatchCode = new QLineEdit(this);
    edtBatchCode->setObjectName(QStringLiteral("edtBatchCode"));
    edtBatchCode->setMaxLength(12);
    edtBatchCode->setFixedWidth(120);
    // The rule sees the key after the locate has had Enter.
    ui::KeyRules serialKeys;
    serialKeys.dot = true;
    serialKeys.dropEnter = true;
    ui::KeyFilter::install(edtBatchCode, serialKeys);
    // The handler uses up Enter alone and returns false for other keys, which leaves them to the
    // rules set above.
    ui::KeyHandler::install(edtBatchCode,
                            [this](QKeyEvent& key) { return edtBatchCodeKeyPress(key); });
    addLabelled(*search, QStringLiteral("流水号:"), edtBatchCode);
    search->addSpacing(16);

    dedtAcceptDate = new ui::DateEdit(this);
    dedtAcceptDate->setObjectName(QStringLiteral("dedtAcceptDate"));
    addLabelled(*search, QStringLiteral("收件日期:"), dedtAcceptDate);
    // Runs for a date the user changes; openQuery() sets its date quietly and calls the same
    // handler itself.
    connect(dedtAcceptDate, &ui::DateEdit::dateValueChanged, this,
            ui::guarded([this] { dedtAcceptDateChange(); }));
    search->addSpacing(16);

    DBNavigator1 = new ui::DbNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    using B = ui::DbNavigator::Button;
    // Only the moving buttons are shown, in keeping with the read-only grids.
    DBNavigator1->setVisibleButtons({B::First, B::Prior, B::Next, B::Last});
    search->addWidget(DBNavigator1);
    buttonRow = new QHBoxLayout;
    sbtnReprint = new QPushButton(QStringLiteral("补打单据"), this);
    sbtnReprint->setObjectName(QStringLiteral("sbtnReprint"));
    sbtnReprint->setToolTip(QStringLiteral("补打所选收件记录的单据(快捷键:Ctrl+R)"));
    sbtnReprint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // In a dialog a push button is auto-default unless told otherwise, and Enter in a field could
    // then press it and reprint a slip.
    sbtnReprint->setAutoDefault(false);
    connect(sbtnReprint, &QPushButton::clicked, this, ui::guarded([this] { sbtnReprintClick(); }));
    buttonRow->addWidget(sbtnReprint);
    search->addLayout(buttonRow);
    search->addStretch();
    top->addLayout(search);

    auto* split = new QSplitter(Qt::Vertical, this);
    dxdbgBusinessMain = new ui::DbGrid(split);
    dxdbgBusinessMain->setObjectName(QStringLiteral("dxdbgBusinessMain"));
    dxdbgBusinessMain->setKeyField(QStringLiteral("bBatchCode"));
    dxdbgBusinessMain->setReadOnly(true);
    dxdbgBusinessMain->setSortingEnabled(true);
    dxdbgBusinessMain->setBands({{QString(), true}, {QString(), false}});
    dxdbgBusinessMain->setBandHeaderVisible(
        false);  // the bands only keep the first columns in sight
    dxdbgBusinessMain->setColumns(jobColumns());

    dxdbgBusinessSec_ = new ui::DbGrid(split);
    dxdbgBusinessSec_->setObjectName(QStringLiteral("dxdbgBusinessSec_"));
    dxdbgBusinessSec_->setKeyField(QStringLiteral("_index"));
    dxdbgBusinessSec_->setReadOnly(true);
    dxdbgBusinessSec_->setColumns(
        jobLineColumns(QStringLiteral("商品代号"), QStringLiteral("商品名称")));
    split->addWidget(dxdbgBusinessMain);
    split->addWidget(dxdbgBusinessSec_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The stretch gives the grids the height that the search row does not need.
    top->addWidget(split, 1);

    bindToDataModule();
}

TfrmAcceptFind::~TfrmAcceptFind() = default;

// May be called repeatedly: it does nothing without a DM or when the upper grid is already on its
// dataset. The three controls are bound together, so testing one of them is enough. openQuery()
// calls it again for a window that was built before DM existed.
void TfrmAcceptFind::bindToDataModule() {
    if (!DM || dxdbgBusinessMain->query() == &DM->BusinessMain) return;
    dxdbgBusinessMain->setQuery(&DM->BusinessMain);
    dxdbgBusinessSec_->setQuery(&DM->BusinessSec_);
    DBNavigator1->setQuery(&DM->BusinessMain);
}

// The rows are loaded before the window appears. The lambda holds the window by reference, which
// is sound because showModal() runs it before returning.
void TfrmAcceptFind::openWindow() {
    auto& window = ui::forms::get<TfrmAcceptFind>();
    window.openQuery();
    showModal(window, [&window] { window.FormClose(); });
}

void TfrmAcceptFind::openQuery() {
    bindToDataModule();
    DM->BusinessSec_.setSql(kLinesOfJob);  // follows the job chosen above
    // Set quietly and followed by a direct call, the jobs are loaded exactly once. Relying on the
    // signal would load nothing if the field already showed today's date, for instance when the
    // window is opened twice in a day.
    dedtAcceptDate->setDateValueQuietly(clock::today());
    dedtAcceptDateChange();
    edtBatchCode->setFocus();
}

void TfrmAcceptFind::FormClose() {
    // With DM gone there are no datasets left to close.
    if (!DM) return;
    DM->BusinessMain.close();
    DM->BusinessSec_.close();
}

void TfrmAcceptFind::dedtAcceptDateChange() {
    const QDate date = dedtAcceptDate->dateValue();
    // An emptied date field lifts the restriction and lists the jobs of all days. That statement
    // has no parameter, so nothing is bound.
    if (!date.isValid()) {
        reopen(DM->BusinessMain, kAllJobs);
        return;
    }
    // The name bound here has to match the one in kJobsOfDate. For 2026-03-16 the list holds the
    // jobs whose bAcceptDate equals that day, by serial number.
    reopen(DM->BusinessMain, kJobsOfDate,
           [date](Query& q) { q.bindDate(QStringLiteral("_bAcceptDate"), date); });
}

// Looks only among the rows listed now, so a job of another day is not found until the date is
// changed or emptied. Enter counts as handled whether or not a row was found, and the typed text
// stays in the box.
bool TfrmAcceptFind::edtBatchCodeKeyPress(QKeyEvent& key) {
    if (!ui::isEnter(key)) return false;
    locateShownRow(*dxdbgBusinessMain, QStringLiteral("bBatchCode"), edtBatchCode->text());
    return true;
}

void TfrmAcceptFind::sbtnReprintClick() {
    const int row = dxdbgBusinessMain->currentRow();
    // Without a current row an empty serial number is passed on, so reprintJobSlip() is called in
    // either case and has to deal with it. The number comes from the grid's current row, not from
    // the search box.
    slips::reprintJobSlip(row < 0 ? QString()
                                   : dxdbgBusinessMain->value(row, QStringLiteral("bBatchCode")).toString(),
                           this);
}

}  // namespace pd::queries
