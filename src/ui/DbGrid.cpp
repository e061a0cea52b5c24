// The grid widget itself: binding to a query, its columns and bands, the behaviour switches, and
// the current row followed both ways. The rest of the grid is in the files DbGridImpl.h lists.
#include "ui/DbGrid.h"

#include <QGridLayout>
#include <QStyle>
#include <QScrollBar>
#include <algorithm>

#include "ui/DbEdits.h"
#include "ui/DbGridImpl.h"
#include "ui/Interaction.h"

namespace pd::ui {

// ---------------------------------------------------------------- GridColumn builders

GridColumn GridColumn::make(const QString& caption, const QString& field, ColumnKind kind) {
    // The alignment that goes with the kind is set here first, so a centred() or right() chained
    // after make() overrides it. Other kinds keep the default of GridColumn.
    GridColumn c;
    c.caption = caption;
    c.field = field;
    c.kind = kind;
    if (kind == ColumnKind::Number) c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (kind == ColumnKind::Check) c.alignment = Qt::AlignCenter;
    return c;
}
// The builders change the column in place and return it, so they can be chained:
// make(...).right().withWidth(80). Of two calls that set the same member the later one counts.
GridColumn& GridColumn::centred() { alignment = Qt::AlignCenter; return *this; }
GridColumn& GridColumn::right() { alignment = Qt::AlignRight | Qt::AlignVCenter; return *this; }
// Stored the other way round: editable(true) sets readOnly to false.
GridColumn& GridColumn::editable(bool yes) { readOnly = !yes; return *this; }
GridColumn& GridColumn::hidden() { visible = false; return *this; }
GridColumn& GridColumn::inBand(int bandIndex) { band = bandIndex; return *this; }
GridColumn& GridColumn::named(const QString& controlName) { name = controlName; return *this; }
GridColumn& GridColumn::withWidth(int pixels) { width = pixels; return *this; }
GridColumn& GridColumn::serialNumber() { wholeDigits = 12; return *this; }
GridColumn& GridColumn::upper() { upperCase = true; return *this; }
GridColumn& GridColumn::items(const QStringList& list) { pickItems = list; return *this; }

// ---------------------------------------------------------------- the current row

void DbGrid::Impl::reset() {
    // Fields and rows are worked out between beginReset() and endReset(), so that the views do not
    // ask the model about a half-built state. followQuery() has to wait until after that, since it
    // looks the current row up in rowOf.
    model->beginReset();
    resolveFields();
    computeRows();
    model->endReset();
    // New rows start from the top (then the current row is brought into view): a scroll
    // position left from the rows before is no place in these. Both views take the new
    // row count now, so that the scroll bars they share agree on its range.
    main->doItemsLayout();
    fixed->doItemsLayout();
    main->verticalScrollBar()->setValue(0);
    applyColumnLayout();
    followQuery();
    self->updateGeometry();
}

void DbGrid::Impl::followQuery() {
    // Carries the query's current row to the selection. rows gives the query row of a shown row,
    // and rowOf the reverse, with -1 for a row not shown: if rows is {4, 1, 3}, then rowOf[4] is
    // 0. No query, a closed one, or a current row that is not shown all end as shown = -1.
    pd::Query* q = query;
    const int qr = q && q->isOpen() ? q->currentRow() : -1;
    const int shown = qr >= 0 && qr < int(rowOf.size()) ? rowOf[qr] : -1;
    QItemSelectionModel* sel = main->selectionModel();
    // While this is set selectionMoved() ignores the selection changes made below; otherwise they
    // would be taken for the operator's and go back to the query.
    syncing = true;
    if (shown < 0) {
        sel->clearSelection();
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    } else {
        // Keeps the column the operator is in while the row changes. The first visible column
        // serves only when there is no current cell, and 0 when no column is visible.
        int column = sel->currentIndex().isValid() ? sel->currentIndex().column() : firstVisibleColumn();
        if (column < 0) column = 0;
        const QModelIndex index = model->index(shown, column);
        // The current index alone is not enough to skip this: the cell may be current already
        // while its row is not selected as a whole, as after setRowSelect(true).
        if (sel->currentIndex() != index || !sel->isRowSelected(shown, {})) {
            QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
            if (rowSelect) flags |= QItemSelectionModel::Rows;
            sel->setCurrentIndex(index, flags);
        }
        main->scrollTo(model->index(shown, std::max(0, firstVisibleColumn())));
    }
    syncing = false;
    // Sent on every call, also when the row is the same as before; -1 tells the listeners that no
    // shown row is current.
    emit self->currentRowChanged(shown);
}

void DbGrid::Impl::selectionMoved(const QModelIndex& current) {
    // The opposite way to followQuery(): a move of the selection by the operator or by
    // DbGrid::setCurrentRow() is carried to the query.
    if (syncing) return;
    pd::Query* q = query;
    if (!q || !current.isValid() || current.row() >= int(rows.size())) return;
    const int qr = rows[current.row()];
    if (q->currentRow() != qr) {
        // Leaving a row posts its edit, with what the window's editors still hold; a refused
        // post (or a half-typed amount) keeps the row and the selection.
        guard([&] {
            // Has to come before setCurrentRow(), so that the pending text is in the edit buffer
            // when the row is posted. If it throws, the move is skipped.
            if (q->state() == pd::Query::State::Edit || q->state() == pd::Query::State::Insert)
                flushEditors(*q);
            q->setCurrentRow(qr);
        });
        // Whether the move was accepted is read from the query. If it stayed where it was,
        // followQuery() sets the selection back and sends the signal with the old row, so the one
        // below must not follow.
        if (q->currentRow() != qr) {
            followQuery();
            return;
        }
    }
    emit self->currentRowChanged(current.row());
}

int DbGrid::Impl::firstVisibleColumn() const {
    for (int c = 0; c < int(columns.size()); ++c)
        if (columns[c].visible) return c;
    // Callers that need an index for the model turn this into 0.
    return -1;
}

// ---------------------------------------------------------------- DbGrid

DbGrid::DbGrid(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    d->self = this;
    d->model = new GridModel(this);
    d->main = new QTableView(this);
    d->fixed = new QTableView(this);
    d->main->setObjectName(QStringLiteral("gridView"));
    d->fixed->setObjectName(QStringLiteral("fixedView"));
    d->mainHeader = new FilterHeader(this, d->main);
    d->fixedHeader = new FilterHeader(this, d->fixed);
    d->setupView(d->main, d->mainHeader);
    d->setupView(d->fixed, d->fixedHeader);
    // With one selection model for both views the current row is the same in both, and the single
    // currentRowChanged connection below serves them together. Qt accepts this only for views on
    // the same model.
    d->fixed->setSelectionModel(d->main->selectionModel());
    // The bars are hidden, not gone: the fixed part is still scrolled through its vertical bar by
    // the connections below.
    d->fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->fixed->setFocusPolicy(Qt::NoFocus);
    d->fixed->setFrameShape(QFrame::NoFrame);
    d->mainBands = new BandHeader(this, d->main, this);
    d->fixedBands = new BandHeader(this, d->fixed, this);
    const int bandHeight = fontMetrics().height() + 8;
    d->mainBands->setFixedHeight(bandHeight);
    d->fixedBands->setFixedHeight(bandHeight);
    setFocusProxy(d->main);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->fixedBands, 0, 0);
    layout->addWidget(d->mainBands, 0, 1);
    layout->addWidget(d->fixed, 1, 0);
    layout->addWidget(d->main, 1, 1);
    // Spare width goes to the scrolling part alone; the fixed part keeps the width it is given.
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    // The two parts scroll up and down together.
    connect(d->main->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { d->scrolledTo(value); });
    // This connection and the next feed each other. It ends after one round, because a scroll bar
    // sends valueChanged only when its value really changes.
    connect(d->main->verticalScrollBar(), &QScrollBar::valueChanged, d->fixed->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(d->fixed->verticalScrollBar(), &QScrollBar::valueChanged, d->main->verticalScrollBar(),
            &QScrollBar::setValue);
    // The bands are a widget of their own above the view, so they are repainted when the columns
    // under them scroll or change their geometry.
    connect(d->main->horizontalScrollBar(), &QScrollBar::valueChanged, d->mainBands,
            qOverload<>(&QWidget::update));
    connect(d->main->horizontalHeader(), &QHeaderView::geometriesChanged, d->mainBands,
            qOverload<>(&QWidget::update));
    // A click in the fixed part gives the grid the keyboard, as a click in the rest does.
    connect(d->fixed, &QAbstractItemView::pressed, d->main, [this] { d->main->setFocus(Qt::MouseFocusReason); });
    connect(d->main->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { d->selectionMoved(current); });
    d->applyColumnLayout();
}

DbGrid::~DbGrid() {
    // The query's signals are cut first, so that none arrives while the views are being taken
    // down.
    for (auto& c : d->connections) disconnect(c);
    // The views ask the model while they go; they must go before the grid's state does.
    delete d->main;
    // Left to QWidget, these children would be deleted only after the member d is gone. Deleting
    // them here also takes them off the parent's list of children, so they are not deleted twice.
    delete d->fixed;
    delete d->mainBands;
    delete d->fixedBands;
    d->main = d->fixed = nullptr;
}

void DbGrid::setQuery(pd::Query* query) {
    // Works for nullptr too: the grid is then unbound, and reset() leaves no current row. The
    // columns and their filters are not touched here.
    for (auto& c : d->connections) disconnect(c);
    d->connections.clear();
    d->query = query;
    d->connectQuery();
    d->reset();
}

pd::Query* DbGrid::query() const { return d->query; }

void DbGrid::setKeyField(const QString& field) { d->keyField = field; }
QString DbGrid::keyField() const { return d->keyField; }

int DbGrid::addColumn(const GridColumn& column) {
    d->model->beginReset();
    d->columns.push_back(column);
    // filters runs parallel to columns, one entry for each at the same index. The new entry is
    // empty and hides no row, so the rows need not be computed again.
    d->filters.emplace_back();
    d->resolveFields();
    d->model->endReset();
    d->applyColumnLayout();
    d->followQuery();
    return int(d->columns.size()) - 1;
}

void DbGrid::setColumns(const std::vector<GridColumn>& columns) {
    d->model->beginReset();
    d->columns = columns;
    d->filters.assign(columns.size(), QString());
    // The sort column is an index into the old columns and means nothing in the new ones. As
    // sorting and filters both fall away, the rows are computed afresh here, unlike in
    // addColumn().
    d->sortColumn = -1;
    d->resolveFields();
    d->computeRows();
    d->model->endReset();
    d->applyColumnLayout();
    d->followQuery();
}

int DbGrid::columnCount() const { return int(d->columns.size()); }

// Unlike the setters, which ignore a bad index, at() throws std::out_of_range; a negative index
// becomes a huge size_t and throws as well.
const GridColumn& DbGrid::column(int index) const { return d->columns.at(size_t(index)); }

int DbGrid::columnIndex(const QString& nameOrField) const {
    // Names are tried over all columns before any field. If column 0 shows the field "CODE" and
    // column 1 is named "code", then "Code" gives 1.
    for (int c = 0; c < columnCount(); ++c)
        if (!d->columns[c].name.isEmpty() &&
            d->columns[c].name.compare(nameOrField, Qt::CaseInsensitive) == 0)
            return c;
    for (int c = 0; c < columnCount(); ++c)
        if (d->columns[c].field.compare(nameOrField, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void DbGrid::setColumnWidth(int index, int width) {
    if (index < 0 || index >= columnCount()) return;
    d->columns[index].width = std::max(0, width);
    // Both views hold the same columns and get the same width, whichever of them shows the column;
    // the fixed part then adapts its own width.
    d->main->setColumnWidth(index, std::max(0, width));
    d->fixed->setColumnWidth(index, std::max(0, width));
    d->updateFixedWidth();
}

void DbGrid::setColumnWidth(const QString& nameOrField, int width) {
    // An unknown name gives -1, which the other overload ignores.
    setColumnWidth(columnIndex(nameOrField), width);
}

QSize DbGrid::sizeHint() const {
    QSize size = QWidget::sizeHint();
    int width = 0;
    for (int c = 0; c < columnCount(); ++c)
        if (d->columns[c].visible) width += columnWidth(c);
    // Room for the visible columns, the frames and a vertical scroll bar. Columns of 80 and 120, a
    // frame of 1 and a bar of 17, with no fixed part, give 200 + 2 + 17 = 219. isHidden() is used
    // because isVisible() is also false as long as the window is not shown.
    width += 2 * d->main->frameWidth() + (!d->fixed->isHidden() ? 2 * d->fixed->frameWidth() : 0) +
             style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    size.setWidth(std::max(size.width(), width));
    return size;
}

int DbGrid::columnWidth(int index) const {
    if (index < 0 || index >= columnCount()) return 0;
    // Asks the view that shows the column, so the answer is the width on screen and not the one
    // stored in the column.
    return isFixedColumn(index) ? d->fixed->columnWidth(index) : d->main->columnWidth(index);
}

void DbGrid::setColumnVisible(int index, bool visible) {
    if (index < 0 || index >= columnCount()) return;
    d->columns[index].visible = visible;
    d->applyColumnLayout();
}

void DbGrid::setColumnReadOnly(int index, bool readOnly) {
    if (index < 0 || index >= columnCount()) return;
    d->columns[index].readOnly = readOnly;
    d->applyEditTriggers();
}

void DbGrid::setColumnCaption(int index, const QString& caption) {
    if (index < 0 || index >= columnCount()) return;
    d->columns[index].caption = caption;
    d->model->headersChanged();
}

void DbGrid::setBands(const std::vector<GridBand>& bands) {
    d->bands = bands;
    // Only the first band may be fixed; the flag is taken off the others whatever the caller
    // passed.
    for (size_t b = 1; b < d->bands.size(); ++b) d->bands[b].fixed = false;
    // Overrides an earlier setBandHeaderVisible(): to have bands without their header, call that
    // after this.
    d->bandHeaderVisible = !bands.empty();
    d->applyColumnLayout();
}

const std::vector<GridBand>& DbGrid::bands() const { return d->bands; }

void DbGrid::setBandCaption(int band, const QString& caption) {
    if (band < 0 || band >= int(d->bands.size())) return;
    d->bands[band].caption = caption;
    d->mainBands->update();
    d->fixedBands->update();
}

void DbGrid::setBandHeaderVisible(bool visible) {
    d->bandHeaderVisible = visible;
    d->applyColumnLayout();
}

// Without bands this is false even when the header was switched on.
bool DbGrid::bandHeaderVisible() const { return d->bandHeaderVisible && !d->bands.empty(); }

bool DbGrid::isFixedColumn(int index) const {
    return index >= 0 && index < columnCount() && d->fixedColumn(index);
}

void DbGrid::setReadOnly(bool readOnly) {
    d->readOnly = readOnly;
    d->applyEditTriggers();
}

bool DbGrid::isReadOnly() const { return d->readOnly; }

void DbGrid::setRowSelect(bool wholeRow) {
    d->rowSelect = wholeRow;
    d->applyEditTriggers();
    // Turning whole rows on while a single cell is selected makes followQuery() select the rest of
    // the current row.
    d->followQuery();
}

void DbGrid::setAllowInsert(bool allow) { d->allowInsert = allow; }
void DbGrid::setAllowDelete(bool allow) { d->allowDelete = allow; }
void DbGrid::setAllowAppend(bool allow) { d->allowAppend = allow; }

void DbGrid::setSortingEnabled(bool enabled) {
    d->sorting = enabled;
    if (!enabled) clearSort();
}

void DbGrid::setFilterEnabled(bool enabled) {
    d->filtering = enabled;
    if (!enabled) clearFilters();
    // The sort arrow and the filters are not shown together: it is hidden while filtering is on
    // and comes back when it is turned off, in whichever header holds the sorted column.
    if (d->sortColumn >= 0) {
        FilterHeader* h = isFixedColumn(d->sortColumn) ? d->fixedHeader : d->mainHeader;
        h->setSortIndicatorShown(!enabled);
    }
    d->model->headersChanged();
    d->mainHeader->viewport()->update();
    d->fixedHeader->viewport()->update();
}

void DbGrid::setRowColorHook(RowColorHook hook) {
    d->rowColor = std::move(hook);
    d->main->viewport()->update();
    d->fixed->viewport()->update();
}

void DbGrid::setKeyHook(KeyHook hook) { d->keyHook = std::move(hook); }

void DbGrid::setTabStop(bool stop) {
    // ClickFocus takes the grid out of the Tab order but still lets a click give it the keyboard.
    // The view and the grid, whose focus proxy it is, are set alike.
    d->main->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

int DbGrid::rowCount() const {
    // A window walking the rows shown sees them all: the rest of a long list's rowids are read
    // now (and arrive through rowsAppended) rather than at the next turn of the event loop.
    if (d->query && d->query->isOpen() && !d->query->allRowsLoaded()) d->query->recordCount();
    // Read after recordCount(), since that call may have made rows longer.
    return int(d->rows.size());
}

int DbGrid::queryRow(int row) const {
    return d->hasRow(row) ? d->rows[row] : -1;
}

int DbGrid::rowOfQueryRow(int queryRow) const {
    return queryRow >= 0 && queryRow < int(d->rowOf.size()) ? d->rowOf[queryRow] : -1;
}

int DbGrid::currentRow() const {
    pd::Query* q = d->query;
    if (!q || !q->isOpen()) return -1;
    // Also -1 when the query has a current row that the grid does not show.
    return rowOfQueryRow(q->currentRow());
}

void DbGrid::setCurrentRow(int row) {
    if (!d->hasRow(row)) return;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (d->rowSelect) flags |= QItemSelectionModel::Rows;
    const int column = std::max(0, d->firstVisibleColumn());
    // Goes by way of selectionMoved(), just as a click does: an open edit of the old row is
    // posted, and a refused post keeps that row. A caller that depends on the move should look at
    // currentRow() afterwards.
    d->main->selectionModel()->setCurrentIndex(d->model->index(row, column), flags);
}

QString DbGrid::displayText(int row, int columnIndex) const {
    if (!d->hasRow(row) || columnIndex < 0 || columnIndex >= columnCount()) return {};
    return d->textOf(d->rows[row], columnIndex);
}

QVariant DbGrid::value(int row, const QString& field) const {
    pd::Query* q = d->query;
    if (!q || !d->hasRow(row)) return {};
    // The field is looked up in the query, so it need not be a column of the grid. An unknown
    // field or row gives an invalid QVariant.
    const int f = q->fieldIndex(field);
    if (f < 0) return {};
    return q->valueAt(d->rows[row], f);
}

QTableView* DbGrid::view() const { return d->main; }
QTableView* DbGrid::fixedView() const { return d->fixed; }

void DbGrid::scrollToCurrent() {
    const int row = currentRow();
    if (row >= 0) d->main->scrollTo(d->model->index(row, std::max(0, d->firstVisibleColumn())));
}

}  // namespace pd::ui
