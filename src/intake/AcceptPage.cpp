// The intake page: its controls, their wiring, and what the shell asks of it. The handlers
// live by task: AcceptPageLines.cpp (customer, items, pending lines), AcceptPagePickupTime.cpp
// (the pickup-time choice and the Ctrl keys), AcceptPageCommit.cpp (money, commit, reset).
#include "intake/AcceptPage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "books/Pricing.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "intake/AcceptPageShared.h"
#include "intake/IntakeCommit.h"
#include "intake/PickupTime.h"
#include "intake/PickupTimePictures.h"
#include "intake/TfrmModifyBatchCode.h"
#include "intake/TfrmModifyPrice.h"
#include "intake/TfrmSelectCustomer.h"
#include "intake/TfrmSelectService.h"
#include "operators/SupervisorCheck.h"
#include "report/Report.h"
#include "slips/AcceptReceipt.h"
#include "ui/ButtonEdit.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/FlatEdit.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/PaymentChoice.h"
#include "ui/SpinEdit.h"

namespace pd::intake {

using ui::Interaction;
using ui::guarded;

namespace {

using namespace acceptpage;

QLabel* labelFor(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QFrame* panel(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// The tool tip shows at the pointer; the status tip goes to the status bar of the window the page
// sits in, if it has one.
void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

}  // namespace

// The controls come first: connectHandlers uses the pointers that buildControls sets, and
// connecting a null one would do nothing but print a warning.
AcceptPage::AcceptPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("tsAcceptWindow");
    buildControls();
    connectHandlers();
}

AcceptPage::~AcceptPage()
{
    // The pickers must not call back into a page that is gone.
    TfrmSelectCustomer::setReceiver({});
    TfrmSelectService::setReceiver(QStringLiteral("MAIN"), {});
}

// --------------------------------------------------------------------------------------------
// Building the page

void AcceptPage::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);
    outer->addWidget(buildCustomerPanel());
    outer->addWidget(buildItemPanel());
    // The grid alone has a stretch factor, so extra height goes to the pending lines while the
    // panels above and below keep the height they need.
    outer->addWidget(buildPendingGrid(), 1);
    // Bottom: money, payment and reminders.
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(buildMoneyPanels(), 3);
    bottom->addWidget(buildHintPanel(), 2);
    outer->addLayout(bottom);
    // Comes last, since the chain runs through controls of the customer, item, money and reminder
    // panels, and all of them must exist by then.
    setTabChain();
}

// The customer: card number, name, price type, and the serial number of the job.
QWidget* AcceptPage::buildCustomerPanel()
{
    pnlCustomerInfo = panel("pnlCustomerInfo", this);
    edtCCode = new ui::ButtonEdit(pnlCustomerInfo);
    edtCCode->setObjectName("edtCCode");
    edtCCode->setUpperCase(true);
    setHint(edtCCode, QStringLiteral("按空格键可快捷地选择/查询客户"));
    edtBBatchCode = new QLineEdit(pnlCustomerInfo);
    edtBBatchCode->setObjectName("edtBBatchCode");
    // Read-only to typing, yet the number can still change: a double click is caught in
    // eventFilter, and the serial-number dialog's signal sets the text (see showEvent). The length
    // limit holds for setText too, so a text over 12 characters would be cut to its first 12.
    edtBBatchCode->setReadOnly(true);
    edtBBatchCode->setMaxLength(12);
    edtBBatchCode->setFocusPolicy(Qt::ClickFocus);
    setHint(edtBBatchCode, QStringLiteral("双击鼠标可修改流水号"));
    fedtCName = new ui::FlatEdit(pnlCustomerInfo);
    fedtCName->setObjectName("fedtCName");
    fedtCPriceType = new ui::FlatEdit(pnlCustomerInfo);
    fedtCPriceType->setObjectName("fedtCPriceType");
    {
        auto* g = new QGridLayout(pnlCustomerInfo);
        g->addWidget(labelFor(QStringLiteral("会员卡号:"), edtCCode, pnlCustomerInfo), 0, 0);
        g->addWidget(edtCCode, 0, 1);
        g->addWidget(labelFor(QStringLiteral("姓名:"), fedtCName, pnlCustomerInfo), 0, 2);
        g->addWidget(fedtCName, 0, 3);
        g->addWidget(labelFor(QStringLiteral("价格类型:"), fedtCPriceType, pnlCustomerInfo), 0, 4);
        g->addWidget(fedtCPriceType, 0, 5);
        g->addWidget(labelFor(QStringLiteral("流 水 号:"), edtBBatchCode, pnlCustomerInfo), 0, 6);
        g->addWidget(edtBBatchCode, 0, 7);
        // Captions sit in the even columns and fields in the odd ones; stretching the odd ones
        // alone lets the fields share extra width while the captions keep theirs.
        g->setColumnStretch(1, 2);
        g->setColumnStretch(3, 2);
        g->setColumnStretch(5, 2);
        g->setColumnStretch(7, 2);
    }
    return pnlCustomerInfo;
}

// The item being added: code, name, stock, quantity, unit, price, express, save and reprice.
QWidget* AcceptPage::buildItemPanel()
{
    pnlServiceInfo = panel("pnlServiceInfo", this);
    edtSCode = new ui::ButtonEdit(pnlServiceInfo);
    edtSCode->setObjectName("edtSCode");
    edtSCode->setUpperCase(true);
    setHint(edtSCode, QStringLiteral("按空格键可快捷地选择服务项目"));
    fedtSName = new ui::FlatEdit(pnlServiceInfo);
    fedtSName->setObjectName("fedtSName");
    fedtSNumber = new ui::FlatEdit(pnlServiceInfo);
    fedtSNumber->setObjectName("fedtSNumber");
    edtBNumber = new ui::SpinEdit(pnlServiceInfo);
    edtBNumber->setObjectName("edtBNumber");
    edtBNumber->setRange(0, 100);
    edtBNumber->setSingleStep(1);
    edtBNumber->setTextValue(QStringLiteral("1"));
    setHint(edtBNumber, QStringLiteral("按回车键将保存这条记录"));
    fedtSUnit = new ui::FlatEdit(pnlServiceInfo);
    fedtSUnit->setObjectName("fedtSUnit");
    fedtSPrice = new ui::FlatEdit(pnlServiceInfo);
    fedtSPrice->setObjectName("fedtSPrice");
    chkSPress = new QCheckBox(QStringLiteral("加急."), pnlServiceInfo);
    chkSPress->setObjectName("chkSPress");
    sbtnSaveToSecTemp = new QToolButton(pnlServiceInfo);
    sbtnSaveToSecTemp->setObjectName("sbtnSaveToSecTemp");
    sbtnSaveToSecTemp->setText(QStringLiteral("保存"));
    sbtnSaveToSecTemp->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    sbtnSaveToSecTemp->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without focus of its own, a click on this button leaves the cursor in the field the clerk
    // was typing in and sends that field no focus-out. The reprice button below is set the same
    // way.
    sbtnSaveToSecTemp->setFocusPolicy(Qt::NoFocus);
    setHint(sbtnSaveToSecTemp, QStringLiteral("保存这条记录"));
    sbtnModifyPrice = new QToolButton(pnlServiceInfo);
    sbtnModifyPrice->setObjectName("sbtnModifyPrice");
    sbtnModifyPrice->setText(QStringLiteral("改价"));
    sbtnModifyPrice->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    sbtnModifyPrice->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sbtnModifyPrice->setFocusPolicy(Qt::NoFocus);
    setHint(sbtnModifyPrice, QStringLiteral("修改单价"));
    {
        auto* g = new QGridLayout(pnlServiceInfo);
        g->addWidget(labelFor(QStringLiteral("商品代号:"), edtSCode, pnlServiceInfo), 0, 0);
        g->addWidget(edtSCode, 0, 1);
        g->addWidget(labelFor(QStringLiteral("商品名称:"), fedtSName, pnlServiceInfo), 0, 2);
        // The name spans columns 3 to 5, the width that the price and the express box share in the
        // row below it.
        g->addWidget(fedtSName, 0, 3, 1, 3);
        g->addWidget(labelFor(QStringLiteral("库存数量:"), fedtSNumber, pnlServiceInfo), 0, 6);
        g->addWidget(fedtSNumber, 0, 7);
        g->addWidget(labelFor(QStringLiteral("数   量:"), edtBNumber, pnlServiceInfo), 1, 0);
        auto* quantity = new QHBoxLayout;
        quantity->addWidget(edtBNumber, 3);
        quantity->addWidget(fedtSUnit, 1);
        g->addLayout(quantity, 1, 1);
        g->addWidget(labelFor(QStringLiteral("单价:"), fedtSPrice, pnlServiceInfo), 1, 2);
        g->addWidget(fedtSPrice, 1, 3);
        g->addWidget(chkSPress, 1, 4, 1, 2);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(sbtnSaveToSecTemp);
        buttons->addWidget(sbtnModifyPrice);
        buttons->addStretch();
        g->addLayout(buttons, 1, 6, 1, 2);
        g->setColumnStretch(1, 2);
        g->setColumnStretch(3, 2);
        g->setColumnStretch(5, 1);
        g->setColumnStretch(7, 2);
    }
    return pnlServiceInfo;
}

// The job's pending lines.
QWidget* AcceptPage::buildPendingGrid()
{
    dxDBGBusinessSecTemp = new ui::DbGrid(this);
    dxDBGBusinessSecTemp->setObjectName("dxDBGBusinessSecTemp");
    using ui::ColumnKind;
    using ui::GridColumn;
    // The memo is the one column marked editable. The names given here are what code addresses a
    // column by: setMemoColumnWidth passes dxDBGBusinessSecTempbMemo, so a name changed here must
    // be changed there too.
    dxDBGBusinessSecTemp->setColumns({
        GridColumn::make(QStringLiteral("流水号"), "bBatchCode").centred().serialNumber()
            .named("dxDBGBusinessSecTempbBatchCode").withWidth(100),
        GridColumn::make(QStringLiteral("商品代号"), "sCode").centred()
            .named("dxDBGBusinessSecTempsCode").withWidth(80),
        GridColumn::make(QStringLiteral("商品名称"), "sName")
            .named("dxDBGBusinessSecTempsName").withWidth(160),
        GridColumn::make(QStringLiteral("单位"), "sUnit").centred()
            .named("dxDBGBusinessSecTempsUnit").withWidth(50),
        GridColumn::make(QStringLiteral("数量"), "bNumber").centred()
            .named("dxDBGBusinessSecTempbNumber").withWidth(60),
        GridColumn::make(QStringLiteral("单价"), "bPrice", ColumnKind::Mask).centred()
            .named("dxDBGBusinessSecTempbPrice").withWidth(80),
        GridColumn::make(QStringLiteral("金额"), "bMoney", ColumnKind::Mask).centred()
            .named("dxDBGBusinessSecTempbMoney").withWidth(80),
        GridColumn::make(QStringLiteral("加急"), "bPress", ColumnKind::Check)
            .named("dxDBGBusinessSecTempbPress").withWidth(50),
        GridColumn::make(QStringLiteral("备注"), "bMemo", ColumnKind::Memo).editable()
            .named("dxDBGBusinessSecTempbMemo").withWidth(200),
    });
    dxDBGBusinessSecTemp->setKeyField("_index");
    dxDBGBusinessSecTemp->setAllowInsert(false);
    dxDBGBusinessSecTemp->setAllowDelete(false);
    dxDBGBusinessSecTemp->setFocusPolicy(Qt::ClickFocus);
    // The grid wraps a table view that can take the focus itself, so the policy is set on both;
    // with the outer one alone, Tab could still stop in the view.
    dxDBGBusinessSecTemp->view()->setFocusPolicy(Qt::ClickFocus);
    dxDBGBusinessSecTemp->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the width left for the columns the same, whether the job
    // has one line or more than fit on the screen.
    dxDBGBusinessSecTemp->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The page can be built without a data module; the grid then has no query, and
    // pendingLineCount answers 0.
    if (DM) dxDBGBusinessSecTemp->setQuery(&DM->BusinessSec_Temp);
    return dxDBGBusinessSecTemp;
}

// The pickup time, total, prepayment and staff; under them the money taken now and its means.
QLayout* AcceptPage::buildMoneyPanels()
{
    auto* left = new QVBoxLayout;

    pnlMoney = panel("pnlMoney", this);
    cbBGetTime = new QComboBox(pnlMoney);
    cbBGetTime->setObjectName("cbBGetTime");
    {
        // Icon and text are paired by position, so pickupTimeIcon(i) has to follow the order of
        // pickupTimeChoices(). A choice put in the middle of the list moves the icons of all those
        // after it.
        const QStringList choices = pickupTimeChoices();
        for (int i = 0; i < choices.size(); ++i) cbBGetTime->addItem(pickupTimeIcon(i), choices[i]);
    }
    // A combo box chooses its first item by itself when it is filled from empty. This takes that
    // back, so a pickup time shows only once one is chosen. It must come after the items are
    // added; cbP below is treated the same way.
    cbBGetTime->setCurrentIndex(-1);
    setHint(cbBGetTime, QStringLiteral("快捷键(Ctrl+1,4,2,3,J)"));
    edtBSumMoney = new ui::CurrencyEdit(pnlMoney);
    edtBSumMoney->setObjectName("edtBSumMoney");
    edtBSumMoney->setReadOnly(true);
    // Can be clicked into, for instance to copy the amount, but Tab passes it by.
    edtBSumMoney->setFocusPolicy(Qt::ClickFocus);
    edtBBeforePay = new ui::CurrencyEdit(pnlMoney);
    edtBBeforePay->setObjectName("edtBBeforePay");
    // No tab stop: Ctrl+Y takes the clerk there, and Tab goes on to the staff lists.
    edtBBeforePay->setFocusPolicy(Qt::ClickFocus);
    setHint(edtBBeforePay, QStringLiteral("快捷键(Ctrl+Y)"));
    fcbCJ_ = new QComboBox(pnlMoney);
    fcbCJ_->setObjectName("fcbCJ_");
    fcbJF_ = new QComboBox(pnlMoney);
    fcbJF_->setObjectName("fcbJF_");
    {
        // Each panel's layout is made with the panel as its parent, which installs it there; the
        // page's own layouts then take the panel as a single widget.
        auto* h = new QHBoxLayout(pnlMoney);
        h->addWidget(labelFor(QStringLiteral("取件时间:"), cbBGetTime, pnlMoney));
        h->addWidget(cbBGetTime, 2);
        h->addWidget(labelFor(QStringLiteral("预计金额:"), edtBSumMoney, pnlMoney));
        h->addWidget(edtBSumMoney, 2);
        h->addWidget(labelFor(QStringLiteral("预付:"), edtBBeforePay, pnlMoney));
        h->addWidget(edtBBeforePay, 2);
        h->addWidget(labelFor(QStringLiteral("冲卷:"), fcbCJ_, pnlMoney));
        h->addWidget(fcbCJ_, 2);
        h->addWidget(labelFor(QStringLiteral("机房:"), fcbJF_, pnlMoney));
        h->addWidget(fcbJF_, 2);
    }
    left->addWidget(pnlMoney);

    pnlGetMoney = panel("pnlGetMoney", this);
    chkAllowGetMoney = new QCheckBox(QStringLiteral("可以立即进行收银"), pnlGetMoney);
    chkAllowGetMoney->setObjectName("chkAllowGetMoney");
    setHint(chkAllowGetMoney, QStringLiteral("快捷键(Ctrl+M)"));
    edtGetMoney = new ui::CurrencyEdit(pnlGetMoney);
    edtGetMoney->setObjectName("edtGetMoney");
    labGetMoney = labelFor(QStringLiteral("收 银:"), edtGetMoney, pnlGetMoney);
    labGetMoney->setObjectName("labGetMoney");
    edtChange = new ui::CurrencyEdit(pnlGetMoney);
    edtChange->setObjectName("edtChange");
    edtChange->setReadOnly(true);
    edtChange->setFocusPolicy(Qt::ClickFocus);
    labChange = labelFor(QStringLiteral("找零:"), edtChange, pnlGetMoney);
    labChange->setObjectName("labChange");
    payMeans = new ui::PaymentChoice(pnlGetMoney);
    cbP = new QComboBox(pnlGetMoney);
    cbP->setObjectName("cbP");
    cbP->addItems({QStringLiteral("1"), QStringLiteral("2")});
    cbP->setCurrentIndex(-1);
    fcbDN_ = new QComboBox(pnlGetMoney);
    fcbDN_->setObjectName("fcbDN_");
    fcbSY_ = new QComboBox(pnlGetMoney);
    fcbSY_->setObjectName("fcbSY_");
    {
        auto* rows = new QVBoxLayout(pnlGetMoney);
        auto* h = new QHBoxLayout;
        h->addWidget(chkAllowGetMoney);
        h->addWidget(labGetMoney);
        h->addWidget(edtGetMoney, 2);
        h->addWidget(labChange);
        h->addWidget(edtChange, 2);
        h->addWidget(cbP, 1);
        h->addWidget(labelFor(QStringLiteral("电脑:"), fcbDN_, pnlGetMoney));
        h->addWidget(fcbDN_, 2);
        h->addWidget(labelFor(QStringLiteral("摄影:"), fcbSY_, pnlGetMoney));
        h->addWidget(fcbSY_, 2);
        rows->addLayout(h);
        // How the money taken now is paid, under the cash it follows.
        auto* means = new QHBoxLayout;
        means->addWidget(payMeans);
        means->addStretch();
        rows->addLayout(means);
    }
    left->addWidget(pnlGetMoney);
    for (QComboBox* staff : {fcbCJ_, fcbJF_, fcbDN_, fcbSY_}) {
        staff->setEditable(false);
        // Reached by Tab after the prepayment (Ctrl+Y), not on the way from the pickup time.
        staff->setFocusPolicy(Qt::StrongFocus);
        staff->setCurrentIndex(-1);
        // A list filled at login starts with nothing chosen: a job names its staff only when
        // the operator picks them (a combo box would otherwise choose the first name itself).
        connect(staff->model(), &QAbstractItemModel::rowsInserted, staff,
                [staff](const QModelIndex&, int first, int last) {
                    // Tells a first filling from a later addition. Five names put into an empty
                    // list give first 0, last 4 and count 5, so the choice is cleared. A sixth put
                    // in front gives first 0, last 0 and count 6, and one added at the end gives
                    // first 5; both leave the operator's choice alone. The combo box listens to
                    // its model from its own construction, so its automatic choice is made before
                    // this runs. The link is to the present model: a box given another by setModel
                    // would lose it.
                    if (first == 0 && staff->count() == last - first + 1) staff->setCurrentIndex(-1);
                });
    }
    // chkAllowGetMoney starts unticked, and the fields for money received and change start
    // disabled to match; ticking it leads to chkAllowGetMoneyClick. The casts give the list one
    // element type, which the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(labGetMoney), static_cast<QWidget*>(edtGetMoney),
                       static_cast<QWidget*>(labChange), static_cast<QWidget*>(edtChange)})
        w->setEnabled(false);
    return left;
}

// The reminder box and list, and the commit button.
QWidget* AcceptPage::buildHintPanel()
{
    pnlHint = panel("pnlHint", this);
    chkBHint = new QCheckBox(QStringLiteral("提示取件."), pnlHint);
    chkBHint->setObjectName("chkBHint");
    setHint(chkBHint, QStringLiteral("快捷键(Ctrl+H)"));
    lbHint = new QListWidget(pnlHint);
    lbHint->setObjectName("lbHint");
    setHint(lbHint, QStringLiteral("取件提示表"));
    lbHint->setFocusPolicy(Qt::ClickFocus);
    lbHint->setMinimumHeight(48);
    // The reminder lines pad names by their GB2312 width (a Chinese character counts two), so
    // they only line up in a font whose Chinese characters are exactly two columns wide.
    QFont hintFont(QStringLiteral("Noto Sans Mono CJK SC"));
    // Should the named font not be installed, the hint steers Qt towards another fixed-pitch font
    // in place of a proportional one.
    hintFont.setStyleHint(QFont::Monospace);
    lbHint->setFont(hintFont);
    bbtnAccept = new QPushButton(QStringLiteral(" 确定收件"), pnlHint);
    bbtnAccept->setObjectName("bbtnAccept");
    bbtnAccept->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    // Inside a dialog an auto-default button can be pressed by Enter typed in another field. Enter
    // is used here to move through the fields and save lines, so the commit must not answer to it
    // from elsewhere.
    bbtnAccept->setAutoDefault(false);
    bbtnAccept->setMinimumHeight(40);
    setHint(bbtnAccept, QStringLiteral("保存收件记录,并打印单据(快捷键:Ctrl+P)"));
    ui::EnterClicksButton::install(bbtnAccept);
    {
        auto* g = new QGridLayout(pnlHint);
        g->addWidget(chkBHint, 0, 0);
        g->addWidget(bbtnAccept, 1, 0);
        // The list covers both rows, beside the box and the button, and takes all the extra width.
        g->addWidget(lbHint, 0, 1, 2, 1);
        g->setColumnStretch(1, 1);
    }
    return pnlHint;
}

// Each call puts its second widget right after its first, so the calls must run from front to
// back; taken out of order, a later one can undo an earlier one. A widget with click focus keeps
// its place although Tab passes over it, and that place decides where Tab leads from it. Disabled
// widgets are passed over too, as edtGetMoney is until it is enabled.
void AcceptPage::setTabChain()
{
    // Keyboard order of the front desk: customer, item, quantity, then the commit controls. The
    // prepayment (no tab stop, Ctrl+Y) leads on to the four staff lists.
    setTabOrder(edtCCode, edtSCode);
    setTabOrder(edtSCode, edtBNumber);
    setTabOrder(edtBNumber, chkSPress);
    setTabOrder(chkSPress, cbBGetTime);
    setTabOrder(cbBGetTime, edtBBeforePay);
    setTabOrder(edtBBeforePay, fcbCJ_);
    setTabOrder(fcbCJ_, fcbJF_);
    setTabOrder(fcbJF_, fcbDN_);
    setTabOrder(fcbDN_, fcbSY_);
    setTabOrder(fcbSY_, chkBHint);
    setTabOrder(chkBHint, chkAllowGetMoney);
    setTabOrder(chkAllowGetMoney, edtGetMoney);
    // The chain names the box inside payMeans and not the composite around it, since the box is
    // what takes the keyboard.
    setTabOrder(edtGetMoney, payMeans->cbMeans);
    setTabOrder(payMeans->cbMeans, cbP);
    setTabOrder(cbP, bbtnAccept);
}

// Runs once, from the constructor; a second run would connect everything twice and each click
// would be handled twice. The two amount fields use textEdited, which reports typing and not
// setText, so code that sets the prepayment itself has to call showAmountDue if the amount due is
// to follow.
void AcceptPage::connectHandlers()
{
    // Code fields.
    connect(edtCCode, &ui::CodeEdit::enterPressed, this, guarded([this] { edtCCodeKeyPress(kEnter); }));
    connect(edtCCode, &ui::CodeEdit::spacePressed, this, guarded([this] { edtCCodeKeyPress(kSpace); }));
    connect(edtCCode, &ui::ButtonEdit::buttonClicked, this, guarded([this] { edtCCodeButtonClick(); }));
    connect(edtSCode, &ui::CodeEdit::enterPressed, this, guarded([this] { edtSCodeKeyPress(kEnter); }));
    connect(edtSCode, &ui::CodeEdit::spacePressed, this, guarded([this] { edtSCodeKeyPress(kSpace); }));
    connect(edtSCode, &ui::ButtonEdit::buttonClicked, this, guarded([this] { edtSCodeButtonClick(); }));
    // These four fields send their events through eventFilter before handling them. A field added
    // here has no effect until a case there names it, and a case there is never reached for a
    // field missing here.
    for (QWidget* w : {static_cast<QWidget*>(edtCCode), static_cast<QWidget*>(edtSCode),
                       static_cast<QWidget*>(edtBBatchCode), static_cast<QWidget*>(edtGetMoney)})
        w->installEventFilter(this);

    // Quantity: digits (and a single decimal point for items sold by decimal quantities).
    ui::KeyRules quantityKeys;
    quantityKeys.digits = true;
    quantityKeys.dot = true;
    quantityKeys.dotOnlyOnceAndNotFirst = true;
    // Refuses the decimal point while decimalQuantity_ is false and lets other characters on to
    // the rules above. The flag is read at each key through this, so a change of item takes effect
    // without installing the filter again.
    quantityKeys.accept = [this](QChar c, const QString&) {
        return c != QLatin1Char('.') || decimalQuantity_;
    };
    ui::KeyFilter::install(edtBNumber, quantityKeys);
    // Enter is taken and answered with true; other keys answer false and stay with the field, so
    // digits and editing keys work as usual.
    ui::KeyHandler::install(edtBNumber, [this](QKeyEvent& e) {
        if (!ui::isEnter(e)) return false;
        edtBNumberKeyPress();
        return true;
    });
    // 加急 belongs to the line as the quantity does: Enter there saves the line, and the clerk
    // goes on with the next item.
    ui::KeyHandler::install(chkSPress, [this](QKeyEvent& e) {
        if (!ui::isEnter(e)) return false;
        edtBNumberKeyPress();
        return true;
    });

    connect(sbtnSaveToSecTemp, &QToolButton::clicked, this, guarded([this] { sbtnSaveToSecTempClick(); }));
    connect(sbtnModifyPrice, &QToolButton::clicked, this, guarded([this] { sbtnModifyPriceClick(); }));
    // The guarded call returns nothing, so the answer leaves through a local variable. It starts
    // as false: should the handler throw before it has answered, the key does not count as taken.
    dxDBGBusinessSecTemp->setKeyHook([this](QKeyEvent& e) {
        bool taken = false;
        ui::guard([&] { taken = dxDBGBusinessSecTempKeyDown(e); });
        return taken;
    });

    // Space clears a staff list's choice.
    for (QComboBox* staff : {fcbCJ_, fcbJF_, fcbDN_, fcbSY_}) {
        // Space would otherwise open the list. Together with Ctrl it is let through untouched. The
        // lambda copies the pointer, so each box clears its own choice and not that of the last
        // one in the loop.
        ui::KeyHandler::install(staff, [staff](QKeyEvent& e) {
            if (e.key() != Qt::Key_Space || isCtrl(e)) return false;
            staff->setCurrentIndex(-1);
            return true;
        });
    }

    // Despite the handler's name, toggled also fires when code changes the tick with setChecked,
    // and it stays silent when the state is already the one asked for.
    connect(chkAllowGetMoney, &QCheckBox::toggled, this, guarded([this] { chkAllowGetMoneyClick(); }));
    // Another prepayment is another amount due.
    connect(edtBBeforePay, &QLineEdit::textEdited, this, [this] { showAmountDue(); });
    // The change belongs to the money received: once that is typed again, the old change goes
    // until Enter works it out anew.
    connect(edtGetMoney, &QLineEdit::textEdited, this, [this] { edtChange->clearValue(); });
    ui::KeyHandler::install(edtGetMoney, [this](QKeyEvent& e) {
        if (!ui::isEnter(e)) return false;
        edtGetMoneyKeyPress(kEnter);
        return true;
    });
    connect(payMeans, &ui::PaymentChoice::changed, this, guarded([this] { payMeansChanged(); }));
    connect(payMeans, &ui::PaymentChoice::splitAsked, this, guarded([this] { openSplitPayment(); }));
    // Enter in 付款方式 goes on to the commit, as Enter in 收银 does.
    connect(payMeans, &ui::PaymentChoice::moveOn, this, [this] { bbtnAccept->setFocus(); });
    // The handler sees the whole key event and its own result decides whether the key is taken.
    ui::KeyHandler::install(cbP, [this](QKeyEvent& e) { return cbPKeyDown(e); });
    connect(bbtnAccept, &QPushButton::clicked, this, guarded([this] { bbtnAcceptClick(); }));
}

void AcceptPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page is shown again each time the clerk comes back to it. The flag keeps this to one
    // connection; without it every return would add another and a single change would be handled
    // several times. As the page is the receiver, Qt drops the connection when the page is
    // destroyed.
    if (!followsBatchCodeDialog_) {
        // The serial-number dialog may be opened from the menu as well: the page follows it.
        // (Looked up only now: the windows are made in the shop's start-up order, the main
        // window first, and this page is made inside it.)
        followsBatchCodeDialog_ = true;
        connect(&ui::forms::get<TfrmModifyBatchCode>(), &TfrmModifyBatchCode::batchCodeChanged,
                this, [this](const QString& code) { edtBBatchCode->setText(code); });
    }
}

// Runs before the field sees the event. Apart from the double click on the serial number, events
// go on to the field after the handler, so it still draws its cursor and selects text as usual.
bool AcceptPage::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == edtCCode) ui::guard([this] { edtCCodeEnter(); });
        break;
    case QEvent::FocusOut:
        if (watched == edtGetMoney) {
            // A message box or a menu taking the focus is not the operator leaving the field.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Leaving by Tab or by a click on another field runs edtGetMoneyExit. Without this
            // test, a message opened from the handler would take the focus and set off the same
            // handler again.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                ui::guard([this] { edtGetMoneyExit(); });
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == edtCCode) ui::guard([this] { edtCCodeDblClick(); });
        else if (watched == edtSCode) ui::guard([this] { edtSCodeDblClick(); });
        else if (watched == edtBBatchCode) {
            // Taken here for good: passed on, the double click would also select the text in the
            // field behind the dialog.
            ui::guard([this] { miMidofyBatchCodeClick(); });
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}


// --------------------------------------------------------------------------------------------
// Shell entry points

void AcceptPage::focusCustomerCode()
{
    // If the field has the focus already, this sends no focus-in event and edtCCodeEnter does not
    // run; the call below covers that case as well.
    edtCCode->setFocus(Qt::ShortcutFocusReason);
    // Focus arrives only in an active window; the serial number must show either way.
    ui::guard([this] { showBatchCodeIfBlank(); });
}

int AcceptPage::pendingLineCount() const
{
    // Without a data module, or while the query is closed, the answer is 0, so a caller cannot
    // tell these from a job with no lines.
    return DM && DM->BusinessSec_Temp.isOpen() ? DM->BusinessSec_Temp.recordCount() : 0;
}

void AcceptPage::focusPrepayment()
{
    // The click-only policy limits the mouse and Tab but not a call from code, so this works on a
    // field without a tab stop. With the old amount selected, the first digit typed replaces it.
    edtBBeforePay->setFocus(Qt::ShortcutFocusReason);
    edtBBeforePay->selectAll();
}

void AcceptPage::setMemoColumnWidth(int width)
{
    // A width below 60 is raised to 60, so 20 gives 60 while 250 stays 250; zero or a negative
    // width cannot hide the column.
    dxDBGBusinessSecTemp->setColumnWidth(QStringLiteral("dxDBGBusinessSecTempbMemo"),
                                         std::max(width, 60));
}

slips::AcceptReceipt& AcceptPage::receipt()
{
    // Made at the first call and kept for later ones. DM is dereferenced without a test, unlike in
    // pendingLineCount, so the data module must exist before anyone asks for the receipt.
    if (!receipt_) receipt_ = std::make_unique<slips::AcceptReceipt>(*DM, &DM->BusinessSec_Temp);
    return *receipt_;
}

}  // namespace pd::intake
