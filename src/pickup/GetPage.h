#pragma once
// The pickup page (取件窗): finding an open job, correcting it, settling it.
#include <QWidget>

class QComboBox;
class QKeyEvent;

namespace pd::pickup {

class GetPage : public QWidget {
    Q_OBJECT
public:
    explicit GetPage(QWidget* parent = nullptr);
    ~GetPage() override;

    // The Ctrl keys of the pickup page, sent by the main window while this page is active.
    bool handleCtrlKey(QKeyEvent* event);
    // Ctrl+F3: the focus goes into the serial-number list.
    void focusBatchCode();
    void setMemoColumnWidth(int width);
    // An open job taken in on the intake page joins the three lists at their end.
    void appendOpenJob(const QString& batchCode, const QString& customerCode,
                       const QString& customerName);

    // The three open-job lists, in step, and the staff lists; filled at login.
    QComboBox* cbBatchCode = nullptr;
    QComboBox* fcbCCode = nullptr;
    QComboBox* fcbCName = nullptr;
    QComboBox* fcbCJ = nullptr;
    QComboBox* fcbJF = nullptr;
    QComboBox* fcbDN = nullptr;
    QComboBox* fcbSY = nullptr;

signals:
    // A job settled: its reminder line leaves the intake page's list.
    void jobSettled(const QString& batchCode);
};

}  // namespace pd::pickup
