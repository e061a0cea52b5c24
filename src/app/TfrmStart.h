#pragma once
// The splash window shown while the program starts.
#include <QPixmap>
#include <QString>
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

    // The picture, drawn once and kept in the user's cache folder for the next starts: its two
    // lines of large text take longer to draw than the shop's database takes to open. The file
    // is named after what the picture was drawn with (the program's version and the screen
    // font), so a change of either draws it again; a file that does not load is drawn again.
    static QPixmap picture();
    static QString pictureFile();
};

}  // namespace pd::app
