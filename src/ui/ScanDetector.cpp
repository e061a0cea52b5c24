#include "ui/ScanDetector.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "ui/Interaction.h"

namespace pd::ui {

namespace {

bool isDigitKey(const QKeyEvent& e) {
    return e.key() >= Qt::Key_0 && e.key() <= Qt::Key_9 && !e.isAutoRepeat() &&
           (e.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && e.text().size() == 1 &&
           e.text().at(0).isDigit();
}

bool isEnterKey(const QKeyEvent& e) {
    return (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) &&
           (e.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

ScanDetector::ScanDetector(QWidget* area, std::function<void(const QString&)> onScan,
                           int intervalMs)
    : QObject(area), area_(area), onScan_(std::move(onScan)), intervalMs_(std::max(1, intervalMs)) {
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setTimerType(Qt::PreciseTimer);
    connect(&releaseTimer_, &QTimer::timeout, this, [this] { guard([this] { release(); }); });
    // The page's fields have their own key handlers; the detector must see each key before them.
    qApp->installEventFilter(this);
}

ScanDetector::~ScanDetector() {
    if (qApp) qApp->removeEventFilter(this);
}

void ScanDetector::setInterval(int ms) { intervalMs_ = std::max(1, ms); }

bool ScanDetector::insideArea(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !area_ || !area_->isVisible()) return false;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == area_) return true;
        // A list dropped down from a field belongs to the field; a dialog is a window of its own.
        if (w->isWindow() && w->windowType() != Qt::Popup) break;
    }
    return widget->window() == area_->window();
}

bool ScanDetector::eventFilter(QObject* watched, QEvent* event) {
    if (replaying_) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    if (!insideArea(watched)) return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    if (type == QEvent::KeyRelease) {
        int& pending = releasesToSwallow_[key.key()];
        if (pending <= 0) return false;
        --pending;
        for (HeldKey& k : held_)
            if (k.key == key.key() && !k.released) {
                k.released = true;
                break;
            }
        return true;
    }
    return keyPress(watched, key);
}

bool ScanDetector::keyPress(QObject* watched, QKeyEvent& event) {
    // The moment the key was pressed, as the window system saw it: keys that waited in the
    // queue while the program was busy keep their own spacing. A key without that moment (made
    // by a program, not a keyboard) is never part of a scan.
    const quint64 at = event.timestamp();
    if (at == 0) {
        release();
        return false;
    }
    const bool inBurst =
        !held_.isEmpty() && at >= lastKeyAt_ && at - lastKeyAt_ <= quint64(intervalMs_);
    if (isDigitKey(event)) {
        if (!held_.isEmpty() && !inBurst) release();
        held_.append({watched, event.key(), event.modifiers(), event.text()});
        ++releasesToSwallow_[event.key()];
        lastKeyAt_ = at;
        releaseTimer_.start(intervalMs_);
        return true;
    }
    // One digit alone counts when it came up before this Enter went down (see the header).
    const bool scanned = held_.size() >= 2 || (held_.size() == 1 && held_.front().released);
    if (isEnterKey(event) && inBurst && scanned) {
        QString code;
        for (const HeldKey& k : held_) code += k.text;
        held_.clear();
        releaseTimer_.stop();
        ++releasesToSwallow_[event.key()];
        // A list dropped down when the slip was read goes: the job found takes the page.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        guard([&] { onScan_(code); });
        return true;
    }
    // Any other key ends the burst: what was held is typed first, then this key goes on.
    release();
    return false;
}

void ScanDetector::release() {
    releaseTimer_.stop();
    const QList<HeldKey> keys = std::move(held_);
    held_.clear();
    for (const HeldKey& k : keys) {
        if (!k.target) continue;
        deliver(k.target, QEvent::KeyPress, k.key, k.modifiers, k.text);
        if (k.target) deliver(k.target, QEvent::KeyRelease, k.key, k.modifiers, k.text);
    }
}

void ScanDetector::deliver(QObject* target, QEvent::Type type, int key,
                           Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent copy(type, key, modifiers, text);
    struct Replaying {
        bool& flag;
        explicit Replaying(bool& f) : flag(f) { flag = true; }
        ~Replaying() { flag = false; }
    } replaying(replaying_);
    QCoreApplication::sendEvent(target, &copy);
}

}  // namespace pd::ui
