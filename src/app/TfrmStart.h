#pragma once
// The splash window shown while the program starts.
#include <QWidget>

class QLabel;

namespace pd::app {

class TfrmStart : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStart(QWidget* parent = nullptr);
    QLabel* imgStart = nullptr;
    // Shows it centred on the screen and paints it at once.
    void showNow();
};

}  // namespace pd::app
