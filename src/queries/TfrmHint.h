#pragma once
// The pickup reminders (取件提示表): the Hint rows, earliest promised pickup first, edited,
// appended, inserted and deleted in place. The intake page's reminder list is not changed here:
// it follows the jobs (intake and pickup), not this table.
#include <QDialog>

class QKeyEvent;
class QLineEdit;

namespace pd::ui {
class DbGrid;
class DbNavigator;
}  // namespace pd::ui

namespace pd::queries {

class TfrmHint : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHint(QWidget* parent = nullptr);
    ~TfrmHint() override;

    // miHintClick: opens the reminders, shows the one window modally, closes them after.
    static void openWindow();

    void openQuery();
    // Keeps what was typed into the row being edited, then closes the reminders.
    void FormClose();

    // --- handlers: Enter locates; true when the key is consumed ---
    bool edtBatchCodeKeyPress(QKeyEvent& key);
    bool edtCCodeKeyPress(QKeyEvent& key);

    QLineEdit* edtBatchCode = nullptr;
    QLineEdit* edtCCode = nullptr;
    pd::ui::DbNavigator* DBNavigator2 = nullptr;
    pd::ui::DbGrid* dxdbgHint = nullptr;

private:
    void bindToDataModule();
};

}  // namespace pd::queries
