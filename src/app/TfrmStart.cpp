/*
 * Builds a frameless window exactly as large as its picture, then centres it on the primary screen
 * and pumps events until the display has it, so the picture is visible before the caller goes on
 * to work that blocks the event loop.
 */
#include "app/TfrmStart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "app/Pictures.h"

namespace pd::app {

TfrmStart::TfrmStart(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TfrmStart"));
    setWindowTitle(QStringLiteral("启动画面"));
    imgStart = new QLabel(this);
    imgStart->setObjectName(QStringLiteral("imgStart"));
    imgStart->setPixmap(pictures::splash());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imgStart);
    setFixedSize(imgStart->pixmap().size());
}

void TfrmStart::showNow() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Painted before the database opens: wait (briefly) until the display has mapped it.
    QElapsedTimer waited;
    waited.start();
    // Ends at the first exposure or after about 500 ms, so a display that never reports one cannot
    // hold up the start.
    while (waited.elapsed() < 500 && !(windowHandle() && windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    repaint();
    QApplication::processEvents();
}

}  // namespace pd::app
