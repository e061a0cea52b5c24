#pragma once
// The spending ranking (消费排行): the archived jobs' totals per customer code and name, highest
// first. The list is computed once per opening, at the first press of "显示排行".
#include <QDialog>

class QPushButton;

namespace pd::ui {
class DbGrid;
}

namespace pd::queries {

class TfrmServiceTotalF : public QDialog {
    Q_OBJECT
public:
    explicit TfrmServiceTotalF(QWidget* parent = nullptr);
    ~TfrmServiceTotalF() override;

    // N8Click: shows the one window modally (the list stays empty until the button is
    // pressed) and closes the ranking after, so the next opening computes it afresh.
    static void openWindow();

    void FormClose();

    // --- handlers ---
    // Computes the ranking unless it is shown already.
    void bbtnTotalClick();

    QPushButton* bbtnTotal = nullptr;
    pd::ui::DbGrid* dxgServiceTotal = nullptr;

private:
    void bindToDataModule();
};

}  // namespace pd::queries
