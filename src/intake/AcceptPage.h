#pragma once
// The intake page (收件窗): the job being taken in, line by line, and its commit.
#include <QWidget>

class QComboBox;
class QKeyEvent;
class QListWidget;

namespace pd::intake {

class AcceptPage : public QWidget {
    Q_OBJECT
public:
    explicit AcceptPage(QWidget* parent = nullptr);
    ~AcceptPage() override;

    // The Ctrl keys of the intake page, sent by the main window while this page is active.
    // True when the key was one of the page's and has been handled.
    bool handleCtrlKey(QKeyEvent* event);
    // Ctrl+F2: the focus goes into the customer code.
    void focusCustomerCode();
    // The remark column takes the rest of the window's width.
    void setMemoColumnWidth(int width);

    // Filled at login.
    QComboBox* fcbCJ_ = nullptr;
    QComboBox* fcbJF_ = nullptr;
    QComboBox* fcbDN_ = nullptr;
    QComboBox* fcbSY_ = nullptr;
    QListWidget* lbHint = nullptr;

signals:
    // A job committed as open: the pickup page's three lists take it at their end.
    void openJobAdded(const QString& batchCode, const QString& customerCode,
                      const QString& customerName);
};

}  // namespace pd::intake
