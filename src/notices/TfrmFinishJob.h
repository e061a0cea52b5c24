#pragma once
// "完工登记" (数据查询, F12): the clerk scans a slip's barcode or types its serial number and
// presses Enter; the open job is marked finished and its customer's ready notices are queued
// for the sender. Below, the jobs marked today with their customer and the state of each
// notice; the one chosen can be sent again, or its notice cancelled.
#include <QDate>
#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace pd::ui {
class DbGrid;
}

namespace pd::notices {

class TfrmFinishJob : public QDialog {
    Q_OBJECT
public:
    // While the window shows, its list is read again this often (other desks mark and send).
    static constexpr int kRefreshEveryMs = 5000;

    explicit TfrmFinishJob(QWidget* parent = nullptr);
    ~TfrmFinishJob() override;

    // From the menu: the list of today's marks, the window shown modally, its list closed after.
    static void openWindow();
    void openList();
    void FormClose();

    // --- handlers ---
    // Enter marks the job typed; other keys pass the serial-number rule (digits, Backspace).
    bool edtBatchCodeKeyPress(QKeyEvent& key);
    void markTyped();
    void sbtnResendClick();
    void sbtnCancelNoticeClick();
    // Reads the list again, keeping the row chosen.
    void refreshList();
    // A notice changed somewhere (the sender): the list is read again shortly, if it shows.
    void noticeChanged();

    QLineEdit* edtBatchCode = nullptr;
    QLabel* labResult = nullptr;  // what the last Enter did
    pd::ui::DbGrid* dxdbgFinished = nullptr;
    QPushButton* sbtnResend = nullptr;
    QPushButton* sbtnCancelNotice = nullptr;
    QPushButton* sbtnRefresh = nullptr;
    QPushButton* bbtnClose = nullptr;

private:
    // Opens the list on the marks of the program's today.
    void listToday();
    void showResult(const QString& text, bool good);
    QString chosenBatchCode() const;
    QTimer* refreshTimer_ = nullptr;
    QTimer* changedSoon_ = nullptr;
    QDate listedDay_;
};

}  // namespace pd::notices
