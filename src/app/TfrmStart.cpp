/*
 * Shows a frameless splash window whose picture is drawn once and afterwards read from a cache
 * file. The constructor gets the pixmap from picture(), which loads the file that pictureFile()
 * names or else draws the picture and stores it. showNow() then centres the window and handles
 * events until it is on the screen.
 */
#include "app/TfrmStart.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWindow>

#include "app/Pictures.h"
#include "app/Version.h"

namespace pd::app {

QString TfrmStart::pictureFile() {
    const QByteArray drawnWith =
        (programVersion() + QLatin1Char('\n') + QApplication::font().toString()).toUtf8();
    // The first 16 hex digits are 64 bits of the hash, enough to tell versions and fonts apart in
    // a short name.
    const QString name = QStringLiteral("splash-%1.bmp")
                             .arg(QString::fromLatin1(
                                 QCryptographicHash::hash(drawnWith, QCryptographicHash::Sha1)
                                     .toHex()
                                     .left(16)));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("photodesk/") + name);
}

QPixmap TfrmStart::picture() {
    const QString file = pictureFile();
    QPixmap kept;
    if (kept.load(file, "BMP")) return kept;
    QPixmap drawn = pictures::splash();
    // Kept for the next start; a cache that cannot be written only costs the drawing again.
    if (QDir().mkpath(QFileInfo(file).path())) {
        // QSaveFile writes beside the target and replaces it only in commit(), so a failed save
        // never leaves half a picture under this name.
        QSaveFile out(file);
        if (out.open(QIODevice::WriteOnly) && drawn.save(&out, "BMP")) out.commit();
    }
    return drawn;
}

TfrmStart::TfrmStart(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TfrmStart"));
    setWindowTitle(QStringLiteral("启动画面"));
    imgStart = new QLabel(this);
    imgStart->setObjectName(QStringLiteral("imgStart"));
    imgStart->setPixmap(picture());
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
    // The 500 ms limit keeps a display that never exposes the window from holding up the start.
    while (waited.elapsed() < 500 && !(windowHandle() && windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    repaint();
    QApplication::processEvents();
}

}  // namespace pd::app
