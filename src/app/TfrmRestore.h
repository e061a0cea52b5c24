#pragma once
// The list of backup copies to restore from (恢复数据库): each with its moment and size, newest
// first; "恢复" chooses the one selected.
#include <QDialog>
#include <optional>
#include <vector>

#include "app/Restore.h"

class QPushButton;
class QTableWidget;

namespace pd::app {

class TfrmRestore : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRestore(QWidget* parent = nullptr);
    ~TfrmRestore() override;

    // Shows the copies modally through Interaction; the one chosen, or nullopt when cancelled
    // (or when there is none to choose, after saying so).
    static std::optional<BackupCopy> choose(const std::vector<BackupCopy>& copies);

    void fill(const std::vector<BackupCopy>& copies);
    // The copy of the selected row; nullopt when none is selected.
    std::optional<BackupCopy> selected() const;

    QTableWidget* lvCopies = nullptr;
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnCancel = nullptr;

    // "恢复": closes with the copy selected (a message when none is).
    void bbtnOKClick();

private:
    std::vector<BackupCopy> copies_;
};

}  // namespace pd::app
