/*
 * Lists the lines in BusinessSecBAK whose sCode starts with the typed text. The button and Enter
 * in the code field both end in bbtnRefreshClick, which builds a Like pattern and reopens the
 * shared query DM->WareFind beneath the read-only grid. Opening the window runs no query, and
 * FormClose clears the text and closes the query once the modal run is over.
 */
#include "queries/TfrmWareFindF.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/DataModule.h"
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

TfrmWareFindF::TfrmWareFindF(QWidget* parent) : QDialog(parent) {
    initListWindow(*this, QStringLiteral("TfrmWareFindF"), QStringLiteral("商品销售查询"), 860,
                   540);
    auto* top = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    edtSCode = new QLineEdit(this);
    edtSCode->setObjectName(QStringLiteral("edtSCode"));
    edtSCode->setFixedWidth(140);
    ui::UpperCaseFilter::install(edtSCode);
    ui::KeyHandler::install(edtSCode, [this](QKeyEvent& key) { return edtSCodeKeyPress(key); });
    addLabelled(*search, QStringLiteral("商品代号:"), edtSCode);
    bbtnRefresh = new QPushButton(QStringLiteral("查询"), this);
    bbtnRefresh->setObjectName(QStringLiteral("bbtnRefresh"));
    bbtnQuit = new QPushButton(QStringLiteral("退出"), this);
    bbtnQuit->setObjectName(QStringLiteral("bbtnQuit"));
    connect(bbtnRefresh, &QPushButton::clicked, this, ui::guarded([this] { bbtnRefreshClick(); }));
    connect(bbtnQuit, &QPushButton::clicked, this, ui::guarded([this] { bbtnQuitClick(); }));
    search->addWidget(bbtnRefresh);
    search->addStretch();
    search->addWidget(bbtnQuit);
    top->addLayout(search);

    dxDBGrid1 = new ui::DbGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setKeyField(QStringLiteral("_index"));
    dxDBGrid1->setReadOnly(true);
    dxDBGrid1->setSortingEnabled(true);
    // The hidden _index column goes in front of the shared job-line columns because the grid uses
    // that field as its row key; the user has no need to see it.
    std::vector<GridColumn> columns{
        GridColumn::make(QString(), QStringLiteral("_index"), ColumnKind::Number).hidden()};
    for (GridColumn& c : jobLineColumns(QStringLiteral("代号"), QStringLiteral("名称")))
        columns.push_back(c);
    dxDBGrid1->setColumns(columns);
    top->addWidget(dxDBGrid1, 1);

    // Enter belongs to the code field (it runs 查询) and to a focused button.
    ui::setupDialogButtons(*this, nullptr);
    bindToDataModule();
}

TfrmWareFindF::~TfrmWareFindF() = default;

void TfrmWareFindF::bindToDataModule() {
    // Called from the constructor, at each opening and before each query. Comparing the query
    // first makes the repeated calls do nothing once the grid is bound.
    if (DM && dxDBGrid1->query() != &DM->WareFind) dxDBGrid1->setQuery(&DM->WareFind);
}

void TfrmWareFindF::openWindow() {
    auto& window = ui::forms::get<TfrmWareFindF>();
    window.bindToDataModule();
    // Set before the window is visible; Qt remembers the request and gives the field the focus
    // when the window appears.
    window.edtSCode->setFocus();
    showModal(window, [&window] { window.FormClose(); });
}

void TfrmWareFindF::FormClose() {
    edtSCode->clear();
    if (DM) DM->WareFind.close();
}

void TfrmWareFindF::bbtnRefreshClick() {
    bindToDataModule();
    // Typing K12 gives K12%, which finds K12 itself as well as K120 and K12A. An empty field gives
    // a lone %, which matches every line that has a code.
    const QString pattern = edtSCode->text() + QStringLiteral("%");
    reopen(DM->WareFind,
           QStringLiteral("Select * From BusinessSecBAK Where sCode Like :_sCode Order By sCode"),
           [&](Query& q) { q.bindText(QStringLiteral("_sCode"), pattern); });
}

// QDialog also turns Esc and the title bar's close button into reject(), so all these ways out end
// the modal run alike.
void TfrmWareFindF::bbtnQuitClick() { reject(); }

bool TfrmWareFindF::edtSCodeKeyPress(QKeyEvent& key) {
    if (!ui::isEnter(key)) return false;
    bbtnRefreshClick();
    return true;
}

}  // namespace pd::queries
