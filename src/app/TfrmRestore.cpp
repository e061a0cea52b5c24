/*
 * Shows a modal list of database backups and hands back the one the user picks; nothing is
 * restored here. The static choose() runs the sequence: fill() loads the table and keeps a copy of
 * the list, the dialog runs, and selected() maps the current row back to that list. The confirm
 * button and a double click share one check, so the dialog is accepted only with a row selected.
 */
#include "app/TfrmRestore.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/DialogFrame.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"

namespace pd::app {

TfrmRestore::TfrmRestore(QWidget* parent) : QDialog(parent) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmRestore"), QStringLiteral("恢复数据库"));
    auto* top = new QVBoxLayout(this);
    auto* hint =
        new QLabel(QStringLiteral("请选择要恢复的备份(恢复前当前的数据库会先另存为备份):"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    top->addWidget(hint);

    lvCopies = new QTableWidget(this);
    lvCopies->setObjectName(QStringLiteral("lvCopies"));
    lvCopies->setColumnCount(3);
    lvCopies->setHorizontalHeaderLabels(
        {QStringLiteral("备份时间"), QStringLiteral("文件名"), QStringLiteral("大小")});
    lvCopies->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCopies->setSelectionMode(QAbstractItemView::SingleSelection);
    lvCopies->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCopies->verticalHeader()->hide();
    lvCopies->horizontalHeader()->setStretchLastSection(true);
    lvCopies->setColumnWidth(0, 160);
    lvCopies->setColumnWidth(1, 200);
    lvCopies->setMinimumSize(500, 300);
    top->addWidget(lvCopies, 1);

    const ui::OkCancelButtons buttons =
        ui::addOkCancelRow(*this, *top, QStringLiteral("bbtnOK"), QStringLiteral("恢复"));
    bbtnOK = buttons.ok;
    bbtnCancel = buttons.cancel;
    // "恢复" checks that a copy is chosen before the dialog closes.
    bbtnOK->disconnect(this);
    // Must follow the disconnect, which drops every connection from the button to this dialog and
    // would take this one too.
    connect(bbtnOK, &QPushButton::clicked, this, ui::guarded([this] { bbtnOKClick(); }));
    connect(lvCopies, &QTableWidget::cellDoubleClicked, this,
            ui::guarded([this] { bbtnOKClick(); }));
}

TfrmRestore::~TfrmRestore() = default;

// Row n of the table stands for copies_[n], so sorting the table without the list would make
// selected() return the wrong backup.
void TfrmRestore::fill(const std::vector<BackupCopy>& copies) {
    copies_ = copies;
    lvCopies->setRowCount(int(copies.size()));
    for (int row = 0; row < int(copies.size()); ++row) {
        const BackupCopy& c = copies[size_t(row)];
        auto* moment = new QTableWidgetItem(
            QLocale::c().toString(c.moment, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        auto* size = new QTableWidgetItem(sizeText(c.size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table takes ownership of the items and deletes those they replace, so refilling
        // leaks nothing.
        lvCopies->setItem(row, 0, moment);
        lvCopies->setItem(row, 1, new QTableWidgetItem(c.fileName));
        lvCopies->setItem(row, 2, size);
    }
    if (!copies.empty()) lvCopies->selectRow(0);
}

std::optional<BackupCopy> TfrmRestore::selected() const {
    const int row = lvCopies->currentRow();
    // A current row can remain after its selection is cleared, hence the extra test. With three
    // copies, rows 0 to 2 pass and -1 (no current row) does not.
    if (row < 0 || row >= int(copies_.size()) || lvCopies->selectedItems().isEmpty())
        return std::nullopt;
    return copies_[size_t(row)];
}

void TfrmRestore::bbtnOKClick() {
    if (!selected()) {
        ui::Interaction::instance().information(QStringLiteral("请选择要恢复的备份!"), this);
        return;
    }
    accept();
}

// An empty list and a cancelled dialog both give nullopt, so the caller cannot tell them apart;
// only the empty list shows a message.
std::optional<BackupCopy> TfrmRestore::choose(const std::vector<BackupCopy>& copies) {
    auto& window = ui::forms::get<TfrmRestore>();
    window.fill(copies);
    if (copies.empty()) {
        ui::Interaction::instance().information(
            QStringLiteral("备份文件夹Bak中没有可以恢复的备份!"), &window);
        return std::nullopt;
    }
    window.lvCopies->setFocus();
    if (ui::Interaction::instance().execModal(window) != QDialog::Accepted) return std::nullopt;
    return window.selected();
}

}  // namespace pd::app
