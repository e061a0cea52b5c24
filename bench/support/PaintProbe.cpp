// Linked into the programs bench_opening starts in a process of their own (the desk's own
// main, and the minimal Qt program beside it): the moment a window is first painted, timed by
// the benchmark from the process's start.
//
// PHOTODESK_BENCH_PAINTED names the window (its object name). When the window, or a widget in
// it, has received its first paint event and that event has been handled, the program writes
// "painted" on its standard output and leaves its event loop (QCoreApplication::exit, which
// closes no window, so the desk asks no question): its windows and its database are then
// closed as at any end. A message box shown
// instead writes "message: TEXT" and ends the program with 3: it would stand in the clerk's way.
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class PaintProbe : public QObject {
public:
    explicit PaintProbe(QString target) : target_(std::move(target)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                std::printf("message: %s\n", box->text().toUtf8().constData());
                std::fflush(stdout);
                std::_Exit(3);
            }
        }
        if (event->type() == QEvent::Paint && !painted_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window()->objectName() == target_) {
            painted_ = true;
            // After the paint event has been handled: posted, it runs on the loop's next turn.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fputs("painted\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QString target_;
    bool painted_ = false;
};

// Called by QCoreApplication's constructor, before the program's own code goes on.
void installPaintProbe() {
    const QString target = qEnvironmentVariable("PHOTODESK_BENCH_PAINTED");
    if (target.isEmpty()) return;
    QCoreApplication::instance()->installEventFilter(new PaintProbe(target));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installPaintProbe)
