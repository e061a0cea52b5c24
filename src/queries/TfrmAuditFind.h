#pragma once
// The audit trail's window (操作记录查询): every sensitive change, newest first, narrowed to a
// range of days, an operator and a kind of change, and written to a workbook. Read-only: nothing
// here changes or deletes a row.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pd::ui {
class DateEdit;
class DbGrid;
}

namespace pd::queries {

class TfrmAuditFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAuditFind(QWidget* parent = nullptr);
    ~TfrmAuditFind() override;

    // From the system menu: the rows of the fields as they stand (every row at first), shown
    // modally; the list is closed afterwards.
    static void openWindow();
    void openQuery();
    void FormClose();

    // --- handlers ---
    // The rows of the day range (either end may be empty), operator code and kind chosen.
    void sbtnRefreshClick();
    // "输出到Excel...": the rows as the grid shows them, under the window's caption.
    void bbtnExportClick();

    pd::ui::DateEdit* dedtStart = nullptr;
    pd::ui::DateEdit* dedtEnd = nullptr;
    QLineEdit* edtoCode = nullptr;
    QComboBox* cbKind = nullptr;  // "(全部)", then the kinds of change
    QPushButton* sbtnRefresh = nullptr;
    QPushButton* bbtnExport = nullptr;
    QPushButton* bbtnClose = nullptr;
    pd::ui::DbGrid* dxdbgAudit = nullptr;
};

}  // namespace pd::queries
