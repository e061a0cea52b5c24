#pragma once
// The login log query (用户登陆日志查询): one row per run of the program, listed for one operator
// code or one login date (one filter at a time; each replaces the other). Only the remark can
// be changed; it is stored when the row is left, or when the window closes.
#include <QDialog>

class QKeyEvent;
class QLineEdit;

namespace pd::ui {
class DateEdit;
class DbGrid;
class DbNavigator;
}  // namespace pd::ui

namespace pd::queries {

class TfrmUseLogFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUseLogFind(QWidget* parent = nullptr);
    ~TfrmUseLogFind() override;

    // miUseLogFindClick: lists every run, shows the one window modally. The log stays open
    // afterwards; the next opening reads it again.
    static void openWindow();

    void openQuery();
    // A remark still being typed is stored.
    void FormClose();

    // --- handlers ---
    // Enter: the runs of the operator code typed (every run when the field is empty). The date
    // field is emptied, since its filter no longer applies. True when consumed.
    bool edtoCodeKeyPress(QKeyEvent& key);
    // Every change: the runs of that login date (every run when emptied). The code field is
    // emptied likewise.
    void dedtLoginDateChange();

    QLineEdit* edtoCode = nullptr;
    pd::ui::DateEdit* dedtLoginDate = nullptr;
    pd::ui::DbNavigator* DBNavigator2 = nullptr;
    pd::ui::DbGrid* dxdbgUseLog = nullptr;

private:
    void bindToDataModule();
};

}  // namespace pd::queries
