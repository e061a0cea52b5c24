/*
 * Lets the operator narrow the Customer rows in DM->SelectCustomer and hands the chosen card
 * number on. The constructor builds the buttons, search boxes and grid with the PickerBase helpers
 * and then binds to the data module. Button clicks and searches both end in reload() with a new
 * query, and a choice in the grid goes to handBackCurrentRow(). The receiver sits in a slot
 * outside the dialog, so it can be registered before the dialog exists.
 */
#include "intake/TfrmSelectCustomer.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

#include "data/DataModule.h"
#include "data/Search.h"
#include "ui/DbGrid.h"
#include "ui/Forms.h"

namespace pd::intake {

namespace {

// Built on the first call and returned by reference, so setReceiver() writes the same object that
// hasReceiver() and currentReceiver() read.
TfrmSelectCustomer::Receiver& receiverSlot() {
    static TfrmSelectCustomer::Receiver receiver;
    return receiver;
}

// The price-type buttons and the price type each one lists.
constexpr PickerButton kButtons[] = {
    {"sbtnM", "&M会员客户", "仅列出所有的会员客户", "会员价"},
    {"sbtnN", "&N门市客户", "仅列出所有的门市客户", "门市价"},
    {"sbtnT", "&T行业客户", "仅列出所有的行业客户", "行业价"},
};

}  // namespace

TfrmSelectCustomer::TfrmSelectCustomer(QWidget* parent)
    : PickerBase(QStringLiteral("TfrmSelectCustomer"), QStringLiteral("客户选择/查询..."), parent) {
    // The pointers follow the order of the kButtons rows, and the property name must stay the one
    // sbtnNClick() reads.
    priceTypeGroup = addFilterButtons(kButtons, "priceType", {&sbtnM, &sbtnN, &sbtnT},
                                      [this](QToolButton* b) { sbtnNClick(b); });
    // The tie assigns by position: code label and box, then name label and box. cbCCodeKeyPress()
    // tells the two searches apart by comparing with cbCName, so a swapped pair would run the
    // wrong search.
    std::tie(labCCode, cbCCode, labCName, cbCName) = addSearchBoxes(
        "cbCCode", {}, "cbCName",
        // The family names the shop's customers most often carry.
        {QStringLiteral("张"), QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("赵"),
         QStringLiteral("刘"), QStringLiteral("陈"), QStringLiteral("杨")},
        1, [this](QComboBox* box) { cbCCodeKeyPress(box); });

    using ui::ColumnKind;
    using ui::GridColumn;
    dxdbgCustomer = addList(
        "dxdbgCustomer",
        {
            GridColumn::make(QStringLiteral("_index"), QStringLiteral("_index")).hidden(),
            GridColumn::make(QStringLiteral("卡号"), QStringLiteral("cCode")).centred().upper(),
            GridColumn::make(QStringLiteral("姓名"), QStringLiteral("cName")),
            GridColumn::make(QStringLiteral("工作单位"), QStringLiteral("cCompany")),
            GridColumn::make(QStringLiteral("价格类型"), QStringLiteral("cPriceType")),
            GridColumn::make(QStringLiteral("地址"), QStringLiteral("cAddress")),
            GridColumn::make(QStringLiteral("邮编"), QStringLiteral("cPostCode")),
            GridColumn::make(QStringLiteral("联系电话"), QStringLiteral("cTelephone")),
            GridColumn::make(QStringLiteral("电子邮箱"), QStringLiteral("cEMail")),
            GridColumn::make(QStringLiteral("生日"), QStringLiteral("cBirthday"), ColumnKind::Date),
            GridColumn::make(QStringLiteral("累计金额"), QStringLiteral("cAddUpMoney"),
                             ColumnKind::Mask)
                .right(),
            GridColumn::make(QStringLiteral("折扣"), QStringLiteral("cDiscount"),
                             ColumnKind::Number),
            GridColumn::make(QStringLiteral("月结"), QStringLiteral("cIfChalkItUp"),
                             ColumnKind::Check),
            GridColumn::make(QStringLiteral("备注"), QStringLiteral("cMemo"), ColumnKind::Memo),
        },
        QStringLiteral("cCode"), [this] { dxdbgCustomerDblClick(); });
    addCloseButton();

    setFixedSize(760, 480);
    bindToDataModule();
}

TfrmSelectCustomer::~TfrmSelectCustomer() = default;

void TfrmSelectCustomer::setReceiver(Receiver receiver) { receiverSlot() = std::move(receiver); }

bool TfrmSelectCustomer::hasReceiver() { return bool(receiverSlot()); }

int TfrmSelectCustomer::showPicker() { return ui::forms::get<TfrmSelectCustomer>().execPicker(); }

Query& TfrmSelectCustomer::dataset() const { return DM->SelectCustomer; }

// Returns a copy, so a receiver that registers another one while it runs does not destroy the
// function being called.
PickerBase::Receiver TfrmSelectCustomer::currentReceiver() const { return receiverSlot(); }

// One handler serves the three buttons: sbtnM, for instance, binds 会员价 and gets the rows whose
// cPriceType equals it, by card number.
void TfrmSelectCustomer::sbtnNClick(QToolButton* button) {
    reload(QStringLiteral("Select * From Customer Where cPriceType=:_cPriceType Order By cCode"),
           QStringLiteral("_cPriceType"), button->property("priceType").toString());
}

// A box other than cbCName is taken for the code box.
void TfrmSelectCustomer::cbCCodeKeyPress(QComboBox* field) {
    reload(field == cbCName ? search::customersByName(field->currentText())
                            : search::customersByCode(field->currentText()));
}

void TfrmSelectCustomer::dxdbgCustomerDblClick() { handBackCurrentRow(); }

}  // namespace pd::intake
