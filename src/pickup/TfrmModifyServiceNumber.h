#pragma once
// The quantity dialog (修改数量) of the pickup page: a new quantity for one line of the job shown.
#include <QDialog>

class QLabel;
class QPushButton;

namespace pd::ui {
class SpinEdit;
}

namespace pd::pickup {

class TfrmModifyServiceNumber : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModifyServiceNumber(QWidget* parent = nullptr);
    ~TfrmModifyServiceNumber() override;

    QLabel* labModify = nullptr;  // describes the line
    QLabel* labNumber = nullptr;  // hidden: the line's quantity now
    QLabel* Label1 = nullptr;
    // The new quantity, with its up-down spin (udBNumber, 0 to 100) built in.
    pd::ui::SpinEdit* edtNewNumber = nullptr;
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnCancel = nullptr;

    // Focus to the new quantity, which starts from the line's quantity.
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace pd::pickup
