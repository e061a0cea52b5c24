#pragma once
// Waiting for a view to be painted, headless (QT_QPA_PLATFORM=offscreen): the event loop runs
// until the view's viewport has received a paint event while the wanted row is on screen. Never
// sleeps; gives up (and stops the program) after a minute.
class QTableView;
class QWidget;

namespace pd::bench {

// The same for any window: forgets its paints so far, then runs the event loop until it has
// been painted.
void forgetPaints(QWidget& window);
void waitUntilPainted(QWidget& window);

// Before the change whose paint is awaited: forgets paints seen so far.
void forgetPaints(QTableView& view);
// Runs the event loop until the view has painted with `row` inside its viewport.
void waitUntilPainted(QTableView& view, int row);

// The platform the widget benchmarks run on, set before the application object is made.
void useOffscreenPlatform();

}  // namespace pd::bench
