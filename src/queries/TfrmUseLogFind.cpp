/*
 * Shows the login log from the data module's shared UseLog query and lets the remark be edited in
 * the grid. The code field and the date field each reopen the query with their own single
 * condition and empty the other field, so what is on screen matches the rows listed. Reopening
 * replaces the rows, so both handlers first post a remark still being typed. FormClose posts it
 * too, but leaves the query open.
 */
#include "queries/TfrmUseLogFind.h"

#include <QColor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "ui/DateEdit.h"
#include "queries/QueryWindow.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::queries {

using ui::ColumnKind;
using ui::GridColumn;

namespace {
const QString kEveryRun = QStringLiteral("Select * From UseLog");
}

TfrmUseLogFind::TfrmUseLogFind(QWidget* parent) : QDialog(parent) {
    initListWindow(*this, QStringLiteral("TfrmUseLogFind"), QStringLiteral("用户登陆日志查询"), 760,
                   500);
    auto* top = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    edtoCode = new QLineEdit(this);
    edtoCode->setObjectName(QStringLiteral("edtoCode"));
    edtoCode->setMaxLength(12);
    edtoCode->setFixedWidth(110);
    edtoCode->setToolTip(QStringLiteral("请输入营业员代号,然后按回车进行查询"));
    ui::KeyHandler::install(edtoCode, [this](QKeyEvent& key) { return edtoCodeKeyPress(key); });
    addLabelled(*search, QStringLiteral("代号:"), edtoCode);
    search->addSpacing(16);

    dedtLoginDate = new ui::DateEdit(this);
    dedtLoginDate->setObjectName(QStringLiteral("dedtLoginDate"));
    dedtLoginDate->setToolTip(QStringLiteral("查询某日期的登录记录"));
    connect(dedtLoginDate, &ui::DateEdit::dateValueChanged, this,
            ui::guarded([this] { dedtLoginDateChange(); }));
    addLabelled(*search, QStringLiteral("登录日期:"), dedtLoginDate);
    search->addSpacing(16);

    DBNavigator2 = new ui::DbNavigator(this);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    using B = ui::DbNavigator::Button;
    // Movement buttons only: the navigator offers no way to add or delete log rows.
    DBNavigator2->setVisibleButtons({B::First, B::Prior, B::Next, B::Last});
    search->addWidget(DBNavigator2);
    search->addStretch();
    top->addLayout(search);

    dxdbgUseLog = new ui::DbGrid(this);
    dxdbgUseLog->setObjectName(QStringLiteral("dxdbgUseLog"));
    dxdbgUseLog->setKeyField(QStringLiteral("_index"));
    dxdbgUseLog->setSortingEnabled(true);
    // Every row on the plain background (an invalid colour would mean the alternating ones).
    dxdbgUseLog->setRowColorHook(
        [](const ui::DbGrid& grid, int) { return grid.palette().color(QPalette::Base); });
    // The grid is not set read only as a whole, since the remark has to accept typing. That column
    // alone is marked editable.
    dxdbgUseLog->setColumns({
        GridColumn::make(QStringLiteral("序号"), QStringLiteral("_index"), ColumnKind::Number)
            .centred()
            .withWidth(60),
        GridColumn::make(QStringLiteral("代号"), QStringLiteral("oCode")).centred(),
        GridColumn::make(QStringLiteral("姓名"), QStringLiteral("oName")),
        GridColumn::make(QStringLiteral("登录日期"), QStringLiteral("lDate"), ColumnKind::Date)
            .centred(),
        GridColumn::make(QStringLiteral("登入时间"), QStringLiteral("lLoginTime")).centred(),
        GridColumn::make(QStringLiteral("退出时间"), QStringLiteral("lLogoutTime")).centred(),
        GridColumn::make(QStringLiteral("备注"), QStringLiteral("lMemo"), ColumnKind::Memo)
            .editable()
            .withWidth(240),
    });
    top->addWidget(dxdbgUseLog, 1);

    bindToDataModule();
}

TfrmUseLogFind::~TfrmUseLogFind() = default;

void TfrmUseLogFind::bindToDataModule() {
    // Grid and navigator are always bound together, so testing the grid answers for both. Binding
    // one elsewhere without the other would break this test.
    if (!DM || dxdbgUseLog->query() == &DM->UseLog) return;
    dxdbgUseLog->setQuery(&DM->UseLog);
    DBNavigator2->setQuery(&DM->UseLog);
}

void TfrmUseLogFind::openWindow() {
    auto& window = ui::forms::get<TfrmUseLogFind>();
    window.openQuery();
    showModal(window, [&window] { window.FormClose(); });
}

void TfrmUseLogFind::openQuery() {
    bindToDataModule();
    reopen(DM->UseLog, kEveryRun);
    edtoCode->setFocus();
}

void TfrmUseLogFind::FormClose() {
    if (DM) postPendingEdit(*dxdbgUseLog);
}

bool TfrmUseLogFind::edtoCodeKeyPress(QKeyEvent& key) {
    if (!ui::isEnter(key)) return false;
    postPendingEdit(*dxdbgUseLog);  // a remark typed before the filter changes is kept
    // This must not set off dateValueChanged: dedtLoginDateChange would clear edtoCode before its
    // text is read below, and typing a code would list every run.
    dedtLoginDate->setDateValueQuietly(QDate());
    const QString code = edtoCode->text();
    if (code.isEmpty()) {
        reopen(DM->UseLog, kEveryRun);
        return true;
    }
    // The code has to match whole, with no pattern: 1 does not list the runs of operator 12.
    reopen(DM->UseLog, QStringLiteral("Select * From UseLog Where oCode=:_oCode"),
           [&](Query& q) { q.bindText(QStringLiteral("_oCode"), code); });
    return true;
}

void TfrmUseLogFind::dedtLoginDateChange() {
    if (!DM) return;
    // Posted before the code field is cleared and the query reopened, while the edited row is
    // still the current one.
    postPendingEdit(*dxdbgUseLog);
    // Clearing the text cannot start the other search, because edtoCode reacts to the Enter key
    // and not to changes of its text.
    edtoCode->clear();
    const QDate date = dedtLoginDate->dateValue();
    // An emptied date field reads as an invalid QDate, which here means no filter rather than an
    // error.
    if (!date.isValid()) {
        reopen(DM->UseLog, kEveryRun);
        return;
    }
    reopen(DM->UseLog, QStringLiteral("Select * From UseLog Where lDate=:_lDate"),
           [&](Query& q) { q.bindDate(QStringLiteral("_lDate"), date); });
}

}  // namespace pd::queries
