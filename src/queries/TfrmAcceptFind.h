#pragma once
// The open-jobs query (收件数据查询): the jobs not yet picked up of one intake date, or all of
// them, each with the moment it was marked finished (完工登记) when it was, and the lines of the
// job chosen above. It changes no job.
#include <QDialog>

class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace pd::ui {
class DateEdit;
class DbGrid;
class DbNavigator;
}  // namespace pd::ui

namespace pd::queries {

class TfrmAcceptFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAcceptFind(QWidget* parent = nullptr);
    ~TfrmAcceptFind() override;

    // miAcceptFindClick: prepares the lists, shows the one window modally, closes them after.
    static void openWindow();

    // The window's work around its modal showing. Every opening sets the date to today and
    // lists that day's jobs, so the list always matches the date shown.
    void openQuery();
    void FormClose();

    // --- handlers ---
    void dedtAcceptDateChange();
    // Enter locates the job typed; other keys pass the serial-number rule (Backspace, ".",
    // digits). True when the key is consumed.
    bool edtBatchCodeKeyPress(QKeyEvent& key);
    // "补打单据": the slip of the job chosen in the list, printed again (slips/Reprint.h).
    void sbtnReprintClick();

    QLineEdit* edtBatchCode = nullptr;
    pd::ui::DateEdit* dedtAcceptDate = nullptr;
    pd::ui::DbNavigator* DBNavigator1 = nullptr;
    // Buttons of the window's own go here, after the navigator.
    QHBoxLayout* buttonRow = nullptr;
    QPushButton* sbtnReprint = nullptr;
    pd::ui::DbGrid* dxdbgBusinessMain = nullptr;
    pd::ui::DbGrid* dxdbgBusinessSec_ = nullptr;

private:
    void bindToDataModule();
};

}  // namespace pd::queries
