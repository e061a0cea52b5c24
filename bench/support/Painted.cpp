/*
 * Tells that a table view was really painted: an event filter on the viewport sets a dynamic
 * property at each paint event, and waitUntilPainted looks at that property between rounds of the
 * event loop. Call forgetPaints, make the change, then wait; otherwise a paint from before the
 * change satisfies the wait.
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

// Marks the viewport on every paint event it receives.
class PaintSpy : public QObject {
public:
    using QObject::QObject;
    // Returning false lets the viewport handle the event as usual; the spy only takes note.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) watched->setProperty(kPainted, true);
        return false;
    }
};

void spyOn(QTableView& view) {
    QWidget* viewport = view.viewport();
    if (viewport->findChild<PaintSpy*>(QString(), Qt::FindDirectChildrenOnly)) return;
    // The viewport owns the filter, so the two are destroyed together.
    viewport->installEventFilter(new PaintSpy(viewport));
}

// Only the row's top edge counts: a row cut off at the bottom is on screen, one that begins above
// the viewport is not.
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

// The handler is installed in the initialiser of a static, which runs once. Installing it on every
// call would make it its own predecessor, and forwarding a message would never end.
void useOffscreenPlatform() {
    // A platform already chosen in the environment is kept.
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
