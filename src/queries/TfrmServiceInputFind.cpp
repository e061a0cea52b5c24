/*
 * Lists stock-in records through a query that this window owns, so its filters disturb no dataset
 * of the data module. openQuery creates the query, binds the grid and calls refresh; FormClose
 * undoes this in reverse. Enter in the code field and a change of date both end in refresh, which
 * reads the two fields afresh and builds one statement from them. A null records_ means that the
 * window is not showing.
 */
#include "queries/TfrmServiceInputFind.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "ui/DateEdit.h"
#include "queries/QueryWindow.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::queries {

using ui::ColumnKind;
using ui::GridColumn;

TfrmServiceInputFind::TfrmServiceInputFind(QWidget* parent) : QDialog(parent) {
    initListWindow(*this, QStringLiteral("TfrmServiceInputFind"), QStringLiteral("商品进仓查询"),
                   720, 500);
    auto* top = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    edtSCode = new QLineEdit(this);
    edtSCode->setObjectName(QStringLiteral("edtSCode"));
    edtSCode->setFixedWidth(140);
    edtSCode->setToolTip(QStringLiteral("输入商品代号的开头,然后按回车进行查询"));
    ui::UpperCaseFilter::install(edtSCode);
    ui::KeyHandler::install(edtSCode, [this](QKeyEvent& key) { return edtSCodeKeyPress(key); });
    addLabelled(*search, QStringLiteral("代号:"), edtSCode);
    search->addSpacing(16);

    dedtDate = new ui::DateEdit(this);
    dedtDate->setObjectName(QStringLiteral("dedtDate"));
    dedtDate->setToolTip(QStringLiteral("查询某日期的进仓记录"));
    // A new date lists at once, while a typed code waits for Enter. When Enter comes, the date
    // then shown still applies.
    connect(dedtDate, &ui::DateEdit::dateValueChanged, this, ui::guarded([this] { refresh(); }));
    addLabelled(*search, QStringLiteral("日期:"), dedtDate);
    search->addStretch();
    bbtnQuit = new QPushButton(QStringLiteral("退出"), this);
    bbtnQuit->setObjectName(QStringLiteral("bbtnQuit"));
    // Leaves by reject(), as Escape does in a QDialog, so both ways out end the modal run alike
    // and the cleanup can stay in FormClose.
    connect(bbtnQuit, &QPushButton::clicked, this, ui::guarded([this] { reject(); }));
    search->addWidget(bbtnQuit);
    top->addLayout(search);

    dxdbgServiceInput = new ui::DbGrid(this);
    dxdbgServiceInput->setObjectName(QStringLiteral("dxdbgServiceInput"));
    dxdbgServiceInput->setReadOnly(true);
    dxdbgServiceInput->setSortingEnabled(true);
    dxdbgServiceInput->setFilterEnabled(true);
    dxdbgServiceInput->setColumns({
        GridColumn::make(QStringLiteral("代号"), QStringLiteral("siCode")).centred(),
        GridColumn::make(QStringLiteral("名称"), QStringLiteral("siName")).withWidth(160),
        GridColumn::make(QStringLiteral("数量"), QStringLiteral("siNumber"), ColumnKind::Number)
            .right(),
        GridColumn::make(QStringLiteral("日期"), QStringLiteral("siDate"), ColumnKind::Date)
            .centred(),
        GridColumn::make(QStringLiteral("时间"), QStringLiteral("siTime")).centred(),
        GridColumn::make(QStringLiteral("操作员"), QStringLiteral("oiCode")).centred(),
    });
    top->addWidget(dxdbgServiceInput, 1);

    ui::setupDialogButtons(*this, nullptr);
}

// The grid is a child widget and is deleted by the base class, after the member records_ is gone.
// Unbinding here keeps it from pointing at a destroyed query in between.
TfrmServiceInputFind::~TfrmServiceInputFind() { dxdbgServiceInput->setQuery(nullptr); }

void TfrmServiceInputFind::openWindow() {
    auto& window = ui::forms::get<TfrmServiceInputFind>();
    window.openQuery();
    showModal(window, [&window] { window.FormClose(); });
}

// Needs DM, and FormClose must have run since the last opening, because assigning records_
// destroys the previous query. The filter fields are not reset, so the first list follows what
// they hold.
void TfrmServiceInputFind::openQuery() {
    // The records are read through a dataset of this window's own, made for each showing on
    // the shop's connection (no other window reads them).
    records_ = std::make_unique<Query>(DM->DSDB, QStringLiteral("ServiceInputFind"));
    dxdbgServiceInput->setQuery(records_.get());
    refresh();
    edtSCode->setFocus();
}

void TfrmServiceInputFind::FormClose() {
    dxdbgServiceInput->setQuery(nullptr);
    records_.reset();
}

void TfrmServiceInputFind::refresh() {
    // The date field can signal a change while no query exists, before an opening or after
    // FormClose.
    if (!records_) return;
    const QString code = edtSCode->text();
    const QDate date = dedtDate->dateValue();
    QString sql = QStringLiteral("Select * From ServiceInput Where siCode Like :_siCode");
    // The placeholder exists only with a valid date, so the binding below must repeat the same
    // test.
    if (date.isValid()) sql += QStringLiteral(" And siDate=:_siDate");
    // Newest first; records of the same minute in the order they were made, newest first too.
    sql += QStringLiteral(" Order By siDate Desc, siTime Desc, rowid Desc");
    reopen(*records_, sql, [&](Query& q) {
        // Code AB is bound as AB% and finds AB1 and AB20 but not CAB. An empty field gives %
        // alone, which lets through any code.
        q.bindText(QStringLiteral("_siCode"), code + QStringLiteral("%"));
        if (date.isValid()) q.bindDate(QStringLiteral("_siDate"), date);
    });
}

bool TfrmServiceInputFind::edtSCodeKeyPress(QKeyEvent& key) {
    if (!ui::isEnter(key)) return false;
    refresh();
    return true;
}

}  // namespace pd::queries
