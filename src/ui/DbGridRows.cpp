// The rows the grid shows as the query's rows arrive, come and go. A long list opens with its
// first rowids and reads the rest a few milliseconds at a time while the event loop turns: the
// grid paints its first screen at once and appends the rest as they arrive (rowsAppended). A row
// a paint or a window asks for past those known is read at once, so neither ever waits for the
// event loop; scrolled to the end before the rest arrived, the grid takes the rest and lands on
// the list's real end.
#include <QScrollBar>
#include <QTimer>

#include "ui/DbGridImpl.h"

namespace pd::ui {

// A row shown, or one of the rest of a long list (read now): the rows a paint asks for
// are always known, so painting never waits for the rest.
bool DbGrid::Impl::hasRow(int row) const {
    if (row < 0) return false;
    if (row >= int(rows.size()) && query && query->isOpen() && !query->allRowsLoaded())
        query->recordCount();
    return row < int(rows.size());
}

void DbGrid::Impl::rebuildRowOf() {
    const int count = query ? std::max(0, query->loadedRowCount()) : 0;
    rowOf.assign(count, -1);
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[i] >= 0 && rows[i] < count) rowOf[rows[i]] = i;
}

void DbGrid::Impl::connectQuery() {
    pd::Query* q = query;
    if (!q) return;
    connections = {
        QObject::connect(q, &pd::Query::layoutReset, self, [this] { reset(); }),
        QObject::connect(q, &pd::Query::currentRowChanged, self, [this] { followQuery(); }),
        QObject::connect(q, &pd::Query::rowValuesChanged, self,
                         [this](int row) {
                             pd::Query* q = query;
                             if (q && q->state() == pd::Query::State::Insert && row == q->currentRow())
                                 insertedUntouched = false;
                             if (row >= 0 && row < int(rowOf.size())) model->rowChanged(rowOf[row]);
                         }),
        QObject::connect(q, &pd::Query::rowInserted, self, [this](int row) { rowInserted(row); }),
        QObject::connect(q, &pd::Query::rowRemoved, self, [this](int row) { rowRemoved(row); }),
        QObject::connect(q, &pd::Query::rowsAppended, self,
                         [this](int first, int last) { rowsAppended(first, last); }),
        QObject::connect(q, &QObject::destroyed, self, [this] {
            connections.clear();
            reset();
        }),
    };
}

void DbGrid::Impl::rowInserted(int row) {
    pd::Query* q = query;
    if (!q) return;
    // The new row is shown where the query put it relative to its neighbour (or at the end);
    // sorting and filters apply to it at the next sort or filter.
    int at = int(rows.size());
    if (row + 1 < q->loadedRowCount()) {
        // The row that was at `row` before the insertion.
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i] == row) {
                at = i;
                break;
            }
    }
    insertedUntouched = q->state() == pd::Query::State::Insert;
    model->beginInsert(at);
    for (int& r : rows)
        if (r >= row) ++r;
    rows.insert(rows.begin() + at, row);
    rebuildRowOf();
    model->endInsert();
    followQuery();
}

void DbGrid::Impl::rowsAppended(int first, int last) {
    if (computingRows) return;
    if (hasFilter() || (sortColumn >= 0 && sortColumn < int(columns.size()))) {
        reset();
        return;
    }
    model->beginAppend(int(rows.size()), int(rows.size()) + last - first);
    // The new rows go at the end, each shown as itself: the rows before stay where they are
    // (a million rows arrive at once when the list is counted).
    const int at = int(rows.size());
    rows.resize(size_t(at + last - first + 1));
    rowOf.resize(size_t(std::max(0, query ? query->loadedRowCount() : 0)), -1);
    for (int r = first; r <= last; ++r) {
        rows[size_t(at + r - first)] = r;
        if (r < int(rowOf.size())) rowOf[size_t(r)] = at + r - first;
    }
    model->endAppend();
    main->doItemsLayout();
    fixed->doItemsLayout();
}

void DbGrid::Impl::rowRemoved(int row) {
    int at = -1;
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[i] == row) {
            at = i;
            break;
        }
    if (at >= 0) {
        model->beginRemove(at);
        rows.erase(rows.begin() + at);
    }
    for (int& r : rows)
        if (r > row) --r;
    rebuildRowOf();
    if (at >= 0) model->endRemove();
    followQuery();
}

// Scrolled to the end of a long list whose rowids are still arriving: the rest now, and, once the
// scroll bar is done with this move, on to the new end.
void DbGrid::Impl::scrolledTo(int value) {
    QScrollBar* bar = main->verticalScrollBar();
    pd::Query* q = query;
    if (value == 0 || value != bar->maximum() || !q || !q->isOpen() || q->allRowsLoaded()) return;
    const int known = q->loadedRowCount();
    q->recordCount();  // the rows arrive through rowsAppended
    if (q->loadedRowCount() == known) return;  // every row known already: this is the end
    QTableView* view = main;
    QTimer::singleShot(0, view, [view] { view->scrollToBottom(); });
}

}  // namespace pd::ui
