/*
 * Manages the member customers on two tab pages that share the data module's Customer query: one
 * edits the current row field by field, the other lists the rows in an editable grid with searches
 * and birthday lists. Because both pages are bound to the same query, moving in the grid also
 * moves the edit page. The searches and buttons replace the query's SQL through reload or
 * reloadDataset. openQuery has to run before the window is shown: it binds the controls, loads all
 * customers and installs CustomerBeforePost, which checks rows posted from either page; FormClose
 * undoes this.
 */
#include "masterdata/TfrmCustomerManage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "books/Categories.h"
#include "data/DataModule.h"
#include "data/Search.h"
#include "masterdata/CodeCheck.h"
#include "masterdata/DatasetReload.h"
#include "masterdata/WindowParts.h"
#include "masterdata/WorkbookExport.h"
#include "ui/DbEdits.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/SearchBox.h"
#include "ui/KeyFilters.h"

namespace pd::masterdata {

using ui::ColumnKind;
using ui::GridColumn;

namespace {

// Used at each opening and again when the type box holds no choice, so both give the same list in
// the order of the card numbers.
const QString kAllCustomers = QStringLiteral("Select * From Customer Order By cCode");
// Table, column and the caption shown to the operator, as CustomerBeforePost hands them to the
// check of the card number.
const CodeRule kCardNumber{QStringLiteral("Customer"), QStringLiteral("cCode"),
                           QStringLiteral("卡号")};

}  // namespace

TfrmCustomerManage::TfrmCustomerManage(QWidget* parent) : QDialog(parent) {
    initDataWindow(*this, QStringLiteral("TfrmCustomerManage"), QStringLiteral("会员客户管理"));

    // The tab widget comes first because both build functions create their page as its child.
    pcCustomer = named(new QTabWidget(this), "pcCustomer");
    tsCustomerManage = buildEditPage();
    tsCustomerTable = buildTablePage();
    pcCustomer->addTab(tsCustomerManage, QStringLiteral("客户管理"));
    pcCustomer->addTab(tsCustomerTable, QStringLiteral("客户表"));
    pcCustomer->setCurrentIndex(0);
    auto* top = new QVBoxLayout(this);
    top->addWidget(pcCustomer);
    resize(860, 560);

    // Comes last, since it hands a field to the editors and the query to the grid and navigator,
    // which the two build functions must have created by then. Without a data module it does
    // nothing, and openQuery tries again.
    bindToCustomer();
}

// The hook captures this window, so it must not stay on the shared query after the window is gone.
// bound_ is checked because the query may have been destroyed earlier.
TfrmCustomerManage::~TfrmCustomerManage() {
    if (bound_) bound_->beforePost = nullptr;
}

// The lengths given to textEdit equal the maxLength of the same fields in buildTablePage (card
// number 20, name 50, address 100 and so on). Change them together, or a text that one page
// accepts would not fit the other.
QWidget* TfrmCustomerManage::buildEditPage() {
    auto* page = named(new QWidget(pcCustomer), "tsCustomerManage");
    dbeCCode = textEdit(page, "dbeCCode", 20);
    dbeCCode->setUpperCase(true);
    dbeCName = textEdit(page, "dbeCName", 50);
    dbeCCompany = textEdit(page, "dbeCCompany", 100);
    dbcCPriceType = named(new ui::DbComboBox(page), "dbcCPriceType");
    // The grid's price type column offers this same list.
    dbcCPriceType->setItems(books::priceTypes());
    dbeCAddress = textEdit(page, "dbeCAddress", 100);
    dbeCPostCode = textEdit(page, "dbeCPostCode", 10);
    dbeCTelephone = textEdit(page, "dbeCTelephone", 30);
    dbeCEMail = textEdit(page, "dbeCEMail", 50);
    dbeCBirthday = named(new ui::DbDateEdit(page), "dbeCBirthday");
    dbeCAddUpMoney = named(new ui::DbMoneyEdit(page), "dbeCAddUpMoney");
    // The spending grows with the jobs paid; the table page is where a figure is corrected.
    dbeCAddUpMoney->setReadOnly(true);
    dbeCDiscount = textEdit(page, "dbeCDiscount", 20);
    ui::KeyRules discountKeys;  // a number (the column holds one)
    discountKeys.dot = true;
    ui::KeyFilter::install(dbeCDiscount, discountKeys);
    dbcCIfChalkItUp =
        named(new ui::DbCheckBox(QStringLiteral("是否月结()"), page), "dbcCIfChalkItUp");
    dbeCMemo = named(new ui::DbMemo(page), "dbeCMemo");
    dbeCMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dbeCMemo->setMinimumHeight(90);
    dbnCustomer = named(new ui::DbNavigator(page), "dbnCustomer");

    auto* grid = new QGridLayout;
    // Puts a caption at the given column and its editor in the next one. The form is four columns
    // wide, so a span of 3 starting from column 0 lets the editor fill columns 1 to 3, as for the
    // address. The buddy lets a shortcut in the caption reach the editor.
    auto add = [&](const QString& caption, QWidget* editor, int row, int column, int span = 1) {
        auto* label = new QLabel(caption, page);
        label->setBuddy(editor);
        grid->addWidget(label, row, column, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(editor, row, column + 1, 1, span);
    };
    add(QStringLiteral("卡    号:"), dbeCCode, 0, 0);
    add(QStringLiteral("姓名:"), dbeCName, 0, 2);
    add(QStringLiteral("工作单位:"), dbeCCompany, 1, 0, 3);
    add(QStringLiteral("价格类型:"), dbcCPriceType, 2, 0);
    add(QStringLiteral("生日:"), dbeCBirthday, 2, 2);
    add(QStringLiteral("地    址:"), dbeCAddress, 3, 0, 3);
    add(QStringLiteral("邮编:"), dbeCPostCode, 4, 0);
    add(QStringLiteral("联系电话:"), dbeCTelephone, 4, 2);
    add(QStringLiteral("电子邮箱:"), dbeCEMail, 5, 0);
    add(QStringLiteral("折扣:"), dbeCDiscount, 5, 2);
    add(QStringLiteral("累计金额:"), dbeCAddUpMoney, 6, 0);
    // The check box carries its own text, so it needs no label and goes straight into the editor
    // column on the right.
    grid->addWidget(dbcCIfChalkItUp, 6, 3);
    add(QStringLiteral("备    注:"), dbeCMemo, 7, 0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The memo's row takes the spare height; the rows above keep theirs.
    grid->setRowStretch(7, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid, 1);
    layout->addWidget(dbnCustomer);

    // The order of the Tab key, which differs from the layout: the birthday stands beside the
    // price type but is reached only after the e-mail address. An editor added to the page has to
    // be entered here as well.
    QWidget* order[] = {dbeCCode,     dbeCName,        dbeCCompany, dbcCPriceType, dbeCAddress,
                        dbeCPostCode, dbeCTelephone,   dbeCEMail,   dbeCBirthday,  dbeCAddUpMoney,
                        dbeCDiscount, dbcCIfChalkItUp, dbeCMemo};
    // Links each editor to the next; the loop stops one short of the end because it reads order[i
    // + 1], so 13 editors make 12 links.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    return page;
}

QWidget* TfrmCustomerManage::buildTablePage() {
    auto* page = named(new QWidget(pcCustomer), "tsCustomerTable");
    // The code and name boxes share one handler, which is told by its argument which box was used.
    // The type box gets no handler here; it is connected to editTextChanged further down.
    cbCCode = ui::makeSearchBox(page, "cbCCode", {}, [this] { cbCCodeKeyPress(cbCCode); });
    cbCName = ui::makeSearchBox(page, "cbCName", {}, [this] { cbCCodeKeyPress(cbCName); });
    cbCType = ui::makeSearchBox(page, "cbCType", books::customerTypeItems());
    bbtnExportExcel = plainButton(page, "bbtnExportExcel", QStringLiteral("输出到Excel..."));
    bbtnShowNowBirthdayCustomer =
        plainButton(page, "bbtnShowNowBirthdayCustomer", QStringLiteral("显示今天生日的客户"));
    bbtnShowBirthdayCustomerByMonth =
        plainButton(page, "bbtnShowBirthdayCustomerByMonth", QStringLiteral("显示本月生日的客户"));

    auto* search = new QHBoxLayout;
    // Adds a caption and its box side by side; the boxes share the spare width of the row equally,
    // as each has stretch 1.
    auto add = [&](const QString& caption, QComboBox* box) {
        auto* label = new QLabel(caption, page);
        label->setBuddy(box);
        search->addWidget(label);
        search->addWidget(box, 1);
    };
    add(QStringLiteral("代号:"), cbCCode);
    add(QStringLiteral("名称:"), cbCName);
    add(QStringLiteral("类型:"), cbCType);
    search->addWidget(bbtnExportExcel);
    auto* birthdays = new QHBoxLayout;
    birthdays->addWidget(bbtnShowNowBirthdayCustomer);
    birthdays->addWidget(bbtnShowBirthdayCustomerByMonth);
    birthdays->addStretch();

    dxdCustomer = named(new ui::DbGrid(page), "dxdCustomer");
    // Rows are told apart by _index and not by the card number, which can itself be edited in the
    // grid.
    dxdCustomer->setKeyField(QStringLiteral("_index"));
    // Every column is edited in place; the card number and the name stay at the left.
    auto column = [](const char* caption, const char* field, int maxLength = 0,
                     ColumnKind kind = ColumnKind::Text) {
        // The object name is made from the field, so "cCode" becomes "dxdCustomercCode". Columns
        // start in band 1; the card number and the name are moved to band 0 by the later inBand(0)
        // in the list below.
        GridColumn c =
            GridColumn::make(QString::fromUtf8(caption), QString::fromLatin1(field), kind)
                .named(QStringLiteral("dxdCustomer") + QString::fromLatin1(field))
                .editable()
                .inBand(1);
        // A maxLength of 0 is passed for the columns that are given no length here, such as the
        // date, the check box and the memo.
        return limited(c, maxLength);
    };
    // The accumulated amount can be edited here, while the edit page shows it read-only. The card
    // number is put in upper case on both pages.
    dxdCustomer->setColumns({
        column("卡号", "cCode", 20).upper().inBand(0).withWidth(90),
        column("姓名", "cName", 50).inBand(0).withWidth(90),
        column("工作单位", "cCompany", 100).withWidth(140),
        column("价格类型", "cPriceType", 0, ColumnKind::PickList).items(books::priceTypes()),
        column("联系电话", "cTelephone", 30),
        column("生日", "cBirthday", 0, ColumnKind::Date),
        column("累计金额", "cAddUpMoney", 0, ColumnKind::Money).right(),
        column("月结", "cIfChalkItUp", 0, ColumnKind::Check).withWidth(50),
        column("折扣", "cDiscount", 20, ColumnKind::Number).withWidth(60),
        column("地址", "cAddress", 100).withWidth(160),
        column("邮编", "cPostCode", 10).withWidth(70),
        column("电子邮箱", "cEMail", 50).withWidth(140),
        column("备注", "cMemo", 0, ColumnKind::Memo).withWidth(160),
    });
    // The band row shows only in the exported workbook, with the window's caption.
    dxdCustomer->setBands({{QString(), true}, {QString(), false}});
    dxdCustomer->setBandHeaderVisible(false);
    dxdCustomer->setAllowInsert(true);
    dxdCustomer->setAllowDelete(true);
    dxdCustomer->setSortingEnabled(true);
    dxdCustomer->setFilterEnabled(true);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(search);
    layout->addLayout(birthdays);
    layout->addWidget(dxdCustomer, 1);

    // editTextChanged comes with typing as well as with choosing from the list, so the rows are
    // loaded again at each change of the text.
    connect(cbCType, &QComboBox::editTextChanged, this, ui::guarded([this] { cbCTypeChange(); }));
    connect(bbtnExportExcel, &QPushButton::clicked, this,
            ui::guarded([this] { bbtnExportExcelClick(); }));
    connect(bbtnShowNowBirthdayCustomer, &QPushButton::clicked, this,
            ui::guarded([this] { bbtnShowNowBirthdayCustomerClick(); }));
    connect(bbtnShowBirthdayCustomerByMonth, &QPushButton::clicked, this,
            ui::guarded([this] { bbtnShowBirthdayCustomerByMonthClick(); }));
    connect(dxdCustomer, &ui::DbGrid::doubleClicked, this,
            ui::guarded([this] { dxdCustomerDblClick(); }));
    return page;
}

// Ties the editors, the navigator and the grid to the one Customer query. It returns at once when
// that is already done, so other methods call it freely before they use bound_.
void TfrmCustomerManage::bindToCustomer() {
    if (!DM || bound_ == &DM->Customer) return;
    Query& customer = DM->Customer;
    bound_ = &customer;
    dbeCCode->setField(&customer, QStringLiteral("cCode"));
    dbeCName->setField(&customer, QStringLiteral("cName"));
    dbeCCompany->setField(&customer, QStringLiteral("cCompany"));
    dbcCPriceType->setField(&customer, QStringLiteral("cPriceType"));
    dbeCAddress->setField(&customer, QStringLiteral("cAddress"));
    dbeCPostCode->setField(&customer, QStringLiteral("cPostCode"));
    dbeCTelephone->setField(&customer, QStringLiteral("cTelephone"));
    dbeCEMail->setField(&customer, QStringLiteral("cEMail"));
    dbeCBirthday->setField(&customer, QStringLiteral("cBirthday"));
    dbeCAddUpMoney->setField(&customer, QStringLiteral("cAddUpMoney"));
    dbeCDiscount->setField(&customer, QStringLiteral("cDiscount"));
    dbcCIfChalkItUp->setField(&customer, QStringLiteral("cIfChalkItUp"));
    dbeCMemo->setField(&customer, QStringLiteral("cMemo"));
    // The navigator on the edit page and the grid on the other page move the same current row.
    dbnCustomer->setQuery(&customer);
    dxdCustomer->setQuery(&customer);
}

// The query is opened before the window is shown, and FormClose is handed to showModal as the
// counterpart that removes the hook and closes the query.
void TfrmCustomerManage::openWindow() {
    auto& window = ui::forms::get<TfrmCustomerManage>();
    window.openQuery();
    showModal(window, [&window] { window.FormClose(); });
}

void TfrmCustomerManage::openQuery() {
    bindToCustomer();
    // Every opening lists every customer in the table's order, whatever the last use narrowed.
    dxdCustomer->clearFilters();
    dxdCustomer->clearSort();
    reload(kAllCustomers, QString(), QString(), true);
    // Set at each opening because FormClose clears it. The shared query is thus held to these
    // rules only while the window is in use.
    bound_->beforePost = [this](Query& customer) { CustomerBeforePost(customer); };
}

void TfrmCustomerManage::FormClose() {
    if (!bound_) return;
    // Taken off before the query is closed, so that closing cannot call back into this window's
    // checks.
    bound_->beforePost = nullptr;
    bound_->close();  // an edit not yet posted goes with it
}

// Takes statements with at most one named parameter; the name and the value stay empty for a
// statement without one.
void TfrmCustomerManage::reload(const QString& sql, const QString& parameter, const QString& value,
                                bool quietly) {
    bindToCustomer();
    reloadDataset(*bound_, sql, parameter, value, quietly);
}

// Serves both boxes: the name box searches by name, and any other box by card number.
void TfrmCustomerManage::cbCCodeKeyPress(QComboBox* box) {
    bindToCustomer();
    reloadDataset(*bound_, box == cbCName ? search::customersByName(box->currentText())
                                          : search::customersByCode(box->currentText()));
}

// A negative item means that nothing from the list is chosen, and then all customers are shown
// again. Otherwise the item's position is turned into the price type that the rows carry, which is
// bound as a parameter.
void TfrmCustomerManage::cbCTypeChange() {
    const int item = ui::chosenItem(*cbCType);
    if (item < 0) {
        reload(kAllCustomers);
        return;
    }
    reload(QStringLiteral("Select * From Customer Where cPriceType=:_cPriceType Order By cCode"),
           QStringLiteral("_cPriceType"), books::priceTypeOfItem(item));
}

// Compares month and day and leaves the year out: someone born on 12 May 1980 is listed on every
// 12 May. A customer without a birthday is not listed, since a comparison with Null is not true in
// SQL.
void TfrmCustomerManage::bbtnShowNowBirthdayCustomerClick() {
    reload(QStringLiteral("Select * From Customer Where month(cbirthday) = Month(Date()) and "
                          "day(cbirthday) = day(Date())"),
           QString(), QString(), true);
}

void TfrmCustomerManage::bbtnShowBirthdayCustomerByMonthClick() {
    // The month's list is read in the order of the days, whatever column the table was sorted by.
    dxdCustomer->clearSort();
    // Sorted by the day of the month alone, so the 3rd comes before the 20th whatever the years of
    // birth.
    reload(QStringLiteral("Select * From Customer Where month(cbirthday) = Month(Date()) "
                          "Order By Day(cbirthday)"),
           QString(), QString(), true);
}

// Works from the grid rather than from a statement of its own, and passes the window's title along
// as the caption.
void TfrmCustomerManage::bbtnExportExcelClick() {
    exportGridToWorkbook(*dxdCustomer,
                         {QStringLiteral("将会员表存成Excel文件"), QStringLiteral("会员表")},
                         windowTitle(), this);
}

// Only the page has to change: the edit page is bound to the same query and already shows the
// grid's current row.
void TfrmCustomerManage::dxdCustomerDblClick() { pcCustomer->setCurrentIndex(0); }

// Runs before a row is stored, whether it was typed on the edit page or in the grid. The card
// number is checked first, then the name, then the price type; the first DbError thrown ends the
// checks, so the operator is told of one problem at a time.
void TfrmCustomerManage::CustomerBeforePost(Query& customer) {
    refuseMissingOrTakenCode(customer, kCardNumber);
    // The intake page greets and prices a customer by these: a card without them would take
    // the walk-in price in silence.
    if (customer.text(QStringLiteral("cName")).trimmed().isEmpty())
        throw DbError(codeMissingMessage(QStringLiteral("姓名")));
    // Blanks alone count as empty here, as they do for the name. The trimming serves the test
    // only; the row keeps its text as typed.
    if (customer.text(QStringLiteral("cPriceType")).trimmed().isEmpty())
        throw DbError(QStringLiteral("价格类型不能为空,请选择价格类型!"));
}

}  // namespace pd::masterdata
