#pragma once
// Tells a barcode scanner from a hand on the keyboard. A scanner types the digits of a code and
// Enter in one fast burst, every key within a few milliseconds of the one before; a person
// never types that fast for long. Digits typed inside the watched area are held back a moment:
// when Enter follows in the same burst they were a scan, handed over whole instead of reaching
// the focused field; otherwise they are typed into that field as they would have been.
#include <QEvent>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QKeyEvent;
class QWidget;

namespace pd::ui {

class ScanDetector : public QObject {
    Q_OBJECT
public:
    // Watches every key typed in `area` or its children (a list dropped down from one of its
    // fields included), wherever the focus is there, and in the window around it (its tab, the
    // tool bar) while the area is shown; not in a dialog of its own. A burst of two digits or
    // more and Enter is a scan; so is a single digit (jobs 1 to 9) whose key came up before the
    // Enter went down: a scanner types one key after the other, while a hand that fast presses
    // Enter with the digit still held. The time
    // between keys is the time between their presses as the window system stamped them;
    // `intervalMs` is the most a scanner leaves between two keys of one burst (setting
    // ScanKeyInterval).
    ScanDetector(QWidget* area, std::function<void(const QString& code)> onScan,
                 int intervalMs = 30);
    ~ScanDetector() override;

    void setInterval(int ms);
    int interval() const { return intervalMs_; }

    // Types the digits held back so far into the fields they were typed in. The detector does
    // this by itself once no further key has come for the interval.
    void release();
    int heldCount() const { return int(held_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldKey {
        QPointer<QObject> target;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool released = false;  // its key has come up again
    };
    bool insideArea(QObject* watched) const;
    bool keyPress(QObject* watched, QKeyEvent& event);
    void deliver(QObject* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                 const QString& text);

    QPointer<QWidget> area_;
    std::function<void(const QString&)> onScan_;
    int intervalMs_;
    QList<HeldKey> held_;
    quint64 lastKeyAt_ = 0;  // ms, the window system's stamp of the last held key
    QHash<int, int> releasesToSwallow_;  // key -> releases whose press was held or scanned
    bool replaying_ = false;
    QTimer releaseTimer_;
};

}  // namespace pd::ui
