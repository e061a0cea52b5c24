/*
 * Shows the pickup reminders in an editable grid, with a navigator on the same Hint query of the
 * data module. The two search fields only move to a row and leave the statement alone, so the
 * whole list stays loaded. Since rows can be edited here, closing first posts an edit still in
 * progress and only then closes the query.
 */
#include "queries/TfrmHint.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "data/DataModule.h"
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

// The limit of 12 characters applies to the serial number and the card number alike.
QLineEdit* makeField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMaxLength(12);
    field->setFixedWidth(120);
    return field;
}

}  // namespace

TfrmHint::TfrmHint(QWidget* parent) : QDialog(parent) {
    initListWindow(*this, QStringLiteral("TfrmHint"), QStringLiteral("取件提示表"), 820, 480);
    auto* top = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    edtBatchCode = makeField(this, "edtBatchCode");
    ui::KeyRules digitsOnly;
    // Enter is not input for this field: the handler installed below takes it as the signal to
    // locate the row.
    digitsOnly.dropEnter = true;
    ui::KeyFilter::install(edtBatchCode, digitsOnly);
    ui::KeyHandler::install(edtBatchCode,
                            [this](QKeyEvent& key) { return edtBatchCodeKeyPress(key); });
    addLabelled(*search, QStringLiteral("流水号:"), edtBatchCode);
    search->addSpacing(16);

    edtCCode = makeField(this, "edtCCode");
    // This field gets no key filter, so a card number may contain letters.
    ui::KeyHandler::install(edtCCode, [this](QKeyEvent& key) { return edtCCodeKeyPress(key); });
    addLabelled(*search, QStringLiteral("会员号:"), edtCCode);
    search->addSpacing(16);

    DBNavigator2 = new ui::DbNavigator(this);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    using B = ui::DbNavigator::Button;
    // Offers moving and deleting only; new rows are added in the grid, which allows append and
    // insert.
    DBNavigator2->setVisibleButtons({B::First, B::Prior, B::Next, B::Last, B::Delete});
    search->addWidget(DBNavigator2);
    search->addStretch();
    top->addLayout(search);

    dxdbgHint = new ui::DbGrid(this);
    dxdbgHint->setObjectName(QStringLiteral("dxdbgHint"));
    // Rows are told apart by serial number here, not by _index as in the audit and customer lists.
    dxdbgHint->setKeyField(QStringLiteral("bBatchCode"));
    dxdbgHint->setAllowAppend(true);
    dxdbgHint->setAllowInsert(true);
    dxdbgHint->setAllowDelete(true);
    dxdbgHint->setFilterEnabled(true);
    dxdbgHint->setSortingEnabled(true);
    // The two moments show their time of day as well: a reminder is about the hour promised,
    // and an edit of the day alone would lose it.
    dxdbgHint->setColumns({
        GridColumn::make(QStringLiteral("流水号"), QStringLiteral("bBatchCode"))
            .centred()
            .serialNumber()
            .editable()
            .withWidth(110),
        GridColumn::make(QStringLiteral("卡号"), QStringLiteral("cCode")).editable(),
        GridColumn::make(QStringLiteral("姓名"), QStringLiteral("cName")).editable().withWidth(100),
        GridColumn::make(QStringLiteral("收件时间"), QStringLiteral("bAcceptTime"),
                         ColumnKind::DateTime)
            .centred()
            .editable()
            .withWidth(150),
        GridColumn::make(QStringLiteral("取件时间"), QStringLiteral("bGetTime"),
                         ColumnKind::DateTime)
            .centred()
            .editable()
            .withWidth(150),
        GridColumn::make(QStringLiteral("金额"), QStringLiteral("bSumMoney"), ColumnKind::Mask)
            .right()
            .editable(),
    });
    top->addWidget(dxdbgHint, 1);

    bindToDataModule();
}

TfrmHint::~TfrmHint() = default;

// Only the grid's query is tested, so grid and navigator must be bound together, as they are here;
// a navigator bound elsewhere would go unnoticed.
void TfrmHint::bindToDataModule() {
    if (!DM || dxdbgHint->query() == &DM->Hint) return;
    dxdbgHint->setQuery(&DM->Hint);
    DBNavigator2->setQuery(&DM->Hint);
}

void TfrmHint::openWindow() {
    auto& window = ui::forms::get<TfrmHint>();
    window.openQuery();
    showModal(window, [&window] { window.FormClose(); });
}

// Reads the table afresh at each opening, the earliest pickup first, and needs the data module to
// exist. The focus goes to the list, not to a search field.
void TfrmHint::openQuery() {
    bindToDataModule();
    reopen(DM->Hint, QStringLiteral("Select * From Hint Order By bGetTime"));
    dxdbgHint->setFocus();
}

// The order matters: a cell still being edited is posted while the query is open, as after closing
// there would be no row to write it to. Without a data module there is nothing to post or close.
void TfrmHint::FormClose() {
    if (!DM) return;
    postPendingEdit(*dxdbgHint);
    DM->Hint.close();
}

// Enter counts as consumed even when no row matches, so it is not passed on as an ordinary key.
// Other keys return false and go on to normal typing.
bool TfrmHint::edtBatchCodeKeyPress(QKeyEvent& key) {
    if (!ui::isEnter(key)) return false;
    locateShownRow(*dxdbgHint, QStringLiteral("bBatchCode"), edtBatchCode->text());
    return true;
}

// Works like the serial number search but looks in cCode. Several reminders may bear the same card
// number; the list is not narrowed to them.
bool TfrmHint::edtCCodeKeyPress(QKeyEvent& key) {
    if (!ui::isEnter(key)) return false;
    locateShownRow(*dxdbgHint, QStringLiteral("cCode"), edtCCode->text());
    return true;
}

}  // namespace pd::queries
