// The pickup page's controls, laid out and wired to their handlers.
#include "pickup/GetPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>
#include <functional>
#include <optional>

#include "data/Audit.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Log.h"
#include "pickup/GetPageShared.h"
#include "pickup/JobLines.h"
#include "pickup/LineCorrection.h"
#include "pickup/ScannedJob.h"
#include "pickup/Settlement.h"
#include "pickup/TfrmAddNewBusinessSec.h"
#include "pickup/TfrmModifyServiceNumber.h"
#include "report/Document.h"
#include "slips/GetReceipt.h"
#include "slips/LackOfReceipt.h"
#include "ui/Colors.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/FlatEdit.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/PaymentChoice.h"
#include "ui/ScanDetector.h"
#include "ui/SlipPrinting.h"
#include "ui/SpinEdit.h"

namespace pd::pickup {

using ui::Answer;
using ui::Buttons;
using ui::Interaction;
using ui::MsgKind;
using namespace getpage;

namespace {

// A double click anywhere in the lines grid, on a line or below the last one.
class DoubleClickAnywhere : public QObject {
public:
    // The filter becomes a child of the given parent, because installEventFilter() takes no
    // ownership; with the grid as parent it is deleted together with the grid.
    DoubleClickAnywhere(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent), onDoubleClick_(std::move(onDoubleClick)) {}

protected:
    // The base class returns false here, so the double click is seen and then still passed on to
    // the table.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The callback runs through ui::guard because an exception must not travel out through
        // Qt's event delivery.
        if (event->type() == QEvent::MouseButtonDblClick) ui::guard(onDoubleClick_);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onDoubleClick_;
};

}  // namespace

// The order matters: layOutPage() and connectHandlers() use the member pointers that the first
// three steps fill in. Connecting last also means that nothing set while building can start a
// handler.
void GetPage::buildControls() {
    buildJobFields();
    buildLinesGrid();
    buildMoneyControls();
    layOutPage();
    connectHandlers();
}

// The job looked up: its serial number, customer, staff lists and the fields of its header, and
// the buttons over its lines.
void GetPage::buildJobFields() {
    // Takes the member pointer by reference, so one call both creates the box and stores it. The
    // boxes are not editable, so their text can only come from the list. ClickFocus keeps a box
    // out of the tab order while the mouse can still reach it.
    auto combo = [&](QComboBox*& box, const char* name, bool tabStop) {
        box = new QComboBox(this);
        box->setObjectName(name);
        box->setEditable(false);
        box->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    };
    combo(cbBatchCode, "cbBatchCode", true);
    combo(fcbCCode, "fcbCCode", false);
    combo(fcbCName, "fcbCName", false);
    combo(fcbCJ, "fcbCJ", false);
    combo(fcbJF, "fcbJF", false);
    combo(fcbDN, "fcbDN", false);
    combo(fcbSY, "fcbSY", false);
    // A list filled at login starts with nothing chosen (Qt would choose the first entry).
    for (QComboBox* list : {cbBatchCode, fcbCCode, fcbCName, fcbCJ, fcbJF, fcbDN, fcbSY}) {
        // The connection is made to the model the box has now; a box given another model later
        // would lose this behaviour.
        connect(list->model(), &QAbstractItemModel::rowsInserted, list,
                [list](const QModelIndex&, int first, int last) {
                    // True only when the rows just inserted are the whole list. Five entries put
                    // into an empty list give first 0, last 4 and count 5, so the choice is
                    // cleared; a sixth added later gives 6 against 1, and whatever the clerk has
                    // chosen stays.
                    if (list->count() == last - first + 1) list->setCurrentIndex(-1);
                });
    }

    auto flat = [&](ui::FlatEdit*& edit, const char* name) {
        edit = new ui::FlatEdit(this);
        edit->setObjectName(name);
    };
    flat(fedtAcceptDate, "fedtAcceptDate");
    flat(fedtAcceptTime, "fedtAcceptTime");
    flat(fedtGetTime, "fedtGetTime");
    flat(fedtPriceType, "fedtPriceType");
    flat(fedtDiscount, "fedtDiscount");
    flat(fedtSumMoney, "fedtSumMoney");
    flat(fedtBeforePay, "fedtBeforePay");
    flat(fedtOCode, "fedtOCode");
    flat(fedtMemo, "fedtMemo");

    // A read-only amount also gives up the focus, so neither Tab nor a click stops at a figure
    // that the page works out itself. Only the money received is typed by the clerk.
    auto money = [&](ui::CurrencyEdit*& edit, const char* name, bool readOnly) {
        edit = new ui::CurrencyEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(readOnly);
        if (readOnly) edit->setFocusPolicy(Qt::NoFocus);
    };
    money(edtBSumMoney_, "edtBSumMoney_", true);
    money(edtGetMoney_, "edtGetMoney_", false);
    money(edtChange_, "edtChange_", true);

    sbtnAddNewBussinessSec = new QPushButton(QStringLiteral("追加记录"), this);
    sbtnAddNewBussinessSec->setObjectName("sbtnAddNewBussinessSec");
    sbtnAddNewBussinessSec->setToolTip(QStringLiteral("新增销售记录(快捷键:Ctrl+A)"));
    sbtnAddNewBussinessSec->setAutoDefault(false);
    // Without focus of its own the button leaves the keyboard where it was when it is clicked.
    sbtnAddNewBussinessSec->setFocusPolicy(Qt::NoFocus);
    sbtnReprint = new QPushButton(QStringLiteral("补打单据"), this);
    sbtnReprint->setObjectName("sbtnReprint");
    sbtnReprint->setToolTip(QStringLiteral("补打这笔收件的单据(快捷键:Ctrl+R)"));
    sbtnReprint->setAutoDefault(false);
    sbtnReprint->setFocusPolicy(Qt::NoFocus);
}

// The job's lines; a line corrected to nothing stands out.
void GetPage::buildLinesGrid() {
    dxDBGBusinessSec = new ui::DbGrid(this);
    dxDBGBusinessSec->setObjectName("dxDBGBusinessSec");
    // The same field identifies the line to correctLineQuantity(), as lineKey, when a quantity is
    // corrected.
    dxDBGBusinessSec->setKeyField(QStringLiteral("_index"));
    // Cells are not edited in place: a quantity changes only through the dialog opened by
    // dxDBGBusinessSecColumnClick(), which checks the job and the stock outcome first.
    dxDBGBusinessSec->setReadOnly(true);
    dxDBGBusinessSec->setFocusPolicy(Qt::NoFocus);
    dxDBGBusinessSec->view()->setFocusPolicy(Qt::ClickFocus);  // no tab stop
    using ui::ColumnKind;
    using ui::GridColumn;
    // The second argument of make() is the field of the query and named() gives the column its own
    // name. The correction handler finds the quantity column by kQuantityColumn, not by position,
    // so columns can be moved without breaking it, but that name has to stay.
    dxDBGBusinessSec->setColumns({
        GridColumn::make(QStringLiteral("流水号"), "bBatchCode")
            .centred()
            .serialNumber()
            .named("dxDBGridbBatchCode")
            .withWidth(90),
        GridColumn::make(QStringLiteral("商品代号"), "sCode")
            .centred()
            .named("dxDBGridsCode")
            .withWidth(80),
        GridColumn::make(QStringLiteral("商品名称"), "sName").named("dxDBGridsName").withWidth(160),
        GridColumn::make(QStringLiteral("单位"), "sUnit")
            .centred()
            .named("dxDBGBusinessSecsUnit")
            .withWidth(50),
        GridColumn::make(QStringLiteral("【数量】"), "bNumber", ColumnKind::Number)
            .centred()
            .named(kQuantityColumn)
            .withWidth(70),
        GridColumn::make(QStringLiteral("单价"), "bPrice", ColumnKind::Mask)
            .centred()
            .named("dxDBGridMaskbPrice")
            .withWidth(80),
        GridColumn::make(QStringLiteral("金额"), "bMoney", ColumnKind::Mask)
            .centred()
            .named("dxDBGridMaskbMoney")
            .withWidth(80),
        GridColumn::make(QStringLiteral("加急"), "bPress", ColumnKind::Check)
            .named("dxDBGBusinessSecbPress")
            .withWidth(50),
        GridColumn::make(QStringLiteral("备注"), "bMemo", ColumnKind::Memo)
            .named(kMemoColumn)
            .withWidth(300),
    });
    dxDBGBusinessSec->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGBusinessSec->setStatusTip(
        QStringLiteral("修改数量:双击这一行,或按Ctrl+E"));
    dxDBGBusinessSec->setRowColorHook([](const ui::DbGrid& grid, int row) -> QColor {
        // A line corrected to nothing stands out, whatever column the eye is on.
        const QVariant quantity = grid.value(row, QStringLiteral("bNumber"));
        if (!quantity.isNull() && quantity.toDouble() == 0)
            return ui::windowsColor(kZeroQuantityColor);
        return QColor();
    });
    // The grid shows the very query whose current row the handlers read, so the line chosen in the
    // grid is the line corrected. Without a data module the page is still built, with no query
    // behind the grid.
    if (DM) dxDBGBusinessSec->setQuery(&DM->BusinessSec);
}

// The money taken at pickup: the amount, the cash and change, the means, the invoice and the
// button that settles.
void GetPage::buildMoneyControls() {
    chkAllowGetMoney_ = new QCheckBox(QStringLiteral("可以立即进行收银"), this);
    chkAllowGetMoney_->setObjectName("chkAllowGetMoney_");
    chkAllowGetMoney_->setToolTip(QStringLiteral("快捷键(Ctrl+M)"));
    chkAllowGetMoney_->setFocusPolicy(Qt::ClickFocus);
    // This label and the one for the change are members because chkAllowGetMoney_Click() enables
    // and disables them together with their edits.
    labGetMoney_ = label(QStringLiteral("收 银:"), this);
    labGetMoney_->setObjectName("labGetMoney_");
    labChange_ = label(QStringLiteral("找零:"), this);
    labChange_->setObjectName("labChange_");
    payMeans_ = new ui::PaymentChoice(this);
    cbP_ = new QComboBox(this);
    cbP_->setObjectName("cbP_");
    // The order of the entries counts: settlementShown() goes by the index, where 0 sets invoiceN,
    // 1 sets invoiceA and -1 sets neither.
    cbP_->addItems({QStringLiteral("1"), QStringLiteral("2")});
    // Filling an empty box makes Qt choose its first entry, which would mark each pickup as
    // invoiceN; the choice is cleared until the clerk makes one.
    cbP_->setCurrentIndex(-1);
    cbP_->setFocusPolicy(Qt::ClickFocus);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    bbtnGet = new QPushButton(QStringLiteral(" 确定取件"), this);
    bbtnGet->setObjectName("bbtnGet");
    bbtnGet->setToolTip(QStringLiteral("保存收件记录,并打印单据(快捷键:Ctrl+P)"));
    bbtnGet->setAutoDefault(false);
    // With autoDefault off, Enter would not press a focused button. It has to here, since Enter in
    // the money field moves the focus to this button and the next Enter should settle.
    ui::EnterClicksButton::install(bbtnGet);
}

// Lookup and header on top, the lines, the money at the bottom.
void GetPage::layOutPage() {
    // Eight columns, with a caption in each even one and its field in the odd one after it; r
    // moves on to the next row.
    auto* top = new QGridLayout;
    int r = 0;
    top->addWidget(label(QStringLiteral("流 水 号:"), this), r, 0);
    top->addWidget(cbBatchCode, r, 1);
    top->addWidget(label(QStringLiteral("会员卡号:"), this), r, 2);
    top->addWidget(fcbCCode, r, 3);
    top->addWidget(label(QStringLiteral("姓 名:"), this), r, 4);
    top->addWidget(fcbCName, r, 5);
    top->addWidget(label(QStringLiteral("收件时间:"), this), r, 6);
    auto* acceptAt = new QHBoxLayout;
    acceptAt->addWidget(fedtAcceptDate);
    acceptAt->addWidget(fedtAcceptTime);
    top->addLayout(acceptAt, r, 7);
    ++r;
    top->addWidget(label(QStringLiteral("取件时间:"), this), r, 0);
    top->addWidget(fedtGetTime, r, 1);
    top->addWidget(label(QStringLiteral("价格类型:"), this), r, 2);
    top->addWidget(fedtPriceType, r, 3);
    top->addWidget(label(QStringLiteral("折扣:"), this), r, 4);
    top->addWidget(fedtDiscount, r, 5);
    top->addWidget(label(QStringLiteral("收 件 人:"), this), r, 6);
    top->addWidget(fedtOCode, r, 7);
    ++r;
    top->addWidget(label(QStringLiteral("总 金 额:"), this), r, 0);
    top->addWidget(fedtSumMoney, r, 1);
    top->addWidget(label(QStringLiteral("预 付 款:"), this), r, 2);
    top->addWidget(fedtBeforePay, r, 3);
    top->addWidget(label(QStringLiteral("备注:"), this), r, 4);
    // One row high and three columns wide, so the memo fills columns 5 to 7.
    top->addWidget(fedtMemo, r, 5, 1, 3);
    ++r;
    top->addWidget(label(QStringLiteral("冲卷:"), this), r, 0);
    top->addWidget(fcbCJ, r, 1);
    top->addWidget(label(QStringLiteral("机房:"), this), r, 2);
    top->addWidget(fcbJF, r, 3);
    top->addWidget(label(QStringLiteral("电脑:"), this), r, 4);
    top->addWidget(fcbDN, r, 5);
    top->addWidget(label(QStringLiteral("摄影:"), this), r, 6);
    top->addWidget(fcbSY, r, 7);

    // Created here and not in the build steps before, so nothing may write to it until the layout
    // has run.
    labPayState = new QLabel(this);
    labPayState->setObjectName("labPayState");
    auto* lineBar = new QHBoxLayout;
    lineBar->addWidget(sbtnAddNewBussinessSec);
    lineBar->addWidget(sbtnReprint);
    lineBar->addSpacing(16);
    lineBar->addWidget(labPayState);
    lineBar->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Image1);
    bottom->addWidget(label(QStringLiteral("金 额:"), this));
    bottom->addWidget(edtBSumMoney_);
    bottom->addWidget(chkAllowGetMoney_);
    bottom->addWidget(labGetMoney_);
    bottom->addWidget(edtGetMoney_);
    bottom->addWidget(labChange_);
    bottom->addWidget(edtChange_);
    bottom->addWidget(payMeans_);
    bottom->addWidget(cbP_);
    bottom->addStretch();
    bottom->addWidget(bbtnGet);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(lineBar);
    // The only stretch factor on the page: spare height goes to the lines, while the rows above
    // and below keep theirs.
    page->addWidget(dxDBGBusinessSec, 1);
    page->addLayout(bottom);

    // Each call places its second widget directly after its first, so the three calls have to run
    // in this order to form one chain: serial number, money received, means, settle button. The
    // means are entered through the inner combo box, not its container.
    setTabOrder(cbBatchCode, edtGetMoney_);
    setTabOrder(edtGetMoney_, payMeans_->cbMeans);
    setTabOrder(payMeans_->cbMeans, bbtnGet);
}

void GetPage::connectHandlers() {
    // activated is sent for a choice made by the user and not for setCurrentIndex(), so code may
    // set these boxes without loading a job. Choosing the same entry again does send it, and reads
    // the job anew.
    connect(cbBatchCode, &QComboBox::activated, this, ui::guarded([this] { cbBatchCodeChange(); }));
    connect(fcbCCode, &QComboBox::activated, this, ui::guarded([this] { fcbCCodeChange(); }));
    connect(fcbCName, &QComboBox::activated, this, ui::guarded([this] { fcbCNameChange(); }));
    ui::KeyHandler::install(cbBatchCode, [this](QKeyEvent& e) { return cbBatchCodeKeyPress(e); });
    // One handler serves the four lists; each lambda keeps its own box by value, so the handler
    // knows which one the key came from.
    for (QComboBox* staff : {fcbCJ, fcbJF, fcbDN, fcbSY})
        ui::KeyHandler::install(
            staff, [this, staff](QKeyEvent& e) { return staffListKeyPress(staff, e); });
    connect(dxDBGBusinessSec->view()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            ui::guarded([this](int section) { dxDBGBusinessSecColumnClick(section); }));
    // The filter sits on the viewport because that is where a table receives its mouse events. The
    // position is not looked at: the correction applies to the current line, even when the double
    // click falls below the last one.
    dxDBGBusinessSec->view()->viewport()->installEventFilter(new DoubleClickAnywhere(
        dxDBGBusinessSec, [this] { dxDBGBusinessSecDblClick(); }));
    // Reached by Ctrl+E: Enter corrects the quantity of the line chosen with the arrows.
    dxDBGBusinessSec->setKeyHook([this](QKeyEvent& e) {
        // Any other key, the arrows included, is left to the grid, so the line can still be
        // chosen.
        if (!ui::isEnter(e)) return false;
        ui::guard([this] { dxDBGBusinessSecDblClick(); });
        return true;
    });
    // toggled also reports changes made by code. choosePayment() relies on that: when it unticks
    // the box for a job left owing, the handler runs and clears the cash and the change.
    connect(chkAllowGetMoney_, &QCheckBox::toggled, this,
            ui::guarded([this] { chkAllowGetMoney_Click(); }));
    ui::KeyHandler::install(edtGetMoney_, [this](QKeyEvent& e) { return edtGetMoney_KeyPress(e); });
    // The change belongs to the money received: typed again, the old change goes until Enter
    // works it out anew.
    connect(edtGetMoney_, &QLineEdit::textEdited, this, [this] { edtChange_->clearValue(); });
    connect(payMeans_, &ui::PaymentChoice::changed, this, ui::guarded([this] { payMeansChanged(); }));
    connect(payMeans_, &ui::PaymentChoice::splitAsked, this,
            ui::guarded([this] { openSplitPayment(); }));
    // Enter in 付款方式 goes on to 确定取件, as Enter in 收银 does.
    connect(payMeans_, &ui::PaymentChoice::moveOn, this, [this] { bbtnGet->setFocus(); });
    // The list has no empty entry, so Delete is the clerk's way back to no invoice choice.
    ui::KeyHandler::install(cbP_, [this](QKeyEvent& e) { return cbP_KeyDown(e); });
    connect(bbtnGet, &QPushButton::clicked, this, ui::guarded([this] { bbtnGetClick(); }));
    connect(sbtnAddNewBussinessSec, &QPushButton::clicked, this,
            ui::guarded([this] { sbtnAddNewBussinessSecClick(); }));
    connect(sbtnReprint, &QPushButton::clicked, this, ui::guarded([this] { reprintShownJob(); }));
}

}  // namespace pd::pickup
