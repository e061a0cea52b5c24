/*
 * Edits the Config table one list at a time through the data module's shared Config query. A
 * button's handler calls chooseList, which sets key_ and caption_ and has RefreshData select the
 * rows with that key; the grid and the navigator then work on that same query. Rows stored while
 * the window is open pass ConfigBeforePost, which ties them to key_ and sends means of payment on
 * to checkMeans. prepareToShow has to run before each showing, because it drops the previous
 * choice and installs that hook; FormClose takes the hook off again.
 */
#include "masterdata/TfrmConfigF.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "books/Payment.h"
#include "data/DataModule.h"
#include "masterdata/WindowParts.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/DialogFrame.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"

namespace pd::masterdata {

using ui::GridColumn;

// The position in this table is also the button's id in fcbtng and the argument of chooseList, so
// the order matters: the means of payment must stay at index kMeansList (4). Keys are read as
// Latin-1 and captions as UTF-8.
const TfrmConfigF::StaffList TfrmConfigF::kLists[5] = {
    {"fcbtngfcShapeBtn1", "cj_name", "冲卷人员"},
    {"fcbtngfcShapeBtn2", "jf_name", "机房人员"},
    {"fcbtngfcShapeBtn3", "dn_name", "电脑人员"},
    {"fcbtngfcShapeBtn4", "sy_name", "摄影人员"},
    {"fcbtngfcShapeBtn5", payment::kMeansListKey, payment::kMeansListCaption},
};

namespace {

// What a money record keeps of a means' name (ZAcc.aMethod).
constexpr int kMeansLength = 20;

// Without a data module the answer is no, so the means of payment stay closed rather than open.
bool supervisorLoggedIn() { return DM && DM->operatorGrade == 1; }

}  // namespace

TfrmConfigF::TfrmConfigF(QWidget* parent) : QDialog(parent) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmConfigF"), QStringLiteral("系统配置"));
    setModal(true);

    fcbtng = new QButtonGroup(this);
    fcbtng->setExclusive(true);
    auto* buttons = new QVBoxLayout;
    // The addresses of the members, in the order of kLists, let one loop create the buttons and
    // still fill the named fields that the connects below rely on.
    QToolButton** targets[] = {&fcbtngfcShapeBtn1, &fcbtngfcShapeBtn2, &fcbtngfcShapeBtn3,
                               &fcbtngfcShapeBtn4, &fcbtngfcShapeBtn5};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kLists[i].button));
        b->setText(QString::fromUtf8(kLists[i].caption));
        b->setCheckable(true);
        b->setMinimumSize(96, 36);
        b->setFocusPolicy(Qt::TabFocus);
        // The id equals the index in kLists; chooseList finds the button again by it.
        fcbtng->addButton(b, i);
        buttons->addWidget(b);
        *targets[i] = b;
    }
    buttons->addStretch();
    connect(fcbtngfcShapeBtn1, &QToolButton::clicked, this,
            ui::guarded([this] { fcbtngfcShapeBtn1Click(); }));
    connect(fcbtngfcShapeBtn2, &QToolButton::clicked, this,
            ui::guarded([this] { fcbtngfcShapeBtn2Click(); }));
    connect(fcbtngfcShapeBtn3, &QToolButton::clicked, this,
            ui::guarded([this] { fcbtngfcShapeBtn3Click(); }));
    connect(fcbtngfcShapeBtn4, &QToolButton::clicked, this,
            ui::guarded([this] { fcbtngfcShapeBtn4Click(); }));
    connect(fcbtngfcShapeBtn5, &QToolButton::clicked, this,
            ui::guarded([this] { fcbtngfcShapeBtn5Click(); }));
    fcbtngfcShapeBtn5->setToolTip(QStringLiteral("现金以外的付款方式(微信、支付宝、银行卡...);"
                                                 "现金总在列表中。只有超级用户可以修改。"));

    dxDBGrid1 = new ui::DbGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setKeyField(QStringLiteral("_index"));
    // Built apart from the others because maxLength is set as a plain field. The limit of 50
    // serves the staff lists; checkMeans holds a means of payment to the shorter kMeansLength.
    GridColumn value = GridColumn::make(QStringLiteral("配置值"), QStringLiteral("CfgValue"))
                           .named(QStringLiteral("dxDBGrid1CfgValue"))
                           .editable()
                           .withWidth(180);
    value.maxLength = 50;  // as the jobs keep the name (cjname ...)
    // Only the value column is marked editable. The list's key and caption are filled in by
    // fillNewRow.
    dxDBGrid1->setColumns({
        GridColumn::make(QStringLiteral("配置名"), QStringLiteral("CfgName"))
            .named(QStringLiteral("dxDBGrid1CfgName"))
            .withWidth(90),
        value,
        GridColumn::make(QStringLiteral("备注"), QStringLiteral("CfgMemo"))
            .named(QStringLiteral("dxDBGrid1CfgMemo"))
            .withWidth(100),
    });
    dxDBGrid1->setAllowInsert(true);
    dxDBGrid1->setAllowDelete(true);
    dxDBGrid1->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dxDBGrid1->setMinimumSize(400, 260);

    DBNavigator1 = new ui::DbNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    connect(DBNavigator1, &ui::DbNavigator::clicked, this,
            ui::guarded([this](ui::DbNavigator::Button b) { DBNavigator1Click(b); }));

    auto* right = new QVBoxLayout;
    right->addWidget(dxDBGrid1, 1);
    right->addWidget(DBNavigator1);
    auto* top = new QHBoxLayout(this);
    top->addLayout(buttons);
    top->addLayout(right, 1);

    bindToConfig();
}

// The hook captures this window, so it must not outlive it on the shared query. bound_ is a
// QPointer and reads as null if the query was destroyed first.
TfrmConfigF::~TfrmConfigF() {
    if (bound_) bound_->beforePost = nullptr;
}

// May be called again at any time: it returns early when already bound, which also keeps
// rowInserted from being connected twice. Without a data module bound_ stays null, and a later
// call tries again.
void TfrmConfigF::bindToConfig() {
    if (!DM || bound_ == &DM->Config) return;
    bound_ = &DM->Config;
    dxDBGrid1->setQuery(bound_);
    DBNavigator1->setQuery(bound_);
    // However the row was inserted (navigator or the grid's Insert key), it belongs to the list
    // shown, and the name can be typed at once.
    connect(bound_, &Query::rowInserted, this, ui::guarded([this] {
                if (!bound_) return;
                fillNewRow(*bound_);
                focusNameCell();
            }));
}

// Makes the CfgValue cell of the current row the current one, with the whole row selected. Does
// nothing when the grid has no current row.
void TfrmConfigF::focusNameCell() {
    const int row = dxDBGrid1->currentRow();
    const int column = dxDBGrid1->columnIndex(QStringLiteral("CfgValue"));
    if (row < 0 || column < 0) return;
    QTableView* view = dxDBGrid1->view();
    view->selectionModel()->setCurrentIndex(
        view->model()->index(row, column),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->setFocus();
}

void TfrmConfigF::openWindow() {
    auto& window = ui::forms::get<TfrmConfigF>();
    window.prepareToShow();
    showModal(window, [&window] { window.FormClose(); });
}

// Needs the data module to exist, since bound_ is used right after the binding.
void TfrmConfigF::prepareToShow() {
    bindToConfig();
    bound_->close();
    // No list is chosen at an opening, and no button looks pressed over the empty grid.
    key_.clear();
    caption_.clear();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and restored after it.
    fcbtng->setExclusive(false);
    for (QAbstractButton* b : fcbtng->buttons()) b->setChecked(false);
    fcbtng->setExclusive(true);
    // The shop's means of payment are the owner's to change.
    fcbtngfcShapeBtn5->setEnabled(supervisorLoggedIn());
    // Set at each opening, because FormClose removes it; the query is shared, and these rules
    // apply only while this window uses it.
    bound_->beforePost = [this](Query& config) { ConfigBeforePost(config); };
}

void TfrmConfigF::FormClose() {
    if (!bound_) return;
    bound_->beforePost = nullptr;
    bound_->close();
}

void TfrmConfigF::fcbtngfcShapeBtn1Click() { chooseList(0); }
void TfrmConfigF::fcbtngfcShapeBtn2Click() { chooseList(1); }
void TfrmConfigF::fcbtngfcShapeBtn3Click() { chooseList(2); }
void TfrmConfigF::fcbtngfcShapeBtn4Click() { chooseList(3); }
// The rank is asked again here, since the handler is public and can be called without the button,
// whose enabled state was set at the opening.
void TfrmConfigF::fcbtngfcShapeBtn5Click() {
    if (supervisorLoggedIn()) chooseList(kMeansList);
}

// Key and caption are set before RefreshData, which selects by the key. setChecked matters when a
// handler is called from code; it does not emit clicked, so the handler is not entered a second
// time.
void TfrmConfigF::chooseList(int list) {
    key_ = QString::fromLatin1(kLists[list].key);
    caption_ = QString::fromUtf8(kLists[list].caption);
    if (QAbstractButton* b = fcbtng->button(list)) b->setChecked(true);
    RefreshData();
}

void TfrmConfigF::RefreshData() {
    bindToConfig();
    Query& config = *bound_;
    config.disableControls();
    // Its destructor resumes the bound controls on every way out: the early return without a key,
    // the normal end and an exception from open.
    struct EnableWhenDone {
        Query& query;
        ~EnableWhenDone() { query.enableControls(); }
    } enableWhenDone{config};
    config.close();
    // With no list chosen the dataset stays closed and the grid empty.
    if (key_.isEmpty()) return;
    config.setSql(QStringLiteral("Select * From Config Where CfgName=:_CfgName"));
    config.bindText(QStringLiteral("_CfgName"), key_);
    config.open();
}

void TfrmConfigF::DBNavigator1Click(ui::DbNavigator::Button button) {
    if (button != ui::DbNavigator::Button::Insert || !bound_) return;
    fillNewRow(*bound_);
    focusNameCell();
}

// Acts only on a row being inserted and writes only the fields that differ. That makes it harmless
// to call repeatedly, as rowInserted, the navigator's handler and ConfigBeforePost may all do for
// one row.
void TfrmConfigF::fillNewRow(Query& config) {
    if (config.state() != Query::State::Insert || key_.isEmpty()) return;
    if (config.text(QStringLiteral("CfgName")) != key_)
        config.setText(QStringLiteral("CfgName"), key_);
    if (config.text(QStringLiteral("CfgMemo")) != caption_)
        config.setText(QStringLiteral("CfgMemo"), caption_);
}

void TfrmConfigF::ConfigBeforePost(Query& config) {
    // Without a list nothing is stored; a row inserted by the grid itself joins the list shown.
    if (key_.isEmpty()) {
        config.cancel();
        return;
    }
    // A new row gets both key and caption; an existing row only has its key put back if it
    // differs, and its memo is left as it is.
    if (config.state() == Query::State::Insert) {
        fillNewRow(config);
    } else if (config.text(QStringLiteral("CfgName")) != key_) {
        config.setText(QStringLiteral("CfgName"), key_);
    }
    if (key_ == QLatin1String(payment::kMeansListKey)) checkMeans(config);
}

// Throws at the first rule broken, which keeps the row from being stored. The rules look at the
// trimmed name, and the row itself is changed only at the end, once all of them have passed.
void TfrmConfigF::checkMeans(Query& config) {
    if (!supervisorLoggedIn()) throw DbError(QStringLiteral("只有超级用户可以修改付款方式!"));
    const QString means = config.text(QStringLiteral("CfgValue")).trimmed();
    if (means.isEmpty()) throw DbError(QStringLiteral("付款方式不能为空,请输入!"));
    if (payment::isCash(means))
        throw DbError(QStringLiteral("现金总在付款方式之中,不必再加!"));
    // Counted in QString units: a name of 20 passes, one of 21 is refused.
    if (means.size() > kMeansLength)
        throw DbError(QStringLiteral("付款方式'%1'太长,最多%2个字!").arg(means).arg(kMeansLength));
    // Another row of the list with the same name (as the database compares names).
    Query same(DM->DSDB, QStringLiteral("TfrmConfigF"));
    same.setSql(QStringLiteral("Select _index From Config Where CfgName=:_CfgName And "
                               "CfgValue=:_CfgValue"));
    same.bindText(QStringLiteral("_CfgName"), key_);
    same.bindText(QStringLiteral("_CfgValue"), means);
    same.open();
    // An edited row may find itself among the matches: when row 7 is edited, a match with index 7
    // is skipped and one with index 12 is refused. A new row takes -1 in place of an index.
    const qint64 self =
        config.state() == Query::State::Insert ? -1 : config.integer(QStringLiteral("_index"));
    for (same.first(); !same.eof(); same.next())
        if (same.integer(QStringLiteral("_index")) != self)
            throw DbError(QStringLiteral("付款方式'%1'已经在列表中!").arg(means));
    // The name is stored without outer blanks, so " 微信 " becomes "微信", the same text the search
    // for duplicates used.
    if (means != config.text(QStringLiteral("CfgValue"))) config.setText(QStringLiteral("CfgValue"), means);
}

}  // namespace pd::masterdata
