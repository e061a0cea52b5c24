#include "intake/TfrmModifyBatchCode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/Audit.h"
#include "data/DataModule.h"
#include "ui/DialogFrame.h"
#include "ui/Forms.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::intake {

namespace {
constexpr int kBatchCodeLength = 12;
}

TfrmModifyBatchCode::TfrmModifyBatchCode(QWidget* parent) : QDialog(parent) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmModifyBatchCode"), QStringLiteral("修改流水号"));

    auto* top = new QVBoxLayout(this);
    labModify = new QLabel(this);
    labModify->setObjectName(QStringLiteral("labModify"));
    top->addWidget(labModify);

    auto* row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("新流水号:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtNewBatchCode = new QLineEdit(this);
    edtNewBatchCode->setObjectName(QStringLiteral("edtNewBatchCode"));
    edtNewBatchCode->setMaxLength(kBatchCodeLength);
    Label1->setBuddy(edtNewBatchCode);
    row->addWidget(Label1);
    row->addWidget(edtNewBatchCode, 1);
    top->addLayout(row);

    // edtNewBatchCodeKeyPress: a serial number is digits only.
    ui::KeyFilter::install(edtNewBatchCode, ui::KeyRules{});
    // A pasted text goes past the key filter; the counter must stay a number it can advance.
    edtNewBatchCode->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), edtNewBatchCode));

    const ui::OkCancelButtons buttons = ui::addOkCancelRow(*this, *top);
    bbtnOK = buttons.ok;
    bbtnCancel = buttons.cancel;

    setMinimumWidth(300);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmModifyBatchCode::~TfrmModifyBatchCode() = default;

bool TfrmModifyBatchCode::batchCodeKeyPasses(QChar key) {
    // The field's filter: the default rules let digits and Backspace through, nothing else.
    return ui::KeyFilter(ui::KeyRules{}).passes(key, QString());
}

void TfrmModifyBatchCode::applyBatchCode(const QString& code) {
    {
        // The counter and the pending lines move together: the lines saved so far belong to
        // the job that will be committed under the new number.
        Database::Transaction transaction(DM->DSDB);
        const QString before = DM->GetBatchCode();
        DM->SetBatchCode(code);
        audit::record(
            *DM, {audit::kind::kSerialNumber, code, QStringLiteral("下一个流水号"), before, code});
        Query renumber(DM->DSDB, QStringLiteral("RenumberPendingLines"));
        renumber.setSql(QStringLiteral(
            "Update BusinessSec_Temp Set bBatchCode=:_bBatchCode Where bDeskKey=:_bDeskKey"));
        renumber.bindText(QStringLiteral("_bBatchCode"), code);
        renumber.bindText(QStringLiteral("_bDeskKey"), DM->deskKey());
        renumber.execSql();
        transaction.commit();
    }
    if (DM->BusinessSec_Temp.isOpen()) DM->BusinessSec_Temp.refresh();
}

std::optional<QString> TfrmModifyBatchCode::run() {
    const QString current = DM->GetBatchCode();
    labModify->setText(QStringLiteral("当前的流水号: ") + current);
    // A stored number longer than the field still shows whole.
    edtNewBatchCode->setMaxLength(qMax(kBatchCodeLength, int(current.size())));
    edtNewBatchCode->setText(current);
    edtNewBatchCode->setFocus();
    edtNewBatchCode->selectAll();

    if (ui::Interaction::instance().execModal(*this) != QDialog::Accepted) return std::nullopt;
    const QString code = edtNewBatchCode->text().trimmed();
    if (code.isEmpty()) return std::nullopt;

    applyBatchCode(code);
    emit batchCodeChanged(code);
    ui::Interaction::instance().information(QStringLiteral("设置成功!"), this);
    return code;
}

std::optional<QString> TfrmModifyBatchCode::change() {
    return ui::forms::get<TfrmModifyBatchCode>().run();
}

}  // namespace pd::intake
