/*
 * Shows customers in a read-only grid over the data module's Customer query. Each search puts a
 * new statement on that one query and reopens it, so code, name and type do not combine: the field
 * used last decides the rows. Opening starts from the full list, and closing closes the query but
 * leaves the grid attached for the next time.
 */
#include "queries/TfrmCustomerFind.h"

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

// Used by the opening and by the type box when no price type is chosen, so both give the same rows
// in the same order.
const QString kEveryCustomer = QStringLiteral("Select * From Customer Order By cCode");

// Card number and name are not put in band 1, so they stay in sight while the columns of that band
// scroll sideways.
std::vector<GridColumn> customerColumns() {
    return {
        GridColumn::make(QStringLiteral("卡号"), QStringLiteral("cCode")),
        GridColumn::make(QStringLiteral("姓名"), QStringLiteral("cName")).withWidth(90),
        GridColumn::make(QStringLiteral("工作单位"), QStringLiteral("cCompany"))
            .inBand(1)
            .withWidth(140),
        GridColumn::make(QStringLiteral("价格类型"), QStringLiteral("cPriceType")).inBand(1),
        GridColumn::make(QStringLiteral("地址"), QStringLiteral("cAddress"))
            .inBand(1)
            .withWidth(160),
        GridColumn::make(QStringLiteral("邮编"), QStringLiteral("cPostCode")).inBand(1),
        GridColumn::make(QStringLiteral("联系电话"), QStringLiteral("cTelephone")).inBand(1),
        GridColumn::make(QStringLiteral("电子邮箱"), QStringLiteral("cEMail")).inBand(1),
        GridColumn::make(QStringLiteral("生日"), QStringLiteral("cBirthday"), ColumnKind::Date)
            .centred()
            .inBand(1),
        GridColumn::make(QStringLiteral("累计金额"), QStringLiteral("cAddUpMoney"),
                         ColumnKind::Mask)
            .right()
            .inBand(1),
        GridColumn::make(QStringLiteral("折扣"), QStringLiteral("cDiscount"), ColumnKind::Number)
            .inBand(1),
        GridColumn::make(QStringLiteral("月结"), QStringLiteral("cIfChalkItUp"), ColumnKind::Check)
            .centred()
            .inBand(1),
        GridColumn::make(QStringLiteral("备注"), QStringLiteral("cMemo"), ColumnKind::Memo)
            .inBand(1)
            .withWidth(200),
    };
}

QLineEdit* makeField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMinimumWidth(110);
    return field;
}

}  // namespace

TfrmCustomerFind::TfrmCustomerFind(QWidget* parent) : QDialog(parent) {
    initListWindow(*this, QStringLiteral("TfrmCustomerFind"), QStringLiteral("会员查询"), 960, 560);
    auto* top = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    edtCCode = makeField(this, "edtCCode");
    edtCName = makeField(this, "edtCName");
    // Both fields share one handler, which tells them apart by address. The pointer is captured by
    // value because the loop variable no longer exists when a key arrives.
    for (QLineEdit* field : {edtCCode, edtCName})
        ui::searchOnEnterAndTyping(field, [this, field] { edtCCodeKeyPress(*field); });
    cbCType = ui::makeSearchBox(this, "cbCType", books::customerTypeItems());
    // Connected only after the box is made with its items, so that filling it starts no search.
    connect(cbCType, &QComboBox::currentTextChanged, this,
            ui::guarded([this] { cbCTypeChange(); }));
    // Enter in the type box only confirms its text (the change has filtered already).
    ui::KeyHandler::install(cbCType->lineEdit(), [](QKeyEvent& key) { return ui::isEnter(key); });
    addLabelled(*search, QStringLiteral("代号:"), edtCCode);
    search->addSpacing(12);
    addLabelled(*search, QStringLiteral("名称:"), edtCName);
    search->addSpacing(12);
    addLabelled(*search, QStringLiteral("类型:"), cbCType);
    search->addStretch();
    top->addLayout(search);

    dxdCustomer = new ui::DbGrid(this);
    dxdCustomer->setObjectName(QStringLiteral("dxdCustomer"));
    dxdCustomer->setKeyField(QStringLiteral("_index"));
    dxdCustomer->setReadOnly(true);
    dxdCustomer->setRowSelect(true);
    dxdCustomer->setFilterEnabled(true);
    dxdCustomer->setSortingEnabled(true);
    dxdCustomer->setBands({{QString(), true}, {QString(), false}});
    dxdCustomer->setBandHeaderVisible(false);  // the bands only keep the first columns in sight
    dxdCustomer->setColumns(customerColumns());
    top->addWidget(dxdCustomer, 1);

    // Binds at once if the data module already exists; otherwise the first opening does it.
    bindToDataModule();
}

TfrmCustomerFind::~TfrmCustomerFind() = default;

// Called by the constructor and by each opening. The comparison turns a repeated call into a
// no-op, and without a data module the grid is left as it is.
void TfrmCustomerFind::bindToDataModule() {
    if (DM && dxdCustomer->query() != &DM->Customer) dxdCustomer->setQuery(&DM->Customer);
}

// The rows are loaded before the window appears, and the closing work is handed to showModal as a
// callback.
void TfrmCustomerFind::openWindow() {
    auto& window = ui::forms::get<TfrmCustomerFind>();
    window.openQuery();
    showModal(window, [&window] { window.FormClose(); });
}

// Needs the data module to exist, as the query is reopened without a test. The focus goes to the
// code field so that a search can be typed straight away.
void TfrmCustomerFind::openQuery() {
    bindToDataModule();
    reopen(DM->Customer, kEveryCustomer);
    edtCCode->setFocus();
}

// Unlike the audit window, this one keeps its grid bound; bindToDataModule then finds nothing to
// do at the next opening.
void TfrmCustomerFind::FormClose() {
    if (DM) DM->Customer.close();
}

// The code field leads to the search by code, and a different field to the search by name. No
// binding callback is passed to reopen, so what the search helpers return has to be complete in
// itself. Without a data module a key press changes nothing.
void TfrmCustomerFind::edtCCodeKeyPress(QLineEdit& field) {
    if (!DM) return;
    reopen(DM->Customer, &field == edtCCode ? search::customersByCode(field.text())
                                            : search::customersByName(field.text()));
}

// Runs on each change of the text, not only on a choice from the list. Text that yields no price
// type brings back the full list, so clearing the box undoes the narrowing.
void TfrmCustomerFind::cbCTypeChange() {
    if (!DM) return;
    const QString priceType = books::priceTypeOfItem(ui::chosenItem(*cbCType));
    if (priceType.isEmpty()) {
        reopen(DM->Customer, kEveryCustomer);
        return;
    }
    // Keeps the card number order of the full list, so narrowing to a type leaves the remaining
    // customers in the same sequence.
    reopen(DM->Customer,
           QStringLiteral("Select * From Customer Where cPriceType=:_cPriceType Order By cCode"),
           [&](Query& q) { q.bindText(QStringLiteral("_cPriceType"), priceType); });
}

}  // namespace pd::queries
