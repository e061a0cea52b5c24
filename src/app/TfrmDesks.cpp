/*
 * Shows which desks use the database and lets a grade 1 operator release one that is not running.
 * Opening the window calls fill(), which reads the desks into desks_ and writes one table row for
 * each in the same order, so a row number doubles as an index into desks_. selected() relies on
 * that match, and both the button's enabled state and the release itself go through selected().
 * After a release attempt the list is read again, which ends the life of pointers taken from it.
 */
#include "app/TfrmDesks.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/DeskRelease.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "ui/DialogFrame.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"

namespace pd::app {

namespace {

// The C locale keeps the digits and layout the same whatever the computer's regional settings; an
// invalid moment gives an empty cell.
QString shownMoment(const QDateTime& moment) {
    return moment.isValid() ? QLocale::c().toString(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            : QString();
}

// The order of the tests matters: this desk is named as such whatever its heartbeat says, and a
// desk without a row is reported before its state is looked at.
QString stateText(const DeskRow::Seen& desk, const QDateTime& now) {
    if (desk.key == DM->deskKey()) return QStringLiteral("本收银台");
    if (!desk.hasRow) return QStringLiteral("没有登记");
    switch (desk.state) {
    case DeskRow::State::Running: return QStringLiteral("在用");
    case DeskRow::State::Gone: return QStringLiteral("已停止");
    case DeskRow::State::Silent: break;
    }
    // Whole minutes, rounded down: a heartbeat 150 seconds old gives 150 / 60 = 2, one 59 seconds
    // old gives 0. Without a valid heartbeat the text also says 0.
    return QStringLiteral("%1 分钟没有响应")
        .arg(desk.heartbeat.isValid() ? desk.heartbeat.secsTo(now) / 60 : 0);
}

}  // namespace

TfrmDesks::TfrmDesks(QWidget* parent) : QDialog(parent) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmDesks"), QStringLiteral("收银台"));
    auto* top = new QVBoxLayout(this);
    auto* hint = new QLabel(
        QStringLiteral("正在使用数据库的收银台。没有响应的收银台(那台电脑休眠、断网或程序被关掉)保留它未提交的"
                       "收件,等它回来;确定它不会再回来时,超级用户可以释放它。"),
        this);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setWordWrap(true);
    top->addWidget(hint);

    lvDesks = new QTableWidget(this);
    lvDesks->setObjectName(QStringLiteral("lvDesks"));
    lvDesks->setColumnCount(5);
    lvDesks->setHorizontalHeaderLabels({QStringLiteral("电脑"), QStringLiteral("开始时间"),
                                        QStringLiteral("最后心跳"), QStringLiteral("状态"),
                                        QStringLiteral("未提交的收件")});
    lvDesks->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDesks->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDesks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDesks->verticalHeader()->hide();
    lvDesks->horizontalHeader()->setStretchLastSection(true);
    lvDesks->setColumnWidth(0, 140);
    lvDesks->setColumnWidth(1, 150);
    lvDesks->setColumnWidth(2, 150);
    lvDesks->setColumnWidth(3, 120);
    lvDesks->setMinimumSize(680, 240);
    top->addWidget(lvDesks, 1);

    const ui::OkCancelButtons buttons =
        ui::addOkCancelRow(*this, *top, QStringLiteral("bbtnRelease"), QStringLiteral("释放"));
    bbtnRelease = buttons.ok;
    bbtnClose = buttons.cancel;
    bbtnClose->setText(QStringLiteral("关闭"));
    bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
    // The window stays open after a release: the list shows what is left.
    bbtnRelease->disconnect(this);
    // Must follow the disconnect above, which would otherwise drop this connection too, since the
    // dialog is its context object.
    connect(bbtnRelease, &QPushButton::clicked, this, ui::guarded([this] { bbtnReleaseClick(); }));
    connect(lvDesks, &QTableWidget::itemSelectionChanged, this,
            ui::guarded([this] { selectionChanged(); }));
}

TfrmDesks::~TfrmDesks() = default;

void TfrmDesks::openWindow() {
    auto& window = ui::forms::get<TfrmDesks>();
    window.fill();
    window.lvDesks->setFocus();
    ui::Interaction::instance().execModal(window);
}

void TfrmDesks::fill() {
    // One reading of the clock serves both the query and the state texts, so the minutes shown fit
    // the states they stand beside.
    const QDateTime now = clock::now();
    desks_ = DeskRow::desksOn(DM->DSDB, now);
    // Brings this desk to the front and leaves the others in the order they were read. It has to
    // happen before the rows are written, because rows and desks_ share their indexes.
    std::stable_partition(desks_.begin(), desks_.end(),
                          [](const DeskRow::Seen& d) { return d.key == DM->deskKey(); });
    lvDesks->clearContents();
    lvDesks->setRowCount(int(desks_.size()));
    for (int row = 0; row < int(desks_.size()); ++row) {
        const DeskRow::Seen& d = desks_[size_t(row)];
        auto* lines = new QTableWidgetItem(QString::number(d.pendingLines));
        lines->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lvDesks->setItem(row, 0, new QTableWidgetItem(d.host));
        lvDesks->setItem(row, 1, new QTableWidgetItem(shownMoment(d.started)));
        lvDesks->setItem(row, 2, new QTableWidgetItem(shownMoment(d.heartbeat)));
        lvDesks->setItem(row, 3, new QTableWidgetItem(stateText(d, now)));
        lvDesks->setItem(row, 4, lines);
    }
    if (!desks_.empty()) lvDesks->selectRow(0);
    // Called directly because selectRow need not emit a signal: the list may be empty, or row 0
    // may have been selected already while its desk changed.
    selectionChanged();
}

// The pointer leads into desks_ and is valid until the next fill().
const DeskRow::Seen* TfrmDesks::selected() const {
    const int row = lvDesks->currentRow();
    // The current row can outlast the selection, so an empty selection is tested as well.
    if (row < 0 || row >= int(desks_.size()) || lvDesks->selectedItems().isEmpty()) return nullptr;
    return &desks_[size_t(row)];
}

void TfrmDesks::selectionChanged() {
    const DeskRow::Seen* desk = selected();
    bbtnRelease->setEnabled(DM->operatorGrade == 1 && desk && desk->key != DM->deskKey() &&
                            desk->state != DeskRow::State::Running);
}

void TfrmDesks::bbtnReleaseClick() {
    auto& ui = ui::Interaction::instance();
    // The button is disabled in these cases, but this handler is public and can be called without
    // it, so the conditions are tested again.
    if (DM->operatorGrade != 1) {
        ui.information(QStringLiteral("只有超级用户才能释放收银台!"), this);
        return;
    }
    const DeskRow::Seen* desk = selected();
    if (!desk || desk->key == DM->deskKey() || desk->state == DeskRow::State::Running) {
        ui.information(QStringLiteral("请选择一个没有响应的收银台!"), this);
        return;
    }
    const QString which = desk->hasRow ? QStringLiteral("电脑“%1”上的收银台").arg(desk->host)
                                       : QStringLiteral("没有登记的收银台");
    if (!ui.askDefaultNo(ui::MsgKind::Warning,
                         QStringLiteral("真的要释放%1吗?它未提交的 %2 行收件将被删除,那台电脑上正在输入的"
                                        "这张单子不能再提交。请只在确定那台电脑已不再使用本系统时释放。")
                             .arg(which)
                             .arg(desk->pendingLines),
                         this))
        return;
    const QString key = desk->key;
    try {
        const int released = desks::releaseDesk(*DM, key);
        // Reports the count releaseDesk returned; the question showed the count from the last
        // fill(), which may have changed since.
        ui.information(QStringLiteral("已释放%1,删除了 %2 行未提交的收件(见操作记录)。")
                           .arg(which)
                           .arg(released),
                       this);
    } catch (const std::exception& e) {
        ui::showFailure(QStringLiteral("收银台没有释放:"), e, this, QStringLiteral("释放收银台"));
    }
    // Runs after a failure too, so the list shows what the database holds now; desk must not be
    // used past this point.
    fill();
}

}  // namespace pd::app
