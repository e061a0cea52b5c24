#include "intake/TfrmSelectCustomer.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "ui/Colors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::intake {

namespace {

TfrmSelectCustomer::Receiver& receiverSlot() {
    static TfrmSelectCustomer::Receiver receiver;
    return receiver;
}

struct PriceTypeButton {
    const char* objectName;
    const char* caption;
    const char* hint;
    const char* priceType;
};
constexpr PriceTypeButton kButtons[] = {
    {"sbtnM", "&M会员客户", "仅列出所有的会员客户", "会员价"},
    {"sbtnN", "&N门市客户", "仅列出所有的门市客户", "门市价"},
    {"sbtnT", "&T行业客户", "仅列出所有的行业客户", "行业价"},
};

QComboBox* makeSearchBox(QWidget* parent, const char* objectName, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    box->setToolTip(QStringLiteral("选择或输入后按回车键刷新"));
    ui::UpperCaseFilter::install(box);
    ui::UpperCaseFilter::install(box->lineEdit());
    return box;
}

}  // namespace

TfrmSelectCustomer::TfrmSelectCustomer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmSelectCustomer"));
    setWindowTitle(QStringLiteral("客户选择/查询..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* top = new QVBoxLayout(this);

    priceTypeGroup = new QButtonGroup(this);
    priceTypeGroup->setExclusive(true);
    auto* buttons = new QHBoxLayout;
    QToolButton** targets[] = {&sbtnM, &sbtnN, &sbtnT};
    for (int i = 0; i < 3; ++i) {
        const PriceTypeButton& p = kButtons[i];
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(p.objectName));
        b->setText(QString::fromUtf8(p.caption));
        b->setToolTip(QString::fromUtf8(p.hint));
        b->setCheckable(true);
        b->setProperty("priceType", QString::fromUtf8(p.priceType));
        b->setFocusPolicy(Qt::NoFocus);
        priceTypeGroup->addButton(b);
        buttons->addWidget(b);
        *targets[i] = b;
        connect(b, &QToolButton::clicked, this, ui::guarded([this, b] { sbtnNClick(b); }));
    }
    buttons->addStretch();
    top->addLayout(buttons);

    gbFind = new QGroupBox(QStringLiteral("查询"), this);
    gbFind->setObjectName(QStringLiteral("gbFind"));
    auto* find = new QHBoxLayout(gbFind);
    labCCode = new QLabel(QStringLiteral("代号:"), gbFind);
    cbCCode = makeSearchBox(gbFind, "cbCCode", {});
    labCName = new QLabel(QStringLiteral("名称:"), gbFind);
    // The family names the shop's customers most often carry.
    cbCName = makeSearchBox(
        gbFind, "cbCName",
        {QStringLiteral("张"), QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("赵"),
         QStringLiteral("刘"), QStringLiteral("陈"), QStringLiteral("杨")});
    labCCode->setBuddy(cbCCode);
    labCName->setBuddy(cbCName);
    find->addWidget(labCCode);
    find->addWidget(cbCCode, 1);
    find->addWidget(labCName);
    find->addWidget(cbCName, 1);
    top->addWidget(gbFind);

    for (QComboBox* box : {cbCCode, cbCName}) {
        auto onKey = [this, box](QKeyEvent& e) {
            if (!ui::isEnter(e)) return false;
            cbCCodeKeyPress(box);
            return true;
        };
        ui::KeyHandler::install(box, onKey);
        ui::KeyHandler::install(box->lineEdit(), onKey);
    }

    using ui::ColumnKind;
    using ui::GridColumn;
    dxdbgCustomer = new ui::DbGrid(this);
    dxdbgCustomer->setObjectName(QStringLiteral("dxdbgCustomer"));
    dxdbgCustomer->setKeyField(QStringLiteral("_index"));
    dxdbgCustomer->setReadOnly(true);
    dxdbgCustomer->setFilterEnabled(true);
    dxdbgCustomer->setColumns({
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
        GridColumn::make(QStringLiteral("折扣"), QStringLiteral("cDiscount"), ColumnKind::Number),
        GridColumn::make(QStringLiteral("月结"), QStringLiteral("cIfChalkItUp"), ColumnKind::Check),
        GridColumn::make(QStringLiteral("备注"), QStringLiteral("cMemo"), ColumnKind::Memo),
    });
    // dxdbgCustomerCustomDrawCell: the shop's two alternating row colours.
    dxdbgCustomer->setRowColorHook(
        [](const ui::DbGrid&, int row) { return ui::alternatingRowColor(row); });
    dxdbgCustomer->setKeyHook([this](QKeyEvent& e) { return FormKeyPress(e); });
    connect(dxdbgCustomer, &ui::DbGrid::doubleClicked, this,
            ui::guarded([this] { dxdbgCustomerDblClick(); }));
    top->addWidget(dxdbgCustomer, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bbtnClose = new QPushButton(QStringLiteral("关闭窗口"), this);
    bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
    bbtnClose->setToolTip(QStringLiteral("关闭本窗口"));
    connect(bbtnClose, &QPushButton::clicked, this, ui::guarded([this] { bbtnCloseClick(); }));
    bottom->addWidget(bbtnClose);
    top->addLayout(bottom);

    ui::setupDialogButtons(*this, nullptr);

    setFixedSize(760, 480);
    bindToDataModule();
}

TfrmSelectCustomer::~TfrmSelectCustomer() = default;

void TfrmSelectCustomer::setReceiver(Receiver receiver) { receiverSlot() = std::move(receiver); }

bool TfrmSelectCustomer::hasReceiver() { return bool(receiverSlot()); }

int TfrmSelectCustomer::showPicker() {
    auto& picker = ui::forms::get<TfrmSelectCustomer>();
    picker.chosenCode_.clear();
    picker.bindToDataModule();
    picker.dxdbgCustomer->setFocus();
    return ui::Interaction::instance().execModal(picker);
}

void TfrmSelectCustomer::bindToDataModule() {
    if (DM && dxdbgCustomer->query() != &DM->SelectCustomer)
        dxdbgCustomer->setQuery(&DM->SelectCustomer);
}

void TfrmSelectCustomer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    chosenCode_.clear();
    bindToDataModule();
    dxdbgCustomer->setFocus();
}

void TfrmSelectCustomer::reload(const QString& sql, const QString& parameter,
                                const QString& value) {
    Query& list = DM->SelectCustomer;
    list.close();
    list.setSql(sql);
    list.bindText(parameter, value);
    list.open();
}

void TfrmSelectCustomer::sbtnNClick(QToolButton* button) {
    reload(QStringLiteral("Select * From Customer Where cPriceType=:_cPriceType Order By cCode"),
           QStringLiteral("_cPriceType"), button->property("priceType").toString());
}

void TfrmSelectCustomer::cbCCodeKeyPress(QComboBox* field) {
    const QString pattern = QLatin1Char('%') + field->currentText() + QLatin1Char('%');
    if (field == cbCName)
        reload(QStringLiteral("Select * From Customer Where cName Like :_cName Order By cCode"),
               QStringLiteral("_cName"), pattern);
    else
        reload(QStringLiteral("Select * From Customer Where cCode Like :_cCode Order By cCode"),
               QStringLiteral("_cCode"), pattern);
}

void TfrmSelectCustomer::dxdbgCustomerDblClick() {
    if (!DM) return;
    // The row the operator sees selected (the grid may be sorted or filtered).
    const int row = dxdbgCustomer->currentRow();
    if (!DM->SelectCustomer.isOpen() || row < 0) return;
    if (!receiverSlot()) return;
    const QString code = dxdbgCustomer->value(row, QStringLiteral("cCode")).toString();
    const Receiver receiver = receiverSlot();
    chosenCode_ = code;
    // Closed first: the intake page's lookup may greet a birthday and moves the focus.
    accept();
    receiver(code);
}

bool TfrmSelectCustomer::FormKeyPress(QKeyEvent& event) {
    if (!ui::isEnter(event)) return false;
    ui::guard([this] { dxdbgCustomerDblClick(); });
    return true;
}

void TfrmSelectCustomer::bbtnCloseClick() { reject(); }

}  // namespace pd::intake
