/*
 * Lists the item catalogue in a read-only grid and narrows it by reopening the data module's
 * shared Service query with another Select. openWindow drives one showing: openQuery binds the
 * grid and lists the whole table, the window runs modally, and FormClose closes the query. The
 * code and name boxes share one handler, the type box has its own. Their filters do not combine:
 * whichever handler ran last decides the rows.
 */
#include "queries/TfrmServiceFind.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "data/Search.h"
#include "queries/QueryWindow.h"
#include "books/Categories.h"
#include "ui/DbGrid.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/SearchBox.h"

namespace pd::queries {

using ui::ColumnKind;
using ui::GridColumn;

namespace {

const QString kEveryItem = QStringLiteral("Select * From Service Order By sCode");
const QString kItemsByCode =
    QStringLiteral("Select * From Service Where sCode Like :_sCode Order By sCode");

GridColumn price(const char* caption, const char* field) {
    return GridColumn::make(QString::fromUtf8(caption), QString::fromLatin1(field),
                            ColumnKind::Mask)
        .right()
        .inBand(1);
}

// Code and name set no band and stay in the first one, which the constructor keeps in sight. The
// rest go to band 1, so a new column needs inBand(1) to scroll with them.
std::vector<GridColumn> itemColumns() {
    return {
        GridColumn::make(QStringLiteral("代号"), QStringLiteral("sCode")),
        GridColumn::make(QStringLiteral("名称"), QStringLiteral("sName")).withWidth(140),
        GridColumn::make(QStringLiteral("单位"), QStringLiteral("sUnit")).centred().inBand(1),
        GridColumn::make(QStringLiteral("类型"), QStringLiteral("sType")).inBand(1),
        GridColumn::make(QStringLiteral("小数"), QStringLiteral("sDecimal"), ColumnKind::Check)
            .centred()
            .inBand(1),
        GridColumn::make(QStringLiteral("改价"), QStringLiteral("sModifyPrice"), ColumnKind::Check)
            .centred()
            .inBand(1),
        GridColumn::make(QStringLiteral("数量"), QStringLiteral("sNumber"), ColumnKind::Number)
            .inBand(1),
        GridColumn::make(QStringLiteral("最小数量"), QStringLiteral("sMinNumber"),
                         ColumnKind::Number)
            .inBand(1),
        price("成本价", "sCostPrice"),
        price("门市价", "sNormalPrice"),
        price("会员价", "sMemberPrice"),
        price("行业价", "sTradePrice"),
        price("门市VIP价", "sNormalVIPPrice"),
        price("会员VIP价", "sMemberVIPPrice"),
        price("行业VIP价", "sTradeVIPPrice"),
        GridColumn::make(QStringLiteral("加急"), QStringLiteral("sPress"), ColumnKind::Number)
            .inBand(1),
        GridColumn::make(QStringLiteral("备注"), QStringLiteral("sMemo"), ColumnKind::Memo)
            .inBand(1)
            .withWidth(200),
    };
}

// Fixed offers, not read from the catalogue. They limit nothing: the search takes the box's
// current text, picked or typed.
QStringList nameSuggestions() {
    return {QStringLiteral("柯达"),   QStringLiteral("富士"), QStringLiteral("相册"),
            QStringLiteral("摄影包"), QStringLiteral("电池"), QStringLiteral("数码"),
            QStringLiteral("证照"),   QStringLiteral("120"),  QStringLiteral("135"),
            QStringLiteral("反转"),   QStringLiteral("放大"), QStringLiteral("全景")};
}

}  // namespace

TfrmServiceFind::TfrmServiceFind(QWidget* parent) : QDialog(parent) {
    initListWindow(*this, QStringLiteral("TfrmServiceFind"), QStringLiteral("商品查询"), 980, 560);
    auto* top = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    // The callback captures this and reads cbSCode when it runs. The member is still null while
    // makeSearchBox is being called, so a copy of the pointer taken here would be useless.
    cbSCode = ui::makeSearchBox(
        this, "cbSCode",
        {QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("R"), QStringLiteral("C"),
         QStringLiteral("S"), QStringLiteral("SM"), QStringLiteral("SS")},
        [this] { cbSCodeKeyPress(*cbSCode); });
    cbSName = ui::makeSearchBox(this, "cbSName", nameSuggestions(),
                                [this] { cbSCodeKeyPress(*cbSName); });
    cbSType = ui::makeSearchBox(this, "cbSType", books::itemCategoryItems());
    connect(cbSType, &QComboBox::currentTextChanged, this,
            ui::guarded([this] { cbSTypeChange(); }));
    // Enter is consumed because the list has already followed the text; passed on, it would reach
    // the dialog, where QDialog presses the default button if there is one. lineEdit() is null
    // unless the box is editable.
    ui::KeyHandler::install(cbSType->lineEdit(), [](QKeyEvent& key) { return ui::isEnter(key); });
    addLabelled(*search, QStringLiteral("代号:"), cbSCode);
    search->addSpacing(12);
    addLabelled(*search, QStringLiteral("名称:"), cbSName);
    search->addSpacing(12);
    addLabelled(*search, QStringLiteral("类型:"), cbSType);
    search->addStretch();
    top->addLayout(search);

    dxdbgService = new ui::DbGrid(this);
    dxdbgService->setObjectName(QStringLiteral("dxdbgService"));
    dxdbgService->setKeyField(QStringLiteral("_index"));
    dxdbgService->setReadOnly(true);
    dxdbgService->setFilterEnabled(true);
    dxdbgService->setSortingEnabled(true);
    dxdbgService->setBands({{QString(), true}, {QString(), false}});
    dxdbgService->setBandHeaderVisible(false);  // the bands only keep the first columns in sight
    dxdbgService->setColumns(itemColumns());
    top->addWidget(dxdbgService, 1);

    bindToDataModule();
}

TfrmServiceFind::~TfrmServiceFind() = default;

void TfrmServiceFind::bindToDataModule() {
    // Called by the constructor and again at each opening, so a window built before DM existed is
    // still bound in time; a grid already on the query is left alone.
    if (DM && dxdbgService->query() != &DM->Service) dxdbgService->setQuery(&DM->Service);
}

void TfrmServiceFind::openWindow() {
    auto& window = ui::forms::get<TfrmServiceFind>();
    window.openQuery();
    showModal(window, [&window] { window.FormClose(); });
}

void TfrmServiceFind::openQuery() {
    bindToDataModule();
    reopen(DM->Service, kEveryItem);
    cbSCode->setFocus();
}

void TfrmServiceFind::FormClose() {
    if (DM) DM->Service.close();
}

// The box itself, not its text, picks the search: D in cbSCode is looked up among the codes, the
// same D in cbSName among the names.
void TfrmServiceFind::cbSCodeKeyPress(QComboBox& box) {
    if (!DM) return;
    reopen(DM->Service, &box == cbSCode ? search::itemsByCode(box.currentText())
                                        : search::itemsByName(box.currentText()));
}

// The category is not compared with the sType column. It is turned into a pattern for sCode, so an
// item counts under the category its code fits, and any wildcard must already be in that pattern.
void TfrmServiceFind::cbSTypeChange() {
    if (!DM) return;
    const QString pattern = books::codePatternOfItem(ui::chosenItem(*cbSType));
    reopen(DM->Service, kItemsByCode,
           [&](Query& q) { q.bindText(QStringLiteral("_sCode"), pattern); });
}

}  // namespace pd::queries
