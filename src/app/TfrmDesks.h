#pragma once
// The desks on the shop's database (收银台, system menu): each computer's desk with its last
// heartbeat and the pending lines typed at it. A desk that stopped answering keeps its lines
// (it may come back); a supervisor releases them here once sure that desk is not coming back,
// and the audit trail keeps what was released.
#include <QDialog>
#include <vector>

#include "data/Desk.h"

class QPushButton;
class QTableWidget;

namespace pd::app {

class TfrmDesks : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDesks(QWidget* parent = nullptr);
    ~TfrmDesks() override;

    // Fills the list and shows the window modally through Interaction.
    static void openWindow();

    // The desks as they stand now, this one first.
    void fill();
    // The desk of the selected row; nullptr when none is selected.
    const DeskRow::Seen* selected() const;

    QTableWidget* lvDesks = nullptr;
    QPushButton* bbtnRelease = nullptr;
    QPushButton* bbtnClose = nullptr;

    // "释放": for a supervisor, the selected desk that does not answer, after a question whose
    // default is No; then the list again.
    void bbtnReleaseClick();

private:
    void selectionChanged();
    std::vector<DeskRow::Seen> desks_;
};

}  // namespace pd::app
