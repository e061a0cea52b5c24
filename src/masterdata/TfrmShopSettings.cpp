/*
 * Edits the shop's own details under an optimistic lock. Opening reads the details from the
 * database into both shown_ and the editors. Saving hands shown_ and the typed details to
 * ShopDetails::replace, so a change made meanwhile by another desk is noticed instead of
 * overwritten. DM->shop, the copy in memory, follows whatever was stored or found. The dialog
 * accepts only after a successful store.
 */
#include "masterdata/TfrmShopSettings.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "masterdata/ShopDetailsFields.h"
#include "ui/DialogFrame.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"

namespace pd::masterdata {

TfrmShopSettings::TfrmShopSettings(QWidget* parent) : QDialog(parent) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmShopSettings"), QStringLiteral("本店信息"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    lblHint = new QLabel(
        QStringLiteral("店名、地址和电话印在每张单据上;本店的所有电脑共用这些信息。"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    top->addWidget(lblHint);
    auto* form = new QFormLayout;
    fields = new ShopDetailsFields(this, form, /*withWebAddress*/ true);
    top->addLayout(form);
    const ui::OkCancelButtons buttons =
        ui::addOkCancelRow(*this, *top, QStringLiteral("bbtnOK"), QStringLiteral("保存"));
    bbtnOK = buttons.ok;
    bbtnCancel = buttons.cancel;
    // "保存" closes the window only once the details are stored.
    bbtnOK->disconnect(this);
    // Connected after the disconnect above, which would otherwise remove this connection too,
    // since its context is also the dialog.
    connect(bbtnOK, &QPushButton::clicked, this, ui::guarded([this] { bbtnOKClick(); }));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmShopSettings::~TfrmShopSettings() = default;

void TfrmShopSettings::openWindow() {
    auto& ui = ui::Interaction::instance();
    if (DM->operatorGrade != 1) {
        ui.information(QStringLiteral("只有超级用户才能修改本店信息!"));
        return;
    }
    auto& window = ui::forms::get<TfrmShopSettings>();
    // Read anew at every opening; shown_ and the editors must come from the same read, because
    // shown_ is what saving compares with the database.
    window.shown_ = ShopDetails::read(DM->DSDB);
    window.fields->setDetails(window.shown_);
    window.fields->edtShopName->setFocus();
    ui.execModal(window);
}

void TfrmShopSettings::bbtnOKClick() {
    auto& ui = ui::Interaction::instance();
    const QString refusal = fields->refusal();
    if (!refusal.isEmpty()) {
        ui.information(refusal, this);
        return;
    }
    const ShopDetails wanted = fields->details();
    // Say the window showed telephone A, another desk stored B and C is typed here: the replace
    // fails, B appears in place of C, and shown_ becomes B. Typing C again and saving then
    // replaces B.
    if (!ShopDetails::replace(DM->DSDB, shown_, wanted)) {
        shown_ = ShopDetails::read(DM->DSDB);
        fields->setDetails(shown_);
        DM->shop = shown_;
        ui.information(QStringLiteral("本店信息刚被另一台电脑修改过,窗口中现在是修改后的内容。"
                                      "请核对后再保存。"),
                       this);
        return;
    }
    DM->shop = wanted;
    accept();
}

}  // namespace pd::masterdata
