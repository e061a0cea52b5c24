#include "masterdata/TfrmServiceManage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "books/Categories.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Search.h"
#include "masterdata/CodeCheck.h"
#include "masterdata/DatasetReload.h"
#include "masterdata/StockIn.h"
#include "masterdata/WindowParts.h"
#include "masterdata/WorkbookExport.h"
#include "ui/DbEdits.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/DbSpinEdit.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/SearchBox.h"
#include "ui/KeyFilters.h"
#include "ui/SpinEdit.h"

namespace pd::masterdata {

using ui::ColumnKind;
using ui::GridColumn;

namespace {

const QString kAllItems = QStringLiteral("Select * From Service");
const CodeRule kItemCode{QStringLiteral("Service"), QStringLiteral("sCode"),
                         QStringLiteral("代号")};

// The price columns a restricted operator may not change.
const char* const kPriceFields[] = {"sNormalPrice",    "sMemberPrice",    "sTradePrice",
                                    "sNormalVIPPrice", "sMemberVIPPrice", "sTradeVIPPrice"};

// The box must be made editable before lineEdit() is used, because a combo box that is not
// editable has no line edit. NoInsert keeps typed text out of the list, and 20 is also the limit
// of the grid's sUnit and sType columns.
ui::DbComboBox* suggestionEdit(QWidget* parent, const char* objectName,
                               const QStringList& suggestions) {
    auto* box = named(new ui::DbComboBox(parent), objectName);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setItems(suggestions);
    box->lineEdit()->setMaxLength(20);
    return box;
}

GridColumn money(const char* caption, const char* field) {
    return GridColumn::make(QString::fromUtf8(caption), QString::fromLatin1(field),
                            ColumnKind::Money)
        .named(QStringLiteral("dxdbgService") + QString::fromLatin1(field))
        .right()
        .editable()
        .inBand(1)
        .withWidth(80);
}

GridColumn column(const char* caption, const char* field, ColumnKind kind = ColumnKind::Text) {
    return GridColumn::make(QString::fromUtf8(caption), QString::fromLatin1(field), kind)
        .named(QStringLiteral("dxdbgService") + QString::fromLatin1(field))
        .editable()
        .inBand(1);
}

}  // namespace

// pcService comes first because both page builders use it as parent, and bindToService comes last
// because it hands the query to the editors and the grid that the builders create. Loading the
// rows is left to openQuery.
TfrmServiceManage::TfrmServiceManage(QWidget* parent) : QDialog(parent) {
    initDataWindow(*this, QStringLiteral("TfrmServiceManage"), QStringLiteral("商品管理"));

    pcService = named(new QTabWidget(this), "pcService");
    tsServiceManage = buildEditPage();
    tsServiceTable = buildTablePage();
    pcService->addTab(tsServiceManage, QStringLiteral("商品管理"));
    pcService->addTab(tsServiceTable, QStringLiteral("商品表"));
    pcService->setCurrentIndex(0);
    auto* top = new QVBoxLayout(this);
    top->addWidget(pcService);
    resize(900, 580);

    bindToService();
}

// openQuery leaves a hook in the query that captures this window, so the hook must not outlive it.
// bound_ is a QPointer and turns null if the query goes first; the comparison restores the hook
// only on the present data module's query.
TfrmServiceManage::~TfrmServiceManage() {
    // The data module's own hook comes back.
    if (bound_ && DM && bound_ == &DM->Service)
        bound_->beforePost = [](Query& service) { DM->ServiceBeforePost(service); };
}

QWidget* TfrmServiceManage::buildEditPage() {
    auto* page = named(new QWidget(pcService), "tsServiceManage");
    dbeSCode = textEdit(page, "dbeSCode", 20);
    dbeSCode->setUpperCase(true);
    dbeSName = textEdit(page, "dbeSName", 50);
    dbeSUnit =
        suggestionEdit(page, "dbeSUnit",
                       {QStringLiteral("张"), QStringLiteral("卷"), QStringLiteral("组"),
                        QStringLiteral("套"), QStringLiteral("平方米"), QStringLiteral("小时"),
                        QStringLiteral("兆(MB)"), QStringLiteral("次"), QStringLiteral("盘")});
    dbeSType = suggestionEdit(
        page, "dbeSType",
        {QStringLiteral("普通胶卷"), QStringLiteral("数码冲印"), QStringLiteral("反转片"),
         QStringLiteral("零售商品"), QStringLiteral("制作"), QStringLiteral("其它")});
    dbeSNumber = textEdit(page, "dbeSNumber");
    dbeSNumber->setReadOnly(true);
    dbeSNumber->setFocusPolicy(Qt::NoFocus);
    dbeSMinNumber = textEdit(page, "dbeSMinNumber", 10);
    ui::KeyFilter::install(dbeSMinNumber, ui::KeyRules{});
    dbeSMemo = named(new ui::DbMemo(page), "dbeSMemo");
    dbeSMemo->setMinimumHeight(60);
    dbcSDecimal = named(new ui::DbCheckBox(QStringLiteral("小数"), page), "dbcSDecimal");
    dbcSDecimal->setToolTip(QStringLiteral("该服务的数量是否可以有小数"));
    dbcbMidifyPrice =
        named(new ui::DbCheckBox(QStringLiteral("修改价格"), page), "dbcbMidifyPrice");
    dbcbMidifyPrice->setToolTip(QStringLiteral("普通营业员是否可以修改该服务的价格"));
    labSCostPrice = named(new QLabel(QStringLiteral("成 本 价:"), page), "labSCostPrice");
    auto moneyEdit = [page](const char* objectName) {
        return named(new ui::DbMoneyEdit(page), objectName);
    };
    dbeSCostPrice = moneyEdit("dbeSCostPrice");
    dbeSNormalPrice = moneyEdit("dbeSNormalPrice");
    dbeSMemberPrice = moneyEdit("dbeSMemberPrice");
    dbeSTradePrice = moneyEdit("dbeSTradePrice");
    dbeSNormalVIPPrice = moneyEdit("dbeSNormalVIPPrice");
    dbeSMemberVIPPrice = moneyEdit("dbeSMemberVIPPrice");
    dbeSTradeVIPPrice = moneyEdit("dbeSTradeVIPPrice");
    dbeSPress = named(new ui::DbSpinEdit(page), "dbeSPress");
    dbeSPress->setRange(0, 999);
    dbeSPress->setMinimumWidth(80);
    dbnService = named(new ui::DbNavigator(page), "dbnService");
    edtNewNumber = named(new ui::SpinEdit(page), "edtNewNumber");
    edtNewNumber->setRange(-99999, 99999);
    edtNewNumber->setValue(0);
    edtNewNumber->setMinimumWidth(90);
    installStockQuantityKeys(*edtNewNumber);
    BitBtn1 = plainButton(page, "BitBtn1", QStringLiteral("增加库存"));

    auto* grid = new QGridLayout;
    auto label = [&](const QString& caption, QWidget* buddy, int row, int column) {
        auto* l = new QLabel(caption, page);
        l->setBuddy(buddy);
        grid->addWidget(l, row, column, Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    label(QStringLiteral("代 号:"), dbeSCode, 0, 0);
    grid->addWidget(dbeSCode, 0, 1);
    label(QStringLiteral("名 称:"), dbeSName, 0, 2);
    grid->addWidget(dbeSName, 0, 3);
    label(QStringLiteral("单 位:"), dbeSUnit, 1, 0);
    grid->addWidget(dbeSUnit, 1, 1);
    label(QStringLiteral("类 型:"), dbeSType, 1, 2);
    grid->addWidget(dbeSType, 1, 3);
    label(QStringLiteral("库存数量:"), dbeSNumber, 2, 0);
    grid->addWidget(dbeSNumber, 2, 1);
    label(QStringLiteral("最小库存:"), dbeSMinNumber, 2, 2);
    grid->addWidget(dbeSMinNumber, 2, 3);
    labSCostPrice->setBuddy(dbeSCostPrice);
    grid->addWidget(labSCostPrice, 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(dbeSCostPrice, 3, 1);
    auto* flags = new QHBoxLayout;
    flags->addWidget(dbcSDecimal);
    flags->addWidget(dbcbMidifyPrice);
    flags->addStretch();
    grid->addLayout(flags, 3, 3);
    label(QStringLiteral("门 市 价:"), dbeSNormalPrice, 4, 0);
    grid->addWidget(dbeSNormalPrice, 4, 1);
    label(QStringLiteral("门市VIP价:"), dbeSNormalVIPPrice, 4, 2);
    grid->addWidget(dbeSNormalVIPPrice, 4, 3);
    label(QStringLiteral("会 员 价:"), dbeSMemberPrice, 5, 0);
    grid->addWidget(dbeSMemberPrice, 5, 1);
    label(QStringLiteral("会员VIP价:"), dbeSMemberVIPPrice, 5, 2);
    grid->addWidget(dbeSMemberVIPPrice, 5, 3);
    label(QStringLiteral("行 业 价:"), dbeSTradePrice, 6, 0);
    grid->addWidget(dbeSTradePrice, 6, 1);
    label(QStringLiteral("行业VIP价:"), dbeSTradeVIPPrice, 6, 2);
    grid->addWidget(dbeSTradeVIPPrice, 6, 3);
    label(QStringLiteral("加急加收:"), dbeSPress, 7, 0);
    auto* press = new QHBoxLayout;
    press->addWidget(dbeSPress);
    press->addWidget(new QLabel(QStringLiteral("％."), page));
    press->addStretch();
    grid->addLayout(press, 7, 1);
    label(QStringLiteral("备 注:"), dbeSMemo, 8, 0);
    grid->addWidget(dbeSMemo, 8, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(8, 1);

    auto* stock = new QHBoxLayout;
    stock->addWidget(dbnService);
    stock->addStretch();
    auto* newNumber = new QLabel(QStringLiteral("新进数量:"), page);
    newNumber->setBuddy(edtNewNumber);
    stock->addWidget(newNumber);
    stock->addWidget(edtNewNumber);
    stock->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid, 1);
    layout->addLayout(stock);

    QWidget* order[] = {
        dbeSCode,        dbeSName,           dbeSUnit,        dbeSType,          dbeSMinNumber,
        dbeSCostPrice,   dbcSDecimal,        dbcbMidifyPrice, dbeSNormalPrice,   dbeSNormalVIPPrice,
        dbeSMemberPrice, dbeSMemberVIPPrice, dbeSTradePrice,  dbeSTradeVIPPrice, dbeSPress,
        dbeSMemo,        edtNewNumber,       BitBtn1};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    connect(BitBtn1, &QPushButton::clicked, this, ui::guarded([this] { BitBtn1Click(); }));
    // A quantity typed and Enter adds it, as in the stock-in window.
    ui::KeyHandler::install(edtNewNumber, [this](QKeyEvent& e) {
        if (!ui::isEnter(e)) return false;
        BitBtn1Click();
        return true;
    });
    return page;
}

QWidget* TfrmServiceManage::buildTablePage() {
    auto* page = named(new QWidget(pcService), "tsServiceTable");
    cbSCode = ui::makeSearchBox(
        page, "cbSCode",
        {QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("R"), QStringLiteral("C"),
         QStringLiteral("S"), QStringLiteral("SM"), QStringLiteral("SS")},
        [this] { cbSCodeKeyPress(cbSCode); });
    cbSName =
        ui::makeSearchBox(page, "cbSName",
                      {QStringLiteral("柯达"), QStringLiteral("富士"), QStringLiteral("相册"),
                       QStringLiteral("摄影包"), QStringLiteral("电池"), QStringLiteral("数码"),
                       QStringLiteral("证照"), QStringLiteral("120"), QStringLiteral("135"),
                       QStringLiteral("反转"), QStringLiteral("放大"), QStringLiteral("全景")},
                      [this] { cbSCodeKeyPress(cbSName); });
    cbSType = ui::makeSearchBox(page, "cbSType", books::itemCategoryItems());
    bbtnExportExcel = plainButton(page, "bbtnExportExcel", QStringLiteral("输出到Excel..."));

    auto* search = new QHBoxLayout;
    auto add = [&](const QString& caption, QComboBox* box) {
        auto* label = new QLabel(caption, page);
        label->setBuddy(box);
        search->addWidget(label);
        search->addWidget(box, 1);
    };
    add(QStringLiteral("代号:"), cbSCode);
    add(QStringLiteral("名称:"), cbSName);
    add(QStringLiteral("类型:"), cbSType);
    search->addWidget(bbtnExportExcel);

    dxdbgService = named(new ui::DbGrid(page), "dxdbgService");
    dxdbgService->setKeyField(QStringLiteral("_index"));
    dxdbgService->setColumns({
        limited(column("代号", "sCode").upper().inBand(0).withWidth(80), 20),
        limited(column("名称", "sName").inBand(0).withWidth(160), 50),
        limited(column("单位", "sUnit").withWidth(60), 20),
        limited(column("类型", "sType").withWidth(80), 20),
        column("小数", "sDecimal", ColumnKind::Check).withWidth(56),
        column("改价", "sModifyPrice", ColumnKind::Check).withWidth(56),
        column("数量", "sNumber", ColumnKind::Number).withWidth(60),
        column("最小数量", "sMinNumber", ColumnKind::Number).withWidth(70),
        money("成本价", "sCostPrice"),
        money("门市价", "sNormalPrice"),
        money("会员价", "sMemberPrice"),
        money("行业价", "sTradePrice"),
        money("门市VIP价", "sNormalVIPPrice"),
        money("会员VIP价", "sMemberVIPPrice"),
        money("行业VIP价", "sTradeVIPPrice"),
        column("加急", "sPress", ColumnKind::Number).withWidth(50),
        column("备注", "sMemo", ColumnKind::Memo).withWidth(160),
    });
    // The band row shows only in the exported workbook, with the window's caption.
    dxdbgService->setBands({{QString(), true}, {QString(), false}});
    dxdbgService->setBandHeaderVisible(false);
    dxdbgService->setAllowInsert(true);
    dxdbgService->setAllowDelete(true);
    dxdbgService->setSortingEnabled(true);
    dxdbgService->setFilterEnabled(true);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(search);
    layout->addWidget(dxdbgService, 1);

    connect(cbSType, &QComboBox::editTextChanged, this, ui::guarded([this] { cbSTypeChange(); }));
    connect(bbtnExportExcel, &QPushButton::clicked, this,
            ui::guarded([this] { bbtnExportExcelClick(); }));
    connect(dxdbgService, &ui::DbGrid::doubleClicked, this,
            ui::guarded([this] { dxdbgServiceDblClick(); }));
    return page;
}

// May be called repeatedly: it returns at once when there is no data module or its query is
// already bound. openQuery, reload and BitBtn1Click therefore call it before they use bound_, and
// a data module created after the window is still picked up.
void TfrmServiceManage::bindToService() {
    if (!DM || bound_ == &DM->Service) return;
    Query& service = DM->Service;
    bound_ = &service;
    const std::pair<ui::DataAware*, const char*> editors[] = {
        {dbeSCode, "sCode"},
        {dbeSName, "sName"},
        {dbeSUnit, "sUnit"},
        {dbeSType, "sType"},
        {dbeSNumber, "sNumber"},
        {dbeSMinNumber, "sMinNumber"},
        {dbeSMemo, "sMemo"},
        {dbcSDecimal, "sDecimal"},
        {dbcbMidifyPrice, "sModifyPrice"},
        {dbeSCostPrice, "sCostPrice"},
        {dbeSNormalPrice, "sNormalPrice"},
        {dbeSMemberPrice, "sMemberPrice"},
        {dbeSTradePrice, "sTradePrice"},
        {dbeSNormalVIPPrice, "sNormalVIPPrice"},
        {dbeSMemberVIPPrice, "sMemberVIPPrice"},
        {dbeSTradeVIPPrice, "sTradeVIPPrice"},
        {dbeSPress, "sPress"},
    };
    for (const auto& [editor, field] : editors)
        editor->setField(&service, QString::fromLatin1(field));
    dbnService->setQuery(&service);
    dxdbgService->setQuery(&service);
}

// The query is opened first, because showModal does not return until the window has closed.
// FormClose goes in as a callback, so it runs at the end of every showing.
void TfrmServiceManage::openWindow() {
    auto& window = ui::forms::get<TfrmServiceManage>();
    window.openQuery();
    showModal(window, [&window] { window.FormClose(); });
}

// Needs a data module, since DM and bound_ are used without a test. The grid's filters and sorting
// are cleared before the load, so nothing left from the last use hides or reorders rows.
void TfrmServiceManage::openQuery() {
    bindToService();
    dxdbgService->clearFilters();
    dxdbgService->clearSort();
    reload(kAllItems, QString(), QString(), true);
    applyGradeRestriction(DM->operatorGrade);
    // Replaces the data module's own hook rather than adding to it, which is why ServiceBeforePost
    // calls that one itself.
    bound_->beforePost = [this](Query& service) { ServiceBeforePost(service); };
}

// Does nothing without a bound query. The hook goes back before the close, so later posts no
// longer reach this window.
void TfrmServiceManage::FormClose() {
    if (!bound_) return;
    bound_->beforePost = [](Query& service) { DM->ServiceBeforePost(service); };
    bound_->close();
}

// Only grade 2 is restricted. Each setting is written for both outcomes, because the same window
// may serve another operator next: after grade 2, an opening with grade 1 shows the cost price and
// unlocks the prices again.
void TfrmServiceManage::applyGradeRestriction(int grade) {
    const bool restricted = grade == 2;
    dbcbMidifyPrice->setReadOnly(restricted);
    dbcbMidifyPrice->setEnabled(!restricted);
    dbeSCostPrice->setReadOnly(restricted);
    dbeSCostPrice->setVisible(!restricted);
    labSCostPrice->setVisible(!restricted);
    for (ui::DbMoneyEdit* price : {dbeSNormalPrice, dbeSMemberPrice, dbeSTradePrice,
                                   dbeSNormalVIPPrice, dbeSMemberVIPPrice, dbeSTradeVIPPrice})
        price->setReadOnly(restricted);
    dbeSPress->setReadOnly(restricted);

    auto column = [this](const QString& field) { return dxdbgService->columnIndex(field); };
    // These four fields and the six of kPriceFields make ten columns that lock with the grade, as
    // the editors above do. sNumber is among them because its grid column is otherwise editable,
    // whereas dbeSNumber is read-only for everyone.
    QStringList readOnly{QStringLiteral("sModifyPrice"), QStringLiteral("sNumber"),
                         QStringLiteral("sCostPrice"), QStringLiteral("sPress")};
    for (const char* field : kPriceFields) readOnly << QString::fromLatin1(field);
    for (const QString& field : readOnly)
        dxdbgService->setColumnReadOnly(column(field), restricted);
    dxdbgService->setColumnVisible(column(QStringLiteral("sCostPrice")), !restricted);
}

void TfrmServiceManage::reload(const QString& sql, const QString& parameter, const QString& value,
                               bool quietly) {
    bindToService();
    reloadDataset(*bound_, sql, parameter, value, quietly);
}

void TfrmServiceManage::cbSCodeKeyPress(QComboBox* box) {
    bindToService();
    reloadDataset(*bound_, box == cbSName ? search::itemsByName(box->currentText())
                                          : search::itemsByCode(box->currentText()));
}

void TfrmServiceManage::cbSTypeChange() {
    const int item = ui::chosenItem(*cbSType);
    const QString pattern = books::codePatternOfItem(item);
    reload(QStringLiteral("Select * From Service Where sCode Like :_sCode Order By sCode"),
           QStringLiteral("_sCode"), pattern);
}

void TfrmServiceManage::BitBtn1Click() {
    auto& ui = ui::Interaction::instance();
    const std::optional<Decimal> quantity = typedQuantity(*edtNewNumber, this);
    if (!quantity || quantity->isZero()) return;
    bindToService();
    Query& service = *bound_;
    // With no item on the page there is nothing to add stock to.
    if (!service.isOpen() || service.currentRow() < 0) return;

    // The row's other changes (a new item included) are stored first; a refusal stops here.
    postPendingEdit(service);
    const qint64 index = service.integer(QStringLiteral("_index"));
    const StockInResult added =
        raiseStockOfRow(*DM, index, {*quantity, DM->operatorCode, pd::clock::now()});

    // The figure shown is read again from the table: it counts sales made meanwhile elsewhere.
    {
        service.disableControls();
        struct EnableWhenDone {
            Query& query;
            ~EnableWhenDone() { query.enableControls(); }
        } enableWhenDone{service};
        service.refresh();
    }
    if (added.outcome == StockInOutcome::NoSuchItem) {
        ui.information(QStringLiteral("该商品已被删除,库存没有增加!"), this);
        return;
    }
    if (added.outcome == StockInOutcome::WholePiecesOnly) {
        ui.information(wholePiecesOnlyMessage(added.item.name, *quantity), this);
        edtNewNumber->setFocus();
        edtNewNumber->selectAll();
        return;
    }
    ui.information(stockAddedMessage(added.item.name, *quantity), this);
    edtNewNumber->setValue(0);
    edtNewNumber->setMinimumWidth(90);
}

void TfrmServiceManage::bbtnExportExcelClick() {
    exportGridToWorkbook(*dxdbgService,
                         {QStringLiteral("将商品表存成Excel文件"), QStringLiteral("商品表")},
                         windowTitle(), this);
}

// Only the page has to change, because the editors there follow the same query as the grid.
void TfrmServiceManage::dxdbgServiceDblClick() { pcService->setCurrentIndex(0); }

// The code check runs first, the data module's own step second. That step has to be called here
// because this handler takes its place in beforePost while the window is open; without the call it
// would be skipped.
void TfrmServiceManage::ServiceBeforePost(Query& service) {
    refuseMissingOrTakenCode(service, kItemCode);
    DM->ServiceBeforePost(service);
}

}  // namespace pd::masterdata
