#pragma once
// The serial-number dialog (修改流水号): shows the next serial number and stores another one.
// The pending lines already saved for the job move to the new number with it, so they stay with
// the job when it is committed.
//     if (auto code = TfrmModifyBatchCode::change()) edtBBatchCode->setText(*code);
// or connect to batchCodeChanged of the one dialog (ui::forms::get<TfrmModifyBatchCode>()).
#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pd::intake {

class TfrmModifyBatchCode : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModifyBatchCode(QWidget* parent = nullptr);
    ~TfrmModifyBatchCode() override;

    // The whole change on the one dialog (ui::forms): shows the current next serial number
    // (DM->GetBatchCode), shows the dialog modally through Interaction, and on OK with a
    // non-empty number stores it (DM->SetBatchCode), renumbers every pending line in
    // BusinessSec_Temp to it (one transaction), refreshes an open pending dataset, says
    // "设置成功!" and returns the number (also emitted as batchCodeChanged). nullopt after
    // Cancel or an empty number: nothing changes. Engine errors come out as DbError (a handler
    // runs it inside the handler guard).
    static std::optional<QString> change();

    // Stores `code` as the next serial number and moves the pending lines to it (no dialog).
    static void applyBatchCode(const QString& code);

    // Only Backspace and the digits may be typed into edtNewBatchCode.
    static bool batchCodeKeyPasses(QChar key);

    // --- controls ---
    QLabel* labModify = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtNewBatchCode = nullptr;  // at most 12 characters
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnCancel = nullptr;

    // The change on this dialog (what change() runs).
    std::optional<QString> run();

signals:
    void batchCodeChanged(const QString& code);
};

}  // namespace pd::intake
