/*
 * Puts together one SQL statement from whichever search fields are filled and shows its rows in a
 * grid over the data module's Audit query. Opening the window attaches the grid and runs a
 * refresh; the refresh button and Enter in the operator field run the same refresh, so the rows
 * have a single source. The export takes its rows from the grid, not from a search of its own.
 * Closing detaches the grid before it closes the query, and the next opening attaches it again.
 */
#include "queries/TfrmAuditFind.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/Audit.h"
#include "data/DataModule.h"
#include "ui/DateEdit.h"
#include "queries/QueryWindow.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"

namespace pd::queries {

using ui::ColumnKind;
using ui::GridColumn;

namespace {
// Serves as window title, as the name of the grid's single band and as the heading handed to the
// export, so the three stay alike.
const QString kCaption = QStringLiteral("操作记录查询");
// The refresh recognises this entry by its index 0, not by its text: it may be reworded but must
// stay first in the box.
const QString kAllKinds = QStringLiteral("(全部)");

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
}  // namespace

TfrmAuditFind::TfrmAuditFind(QWidget* parent) : QDialog(parent) {
    initListWindow(*this, QStringLiteral("TfrmAuditFind"), kCaption, 980, 560);
    auto* top = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    dedtStart = new ui::DateEdit(this);
    dedtStart->setObjectName(QStringLiteral("dedtStart"));
    addLabelled(*search, QStringLiteral("日期:"), dedtStart);
    dedtEnd = new ui::DateEdit(this);
    dedtEnd->setObjectName(QStringLiteral("dedtEnd"));
    addLabelled(*search, QStringLiteral("至"), dedtEnd);
    search->addSpacing(12);
    edtoCode = new QLineEdit(this);
    edtoCode->setObjectName(QStringLiteral("edtoCode"));
    // The refresh compares the whole code for equality, so typing only the first character of a
    // two-character code does not find that operator.
    edtoCode->setMaxLength(2);
    edtoCode->setFixedWidth(50);
    edtoCode->setToolTip(QStringLiteral("营业员代号;空着则查询所有营业员"));
    addLabelled(*search, QStringLiteral("营业员:"), edtoCode);
    search->addSpacing(12);
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->addItem(kAllKinds);
    // The chosen text is compared with auKind as it stands, so these entries have to be spelled as
    // the kinds are stored.
    cbKind->addItems(audit::kinds());
    addLabelled(*search, QStringLiteral("类别:"), cbKind);
    search->addSpacing(12);
    sbtnRefresh = button(this, "sbtnRefresh", QStringLiteral("查询刷新"));
    bbtnExport = button(this, "bbtnExport", QStringLiteral("输出到Excel..."));
    bbtnClose = button(this, "bbtnClose", QStringLiteral("退出查询"));
    search->addWidget(sbtnRefresh);
    search->addWidget(bbtnExport);
    search->addStretch();
    search->addWidget(bbtnClose);
    top->addLayout(search);

    dxdbgAudit = new ui::DbGrid(this);
    dxdbgAudit->setObjectName(QStringLiteral("dxdbgAudit"));
    dxdbgAudit->setKeyField(QStringLiteral("_index"));
    dxdbgAudit->setReadOnly(true);
    dxdbgAudit->setSortingEnabled(true);
    dxdbgAudit->setFilterEnabled(true);
    dxdbgAudit->setBands({{kCaption, false}});
    // The one band only repeats the caption already shown as the window title.
    dxdbgAudit->setBandHeaderVisible(false);
    dxdbgAudit->setColumns({
        GridColumn::make(QStringLiteral("时间"), QStringLiteral("auTime"), ColumnKind::DateTime)
            .withWidth(140),
        GridColumn::make(QStringLiteral("代号"), QStringLiteral("oCode")).centred().withWidth(44),
        GridColumn::make(QStringLiteral("操作员"), QStringLiteral("oName")).withWidth(70),
        GridColumn::make(QStringLiteral("类别"), QStringLiteral("auKind")).withWidth(100),
        GridColumn::make(QStringLiteral("流水号/代号"), QStringLiteral("auKey")).withWidth(110).serialNumber(),
        GridColumn::make(QStringLiteral("内容"), QStringLiteral("auWhat"), ColumnKind::Memo)
            .withWidth(180),
        GridColumn::make(QStringLiteral("原值"), QStringLiteral("auOld"), ColumnKind::Memo)
            .withWidth(150),
        GridColumn::make(QStringLiteral("新值"), QStringLiteral("auNew"), ColumnKind::Memo)
            .withWidth(150),
        GridColumn::make(QStringLiteral("允许人"), QStringLiteral("auAllowedBy")).withWidth(90),
    });
    top->addWidget(dxdbgAudit, 1);

    ui::setupDialogButtons(*this, nullptr);
    connect(sbtnRefresh, &QPushButton::clicked, this, ui::guarded([this] { sbtnRefreshClick(); }));
    connect(edtoCode, &QLineEdit::returnPressed, this, ui::guarded([this] { sbtnRefreshClick(); }));
    connect(bbtnExport, &QPushButton::clicked, this, ui::guarded([this] { bbtnExportClick(); }));
    connect(bbtnClose, &QPushButton::clicked, this, [this] { reject(); });
}

// The query is a member of the data module, so the grid lets go of it here. The grid still exists
// at this point: Qt deletes child widgets in the base class destructor, which runs after this
// body.
TfrmAuditFind::~TfrmAuditFind() { dxdbgAudit->setQuery(nullptr); }

void TfrmAuditFind::openWindow() {
    auto& window = ui::forms::get<TfrmAuditFind>();
    window.openQuery();
    showModal(window, [&window] { window.FormClose(); });
}

// Needs the data module to exist. FormClose leaves the grid without a query, so an opening after
// it attaches again before the search runs.
void TfrmAuditFind::openQuery() {
    if (dxdbgAudit->query() != &DM->Audit) dxdbgAudit->setQuery(&DM->Audit);
    sbtnRefreshClick();
}

// Detaches first, so the grid no longer refers to the query when it closes. The test lets the
// window close even when the data module is gone.
void TfrmAuditFind::FormClose() {
    dxdbgAudit->setQuery(nullptr);
    if (DM) DM->Audit.close();
}

// Tests each field twice, once to add its condition and once to bind its parameter. The two tests
// must stay the same, or the statement would name a parameter that gets no value.
void TfrmAuditFind::sbtnRefreshClick() {
    const QDate start = dedtStart->dateValue();
    const QDate end = dedtEnd->dateValue();
    // Checked only when both ends are given; equal dates pass and mean one single day. A reversed
    // range returns before the query is touched, so the earlier rows stay in the list.
    if (start.isValid() && end.isValid() && end < start) {
        ui::Interaction::instance().information(
            QStringLiteral("终止日期不能小于起始日期,请重新输入!"), this);
        dedtEnd->setFocus();
        return;
    }
    const QString code = edtoCode->text().trimmed();
    // Index 0 (every kind) and -1 (nothing selected) both give an empty kind, which adds no
    // condition.
    const QString kind = cbKind->currentIndex() > 0 ? cbKind->currentText() : QString();
    // The condition that is always true lets each later one start with And, whichever are present.
    // With only an operator given, the Where part reads 1=1 And oCode=:_oCode.
    QString sql = QStringLiteral("Select * From Audit Where 1=1");
    if (start.isValid()) sql += QStringLiteral(" And auTime>=:_auTime");
    // The whole end day is in.
    if (end.isValid()) sql += QStringLiteral(" And auTime<:_auTime_");
    if (!code.isEmpty()) sql += QStringLiteral(" And oCode=:_oCode");
    if (!kind.isEmpty()) sql += QStringLiteral(" And auKind=:_auKind");
    // Changes of the same moment are ordered by _index, so their order is the same after each
    // refresh.
    sql += QStringLiteral(" Order By auTime Desc, _index Desc");
    reopen(DM->Audit, sql, [&](Query& q) {
        if (start.isValid()) q.bindDate(QStringLiteral("_auTime"), start);
        // For an end date of the 10th this binds the 11th; with the strict comparison a change at
        // 23:59 on the 10th is listed and one at midnight starting the 11th is not.
        if (end.isValid()) q.bindDate(QStringLiteral("_auTime_"), end.addDays(1));
        if (!code.isEmpty()) q.bindText(QStringLiteral("_oCode"), code);
        if (!kind.isEmpty()) q.bindText(QStringLiteral("_auKind"), kind);
    });
}

// Fields changed since the last refresh have no effect on the workbook, because no new search is
// run here.
void TfrmAuditFind::bbtnExportClick() {
    const QString path = ui::Interaction::instance().saveFileName(
        QStringLiteral("将操作记录存成Excel文件"), QStringLiteral("xlsx"),
        QStringLiteral("*.xlsx|*.xlsx"), QStringLiteral("操作记录"), this);
    // Without a file name nothing is written.
    if (path.isEmpty()) return;
    ui::exportWorkbookAndOpen(*dxdbgAudit, path, kCaption, this);
}

}  // namespace pd::queries
