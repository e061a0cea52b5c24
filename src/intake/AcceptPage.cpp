#include "intake/AcceptPage.h"

#include <QFont>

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

#include "data/Clock.h"
#include "data/DataModule.h"
#include "intake/AcceptReceipt.h"
#include "intake/IntakeCommit.h"
#include "intake/PickupTime.h"
#include "intake/Pricing.h"
#include "intake/TfrmModifyBatchCode.h"
#include "intake/TfrmModifyPrice.h"
#include "intake/TfrmSelectCustomer.h"
#include "intake/TfrmSelectService.h"
#include "operators/SupervisorCheck.h"
#include "report/Report.h"
#include "ui/ButtonEdit.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/FlatEdit.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/SlipPrinting.h"
#include "ui/SpinEdit.h"

namespace pd::intake {

using ui::Interaction;
using ui::guarded;

namespace {

const QChar kEnter = QLatin1Char('\r');
const QChar kSpace = QLatin1Char(' ');

const QString kCommitFailed = QStringLiteral("收件未能保存,数据库没有任何改动:\n");

QString quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

void info(const QString& text, QWidget* parent) { Interaction::instance().information(text, parent); }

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

void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// Is Ctrl held (other shift keys do not matter)?
bool isCtrl(const QKeyEvent& e) { return e.modifiers() & Qt::ControlModifier; }

// The key as the desk means it: with Shift held too, the digit row of the shop's (US) keyboard
// reports its symbols, yet Ctrl+Shift+4 is still Ctrl+4.
int unshiftedKey(const QKeyEvent& e)
{
    if (!(e.modifiers() & Qt::ShiftModifier)) return e.key();
    switch (e.key()) {
    case Qt::Key_Exclam: return Qt::Key_1;
    case Qt::Key_At: return Qt::Key_2;
    case Qt::Key_NumberSign: return Qt::Key_3;
    case Qt::Key_Dollar: return Qt::Key_4;
    case Qt::Key_Percent: return Qt::Key_5;
    case Qt::Key_AsciiCircum: return Qt::Key_6;
    default: return e.key();
    }
}

}  // namespace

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

    // Customer panel.
    pnlCustomerInfo = panel("pnlCustomerInfo", this);
    edtCCode = new ui::ButtonEdit(pnlCustomerInfo);
    edtCCode->setObjectName("edtCCode");
    edtCCode->setUpperCase(true);
    setHint(edtCCode, QStringLiteral("按空格键可快捷地选择/查询客户"));
    edtBBatchCode = new QLineEdit(pnlCustomerInfo);
    edtBBatchCode->setObjectName("edtBBatchCode");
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
        g->setColumnStretch(1, 2);
        g->setColumnStretch(3, 2);
        g->setColumnStretch(5, 2);
        g->setColumnStretch(7, 2);
    }
    outer->addWidget(pnlCustomerInfo);

    // Item panel.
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
    outer->addWidget(pnlServiceInfo);

    // Pending lines.
    dxDBGBusinessSecTemp = new ui::DbGrid(this);
    dxDBGBusinessSecTemp->setObjectName("dxDBGBusinessSecTemp");
    using ui::ColumnKind;
    using ui::GridColumn;
    dxDBGBusinessSecTemp->setColumns({
        GridColumn::make(QStringLiteral("流水号"), "bBatchCode").centred()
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
    dxDBGBusinessSecTemp->view()->setFocusPolicy(Qt::ClickFocus);
    dxDBGBusinessSecTemp->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGBusinessSecTemp->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (DM) dxDBGBusinessSecTemp->setQuery(&DM->BusinessSec_Temp);
    outer->addWidget(dxDBGBusinessSecTemp, 1);

    // Bottom: money, payment and reminders.
    auto* bottom = new QHBoxLayout;
    auto* left = new QVBoxLayout;

    pnlMoney = panel("pnlMoney", this);
    cbBGetTime = new QComboBox(pnlMoney);
    cbBGetTime->setObjectName("cbBGetTime");
    cbBGetTime->addItems(pickupTimeChoices());
    cbBGetTime->setCurrentIndex(-1);
    setHint(cbBGetTime, QStringLiteral("快捷键(Ctrl+1,4,2,3,J)"));
    edtBSumMoney = new ui::CurrencyEdit(pnlMoney);
    edtBSumMoney->setObjectName("edtBSumMoney");
    edtBSumMoney->setReadOnly(true);
    edtBSumMoney->setFocusPolicy(Qt::ClickFocus);
    edtBBeforePay = new ui::CurrencyEdit(pnlMoney);
    edtBBeforePay->setObjectName("edtBBeforePay");
    edtBBeforePay->setFocusPolicy(Qt::ClickFocus);
    fcbCJ_ = new QComboBox(pnlMoney);
    fcbCJ_->setObjectName("fcbCJ_");
    fcbJF_ = new QComboBox(pnlMoney);
    fcbJF_->setObjectName("fcbJF_");
    {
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
    cbP = new QComboBox(pnlGetMoney);
    cbP->setObjectName("cbP");
    cbP->addItems({QStringLiteral("1"), QStringLiteral("2")});
    cbP->setCurrentIndex(-1);
    fcbDN_ = new QComboBox(pnlGetMoney);
    fcbDN_->setObjectName("fcbDN_");
    fcbSY_ = new QComboBox(pnlGetMoney);
    fcbSY_->setObjectName("fcbSY_");
    {
        auto* h = new QHBoxLayout(pnlGetMoney);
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
    }
    left->addWidget(pnlGetMoney);
    for (QComboBox* staff : {fcbCJ_, fcbJF_, fcbDN_, fcbSY_}) {
        staff->setEditable(false);
        staff->setFocusPolicy(Qt::ClickFocus);
        staff->setCurrentIndex(-1);
        // A list filled at login starts with nothing chosen: a job names its staff only when
        // the operator picks them (a combo box would otherwise choose the first name itself).
        connect(staff->model(), &QAbstractItemModel::rowsInserted, staff,
                [staff](const QModelIndex&, int first, int last) {
                    if (first == 0 && staff->count() == last - first + 1) staff->setCurrentIndex(-1);
                });
    }
    for (QWidget* w : {static_cast<QWidget*>(labGetMoney), static_cast<QWidget*>(edtGetMoney),
                       static_cast<QWidget*>(labChange), static_cast<QWidget*>(edtChange)})
        w->setEnabled(false);
    bottom->addLayout(left, 3);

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
    hintFont.setStyleHint(QFont::Monospace);
    lbHint->setFont(hintFont);
    bbtnAccept = new QPushButton(QStringLiteral(" 确定收件"), pnlHint);
    bbtnAccept->setObjectName("bbtnAccept");
    bbtnAccept->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    bbtnAccept->setAutoDefault(false);
    bbtnAccept->setMinimumHeight(40);
    setHint(bbtnAccept, QStringLiteral("保存收件记录,并打印单据(快捷键:Ctrl+P)"));
    ui::EnterClicksButton::install(bbtnAccept);
    {
        auto* g = new QGridLayout(pnlHint);
        g->addWidget(chkBHint, 0, 0);
        g->addWidget(bbtnAccept, 1, 0);
        g->addWidget(lbHint, 0, 1, 2, 1);
        g->setColumnStretch(1, 1);
    }
    bottom->addWidget(pnlHint, 2);
    outer->addLayout(bottom);

    // Keyboard order of the front desk: customer, item, quantity, then the commit controls.
    setTabOrder(edtCCode, edtSCode);
    setTabOrder(edtSCode, edtBNumber);
    setTabOrder(edtBNumber, chkSPress);
    setTabOrder(chkSPress, cbBGetTime);
    setTabOrder(cbBGetTime, chkBHint);
    setTabOrder(chkBHint, chkAllowGetMoney);
    setTabOrder(chkAllowGetMoney, edtGetMoney);
    setTabOrder(edtGetMoney, cbP);
    setTabOrder(cbP, bbtnAccept);
}

void AcceptPage::connectHandlers()
{
    // Code fields.
    connect(edtCCode, &ui::CodeEdit::enterPressed, this, guarded([this] { edtCCodeKeyPress(kEnter); }));
    connect(edtCCode, &ui::CodeEdit::spacePressed, this, guarded([this] { edtCCodeKeyPress(kSpace); }));
    connect(edtCCode, &ui::ButtonEdit::buttonClicked, this, guarded([this] { edtCCodeButtonClick(); }));
    connect(edtSCode, &ui::CodeEdit::enterPressed, this, guarded([this] { edtSCodeKeyPress(kEnter); }));
    connect(edtSCode, &ui::CodeEdit::spacePressed, this, guarded([this] { edtSCodeKeyPress(kSpace); }));
    connect(edtSCode, &ui::ButtonEdit::buttonClicked, this, guarded([this] { edtSCodeButtonClick(); }));
    for (QWidget* w : {static_cast<QWidget*>(edtCCode), static_cast<QWidget*>(edtSCode),
                       static_cast<QWidget*>(edtBBatchCode), static_cast<QWidget*>(edtGetMoney)})
        w->installEventFilter(this);

    // Quantity: digits (and a single decimal point for items sold by decimal quantities).
    ui::KeyRules quantityKeys;
    quantityKeys.digits = true;
    quantityKeys.dot = true;
    quantityKeys.dotOnlyOnceAndNotFirst = true;
    quantityKeys.accept = [this](QChar c, const QString&) {
        return c != QLatin1Char('.') || decimalQuantity_;
    };
    ui::KeyFilter::install(edtBNumber, quantityKeys);
    ui::KeyHandler::install(edtBNumber, [this](QKeyEvent& e) {
        if (!ui::isEnter(e)) return false;
        edtBNumberKeyPress();
        return true;
    });

    connect(sbtnSaveToSecTemp, &QToolButton::clicked, this, guarded([this] { sbtnSaveToSecTempClick(); }));
    connect(sbtnModifyPrice, &QToolButton::clicked, this, guarded([this] { sbtnModifyPriceClick(); }));
    dxDBGBusinessSecTemp->setKeyHook([this](QKeyEvent& e) {
        bool taken = false;
        ui::guard([&] { taken = dxDBGBusinessSecTempKeyDown(e); });
        return taken;
    });

    // Space clears a staff list's choice.
    for (QComboBox* staff : {fcbCJ_, fcbJF_, fcbDN_, fcbSY_}) {
        ui::KeyHandler::install(staff, [staff](QKeyEvent& e) {
            if (e.key() != Qt::Key_Space || isCtrl(e)) return false;
            staff->setCurrentIndex(-1);
            return true;
        });
    }

    connect(chkAllowGetMoney, &QCheckBox::toggled, this, guarded([this] { chkAllowGetMoneyClick(); }));
    ui::KeyHandler::install(edtGetMoney, [this](QKeyEvent& e) {
        if (!ui::isEnter(e)) return false;
        edtGetMoneyKeyPress(kEnter);
        return true;
    });
    ui::KeyHandler::install(cbP, [this](QKeyEvent& e) { return cbPKeyDown(e); });
    connect(bbtnAccept, &QPushButton::clicked, this, guarded([this] { bbtnAcceptClick(); }));
}

void AcceptPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!followsBatchCodeDialog_) {
        // The serial-number dialog may be opened from the menu as well: the page follows it.
        // (Looked up only now: the windows are made in the shop's start-up order, the main
        // window first, and this page is made inside it.)
        followsBatchCodeDialog_ = true;
        connect(&ui::forms::get<TfrmModifyBatchCode>(), &TfrmModifyBatchCode::batchCodeChanged,
                this, [this](const QString& code) { edtBBatchCode->setText(code); });
    }
}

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
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                ui::guard([this] { edtGetMoneyExit(); });
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == edtCCode) ui::guard([this] { edtCCodeDblClick(); });
        else if (watched == edtSCode) ui::guard([this] { edtSCodeDblClick(); });
        else if (watched == edtBBatchCode) {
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

bool AcceptPage::handleCtrlKey(QKeyEvent* event)
{
    if (!event || !isCtrl(*event)) return false;
    // Digits count only from the main keyboard.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    int pickupIndex = -1;
    switch (unshiftedKey(*event)) {
    case Qt::Key_1: pickupIndex = keypad ? -1 : 0; break;
    case Qt::Key_2: pickupIndex = keypad ? -1 : 1; break;
    case Qt::Key_4: pickupIndex = keypad ? -1 : 2; break;
    case Qt::Key_3: pickupIndex = keypad ? -1 : 3; break;
    case Qt::Key_5: pickupIndex = keypad ? -1 : 4; break;
    case Qt::Key_J: pickupIndex = 5; break;
    case Qt::Key_6: pickupIndex = keypad ? -1 : 6; break;
    case Qt::Key_M:
        if (!customerCredit_) chkAllowGetMoney->toggle();
        return true;
    case Qt::Key_H:
        chkBHint->toggle();
        return true;
    case Qt::Key_G:
        cbP->setCurrentIndex(0);
        return true;
    case Qt::Key_D:
        cbP->setCurrentIndex(1);
        return true;
    case Qt::Key_P:
        bbtnAccept->click();
        return true;
    default:
        return false;
    }
    if (pickupIndex < 0) return false;
    cbBGetTime->setFocus(Qt::ShortcutFocusReason);
    cbBGetTime->setCurrentIndex(pickupIndex);
    return true;
}

void AcceptPage::focusCustomerCode()
{
    edtCCode->setFocus(Qt::ShortcutFocusReason);
    // Focus arrives only in an active window; the serial number must show either way.
    ui::guard([this] { showBatchCodeIfBlank(); });
}

void AcceptPage::setMemoColumnWidth(int width)
{
    dxDBGBusinessSecTemp->setColumnWidth(QStringLiteral("dxDBGBusinessSecTempbMemo"),
                                         std::max(width, 60));
}

AcceptReceipt& AcceptPage::receipt()
{
    if (!receipt_) receipt_ = std::make_unique<AcceptReceipt>(*DM, &DM->BusinessSec_Temp);
    return *receipt_;
}

// --------------------------------------------------------------------------------------------
// Customer panel

void AcceptPage::showBatchCodeIfBlank()
{
    if (edtBBatchCode->text().trimmed().isEmpty()) edtBBatchCode->setText(DM->GetBatchCode());
}

void AcceptPage::edtCCodeEnter() { showBatchCodeIfBlank(); }

void AcceptPage::edtCCodeKeyPress(QChar key)
{
    if (key == kSpace) openCustomerPicker();
    else if (key == kEnter) lookUpCustomer();
}

void AcceptPage::edtCCodeButtonClick() { openCustomerPicker(); }
void AcceptPage::edtCCodeDblClick() { openCustomerPicker(); }

void AcceptPage::lookUpCustomer()
{
    const QString code = edtCCode->text();
    if (code.trimmed().isEmpty()) {
        // A walk-in customer.
        edtSCode->setFocus();
        fedtCName->clear();
        fedtCPriceType->clear();
        customerCredit_ = false;
        edtCCode->setStyleSheet(QString());
        return;
    }
    Query& q = DM->Temp;
    q.close();
    q.setSql(QStringLiteral("Select * From Customer Where cCode=:_cCode"));
    q.bindText("_cCode", code);
    q.open();
    if (q.isEmpty()) {
        q.close();
        info(QStringLiteral("没有存在代号为") + quoted(code) + QStringLiteral("的会员客户!请重新输入!"), this);
        return;
    }
    const QString name = q.text("cName");
    const QString priceType = q.text("cPriceType");
    const bool credit = q.flag("cIfChalkItUp");
    const QDate birthday = q.isNull("cBirthday") ? QDate() : q.date("cBirthday");
    q.close();

    fedtCName->setText(name);
    fedtCPriceType->setText(priceType);
    customerCredit_ = credit;
    // A credit customer settles monthly: the code shows red so the desk takes no cash.
    edtCCode->setStyleSheet(credit ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    edtSCode->setFocus();
    if (birthday.isValid() && TDM::IfBirthday(birthday))
        info(fedtCName->text() + QStringLiteral(" , 祝你生日快乐!!!"), this);
}

void AcceptPage::openCustomerPicker()
{
    Query& list = DM->SelectCustomer;
    list.close();
    list.setSql(QStringLiteral("Select * From Customer Order By cCode"));
    list.open();
    TfrmSelectCustomer::setReceiver([this](const QString& code) {
        edtCCode->setText(code);
        ui::guard([this] { edtCCodeKeyPress(kEnter); });
    });
    TfrmSelectCustomer::showPicker();
}

// --------------------------------------------------------------------------------------------
// Item panel

void AcceptPage::edtSCodeKeyPress(QChar key)
{
    if (key == kSpace) openItemPicker();
    else if (key == kEnter) lookUpItem();
}

void AcceptPage::edtSCodeButtonClick() { openItemPicker(); }
void AcceptPage::edtSCodeDblClick() { openItemPicker(); }

void AcceptPage::lookUpItem()
{
    const QString code = edtSCode->text();
    if (code.trimmed().isEmpty()) return;
    Query& q = DM->Temp;
    q.close();
    q.setSql(QStringLiteral("Select * From Service Where sCode=:_sCode"));
    q.bindText("_sCode", code);
    q.open();
    if (q.isEmpty()) {
        q.close();
        info(QStringLiteral("没有存在代号为") + quoted(code) + QStringLiteral("的商品!请重新输入!"), this);
        edtSCode->setFocus();
        return;
    }
    const QString name = q.text("sName");
    const QString stock = q.text("sNumber");
    const QString unit = q.text("sUnit");
    const QString price = q.text(priceColumnFor(fedtCPriceType->text()));
    const bool decimal = q.flag("sDecimal");
    const bool free = q.flag("sModifyPrice");
    const qint64 percent = q.integer("sPress");
    q.close();

    fedtSName->setText(name);
    fedtSNumber->setText(stock);
    fedtSUnit->setText(unit);
    fedtSPrice->setText(price.trimmed().isEmpty() ? QStringLiteral("0") : price);
    decimalQuantity_ = decimal;
    freePrice_ = free;
    pressPercent_ = percent;
    chkSPress->setText(QStringLiteral("加急(另收") + QString::number(percent) + QStringLiteral("％)."));
    edtBNumber->setFocus(Qt::TabFocusReason);
    edtBNumber->selectAll();
}

void AcceptPage::openItemPicker()
{
    DM->pickerCallerTag = QStringLiteral("MAIN");
    const QString typed = edtSCode->text().trimmed();
    Query& list = DM->SelectService;
    list.close();
    list.setSql(QStringLiteral("Select * From Service Where sCode Like :_sCode Order By sCode"));
    list.bindText("_sCode", (typed.isEmpty() ? QString() : typed.left(1)) + QLatin1Char('%'));
    list.open();
    TfrmSelectService::setReceiver(QStringLiteral("MAIN"), [this](const QString& code) {
        edtSCode->setText(code);
        ui::guard([this] { edtSCodeKeyPress(kEnter); });
    });
    TfrmSelectService::showPicker();
}

void AcceptPage::edtBNumberKeyPress()
{
    if (!edtBNumber->textValue().trimmed().isEmpty()) SaveToSecTemp();
}

void AcceptPage::sbtnSaveToSecTempClick()
{
    if (edtBNumber->textValue().trimmed().isEmpty()) {
        info(QStringLiteral("数量不能为空,请输入!"), this);
        return;
    }
    SaveToSecTemp();
}

void AcceptPage::SaveToSecTemp()
{
    showBatchCodeIfBlank();
    const QString code = edtSCode->text().trimmed();
    if (code.isEmpty()) {
        info(QStringLiteral("商品代号不能为空,请重新输入!"), this);
        edtSCode->setFocus();
        return;
    }
    if (!DM->RecIfExist(QStringLiteral("Service"), QStringLiteral("sCode"), code)) {
        info(QStringLiteral("不存在代号为") + quoted(code) + QStringLiteral("的商品,请重新输入!"), this);
        edtSCode->setFocus();
        return;
    }
    const QString quantityText = edtBNumber->textValue().trimmed();
    const auto quantity = Decimal::parse(quantityText);
    if (!quantity) {
        info(QStringLiteral("数量") + quoted(quantityText) + QStringLiteral("不是有效的数字,请重新输入!"), this);
        edtBNumber->setFocus();
        return;
    }
    if (code.startsWith(QLatin1Char('C'), Qt::CaseInsensitive)) {
        // Goods on the shelf are sold by whole pieces: a fractional quantity could not be taken
        // off the stock.
        if (quantity->toString().contains(QLatin1Char('.'))) {
            info(QStringLiteral("库存商品的数量必须是整数,请重新输入!"), this);
            edtBNumber->setFocus();
            return;
        }
        const auto stock = Decimal::parse(fedtSNumber->text());
        const qint64 onHand = stock ? stock->roundedToWhole() : 0;
        if (onHand < quantity->roundedToWhole()) {
            info(QStringLiteral("库存商品数量不足,请重新输入!"), this);
            edtBNumber->setFocus();
            return;
        }
    }
    const auto price = TfrmModifyPrice::priceValue(fedtSPrice->text());
    if (!price) {
        // An override such as "-" or an empty text: nothing is written.
        Interaction::instance().error(TfrmModifyPrice::invalidPriceMessage(), this);
        return;
    }
    const Money amount = lineAmount(*price, *quantity, chkSPress->isChecked(), pressPercent_);

    Query& pending = DM->BusinessSec_Temp;
    if (!pending.isOpen()) {
        // The first line of a job: whatever an earlier run left behind is dropped.
        Query& q = DM->Temp;
        q.close();
        q.setSql(QStringLiteral("Delete From BusinessSec_Temp"));
        q.execSql();
        q.close();
        pending.setSql(QStringLiteral("Select * From BusinessSec_Temp"));
        pending.open();
    } else if (pending.state() != Query::State::Browse) {
        pending.post();
    }
    pending.append();
    pending.setText("bBatchCode", edtBBatchCode->text());
    pending.setText("sCode", edtSCode->text());
    pending.setText("sName", fedtSName->text());
    pending.setValue("bNumber", quantityText);
    pending.setText("sUnit", fedtSUnit->text());
    pending.setMoney("bPrice", *price);
    pending.setFlag("bPress", chkSPress->isChecked());
    pending.setMoney("bMoney", amount);
    pending.post();

    runningTotal_ += amount;
    showTotal();
    if (cbBGetTime->currentText().isEmpty()) cbBGetTime->setCurrentIndex(0);
    resetItemPanel();
}

void AcceptPage::resetItemPanel()
{
    edtSCode->clear();
    edtSCode->setFocus();
    fedtSName->clear();
    fedtSNumber->clear();
    fedtSUnit->clear();
    fedtSPrice->clear();
    edtBNumber->setTextValue(QStringLiteral("1"));
    decimalQuantity_ = false;
    freePrice_ = false;
    pressPercent_ = 0;
    chkSPress->setChecked(false);
    chkSPress->setText(QStringLiteral("加急."));
}

void AcceptPage::showTotal() { edtBSumMoney->setValue(runningTotal_); }

bool AcceptPage::dxDBGBusinessSecTempKeyDown(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Delete || event.modifiers() != Qt::NoModifier) return false;
    // Delete inside the remark being typed deletes a character, not the line.
    if (QWidget* focus = QApplication::focusWidget();
        focus && dxDBGBusinessSecTemp->view()->viewport()->isAncestorOf(focus))
        return false;
    Query& pending = DM->BusinessSec_Temp;
    if (!pending.isOpen() || pending.isEmpty()) return true;
    if (pending.state() != Query::State::Browse) pending.post();
    const QString question = QStringLiteral("真的要删除表格中商品名称为") + quoted(pending.text("sName"))
                             + QStringLiteral("的记录吗?");
    if (Interaction::instance().message(ui::MsgKind::Information, question, ui::Buttons::YesNo, this)
        != ui::Answer::Yes)
        return true;
    edtBSumMoney->setValue(edtBSumMoney->value() - pending.money("bMoney"));
    pending.deleteRow();

    Query& q = DM->Temp;
    q.close();
    q.setSql(QStringLiteral("Select Sum(bMoney) As SumMoney From BusinessSec_Temp Where bBatchCode=:_bBatchCode"));
    q.bindText("_bBatchCode", edtBBatchCode->text());
    q.open();
    runningTotal_ = q.isEmpty() ? Money::zero() : q.money("SumMoney");
    q.close();
    showTotal();
    return true;
}

// --------------------------------------------------------------------------------------------
// Adjustments

void AcceptPage::sbtnModifyPriceClick()
{
    if (edtSCode->text().trimmed().isEmpty()) return;
    if (!operators::overrideAllowedWithoutCheck(freePrice_) && !operators::supervisorCheck(this))
        return;
    if (auto price = TfrmModifyPrice::ask(fedtSName->text(), fedtSPrice->text()))
        fedtSPrice->setText(*price);
}

void AcceptPage::miMidofyBatchCodeClick()
{
    // The dialog moves the pending lines to the new number with it, so none is left behind.
    if (auto code = TfrmModifyBatchCode::change()) edtBBatchCode->setText(*code);
}

// --------------------------------------------------------------------------------------------
// Payment

Money AcceptPage::cashHandedOver() const
{
    const auto cash = edtGetMoney->parsedValue();
    if (!cash) throw ConversionError(quoted(edtGetMoney->text()) + QStringLiteral("不是有效的金额"));
    return *cash;
}

void AcceptPage::chkAllowGetMoneyClick()
{
    const bool on = chkAllowGetMoney->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(labGetMoney), static_cast<QWidget*>(edtGetMoney),
                       static_cast<QWidget*>(labChange), static_cast<QWidget*>(edtChange)})
        w->setEnabled(on);
    if (on) edtGetMoney->setFocus();
    else edtGetMoney->clearValue();
}

void AcceptPage::edtGetMoneyExit()
{
    if (chkAllowGetMoney->isChecked() && runningTotal_ > cashHandedOver())
        info(QStringLiteral("金额不足,请重新输入!"), this);
}

void AcceptPage::edtGetMoneyKeyPress(QChar key)
{
    if (key != kEnter) return;
    const Money cash = cashHandedOver();
    if (runningTotal_ > cash) {
        info(QStringLiteral("金额不足,请重新输入!"), this);
        edtGetMoney->setFocus();
        return;
    }
    edtChange->setValue(cash - runningTotal_);
    bbtnAccept->setFocus();
}

bool AcceptPage::cbPKeyDown(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Delete) return false;
    cbP->setCurrentIndex(-1);
    return true;
}

// --------------------------------------------------------------------------------------------
// The commit

void AcceptPage::bbtnAcceptClick()
{
    Query& pending = DM->BusinessSec_Temp;
    // A remark still being typed in the grid belongs to the job.
    if (QWidget* focus = QApplication::focusWidget(); focus && dxDBGBusinessSecTemp->isAncestorOf(focus))
        bbtnAccept->setFocus();
    if (pending.isOpen() && pending.state() != Query::State::Browse) pending.post();

    if (!pending.isOpen() || pending.isEmpty()) {
        info(QStringLiteral("商品列表为空,请输入!"), this);
        edtSCode->setFocus();
        return;
    }
    if (cbBGetTime->currentText().trimmed().isEmpty()) {
        info(QStringLiteral("取件时间不能为空,请选择!"), this);
        cbBGetTime->setFocus();
        return;
    }
    const bool collectNow = chkAllowGetMoney->isChecked();
    const Money cash = collectNow ? cashHandedOver() : Money::zero();
    if (collectNow && runningTotal_ > cash) {
        info(QStringLiteral("金额不足,请重新输入!"), this);
        edtGetMoney->setFocus();
        return;
    }
    const auto beforePay = edtBBeforePay->parsedValue();
    if (!beforePay)
        throw ConversionError(quoted(edtBBeforePay->text()) + QStringLiteral("不是有效的金额"));
    if (!Interaction::instance().ask(ui::MsgKind::Confirmation, QStringLiteral("确定输入完毕,打印清单吗?"), this))
        return;

    const QString batchCode = edtBBatchCode->text().trimmed();
    if (batchCode.isEmpty()) {
        // Without a serial number the job could never be found again.
        info(QStringLiteral("流水号不能为空,请修改流水号!"), this);
        edtBBatchCode->setFocus();
        return;
    }
    if (serialNumberInUse(*DM, batchCode)) {
        info(QStringLiteral("流水号") + quoted(batchCode) + QStringLiteral("已经用过,请重新输入!"), this);
        edtBBatchCode->setFocus();
        return;
    }

    IntakeJob job;
    job.batchCode = batchCode;
    job.customerCode = edtCCode->text().trimmed();
    job.customerName = fedtCName->text().trimmed();
    job.priceType = fedtCPriceType->text().trimmed();
    job.creditCustomer = customerCredit_;
    job.pickupTime = cbBGetTime->currentText();
    job.total = runningTotal_;
    job.beforePay = *beforePay;
    job.collectNow = collectNow;
    job.reminder = chkBHint->isChecked();
    job.invoice = cbP->currentText();
    job.cjName = fcbCJ_->currentText();
    job.jfName = fcbJF_->currentText();
    job.dnName = fcbDN_->currentText();
    job.syName = fcbSY_->currentText();
    job.operatorCode = DM->operatorCode;

    AcceptReceiptValues slip;
    slip.batchCode = batchCode;
    slip.customerCode = job.customerCode;
    slip.customerName = job.customerName;
    slip.pickupTime = job.pickupTime;
    slip.total = job.total;
    slip.beforePay = job.beforePay;
    slip.collectNow = collectNow;
    slip.cash = cash;
    slip.change = edtChange->value();
    slip.operatorName = DM->operatorName;
    slip.cjName = job.cjName;
    slip.jfName = job.jfName;
    slip.dnName = job.dnName;
    slip.syName = job.syName;

    // The slip is laid out while the job is written but shown only once it is stored, so a
    // printed number always belongs to a job in the database.
    report::Document document;
    IntakeCommitResult result;
    try {
        result = commitIntake(*DM, job, clock::now(), [&] { document = receipt().layout(slip); });
    } catch (const DbError& e) {
        // Nothing of the job was stored; its lines are still on the desk to be committed again.
        Interaction::instance().error(kCommitFailed + e.message(), this);
        return;
    }
    pd::ui::deliverSlip(document, DM->settings.receiptPrinter, this);

    if (result.reminderTime) lbHint->addItem(result.reminderEntry);
    if (!collectNow) emit openJobAdded(edtBBatchCode->text(), edtCCode->text(), fedtCName->text());
    resetAfterCommit();
    info(QStringLiteral("处理完毕,按回车继续!"), this);
}

void AcceptPage::resetAfterCommit()
{
    runningTotal_ = Money::zero();
    customerCredit_ = false;
    edtCCode->clear();
    edtCCode->setStyleSheet(QString());
    edtBBatchCode->setText(DM->GetBatchCode());
    fedtCName->clear();
    fedtCPriceType->clear();
    cbBGetTime->setCurrentIndex(-1);
    edtBSumMoney->clearValue();
    edtBBeforePay->clearValue();
    chkBHint->setChecked(false);
    chkAllowGetMoney->setChecked(false);
    edtGetMoney->clearValue();
    edtChange->clearValue();
    cbP->setCurrentIndex(-1);
    edtCCode->setFocus();
}

}  // namespace pd::intake
