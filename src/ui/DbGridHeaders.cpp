// The grid's two views and their headers: the captions with the sort mark and the filter
// drop-down button, the band captions above them, and how the columns split between the fixed
// left part and the part that scrolls sideways.
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>
#include <climits>

#include "ui/DbGridImpl.h"
#include "ui/Interaction.h"

namespace pd::ui {

// ---------------------------------------------------------------- the column captions

FilterHeader::FilterHeader(DbGrid* grid, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), grid_(grid) {
    // A header built by hand is not clickable by default, and without this sectionClicked, which
    // setupView uses for sorting, would not be emitted.
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

// The button's square in viewport coordinates, shared by painting and the mouse handlers so that
// what is drawn is what reacts. A section at x 100, 80 wide, in a header 24 high gives side 16 at
// (161, 4); a header 18 high shrinks the side to 14.
QRect FilterHeader::arrowRect(int logical) const {
    const int x = sectionViewportPosition(logical);
    const int w = sectionSize(logical);
    const int side = std::min(16, height() - 4);
    return QRect(x + w - side - 3, (height() - side) / 2, side, side);
}

void FilterHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    QHeaderView::paintSection(painter, rect, logical);
    // The callback may be unset until setupView has run, so it is tested before it is called.
    if (!filtering || !filtering()) return;
    const QRect r = arrowRect(logical).translated(0, rect.top());
    painter->save();
    painter->setClipRect(rect);  // the base class leaves an empty clip behind
    const bool active = !grid_->columnFilter(logical).isEmpty();
    painter->setPen(active ? QColor(0, 0, 200) : palette().color(QPalette::ButtonText));
    painter->setBrush(painter->pen().color());
    QPolygon triangle;
    triangle << QPoint(r.left() + 3, r.top() + r.height() / 2 - 2)
             << QPoint(r.right() - 3, r.top() + r.height() / 2 - 2)
             << QPoint(r.center().x(), r.top() + r.height() / 2 + 3);
    painter->drawPolygon(triangle);
    // With the drop-down button in the corner the sort mark goes just left of it.
    if (grid_->sortColumn() == logical) {
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->setBrush(painter->pen().color());
        // The mark is 4 pixels to either side of a centre 8 pixels left of the button, which
        // leaves a gap of 4. It points up for ascending order and down for descending.
        const int x = r.left() - 8, mid = r.top() + r.height() / 2;
        QPolygon mark;
        if (grid_->sortOrder() == Qt::AscendingOrder)
            mark << QPoint(x - 4, mid + 2) << QPoint(x + 4, mid + 2) << QPoint(x, mid - 3);
        else
            mark << QPoint(x - 4, mid - 2) << QPoint(x + 4, mid - 2) << QPoint(x, mid + 3);
        painter->drawPolygon(mark);
    }
    painter->restore();
}

void FilterHeader::mousePressEvent(QMouseEvent* event) {
    if (filtering && filtering() && event->button() == Qt::LeftButton) {
        const int logical = logicalIndexAt(event->position().toPoint());
        // A press on the button stops here. The base class does not see it, so it starts neither a
        // sort click nor a resize, and the drop-down opens at the section's lower left corner.
        if (logical >= 0 && arrowRect(logical).contains(event->position().toPoint())) {
            if (openFilter)
                openFilter(logical, mapToGlobal(QPoint(sectionViewportPosition(logical),
                                                       height())));
            event->accept();
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

// The base class emits sectionClicked on release, so a release over the button is kept from it
// too; otherwise opening the filter could also sort the column.
void FilterHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (filtering && filtering()) {
        const int logical = logicalIndexAt(event->position().toPoint());
        if (logical >= 0 && arrowRect(logical).contains(event->position().toPoint())) {
            event->accept();
            return;
        }
    }
    QHeaderView::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- the band captions

void BandHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QHeaderView* header = view_->horizontalHeader();
    // Shifts header positions into this widget's coordinates by way of the common parent, which
    // must contain both. With the viewport 1 pixel inside a view at x 200 and this widget also at
    // 200, the offset is 1.
    const int offset = view_->viewport()->mapTo(view_, QPoint(0, 0)).x() +
                       view_->mapTo(parentWidget(), QPoint(0, 0)).x() -
                       mapTo(parentWidget(), QPoint(0, 0)).x();
    const auto& bands = grid_->bands();
    for (int b = 0; b < int(bands.size()); ++b) {
        // The span runs from the leftmost to the rightmost column of the band visible in this
        // view. Sections at -30, 80 wide, and at 50, 100 wide, give -30 to 150, so the caption
        // moves with sideways scrolling. With no such column left stays above right and the band
        // is skipped.
        int left = INT_MAX, right = INT_MIN;
        for (int c = 0; c < grid_->columnCount(); ++c) {
            if (grid_->column(c).band != b || view_->isColumnHidden(c)) continue;
            const int x = header->sectionViewportPosition(c);
            left = std::min(left, x);
            right = std::max(right, x + header->sectionSize(c));
        }
        if (left > right) continue;
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = QRect(offset + left, 0, right - left, height());
        option.text = bands[b].caption;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}

// ---------------------------------------------------------------- the two views

void DbGrid::Impl::applyColumnLayout() {
    // Both views hold all columns of the one model; hiding splits them, so a visible column
    // appears in exactly one view.
    bool anyFixed = false;
    for (int c = 0; c < int(columns.size()); ++c) {
        const bool fixedHere = fixedColumn(c);
        const bool visible = columns[c].visible;
        main->setColumnHidden(c, !visible || fixedHere);
        fixed->setColumnHidden(c, !visible || !fixedHere);
        if (visible && fixedHere) anyFixed = true;
        int width = columns[c].width;
        if (columns[c].wholeDigits > 0) {
            // The digits, the cell's margins either side and a little air.
            const int margin =
                main->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, main) + 1;
            const int digits =
                main->fontMetrics().horizontalAdvance(QString(columns[c].wholeDigits, QLatin1Char('0')));
            // The digits set a least width, not a fixed one. Eight digits of 7 pixels with a
            // margin of 3 need 56 + 6 + 6 = 68: a width of 50 grows to 68, and 100 stays.
            width = std::max(width > 0 ? width : main->horizontalHeader()->defaultSectionSize(),
                             digits + 2 * margin + 6);
        }
        if (width > 0) {
            main->setColumnWidth(c, width);
            fixed->setColumnWidth(c, width);
        }
    }
    fixed->setVisible(anyFixed);
    const bool showBands = bandHeaderVisible && !bands.empty();
    mainBands->setVisible(showBands);
    fixedBands->setVisible(showBands && anyFixed);
    // Has to follow the hiding and the widths above, since it adds up the columns still shown in
    // the fixed view.
    updateFixedWidth();
    applyEditTriggers();
}

void DbGrid::Impl::updateFixedWidth() {
    int width = 0;
    for (int c = 0; c < int(columns.size()); ++c)
        if (!fixed->isColumnHidden(c)) width += fixed->columnWidth(c);
    // The frame takes room on both sides: columns of 80 and 120 with a frame of 1 need 202. The
    // band strip gets the same width to stay level with its view.
    width += 2 * fixed->frameWidth();
    fixed->setFixedWidth(width);
    fixedBands->setFixedWidth(width);
    mainBands->update();
    fixedBands->update();
}

void DbGrid::Impl::applyEditTriggers() {
    // One editable column is enough to switch the triggers on for both views, while a read-only
    // grid switches them off whatever its columns say.
    const bool anyEditable = !readOnly && std::any_of(columns.begin(), columns.end(),
                                                      [](const GridColumn& c) { return !c.readOnly; });
    const auto triggers = anyEditable ? QAbstractItemView::SelectedClicked |
                                            QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers;
    main->setEditTriggers(triggers);
    fixed->setEditTriggers(triggers);
    const auto behaviour = rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems;
    main->setSelectionBehavior(behaviour);
    fixed->setSelectionBehavior(behaviour);
}

void DbGrid::Impl::setupView(QTableView* view, FilterHeader* header) {
    view->setModel(model);
    view->setHorizontalHeader(header);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    // Rows of one fixed height keep the two views level with each other, row by row.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view does not take ownership of a delegate; this one is deleted with the grid, its
    // parent.
    view->setItemDelegate(new GridDelegate(self));
    view->setWordWrap(false);
    // Tab leaves the grid for the next control, as in the shop's other grids; the arrows
    // move between rows and cells.
    view->setTabKeyNavigation(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header->setSortIndicatorShown(false);
    // Reads the flag at each call, so switching filtering later needs no new wiring.
    header->filtering = [this] { return filtering; };
    header->openFilter = [this](int column, QPoint at) { showFilterPopup(column, at); };
    QObject::connect(header, &QHeaderView::sectionClicked, self, [this](int column) {
        // Emitted whether or not sorting is on, and before the sort state is read, so a handler's
        // changes to it count. After that a new column starts ascending, and further clicks on it
        // alternate.
        guard([&] { emit self->headerClicked(column); });
        if (!sorting) return;
        const Qt::SortOrder order = sortColumn == column && sortOrder == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        guard([&] { self->sortByColumn(column, order); });
    });
    QObject::connect(header, &QHeaderView::sectionResized, self, [this, view](int column, int, int size) {
        // Keep the other view's width of this column the same (for export and bands).
        // Hiding a column in one view reports it as resized to 0: not a width to copy.
        QTableView* other = view == main ? fixed : main;
        // Setting a hidden column's width just stores it for when it is shown and emits no
        // sectionResized, so the two views do not keep answering each other.
        if (size > 0 && !view->isColumnHidden(column) && other->columnWidth(column) != size)
            other->setColumnWidth(column, size);
        updateFixedWidth();
    });
    QObject::connect(view, &QAbstractItemView::doubleClicked, self, [this](const QModelIndex& index) {
        // The row passed on is the shown row, not the query's.
        guard([&] { emit self->doubleClicked(index.row()); });
    });
    view->installEventFilter(self);
}

}  // namespace pd::ui
