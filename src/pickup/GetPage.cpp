/*
 * Runs the counter page where a clerk finds an open job, corrects or adds lines, takes the money
 * and hands the job out. The three lookup lists are parallel, so one index means one job; choosing
 * in one of them moves the others and loads the header and lines through cbBatchCodeChange. That
 * load sets the state the later steps share: shownJob_, beforePay_ and selectedJobCredit_. Each
 * change first asks isOpenJob again, because the lists can be out of date, and a job no longer
 * open leaves the page through dropStaleJob. bbtnGetClick lays out the slips, settles the job,
 * shows the slips and then empties the page, in that order.
 */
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
#include "pickup/GetReceipt.h"
#include "pickup/JobLines.h"
#include "pickup/LackOfReceipt.h"
#include "pickup/LineCorrection.h"
#include "pickup/StockLines.h"
#include "pickup/ScannedJob.h"
#include "pickup/Settlement.h"
#include "pickup/TfrmAddNewBusinessSec.h"
#include "pickup/TfrmModifyServiceNumber.h"
#include "report/Document.h"
#include "ui/Colors.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/FlatEdit.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/ScanDetector.h"
#include "ui/SlipPrinting.h"
#include "ui/SpinEdit.h"

namespace pd::pickup {

using ui::Answer;
using ui::Buttons;
using ui::Interaction;
using ui::MsgKind;

namespace {

// The same constants name the columns in buildControls and look them up later: kQuantityColumn
// decides which header click opens the correction dialog, kMemoColumn which column
// setMemoColumnWidth resizes.
const QString kQuantityColumn = QStringLiteral("dxDBGridMaskbNumber");
const QString kMemoColumn = QStringLiteral("dxDBGridMemobMemo");

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

// Money as the engine reads it as text; a blank text counts as nothing.
Money moneyOfText(const QString& text) {
    // Text that does not parse also ends as a default Money, so a caller cannot tell bad input
    // from a real zero.
    return Money::parse(text.trimmed().isEmpty() ? QStringLiteral("0") : text).value_or(Money());
}

// A double click anywhere in the lines grid, on a line or below the last one.
class DoubleClickAnywhere : public QObject {
public:
    // The parent owns the filter, so it needs no explicit delete; the callback must stay valid as
    // long as that parent lives.
    DoubleClickAnywhere(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent), onDoubleClick_(std::move(onDoubleClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The callback runs before the event is passed on, and the base class result is returned,
        // so the grid still gets its own double click.
        if (event->type() == QEvent::MouseButtonDblClick) ui::guard(onDoubleClick_);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onDoubleClick_;
};

}  // namespace

// DM may be null while the page is built: the scan interval then falls back to 30, and the grid
// gets its query later, in cbBatchCodeChange. The handlers that work on a job do use DM and need
// it to be set by then.
GetPage::GetPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsGetWindow");
    setWindowTitle(QStringLiteral("取件窗"));
    setToolTip(QStringLiteral("取件窗(快捷键F3)"));
    buildControls();
    // A slip's barcode read by the scanner finds its job from wherever the focus is on the page.
    new ui::ScanDetector(this, [this](const QString& code) { showScannedJob(*this, code); },
                         DM ? DM->settings.scanKeyInterval : 30);
}

// Defaulted here, where the receipt headers are included, so the owned receipts are complete types
// when they are destroyed.
GetPage::~GetPage() = default;

// Creates every control, lays them out and connects the handlers last, since connections and tab
// order need the widgets to exist. The widgets are children of the page, which deletes them.
void GetPage::buildControls() {
    auto combo = [&](QComboBox*& box, const char* name, bool tabStop) {
        box = new QComboBox(this);
        box->setObjectName(name);
        box->setEditable(false);
        // ClickFocus keeps a list usable with the mouse but out of the Tab chain; cbBatchCode is
        // the one list built here as a tab stop.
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
        // The inserted rows are the whole list exactly when it was empty before. The first job
        // gives first = 0, last = 0 and count 1, so the choice is cleared; the second gives first
        // = last = 1 and count 2, so the clerk's current choice stays.
        connect(list->model(), &QAbstractItemModel::rowsInserted, list,
                [list](const QModelIndex&, int first, int last) {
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

    auto money = [&](ui::CurrencyEdit*& edit, const char* name, bool readOnly) {
        edit = new ui::CurrencyEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(readOnly);
        // Read-only amounts are results of the page, so neither Tab nor a click stops on them.
        if (readOnly) edit->setFocusPolicy(Qt::NoFocus);
    };
    money(edtBSumMoney_, "edtBSumMoney_", true);
    money(edtGetMoney_, "edtGetMoney_", false);
    money(edtChange_, "edtChange_", true);

    sbtnAddNewBussinessSec = new QPushButton(QStringLiteral("追加记录"), this);
    sbtnAddNewBussinessSec->setObjectName("sbtnAddNewBussinessSec");
    sbtnAddNewBussinessSec->setToolTip(QStringLiteral("新增销售记录(快捷键:Ctrl+A)"));
    sbtnAddNewBussinessSec->setAutoDefault(false);
    // Without focus of its own the button leaves the focus where the clerk was working when it is
    // clicked.
    sbtnAddNewBussinessSec->setFocusPolicy(Qt::NoFocus);

    dxDBGBusinessSec = new ui::DbGrid(this);
    dxDBGBusinessSec->setObjectName("dxDBGBusinessSec");
    // The same _index field is sent as lineKey when a quantity is corrected, so it identifies the
    // line in the grid and in the correction.
    dxDBGBusinessSec->setKeyField(QStringLiteral("_index"));
    dxDBGBusinessSec->setReadOnly(true);
    dxDBGBusinessSec->setFocusPolicy(Qt::NoFocus);
    dxDBGBusinessSec->view()->setFocusPolicy(Qt::ClickFocus);  // no tab stop
    using ui::ColumnKind;
    using ui::GridColumn;
    dxDBGBusinessSec->setColumns({
        GridColumn::make(QStringLiteral("流水号"), "bBatchCode")
            .centred()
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
    dxDBGBusinessSec->setRowColorHook([](const ui::DbGrid& grid, int row) -> QColor {
        // A line corrected to nothing stands out, whatever column the eye is on.
        const QVariant quantity = grid.value(row, QStringLiteral("bNumber"));
        if (!quantity.isNull() && quantity.toDouble() == 0)
            return ui::windowsColor(kZeroQuantityColor);
        return QColor();
    });
    // If DM is still null the grid starts without a query, and the first job shown attaches it.
    if (DM) dxDBGBusinessSec->setQuery(&DM->BusinessSec);

    chkAllowGetMoney_ = new QCheckBox(QStringLiteral("可以立即进行收银"), this);
    chkAllowGetMoney_->setObjectName("chkAllowGetMoney_");
    chkAllowGetMoney_->setToolTip(QStringLiteral("快捷键(Ctrl+M)"));
    chkAllowGetMoney_->setFocusPolicy(Qt::ClickFocus);
    labGetMoney_ = label(QStringLiteral("收 银:"), this);
    labGetMoney_->setObjectName("labGetMoney_");
    labChange_ = label(QStringLiteral("找零:"), this);
    labChange_->setObjectName("labChange_");
    cbP_ = new QComboBox(this);
    cbP_->setObjectName("cbP_");
    // The position matters, not the text: index 0 sets invoiceN and index 1 sets invoiceA at
    // settlement, and -1 sets neither. Ctrl+G and Ctrl+D pick the same two positions, so
    // reordering the entries would swap the flags.
    cbP_->addItems({QStringLiteral("1"), QStringLiteral("2")});
    cbP_->setCurrentIndex(-1);
    cbP_->setFocusPolicy(Qt::ClickFocus);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    bbtnGet = new QPushButton(QStringLiteral(" 确定取件"), this);
    bbtnGet->setObjectName("bbtnGet");
    bbtnGet->setToolTip(QStringLiteral("保存收件记录,并打印单据(快捷键:Ctrl+P)"));
    bbtnGet->setAutoDefault(false);
    ui::EnterClicksButton::install(bbtnGet);

    // --- layout: lookup and header on top, the lines, the money at the bottom ---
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
    // One row high and three columns wide, the memo fills columns 5 to 7, the rest of the
    // eight-column grid.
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

    auto* lineBar = new QHBoxLayout;
    lineBar->addWidget(sbtnAddNewBussinessSec);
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
    bottom->addWidget(cbP_);
    bottom->addStretch();
    bottom->addWidget(bbtnGet);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(lineBar);
    // The stretch of 1 gives the spare height to the lines grid; the rows above and below keep
    // their natural size.
    page->addWidget(dxDBGBusinessSec, 1);
    page->addLayout(bottom);

    // Tab follows the usual handing-out order: job, money received, confirm. The Enter handlers of
    // the first two controls lead the same way.
    setTabOrder(cbBatchCode, edtGetMoney_);
    setTabOrder(edtGetMoney_, bbtnGet);

    // --- handlers ---
    connect(cbBatchCode, &QComboBox::activated, this, ui::guarded([this] { cbBatchCodeChange(); }));
    // activated comes from a choice by the user, not from setCurrentIndex. That lets
    // cbBatchCodeChange move the other two lists without starting another load;
    // currentIndexChanged would make the handlers call each other.
    connect(fcbCCode, &QComboBox::activated, this, ui::guarded([this] { fcbCCodeChange(); }));
    connect(fcbCName, &QComboBox::activated, this, ui::guarded([this] { fcbCNameChange(); }));
    ui::KeyHandler::install(cbBatchCode, [this](QKeyEvent& e) { return cbBatchCodeKeyPress(e); });
    // The list pointer is captured by value, because the loop variable is gone by the time a key
    // arrives.
    for (QComboBox* staff : {fcbCJ, fcbJF, fcbDN, fcbSY})
        ui::KeyHandler::install(
            staff, [this, staff](QKeyEvent& e) { return staffListKeyPress(staff, e); });
    // The header reports a logical section, and the handler ignores each one but the quantity
    // column.
    connect(dxDBGBusinessSec->view()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            ui::guarded([this](int section) { dxDBGBusinessSecColumnClick(section); }));
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the view itself.
    dxDBGBusinessSec->view()->viewport()->installEventFilter(new DoubleClickAnywhere(
        dxDBGBusinessSec, [this] { dxDBGBusinessSecDblClick(); }));
    // toggled also fires when code changes the box, so setChecked elsewhere on the page runs this
    // handler too, but it stays silent when the state does not change.
    connect(chkAllowGetMoney_, &QCheckBox::toggled, this,
            ui::guarded([this] { chkAllowGetMoney_Click(); }));
    ui::KeyHandler::install(edtGetMoney_, [this](QKeyEvent& e) { return edtGetMoney_KeyPress(e); });
    // The change belongs to the money received: typed again, the old change goes until Enter
    // works it out anew.
    connect(edtGetMoney_, &QLineEdit::textEdited, this, [this] { edtChange_->clearValue(); });
    ui::KeyHandler::install(cbP_, [this](QKeyEvent& e) { return cbP_KeyDown(e); });
    connect(bbtnGet, &QPushButton::clicked, this, ui::guarded([this] { bbtnGetClick(); }));
    connect(sbtnAddNewBussinessSec, &QPushButton::clicked, this,
            ui::guarded([this] { sbtnAddNewBussinessSecClick(); }));
}

// ---------------------------------------------------------------------------------------------
// Shell services

bool GetPage::handleCtrlKey(QKeyEvent* event) {
    // Returns true when the key was handled. Other modifiers are not looked at, so Ctrl+Shift+P
    // acts like Ctrl+P.
    if (!event || !(event->modifiers() & Qt::ControlModifier)) return false;
    switch (event->key()) {
        case Qt::Key_M:
            // A credit customer's job is handed out on account unless the box is ticked by hand.
            if (!selectedJobCredit_) chkAllowGetMoney_->toggle();
            // The key counts as handled for a credit job as well, although nothing was toggled.
            return true;
        case Qt::Key_P:
            // click() goes through the button's signal, so the shortcut runs the same guarded
            // handler as the mouse.
            bbtnGet->click();
            return true;
        case Qt::Key_G:
            cbP_->setCurrentIndex(0);
            return true;
        case Qt::Key_D:
            cbP_->setCurrentIndex(1);
            return true;
        case Qt::Key_A:
            sbtnAddNewBussinessSec->click();
            return true;
        default:
            return false;
    }
}

void GetPage::focusBatchCode() { cbBatchCode->setFocus(); }

void GetPage::setMemoColumnWidth(int width) {
    dxDBGBusinessSec->setColumnWidth(kMemoColumn, width);
    // Without a horizontal scroll bar the grid must never stay scrolled sideways.
    dxDBGBusinessSec->view()->horizontalScrollBar()->setValue(0);
}

// Adds one entry to each lookup list, which keeps equal indexes pointing at the same job. An empty
// customer code or name must still be added, otherwise later entries would belong to the wrong
// job.
void GetPage::appendOpenJob(const QString& batchCode, const QString& customerCode,
                            const QString& customerName) {
    cbBatchCode->addItem(batchCode);
    fcbCCode->addItem(customerCode);
    fcbCName->addItem(customerName);
}

// Gives the chosen code only if that job's header and lines are the ones loaded. With "1002"
// chosen while shownJob_ is still "1001" the result is empty, and callers treat that as no job, so
// nothing is done to a job the clerk does not see.
QString GetPage::shownBatchCode() const {
    if (cbBatchCode->currentIndex() < 0) return QString();
    const QString chosen = cbBatchCode->currentText().trimmed();
    return chosen == shownJob_ ? chosen : QString();
}

void GetPage::makeReceiptsForDataModule() {
    // Both receipts are made together, so testing one is enough. They are built on a particular
    // data module and its lines query, and have to be replaced when DM points to another one.
    if (receiptsFor_ == DM && qrepGet_) return;
    qrepGet_ = std::make_unique<GetReceipt>(*DM, &DM->BusinessSec);
    qrepLackOf_ = std::make_unique<LackOfReceipt>(*DM, &DM->BusinessSec);
    receiptsFor_ = DM;
}

// The reference holds until DM changes and the receipts are rebuilt, so call this for each use
// instead of keeping the result.
GetReceipt& GetPage::qrepGet() {
    makeReceiptsForDataModule();
    return *qrepGet_;
}

LackOfReceipt& GetPage::qrepLackOf() {
    makeReceiptsForDataModule();
    return *qrepLackOf_;
}

// ---------------------------------------------------------------------------------------------
// Showing a job

void GetPage::cbBatchCodeChange() {
    // Loads the job chosen in cbBatchCode and is also called to reload it after another till has
    // changed it. The other two lists take over the index first, so code and name match the header
    // that follows.
    const int index = cbBatchCode->currentIndex();
    fcbCCode->setCurrentIndex(index);
    fcbCName->setCurrentIndex(index);

    const QString batchCode = cbBatchCode->currentText();
    Query& temp = DM->Temp;
    // Temp is a shared work query: it is closed before its text is replaced, and everything needed
    // from the row is read before it is closed again.
    temp.close();
    temp.setSql(QStringLiteral("Select * From BusinessMain Where bBatchCode=:_bBatchCode"));
    temp.bindText(QStringLiteral("_bBatchCode"), batchCode);
    temp.open();
    if (temp.isEmpty()) {
        temp.close();
        // Returned meanwhile: the lists learn of it only here, and nothing may be done for it.
        if (index >= 0) {
            dropStaleJob(batchCode);
            return;
        }
    } else {
        fedtAcceptDate->setText(temp.text(QStringLiteral("bAcceptDate")));
        fedtAcceptTime->setText(temp.text(QStringLiteral("bAcceptTime")));
        fedtGetTime->setText(temp.text(QStringLiteral("bGetTime")));
        fedtPriceType->setText(temp.text(QStringLiteral("cPriceType")));
        fedtDiscount->setText(temp.text(QStringLiteral("cDiscount")));
        // The flag outlives the query, since it later decides the Enter path, the Ctrl+M key, the
        // cash check and the creditShown value of the settlement.
        selectedJobCredit_ = temp.flag(QStringLiteral("cIfChalkItUp"));
        setCustomerCodeColor(selectedJobCredit_);
        fedtSumMoney->setText(temp.text(QStringLiteral("bSumMoney")));
        fedtBeforePay->setText(temp.text(QStringLiteral("bBeforePay")));
        fedtOCode->setText(temp.text(QStringLiteral("oCode")));
        fedtMemo->setText(temp.text(QStringLiteral("bMemo")));
        const Money total = temp.money(QStringLiteral("bSumMoney"));
        beforePay_ = temp.money(QStringLiteral("bBeforePay"));
        temp.close();
        // Stored trimmed because shownBatchCode compares it with the trimmed list text. Set only
        // after a row was found, it marks the page as showing this job.
        shownJob_ = batchCode.trimmed();

        Query& lines = DM->BusinessSec;
        if (dxDBGBusinessSec->query() != &lines) dxDBGBusinessSec->setQuery(&lines);
        // The controls are detached while the query is closed and reopened, so the grid does not
        // follow the states in between. Each disableControls needs its enableControls.
        lines.disableControls();
        lines.close();
        lines.setSql(QStringLiteral("Select * From BusinessSec Where bBatchCode=:_bBatchCode"));
        lines.bindText(QStringLiteral("_bBatchCode"), batchCode);
        lines.open();
        lines.enableControls();

        // The due is the total less the prepayment: a total of 50.00 with 20.00 paid in advance
        // shows 30.00.
        edtBSumMoney_->setValue(total - beforePay_);
    }
    setMoneyControlsFromCreditFlag();
}

void GetPage::fcbCCodeChange() {
    // The index is carried over, not the text, because one customer can have several open jobs and
    // each entry must lead to its own. Setting it by code does not emit activated, hence the
    // explicit load.
    cbBatchCode->setCurrentIndex(fcbCCode->currentIndex());
    cbBatchCodeChange();
}

void GetPage::fcbCNameChange() {
    cbBatchCode->setCurrentIndex(fcbCName->currentIndex());
    cbBatchCodeChange();
}

void GetPage::setCustomerCodeColor(bool credit) {
    QPalette palette = fcbCCode->palette();
    const QColor color = ui::windowsColor(credit ? 255 : 0);
    // Which palette role draws the text of a combo box depends on the widget style, so all three
    // get the colour.
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(role, color);
    fcbCCode->setPalette(palette);
}

void GetPage::setMoneyControlsFromCreditFlag() {
    const bool credit = selectedJobCredit_;
    // The edits are set directly because the box reports only real changes. After resetPage the
    // box is off and the edits are enabled; for a credit job setChecked(false) then emits nothing,
    // and without this loop the edits would stay open.
    for (QWidget* w : {static_cast<QWidget*>(labGetMoney_), static_cast<QWidget*>(edtGetMoney_),
                       static_cast<QWidget*>(labChange_), static_cast<QWidget*>(edtChange_)})
        w->setEnabled(!credit);
    // A non-credit customer pays now (box checked and locked); a credit customer's job goes on
    // account unless the operator ticks the box.
    chkAllowGetMoney_->setChecked(!credit);
    chkAllowGetMoney_->setEnabled(credit);
}

// Enter moves on to the money received, or straight to the confirm button for a credit customer,
// whose money edits start disabled.
bool GetPage::cbBatchCodeKeyPress(QKeyEvent& event) {
    if (!ui::isEnter(event)) return false;
    if (selectedJobCredit_)
        bbtnGet->setFocus();
    else
        edtGetMoney_->setFocus();
    return true;
}

bool GetPage::staffListKeyPress(QComboBox* list, QKeyEvent& event) {
    // A plain Space empties the staff choice, which a non-editable list offers no other entry for;
    // with Ctrl or Alt held the key is left to others.
    if (event.key() != Qt::Key_Space ||
        (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    list->setCurrentIndex(-1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Correcting a quantity

void GetPage::dxDBGBusinessSecDblClick() {
    // The position of the click is not used: the correction works on the query's current line,
    // just as a click on the quantity header does.
    dxDBGBusinessSecColumnClick(dxDBGBusinessSec->columnIndex(kQuantityColumn));
}

// Corrects the quantity of the current line: checks that the job is shown and still open, asks for
// the new number, has correctLineQuantity store it and then updates lines and total. A cancelled
// dialog or an invalid number leaves everything as it was.
void GetPage::dxDBGBusinessSecColumnClick(int column) {
    if (column < 0 || column != dxDBGBusinessSec->columnIndex(kQuantityColumn)) return;
    Query& lines = DM->BusinessSec;
    // The values below come from the current row, so an open query with a row selected is a
    // precondition.
    if (!lines.isOpen() || lines.isEmpty() || lines.currentRow() < 0) return;
    const QString batchCode = shownBatchCode();
    if (batchCode.isEmpty()) return;
    if (!isOpenJob(batchCode)) {
        dropStaleJob(batchCode);
        return;
    }

    auto& dialog = ui::forms::get<TfrmModifyServiceNumber>();
    const QString quantityNow = lines.text(QStringLiteral("bNumber"));
    dialog.labModify->setText(QStringLiteral("名称:") + lines.text(QStringLiteral("sName")) +
                              QStringLiteral("  数量: ") + quantityNow +
                              lines.text(QStringLiteral("sUnit")));
    // The form is obtained from ui::forms, not created here, so its labels and edit are filled
    // anew before each showing.
    dialog.labNumber->setText(quantityNow);
    dialog.edtNewNumber->setTextValue(quantityNow);
    if (Interaction::instance().execModal(dialog) != QDialog::Accepted) return;

    QString quantityText = dialog.edtNewNumber->textValue().trimmed();
    // An emptied edit means zero, which is a valid correction: the line stays in the job and the
    // row colour hook marks it.
    if (quantityText.isEmpty()) quantityText = QStringLiteral("0");
    const std::optional<Decimal> quantity = Decimal::parse(quantityText);
    if (!quantity) {
        Interaction::instance().information(
            QStringLiteral("数量'%1'不是有效的数字,请重新输入!").arg(quantityText), this);
        return;
    }

    LineCorrection correction;
    correction.batchCode = batchCode;
    correction.lineKey = lines.integer(QStringLiteral("_index"));
    correction.itemCode = lines.text(QStringLiteral("sCode"));
    correction.itemName = lines.text(QStringLiteral("sName"));
    // Quantity and money as the clerk saw them go along with the new quantity, which was chosen on
    // the strength of those values.
    correction.quantityShown = quantityNow;
    correction.moneyShown = lines.money(QStringLiteral("bMoney"));
    correction.newQuantity = *quantity;
    CorrectionResult result;
    try {
        result = correctLineQuantity(correction);
    } catch (const ConversionError&) {
        Interaction::instance().information(
            QStringLiteral("单价乘以数量的金额太大,超出允许的范围,请重新输入!"), this);
        return;
    }
    // Every outcome except Corrected ends the handler here, so the refresh and the new total below
    // follow a stored correction only.
    switch (result.outcome) {
    case CorrectionOutcome::Corrected:
        break;
    case CorrectionOutcome::JobGone:
        dropStaleJob(batchCode);
        return;
    case CorrectionOutcome::LineChanged:
        Interaction::instance().information(lineChangedMessage(), this);
        cbBatchCodeChange();  // the job as it is stored now
        return;
    case CorrectionOutcome::NotEnoughStock:
        Interaction::instance().information(notEnoughStockMessage(), this);
        return;
    case CorrectionOutcome::NotWholePieces:
        Interaction::instance().information(wholePiecesMessage(), this);
        return;
    }
    // The row is remembered because a refresh can move the current line. It is restored only if it
    // still exists: row 4 is valid with five lines, but not with four.
    const int row = lines.currentRow();
    lines.disableControls();
    lines.refresh();
    if (row >= 0 && row < lines.recordCount()) lines.setCurrentRow(row);
    lines.enableControls();
    showJobTotal(result.jobTotal);
}

void GetPage::showJobTotal(Money total) {
    fedtSumMoney->setText(total.toPlainText());
    edtBSumMoney_->setValue(total - beforePay_);
}

// ---------------------------------------------------------------------------------------------
// Appending a line

void GetPage::sbtnAddNewBussinessSecClick() {
    const QString batchCode = shownBatchCode();
    if (batchCode.isEmpty()) return;
    if (!isOpenJob(batchCode)) {
        dropStaleJob(batchCode);
        return;
    }
    auto& dialog = ui::forms::get<TfrmAddNewBusinessSec>();
    // The price type comes from the header on the page, so the job has to be shown before the
    // dialog is prepared.
    dialog.prepare(batchCode, fedtPriceType->text().trimmed());
    // The page updates from this callback while the dialog is still open, with the total each
    // saved line reports.
    dialog.onLineSaved = [this](Money total) { lineAppended(total); };
    Interaction::instance().execModal(dialog);
    // The form can outlive this call, so the callback that holds the page pointer is taken off
    // again.
    dialog.onLineSaved = nullptr;
    // Returned while the dialog was open: the dialog saved nothing, the page says why.
    if (!isOpenJob(batchCode)) dropStaleJob(batchCode);
}

// The new total is passed in, so the job's header is not read again; refreshing the lines brings
// the added one into the grid.
void GetPage::lineAppended(Money newTotal) {
    showJobTotal(newTotal);
    Query& lines = DM->BusinessSec;
    lines.disableControls();
    lines.refresh();
    lines.enableControls();
}

// ---------------------------------------------------------------------------------------------
// Taking the money

void GetPage::chkAllowGetMoney_Click() {
    // Runs for a click and for a change made by code alike, and lets the edits follow the box.
    const bool on = chkAllowGetMoney_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(labGetMoney_), static_cast<QWidget*>(edtGetMoney_),
                       static_cast<QWidget*>(labChange_), static_cast<QWidget*>(edtChange_)})
        w->setEnabled(on);
    if (!on) {
        // No money taken, no change to hand back.
        edtGetMoney_->clearValue();
        edtChange_->clearValue();
    }
}

// Cash is counted as the edits show it, to the fen: a due of 0.6249 shows ￥0.62, and 0.62 is
// enough; the change is what was received less the due as shown.
bool GetPage::edtGetMoney_KeyPress(QKeyEvent& event) {
    if (!ui::isEnter(event)) return false;
    const Money due = edtBSumMoney_->value();
    const Money received = edtGetMoney_->value();
    // On a shortage the change is left alone and the focus stays on the amount. Otherwise, with
    // 30.00 due and 50.00 received, 20.00 is shown and the focus moves to the confirm button.
    if (ui::cashIsShort(due, received)) {
        Interaction::instance().information(QStringLiteral("金额不足,请重新输入!"), this);
        edtGetMoney_->setFocus();
    } else {
        edtChange_->setValue(ui::changeFor(due, received));
        bbtnGet->setFocus();
    }
    return true;
}

bool GetPage::cbP_KeyDown(QKeyEvent& event) {
    if (event.key() != Qt::Key_Delete) return false;
    // With index -1 neither invoiceN nor invoiceA is set at settlement.
    cbP_->setCurrentIndex(-1);
    return true;
}

// Settles the shown job. Each check that fails returns before anything is stored; after settleJob
// succeeds there is no way back, so from then on failures are only reported and the page is
// emptied in any case.
void GetPage::bbtnGetClick() {
    auto& ui = Interaction::instance();
    // Kept for removing the entry at the end. Jobs appended in the meantime go behind it and do
    // not shift it.
    const int index = cbBatchCode->currentIndex();
    // Only the job whose header and lines are on the page can be settled.
    if (index < 0 || shownBatchCode().isEmpty()) {
        ui.information(QStringLiteral("请选择流水号!"), this);
        cbBatchCode->setFocus();
        return;
    }
    if (!isOpenJob(shownBatchCode())) {
        dropStaleJob(shownBatchCode());
        return;
    }

    bool leftOwing = false;
    const Money due = edtBSumMoney_->value();
    // For a customer without credit a shortage leaves two ways: Yes returns to the amount, No
    // leaves the entire due owing. With 30.00 due and 10.00 typed, No records nothing as paid.
    if (!selectedJobCredit_ && ui::cashIsShort(due, edtGetMoney_->value())) {
        const Answer answer = ui.message(
            MsgKind::Information,
            QStringLiteral("金额不足,请重新输入!(选择\"No\"则作欠款处理(不能先付一部分))"),
            Buttons::YesNo, this);
        if (answer == Answer::Yes) {
            edtGetMoney_->setFocus();
            return;
        }
        edtGetMoney_->setValue(Money());
        // Unticking the box has to come before collectNow is read below, so that pay becomes zero;
        // its handler also clears the amounts received and changed.
        chkAllowGetMoney_->setChecked(false);
        leftOwing = true;
    } else if (selectedJobCredit_ && chkAllowGetMoney_->isChecked() &&
               ui::cashIsShort(due, edtGetMoney_->value())) {
        ui.information(QStringLiteral("金额不足,请重新输入!"), this);
        edtGetMoney_->setFocus();
        return;
    }

    const QString batchCode = shownBatchCode();
    const bool collectNow = chkAllowGetMoney_->isChecked();
    // Taken from the header text, which showJobTotal keeps current after corrections and added
    // lines.
    const Money total = moneyOfText(fedtSumMoney->text());

    // The slips are laid out now, from the lines as they stand, and shown once the job is
    // safely archived: a printed slip always belongs to a stored pickup.
    std::optional<report::Document> pickupSlip;
    if (ui.message(MsgKind::Information, QStringLiteral("是否打印单据?"), Buttons::YesNo, this) ==
        Answer::Yes) {
        GetReceiptValues v;
        v.batchCode = batchCode;
        v.customerCode = fcbCCode->currentText().trimmed();
        v.customerName = fcbCName->currentText().trimmed();
        v.acceptDate = fedtAcceptDate->text();
        v.acceptTime = fedtAcceptTime->text();
        v.total = total;
        v.beforePayText = fedtBeforePay->text();
        v.beforePay = beforePay_;
        v.amountDue = due;
        v.collectNow = collectNow;
        v.received = edtGetMoney_->shownValue();
        // Worked out again from the money as it stands now, never a change left from before.
        v.change = collectNow ? ui::changeFor(due, edtGetMoney_->value()) : Money();
        v.operatorName = DM->operatorName;
        pickupSlip = qrepGet().layout(v);
    }
    std::optional<report::Document> unpaidSlip;
    // The slip for the unpaid amount does not depend on the print question: it is laid out
    // whenever the job is left owing.
    if (leftOwing) {
        LackOfReceiptValues v;
        v.batchCode = batchCode;
        v.customerCode = fcbCCode->currentText();
        v.customerName = fcbCName->currentText();
        v.acceptDate = fedtAcceptDate->text();
        v.acceptTime = fedtAcceptTime->text();
        v.amountDue = due;
        v.operatorCode = DM->operatorCode;
        unpaidSlip = qrepLackOf().layout(v);
    }

    Settlement s;
    s.batchCode = batchCode;
    s.customerCode = fcbCCode->currentText().trimmed();
    s.operatorCode = DM->operatorCode;
    s.pickedUpAt = clock::now();
    // The payment recorded is the due, not the cash handed over: with 30.00 due and 50.00 received
    // it is 30.00, the other 20.00 being change.
    s.pay = collectNow ? due : Money();
    s.amountDue = due;
    s.jobTotal = total;
    s.invoiceN = cbP_->currentIndex() == 0;
    s.invoiceA = cbP_->currentIndex() == 1;
    s.cjname = fcbCJ->currentText();
    s.jfname = fcbJF->currentText();
    s.dnname = fcbDN->currentText();
    s.syname = fcbSY->currentText();
    s.leftOwing = leftOwing;
    // These values describe the job as the page shows it, so a settlement is tied to what the
    // clerk actually checked.
    s.beforePayShown = beforePay_;
    s.creditShown = selectedJobCredit_;
    s.linesShown = DM->BusinessSec.isOpen() ? DM->BusinessSec.recordCount() : 0;
    // One of three cases holds: collected now, left owing, or on account. A credit job with the
    // box unticked gives false and false, hence on account; after the No answer leftOwing is true
    // and this is false.
    s.onAccount = !collectNow && !leftOwing;

    SettleOutcome outcome;
    try {
        outcome = settleJob(s);
    } catch (const std::exception& e) {
        // The page is left as it is, so the clerk can try the same job again.
        ui::showFailure(QStringLiteral("取件处理失败,流水号'%1'的收件记录未作任何改动:").arg(batchCode),
                        e, this, QStringLiteral("取件结算 %1").arg(batchCode));
        return;
    }
    // isOpenJob said yes earlier, but the questions above take time, and the job may have been
    // returned elsewhere since then.
    if (outcome == SettleOutcome::NotOpen) {
        dropStaleJob(batchCode);
        return;
    }
    if (outcome == SettleOutcome::Changed) {
        ui.information(
            QStringLiteral("流水号'%1'的收件已在其它收银台改动,已重新显示,请核对金额后再取件!")
                .arg(batchCode),
            this);
        cbBatchCodeChange();  // the job as it is stored now
        return;
    }

    // The job is archived now: the page lets it go even if a preview fails, and the clerk is
    // told that only the slip is missing.
    QString previewFailure;
    try {
        if (pickupSlip) pd::ui::deliverSlip(*pickupSlip, DM->settings.receiptPrinter, this);
        if (unpaidSlip) pd::ui::deliverSlip(*unpaidSlip, DM->settings.receiptPrinter, this);
    } catch (const std::exception& e) {
        const ui::FailureText text = ui::failureText(e);
        // The detail is preferred and the reason stands in when it is empty, so that a failure
        // normally leaves text for the check below.
        previewFailure = text.detail.isEmpty() ? text.reason : text.detail;
    } catch (...) {
        previewFailure = QStringLiteral("unknown exception");
    }
    emit jobSettled(batchCode);
    // Removing the current entry can make Qt select a neighbour, so resetPage has to follow and
    // clear the choice.
    removeListEntry(index);
    resetPage();
    // Reported after the page is emptied, so the settled job cannot be confirmed again; the log
    // gets the same text as the message.
    if (!previewFailure.isEmpty()) {
        log::write(QStringLiteral("显示取件单据 %1").arg(batchCode), previewFailure);
        ui.message(MsgKind::Error,
                   QStringLiteral("取件已处理(流水号'%1'),但单据未能显示。").arg(batchCode),
                   Buttons::Ok, this, previewFailure);
    }
    ui.information(QStringLiteral("处理完毕！"), this);
}

// ---------------------------------------------------------------------------------------------
// Emptying the page

void GetPage::removeListEntry(int index) {
    // Takes the same position out of all three lists to keep them parallel; an index out of range
    // is ignored. The callers follow with resetPage, since the header and lines may still show the
    // removed job.
    for (QComboBox* list : {cbBatchCode, fcbCCode, fcbCName})
        if (index >= 0 && index < list->count()) list->removeItem(index);
}

// Returns the page to no job chosen but leaves the entries in the lists. It closes the lines query
// through DM, which must be set.
void GetPage::resetPage() {
    setCustomerCodeColor(false);
    for (QComboBox* list : {cbBatchCode, fcbCCode, fcbCName}) list->setCurrentIndex(-1);
    for (ui::FlatEdit* edit : {fedtAcceptDate, fedtAcceptTime, fedtGetTime, fedtPriceType,
                               fedtDiscount, fedtSumMoney, fedtBeforePay, fedtOCode, fedtMemo})
        edit->clear();
    beforePay_ = Money();
    shownJob_.clear();
    DM->BusinessSec.close();
    edtBSumMoney_->setValue(Money());
    edtGetMoney_->setValue(Money());
    edtChange_->setValue(Money());
    cbP_->setCurrentIndex(-1);
    // If the box was ticked, unticking it runs its handler, which disables the money controls. The
    // loop that enables them must therefore come afterwards.
    chkAllowGetMoney_->setChecked(false);
    for (QWidget* w : {static_cast<QWidget*>(labGetMoney_), static_cast<QWidget*>(edtGetMoney_),
                       static_cast<QWidget*>(labChange_), static_cast<QWidget*>(edtChange_)})
        w->setEnabled(true);
}

void GetPage::dropOpenJobs() {
    // The page is reset as well, because a job still shown would no longer have an entry in the
    // lists.
    for (QComboBox* list : {cbBatchCode, fcbCCode, fcbCName}) list->clear();
    resetPage();
}

void GetPage::dropStaleJob(const QString& batchCode) {
    const QString code = batchCode.trimmed();
    // Runs from the end because a removal shifts the entries behind it: removing 2 moves 3 to 2,
    // and a forward loop would skip it. Repeated entries for the same code all go.
    for (int i = cbBatchCode->count() - 1; i >= 0; --i)
        if (cbBatchCode->itemText(i).trimmed() == code) removeListEntry(i);
    resetPage();
    // The warning comes last, so the page behind it is already empty and offers no stale job to
    // work on.
    Interaction::instance().warning(staleJobMessage(code), this);
}

}  // namespace pd::pickup
