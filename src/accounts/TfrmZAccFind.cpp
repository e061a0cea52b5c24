/*
 * Shows the archived jobs with a filter panel above them, their lines below and a totals panel at
 * the bottom. The serial number only moves within the open list; the customer code, the intake
 * dates and the refresh button each reopen DM->BusinessMainBAK and then call Account(), because
 * sums_ and totals_ describe one opened list. Totals that take longer arrive through the ready
 * signal of ListSums, or sooner when totals() asks for them, and showTotals() puts them on the
 * panel. openQuery() and FormClose() frame the modal showing: the first binds the shared queries,
 * the second releases and closes them.
 */
#include "accounts/TfrmZAccFind.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "accounts/JobColumns.h"
#include "accounts/WindowParts.h"
#include "accounts/ZAccReport.h"
#include "data/DataModule.h"
#include "data/ListSums.h"
#include "report/PageSource.h"
#include "slips/Reprint.h"
#include "ui/CodeEdit.h"
#include "ui/Colors.h"
#include "ui/DateEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Dialogs.h"
#include "ui/FieldText.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/PaymentChoice.h"

namespace pd::accounts {

namespace {

// A job of a customer without a monthly account that is not fully paid stands out in the list.
constexpr uint32_t kUnpaidRowColor = 14466754;  // $DCBEC2

ui::DateEdit* makeDate(QWidget* parent, const char* objectName) {
    auto* edit = new ui::DateEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    return edit;
}

// Runs `click` when the label is clicked, or when it has the focus and Space or Enter is pressed.
class LabelClicks : public QObject {
public:
    // The label becomes the parent of this object and deletes it with itself, so the caller need
    // not keep the pointer.
    LabelClicks(QLabel* label, std::function<void()> click)
        : QObject(label), click_(std::move(click)) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The event type is tested before the cast, since only a mouse event may be read as
        // QMouseEvent. Other mouse buttons fall through to the label.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ui::guard(click_);
            return true;
        }
        // Only the keys that count as a click are swallowed. Tab and the rest pass on, so the
        // focus can still leave the label, and a swallowed Enter does not travel on to the dialog.
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space || ui::isEnter(*key)) {
                ui::guard(click_);
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> click_;
};

}  // namespace

// The build methods create the widgets and this layout places them, so the order of the addWidget
// calls is the order on screen. The Tab chain comes after all of them because it reads pointers
// they fill in.
TfrmZAccFind::TfrmZAccFind(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmZAccFind"));
    setWindowTitle(QStringLiteral("营业情况查询"));
    // Setting the flags replaces the dialog's defaults, so the title, system menu and close button
    // have to be named again next to the maximize button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(1024, 680);

    auto* top = new QVBoxLayout(this);
    buildFilterPanel();
    top->addWidget(pnlFind);
    buildLists();
    // The stretch factors 3 here and 2 for the job lines divide the spare height: of 100 extra
    // pixels about 60 go to the jobs and 40 to their lines.
    top->addWidget(dxdbgBusinessMainBAK, 3);
    top->addWidget(dbnBusinessMainBAK);
    top->addWidget(dxdbgBusinessSecBAK, 2);
    buildTotalsPanel();
    top->addWidget(pnlAccount);
    top->addWidget(labByMeans);

    // Tab follows the fields as they stand, row by row.
    QWidget* const order[] = {edtBatchCode,
                              dedtAcceptDate,
                              dedtAcceptDate_,
                              edtCCode,
                              labDate,
                              dedtGetDate,
                              dedtGetDate_,
                              edtOCode,
                              rgFindItems->button(0),
                              rgFindItems->button(1),
                              rgFindItems->button(2),
                              sbtnRefresh,
                              bbtnPrint,
                              bbtnPay,
                              sbtnReprint,
                              dedtDeleteDate,
                              sbtnDelete,
                              bbtnClose,
                              dxdbgBusinessMainBAK};
    // Each call links one neighbouring pair, so the loop starts at 1. A field added to the array
    // takes its place in the chain without further changes.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Enter belongs to the fields (locate, customer filter): no default button.
    ui::setupDialogButtons(*this, nullptr);

    // FormCreate: the report is only ever previewed.
    if (DM) report_ = std::make_unique<ZAccReport>(*DM, &DM->BusinessMainBAK);
}

// The grids are children of the dialog and are destroyed after this body, so they let go of the
// data module's queries while they still exist.
TfrmZAccFind::~TfrmZAccFind() { unbindLists(); }

// Signals are connected at the very end, after the starting values are set. The pickup dates, the
// operator and the credit choice have no connection of their own: changing them leaves the list
// alone until a refresh reads them through currentFilter().
void TfrmZAccFind::buildFilterPanel() {
    pnlFind = new QWidget(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* panel = new QVBoxLayout(pnlFind);
    panel->setContentsMargins(0, 0, 0, 0);

    auto* fields = new QGridLayout;
    labBatchCode = makeLabel(pnlFind, "labBatchCode", QStringLiteral("流 水 号:"));
    edtBatchCode = new QLineEdit(pnlFind);
    edtBatchCode->setObjectName(QStringLiteral("edtBatchCode"));
    edtBatchCode->setMaxLength(12);
    labBatchCode->setBuddy(edtBatchCode);

    labAcceptDate = makeLabel(pnlFind, "labAcceptDate", QStringLiteral("收件日期:"));
    dedtAcceptDate = makeDate(pnlFind, "dedtAcceptDate");
    dedtAcceptDate_ = makeDate(pnlFind, "dedtAcceptDate_");
    labAcceptDate->setBuddy(dedtAcceptDate);

    labDate = makeLabel(pnlFind, "labDate", dateModeCaption(dateMode_));
    labDate->setToolTip(QStringLiteral("切换取件日期/收件日期"));
    labDate->setCursor(Qt::PointingHandCursor);
    // A label takes no focus by default. Without this policy Tab would skip it and LabelClicks
    // would not see Space or Enter.
    labDate->setFocusPolicy(Qt::TabFocus);
    new LabelClicks(labDate, [this] { labDateClick(); });
    dedtGetDate = makeDate(pnlFind, "dedtGetDate");
    dedtGetDate_ = makeDate(pnlFind, "dedtGetDate_");

    labCCode = makeLabel(pnlFind, "labCCode", QStringLiteral("会员号:"));
    edtCCode = new ui::CodeEdit(pnlFind);
    edtCCode->setObjectName(QStringLiteral("edtCCode"));
    edtCCode->setUpperCase(true);
    edtCCode->setSpaceOpensPicker(false);
    edtCCode->setMaxLength(12);
    labCCode->setBuddy(edtCCode);

    labOCode = makeLabel(pnlFind, "labOCode", QStringLiteral("营业员:"));
    edtOCode = new QLineEdit(pnlFind);
    edtOCode->setObjectName(QStringLiteral("edtOCode"));
    edtOCode->setMaxLength(12);
    ui::UpperCaseFilter::install(edtOCode);
    labOCode->setBuddy(edtOCode);

    auto* to1 = makeLabel(pnlFind, "labTo1", QStringLiteral("至"));
    auto* to2 = makeLabel(pnlFind, "labTo2", QStringLiteral("至"));
    fields->addWidget(labBatchCode, 0, 0, Qt::AlignRight);
    fields->addWidget(edtBatchCode, 0, 1);
    fields->addWidget(labAcceptDate, 0, 2, Qt::AlignRight);
    fields->addWidget(dedtAcceptDate, 0, 3);
    fields->addWidget(to1, 0, 4);
    fields->addWidget(dedtAcceptDate_, 0, 5);
    fields->addWidget(labCCode, 1, 0, Qt::AlignRight);
    fields->addWidget(edtCCode, 1, 1);
    fields->addWidget(labDate, 1, 2, Qt::AlignRight);
    fields->addWidget(dedtGetDate, 1, 3);
    fields->addWidget(to2, 1, 4);
    fields->addWidget(dedtGetDate_, 1, 5);
    fields->addWidget(labOCode, 2, 0, Qt::AlignRight);
    fields->addWidget(edtOCode, 2, 1);

    rgFind = new QGroupBox(pnlFind);
    rgFind->setObjectName(QStringLiteral("rgFind"));
    auto* items = new QHBoxLayout(rgFind);
    rgFindItems = new QButtonGroup(rgFind);
    const QString captions[] = {QStringLiteral("所有信息"), QStringLiteral("不包括月结"),
                                QStringLiteral("仅包括月结")};
    // The loop index becomes the button id, which creditFilter() and setCreditFilter() translate
    // to and from CreditFilter. Reordering the captions without changing those two would select
    // the wrong filter.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(captions[i], rgFind);
        item->setObjectName(QStringLiteral("rgFind%1").arg(i));
        rgFindItems->addButton(item, i);
        items->addWidget(item);
    }
    // One button is checked from the start, so the group has a definite choice before the user
    // touches it.
    rgFindItems->button(0)->setChecked(true);
    fields->addWidget(rgFind, 2, 2, 1, 4);
    payMeans = new ui::PaymentChoice(pnlFind);
    payMeans->setToolTip(QStringLiteral("月结结帐的付款方式"));
    fields->addWidget(payMeans, 1, 6);
    // The empty column 7 takes the spare width, which keeps the fields together on the left when
    // the window is widened.
    fields->setColumnStretch(7, 1);
    panel->addLayout(fields);

    buttonRow = new QHBoxLayout;
    sbtnRefresh = makeButton(pnlFind, "sbtnRefresh", QStringLiteral("查询刷新"));
    bbtnPrint = makeButton(pnlFind, "bbtnPrint", QStringLiteral("打印预览 "));
    bbtnPay = makeButton(pnlFind, "bbtnPay", QStringLiteral("月结结帐"));
    buttonRow->addWidget(sbtnRefresh);
    buttonRow->addWidget(bbtnPrint);
    buttonRow->addWidget(bbtnPay);
    sbtnReprint = makeButton(pnlFind, "sbtnReprint", QStringLiteral("补打单据"));
    sbtnReprint->setToolTip(QStringLiteral("补打所选业务记录的单据(快捷键:Ctrl+R)"));
    sbtnReprint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    buttonRow->addWidget(sbtnReprint);
    buttonRow->addSpacing(16);

    gbDelete = new QGroupBox(QStringLiteral("删除取件日期以前:"), pnlFind);
    gbDelete->setObjectName(QStringLiteral("gbDelete"));
    auto* deleting = new QHBoxLayout(gbDelete);
    dedtDeleteDate = makeDate(gbDelete, "dedtDeleteDate");
    sbtnDelete = makeButton(gbDelete, "sbtnDelete", QStringLiteral("删除记录"));
    deleting->addWidget(dedtDeleteDate);
    deleting->addWidget(sbtnDelete);
    buttonRow->addWidget(gbDelete);
    buttonRow->addStretch();
    bbtnClose = makeButton(pnlFind, "bbtnClose", QStringLiteral("退出查询"));
    buttonRow->addWidget(bbtnClose);
    panel->addLayout(buttonRow);

    ui::installCodeKeys(edtBatchCode, [this] { edtBatchCodeKeyPress(); });
    connect(edtCCode, &ui::CodeEdit::enterPressed, this,
            ui::guarded([this] { edtCCodeKeyPress(); }));
    // This signal follows the value of the date, so clearing the field from code can raise it as
    // well; closing_ exists for that case.
    connect(dedtAcceptDate, &ui::DateEdit::dateValueChanged, this,
            ui::guarded([this] { dedtAcceptDateChange(); }));
    connect(dedtAcceptDate_, &ui::DateEdit::dateValueChanged, this,
            ui::guarded([this] { dedtAcceptDate_Change(); }));
    connect(sbtnRefresh, &QPushButton::clicked, this, ui::guarded([this] { sbtnRefreshClick(); }));
    connect(bbtnPrint, &QPushButton::clicked, this, ui::guarded([this] { bbtnPrintClick(); }));
    connect(bbtnPay, &QPushButton::clicked, this, ui::guarded([this] { bbtnPayClick(); }));
    connect(payMeans, &ui::PaymentChoice::splitAsked, this,
            ui::guarded([this] { openSplitPayment(); }));
    connect(sbtnReprint, &QPushButton::clicked, this, ui::guarded([this] { sbtnReprintClick(); }));
    connect(sbtnDelete, &QPushButton::clicked, this, ui::guarded([this] { sbtnDeleteClick(); }));
    connect(bbtnClose, &QPushButton::clicked, this, ui::guarded([this] { bbtnCloseClick(); }));
}

// Creates the grids and the navigator without data. bindLists() attaches the queries when the
// window opens, so the column setup here does not depend on the data module.
void TfrmZAccFind::buildLists() {
    dxdbgBusinessMainBAK = makeJobGrid(this, "dxdbgBusinessMainBAK", businessQueryColumns());
    dxdbgBusinessMainBAK->setRowColorHook([](const ui::DbGrid& grid, int row) -> QColor {
        // The comparison leaves the prepayment out: a prepaid job shows here even when
        // prepayment and payment together cover it.
        const bool credit = grid.value(row, QStringLiteral("cIfChalkItUp")).toBool();
        const auto pay = ui::moneyOf(grid.value(row, QStringLiteral("bPay")));
        const auto total = ui::moneyOf(grid.value(row, QStringLiteral("bSumMoney")));
        // A total of 30.00 with 10.00 prepaid and 20.00 paid gives 20.00 < 30.00 and is coloured;
        // with 30.00 paid it is not. A row lacking either amount keeps the default colour, as does
        // a job of a customer with a monthly account.
        if (!credit && pay && total && *pay < *total) return ui::windowsColor(kUnpaidRowColor);
        return QColor();
    });

    dbnBusinessMainBAK = new ui::DbNavigator(this);
    dbnBusinessMainBAK->setObjectName(QStringLiteral("dbnBusinessMainBAK"));
    // Only the four moving buttons are offered, so the navigator can change the current job but
    // not its data.
    dbnBusinessMainBAK->setVisibleButtons(
        {ui::DbNavigator::Button::First, ui::DbNavigator::Button::Prior,
         ui::DbNavigator::Button::Next, ui::DbNavigator::Button::Last});

    dxdbgBusinessSecBAK = new ui::DbGrid(this);
    dxdbgBusinessSecBAK->setObjectName(QStringLiteral("dxdbgBusinessSecBAK"));
    dxdbgBusinessSecBAK->setKeyField(QStringLiteral("_index"));
    dxdbgBusinessSecBAK->setReadOnly(true);
    dxdbgBusinessSecBAK->setColumns(jobLineColumns());
}

// The captions set here are placeholders until the first showTotals(). labByMeans belongs to the
// dialog and not to pnlAccount, because it gets a row of its own in the main layout.
void TfrmZAccFind::buildTotalsPanel() {
    pnlAccount = new QWidget(this);
    pnlAccount->setObjectName(QStringLiteral("pnlAccount"));
    auto* row = new QHBoxLayout(pnlAccount);
    row->setContentsMargins(4, 0, 4, 0);
    labNum = makeLabel(pnlAccount, "labNum", QStringLiteral("记录数:"));
    labSumMoney = makeLabel(pnlAccount, "labSumMoney", QStringLiteral("总 金 额:"));
    labBeforePay = makeLabel(pnlAccount, "labBeforePay", QStringLiteral("预付总额:"));
    labPay = makeLabel(pnlAccount, "labPay", QStringLiteral("付款总额:"));
    labArrearage = makeLabel(pnlAccount, "labArrearage", QStringLiteral("欠款总额:"));
    for (QLabel* label : {labNum, labSumMoney, labBeforePay, labPay, labArrearage}) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        row->addWidget(label, 1);
    }
    labByMeans = makeLabel(this, "labByMeans", QString());
    labByMeans->setToolTip(QStringLiteral("所列业务的预付与付款,按付款方式"));
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TfrmZAccFind::openWindow() {
    auto& window = ui::forms::get<TfrmZAccFind>();
    // The list is opened before the guard below exists: if opening throws, the window is not shown
    // and FormClose() does not run from here.
    window.openQuery();
    // The destructor runs FormClose() however the modal call ends, by a normal return or by an
    // exception, so the shared queries do not stay bound to a hidden window.
    struct CloseWhenDone {
        TfrmZAccFind& window;
        ~CloseWhenDone() { window.FormClose(); }
    } closeWhenDone{window};
    window.edtBatchCode->setFocus();
    ui::Interaction::instance().execModal(window);
}

// Can be called repeatedly: a grid already on the right query is left as it is. Without a data
// module nothing is bound.
void TfrmZAccFind::bindLists() {
    if (!DM) return;
    if (dxdbgBusinessMainBAK->query() != &DM->BusinessMainBAK)
        dxdbgBusinessMainBAK->setQuery(&DM->BusinessMainBAK);
    if (dxdbgBusinessSecBAK->query() != &DM->BusinessSecBAK)
        dxdbgBusinessSecBAK->setQuery(&DM->BusinessSecBAK);
    dbnBusinessMainBAK->setQuery(&DM->BusinessMainBAK);
}

void TfrmZAccFind::unbindLists() {
    // A hidden window does not follow lists that other windows refill.
    dxdbgBusinessMainBAK->setQuery(nullptr);
    dxdbgBusinessSecBAK->setQuery(nullptr);
    dbnBusinessMainBAK->setQuery(nullptr);
}

void TfrmZAccFind::openQuery() {
    // Makes up for a window constructed before the data module existed. From here on DM is used
    // without a check, so it must be there.
    if (!report_) report_ = std::make_unique<ZAccReport>(*DM, &DM->BusinessMainBAK);
    bindLists();
    Query& lines = DM->BusinessSecBAK;
    // The line query is closed before its text is replaced, and it has the new text before the job
    // list opens and gets a current job. The parameter limits it to the lines of one serial
    // number.
    lines.close();
    lines.setSql(QStringLiteral("Select * From BusinessSecBAK Where bBatchCode=:bBatchCode"));
    openAllJobs(DM->BusinessMainBAK);
    Account();
}

// Puts the filters back for the next opening, then drops the totals, detaches the grids and closes
// the queries, in that order, so nothing on the window still watches a list while it closes.
void TfrmZAccFind::FormClose() {
    closing_ = true;
    // Lowers closing_ on every way out. If it stayed set after an exception, both intake date
    // handlers would ignore the user at the next opening.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{closing_};
    edtBatchCode->clear();
    dedtAcceptDate->clearDate();
    dedtAcceptDate_->clearDate();
    edtCCode->clear();
    dedtGetDate->clearDate();
    dedtGetDate_->clearDate();
    // Only checks the radio button; no query runs, since the group is not connected to a handler.
    setCreditFilter(CreditFilter::All);
    // edtOCode, dedtDeleteDate and the date mode stay for the next opening.
    sums_.reset();  // totals still on their way are for a list about to close
    unbindLists();
    if (DM) {
        DM->BusinessMainBAK.close();
        DM->BusinessSecBAK.close();
    }
}

void TfrmZAccFind::bbtnCloseClick() { reject(); }

// ---------------------------------------------------------------------------------------------
// The list and its totals

CreditFilter TfrmZAccFind::creditFilter() const {
    // Ids other than 1 and 2 count as All, including the -1 that Qt returns when no button is
    // checked.
    const int id = rgFindItems->checkedId();
    return id == 1   ? CreditFilter::WithoutCredit
           : id == 2 ? CreditFilter::OnlyUnpaidCredit
                     : CreditFilter::All;
}

void TfrmZAccFind::setCreditFilter(CreditFilter filter) {
    // The enum value itself serves as the button id, so CreditFilter has to keep the numbering
    // that creditFilter() reads: 0 for All, 1 for WithoutCredit, 2 for OnlyUnpaidCredit.
    rgFindItems->button(int(filter))->setChecked(true);
}

// Has to run after every reopening of the job list. It discards the old sums first, so that
// neither a late signal nor totals() can deliver figures of the previous list.
void TfrmZAccFind::Account() {
    sums_.reset();
    totals_ = ListTotals();
    Query& list = DM->BusinessMainBAK;
    if (list.isOpen()) sums_ = std::make_unique<ListSums>(list, totalAmounts());
    toFirstRow(list);
    // Without sums the list is closed and showTotals() displays the freshly reset totals_. With
    // sums already finished, the figures appear at once and no signal is needed.
    if (!sums_ || sums_->isReady()) {
        showTotals();
        return;
    }
    const QStringList pending = ListTotals::pendingTexts();
    // The labels stand in the same order as the texts of pendingTexts(), which are matched to them
    // by position.
    QLabel* const labels[] = {labNum, labSumMoney, labBeforePay, labPay, labArrearage};
    for (int i = 0; i < 5; ++i) labels[i]->setText(pending[i]);
    // The connection belongs to the sums object, so replacing or resetting sums_ ends it as well.
    // The guard is needed because showTotals() may throw inside a signal.
    connect(sums_.get(), &ListSums::ready, this, ui::guarded([this] { showTotals(); }));
}

void TfrmZAccFind::showTotals() {
    if (sums_) {
        // Called from the sums' own signal too: they go once it has returned. A failure leaves
        // the panel as it is, and the caller's guard shows it.
        ListSums* sums = sums_.release();
        // Ownership has already left sums_, so this local destructor has to hand the object to
        // deleteLater(), also when totalsOf() throws. Deleting it directly would destroy a sender
        // that may still be emitting.
        struct Later {
            ListSums* sums;
            ~Later() { sums->deleteLater(); }
        } later{sums};
        totals_ = totalsOf(*sums);
    }
    labNum->setText(totals_.numText());
    labSumMoney->setText(totals_.sumMoneyText());
    labBeforePay->setText(totals_.beforePayText());
    labPay->setText(totals_.payText());
    labArrearage->setText(totals_.arrearageText());
    // This line is worked out from the job list itself and not from totals_, so the list must
    // still be the one the totals were made for.
    labByMeans->setText(takingsByMeansText(takingsByMeans(DM->BusinessMainBAK)));
}

// A present sums_ means that its result has not been taken over yet; showTotals() empties the
// pointer when it takes it.
bool TfrmZAccFind::totalsReady() const { return !sums_; }

const ListTotals& TfrmZAccFind::totals() const {
    // A caller that needs the figures now does not wait for the signal. The panel is filled on the
    // same occasion, so what is returned and what is shown agree.
    if (sums_) const_cast<TfrmZAccFind*>(this)->showTotals();
    return totals_;
}

// Gathers the fields as they stand, without checking the dates. The serial number and the intake
// dates of the top row are left out, as they have handlers of their own.
QueryFilter TfrmZAccFind::currentFilter() const {
    QueryFilter f;
    f.customerCode = edtCCode->text().trimmed();
    f.operatorCode = edtOCode->text().trimmed();
    // The mode decides whether the two dates below are meant as pickup or intake days, although
    // the fields are named for pickup.
    f.mode = dateMode_;
    f.start = dedtGetDate->dateValue();
    f.end = dedtGetDate_->dateValue();
    f.credit = creditFilter();
    return f;
}

// Searches only the list now open and moves to the job found, without reopening anything. A job
// that the current filter leaves out therefore gets the same message as one that does not exist; a
// blank field does nothing.
void TfrmZAccFind::edtBatchCodeKeyPress() {
    const QString code = edtBatchCode->text().trimmed();
    if (code.isEmpty()) return;
    // The open check comes first so that locate() is not called on a closed list.
    if (!DM->BusinessMainBAK.isOpen() ||
        !DM->BusinessMainBAK.locate(QStringLiteral("bBatchCode"), code))
        ui::Interaction::instance().information(
            QStringLiteral("不存在流水号为'%1'的销售记录!").arg(code), this);
}

// Replaces the list using the customer code alone; the other filters are not consulted. A blank
// code is passed on too.
void TfrmZAccFind::edtCCodeKeyPress() {
    openCustomerJobs(DM->BusinessMainBAK, edtCCode->text().trimmed());
    Account();
}

// Lists the single day of the start date and ignores the end date. The range is applied only when
// the end date changes.
void TfrmZAccFind::dedtAcceptDateChange() {
    if (closing_) return;
    openAcceptDayJobs(DM->BusinessMainBAK, dedtAcceptDate->dateValue());
    Account();
}

void TfrmZAccFind::dedtAcceptDate_Change() {
    if (closing_) return;
    auto& ui = ui::Interaction::instance();
    const QDate start = dedtAcceptDate->dateValue();
    const QDate end = dedtAcceptDate_->dateValue();
    if (end.isValid() && !start.isValid()) {
        ui.information(QStringLiteral("请输入收件的起始日期!"), this);
        return;
    }
    // An empty end date counts as earlier than every date.
    if (start.isValid() && (!end.isValid() || start > end)) {
        ui.information(QStringLiteral("收件的终止日期不能小于收件的起始日期,请重新输入!"), this);
        return;
    }
    // Reached with a proper range or with both dates empty, since the checks above refuse just one
    // empty date.
    openAcceptRangeJobs(DM->BusinessMainBAK, start, end);
    Account();
}

// Changes the meaning of the date pair and its caption, not the list. The new mode takes effect
// when currentFilter() is next read, and it survives closing the window.
void TfrmZAccFind::labDateClick() {
    dateMode_ = dateMode_ == DateMode::Pickup ? DateMode::Intake : DateMode::Pickup;
    labDate->setText(dateModeCaption(dateMode_));
}

void TfrmZAccFind::sbtnRefreshClick() {
    openFilteredJobs(DM->BusinessMainBAK, currentFilter());
    Account();
}

// Works on the row selected in the grid. With no row selected it passes an empty serial number on
// and leaves that case to reprintJobSlip().
void TfrmZAccFind::sbtnReprintClick() {
    const int row = dxdbgBusinessMainBAK->currentRow();
    slips::reprintJobSlip(
        row < 0 ? QString()
                : dxdbgBusinessMainBAK->value(row, QStringLiteral("bBatchCode")).toString(),
        this);
}

}  // namespace pd::accounts
