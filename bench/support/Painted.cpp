/*
 * Turns paint events into a flag that a benchmark can wait on. An event filter sets a property on
 * the viewport or the window, the forget functions clear it, and the wait functions run the event
 * loop until it is set. Forget first, then make the change, then wait: a flag left from an earlier
 * paint could end the wait too soon.
 */
#include "support/Painted.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTableView>

#include "support/Harness.h"

namespace pd::bench {
namespace {

constexpr const char* kPainted = "pdBenchPainted";

// Marks `target` (the widget watched, by default) on every paint event the widget receives.
class PaintSpy : public QObject {
public:
    PaintSpy(QObject* parent, QObject* target = nullptr) : QObject(parent), target_(target) {}
    // The filter runs before the widget handles its paint, and returning false lets that paint go
    // on. The waiting loops see the new flag only once processEvents has returned, when the
    // painting is done.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) (target_ ? target_ : watched)->setProperty(kPainted, true);
        return false;
    }

private:
    QObject* target_;
};

void spyOn(QTableView& view) {
    QWidget* viewport = view.viewport();
    if (viewport->findChild<PaintSpy*>(QString(), Qt::FindDirectChildrenOnly)) return;
    viewport->installEventFilter(new PaintSpy(viewport));
}

// A window whose children cover it all is not painted itself: a paint of any of them counts.
void spyOnWindow(QWidget& window) {
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets << &window;
    for (QWidget* w : widgets) {
        if (w->findChild<PaintSpy*>(QString(), Qt::FindDirectChildrenOnly)) continue;
        // The spy belongs to the widget it watches but marks the window, so the waiting loop has
        // one property to look at.
        w->installEventFilter(new PaintSpy(w, &window));
    }
}

// The row's top edge decides: in a viewport 600 high, a row at 590 counts though its lower part
// may be cut off, and one at -5 does not.
bool rowOnScreen(QTableView& view, int row) {
    const QAbstractItemModel* model = view.model();
    if (!model || row < 0 || row >= model->rowCount()) return false;
    const int y = view.rowViewportPosition(row);
    return y >= 0 && y < view.viewport()->height();
}

}  // namespace

void forgetPaints(QTableView& view) {
    spyOn(view);
    view.viewport()->setProperty(kPainted, false);
}

void waitUntilPainted(QTableView& view, int row) {
    spyOn(view);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (view.viewport()->property(kPainted).toBool()) {
            if (rowOnScreen(view, row)) return;
            view.viewport()->setProperty(kPainted, false);  // painted too early: the next one
        }
        if (waited.elapsed() > 60000)
            fatal(QStringLiteral("the view was not painted with row %1 on screen within a minute")
                      .arg(row));
    }
}

void forgetPaints(QWidget& window) {
    spyOnWindow(window);
    window.setProperty(kPainted, false);
}

void waitUntilPainted(QWidget& window) {
    spyOnWindow(window);
    QElapsedTimer waited;
    waited.start();
    while (!window.property(kPainted).toBool()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (waited.elapsed() > 60000)
            fatal(QStringLiteral("the window %1 was not painted within a minute").arg(window.objectName()));
    }
}

// The static is initialised on the first call only. Installing the handler again would make it its
// own predecessor, and passing a message on would then never end.
void useOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the offscreen platform says about itself at every window is not news here.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message.contains(QLatin1String("propagateSizeHints")) ||
                message.contains(QLatin1String("XDG_RUNTIME_DIR")))
                return;
            if (previous) previous(type, context, message);
        });
}

}  // namespace pd::bench
