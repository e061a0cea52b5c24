#pragma once
// The help window (帮助): a short guide to the front desk, the hot keys of the main window and
// of both pages as tables, and the round of a working day. Opened by "帮助" (F1) and by
// "使用说明".
#include <QDialog>
#include <QString>

class QPushButton;
class QTextBrowser;

namespace pd::queries {

class TfrmHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget* parent = nullptr);
    ~TfrmHelp() override;

    // N3Click and TipsItemClick: shows the one window modally, at the top of the guide.
    static void openWindow();

    // The guide as HTML.
    static QString guide();

    QTextBrowser* memHelp = nullptr;
    QPushButton* bbtnClose = nullptr;
};

}  // namespace pd::queries
