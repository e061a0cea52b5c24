/*
 * Ranks customers by the sum of bSumMoney over the BusinessMainBAK rows, highest first. Opening
 * the window runs no query; the totals are worked out when the button is pressed. The result stays
 * in the data module's ServiceTotal dataset until the window closes.
 */
#include "queries/TfrmServiceTotalF.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "queries/QueryWindow.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"

namespace pd::queries {

using ui::ColumnKind;
using ui::GridColumn;

TfrmServiceTotalF::TfrmServiceTotalF(QWidget* parent) : QDialog(parent) {
    initListWindow(*this, QStringLiteral("TfrmServiceTotalF"), QStringLiteral("消费排行"), 520,
                   520);
    auto* top = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    bbtnTotal = new QPushButton(QStringLiteral("显示排行"), this);
    bbtnTotal->setObjectName(QStringLiteral("bbtnTotal"));
    connect(bbtnTotal, &QPushButton::clicked, this, ui::guarded([this] { bbtnTotalClick(); }));
    buttons->addWidget(bbtnTotal);
    buttons->addStretch();
    top->addLayout(buttons);

    dxgServiceTotal = new ui::DbGrid(this);
    dxgServiceTotal->setObjectName(QStringLiteral("dxgServiceTotal"));
    // cCode and the other column fields must match the names in the SELECT of bbtnTotalClick,
    // including the alias TotalMoney.
    dxgServiceTotal->setKeyField(QStringLiteral("cCode"));
    dxgServiceTotal->setReadOnly(true);
    dxgServiceTotal->setRowSelect(true);
    dxgServiceTotal->setSortingEnabled(true);
    dxgServiceTotal->setColumns({
        GridColumn::make(QStringLiteral("客户代号"), QStringLiteral("cCode")).withWidth(110),
        GridColumn::make(QStringLiteral("客户姓名"), QStringLiteral("cName")).withWidth(150),
        GridColumn::make(QStringLiteral("消费总额"), QStringLiteral("TotalMoney"), ColumnKind::Mask)
            .right()
            .withWidth(130),
    });
    top->addWidget(dxgServiceTotal, 1);

    ui::setupDialogButtons(*this, bbtnTotal);
    bindToDataModule();
}

TfrmServiceTotalF::~TfrmServiceTotalF() = default;

void TfrmServiceTotalF::bindToDataModule() {
    if (DM && dxgServiceTotal->query() != &DM->ServiceTotal)
        dxgServiceTotal->setQuery(&DM->ServiceTotal);
}

void TfrmServiceTotalF::openWindow() {
    auto& window = ui::forms::get<TfrmServiceTotalF>();
    window.bindToDataModule();
    // The list is still empty at this point, so the focus goes to the button that fills it.
    window.bbtnTotal->setFocus();
    showModal(window, [&window] { window.FormClose(); });
}

void TfrmServiceTotalF::FormClose() {
    // Closing also makes the next ranking possible, because bbtnTotalClick does nothing while the
    // dataset is open.
    if (DM) DM->ServiceTotal.close();
}

void TfrmServiceTotalF::bbtnTotalClick() {
    bindToDataModule();
    Query& ranking = DM->ServiceTotal;
    // A second click in the same showing keeps the list as it is. Fresh totals need the window to
    // be closed and opened again.
    if (ranking.isOpen()) return;
    // Lives until the function returns, so it covers both the change of the SQL and the opening,
    // even if open throws.
    ControlsSuspended still(ranking);
    // addSql adds to the text already there, so without this the second showing would append
    // another SELECT to the first.
    ranking.clearSql();
    ranking.addSql(QStringLiteral("SELECT cCode, cName, Sum(bSumMoney) AS TotalMoney"));
    ranking.addSql(QStringLiteral("FROM BusinessMainBAK"));
    // Code and name form the group together. A code stored under two names gives two lines, say
    // 100 and 50, and not one of 150.
    ranking.addSql(QStringLiteral("GROUP BY cCode, cName"));
    ranking.addSql(QStringLiteral("ORDER BY Sum(bSumMoney) DESC;"));
    ranking.open();
}

}  // namespace pd::queries
