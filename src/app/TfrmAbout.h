#pragma once
// The about box (关于本软件): the product, its version and its maker.
#include <QDialog>

class QLabel;
class QPushButton;

namespace pd::app {

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    QLabel* imgAbout = nullptr;
    QLabel* lblProduct = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblMaker = nullptr;
    QPushButton* bbtnOK = nullptr;
};

}  // namespace pd::app
