// Header-click sorting and the filter drop-downs. Both reorder the grid's own view of the rows,
// never the query's; over a long list they read the rowids and only the columns they look at
// (the sort column, the filtered ones), not whole rows, so a sort of 200,000 jobs stays quick.
#include <QListWidget>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>

#include "ui/DbEdits.h"
#include "ui/DbGridImpl.h"
#include "ui/FieldText.h"
#include "ui/Interaction.h"

namespace pd::ui {

// Chooses which query rows the grid shows and in what order, and supplies the values its filter
// drop-downs offer. The public setters keep the sort column, order and filter texts in the shared
// Impl and call reset(); computeRows turns that state into the rows list, dropping rows through
// passesFilters and ordering the rest by keys from sortKeyOf, compared in compareKeys. Filters
// work on the displayed text, whereas sorting prefers the numeric value where there is one. A
// pending edit is posted before a sort or a changed filter takes effect.
SortKey DbGrid::Impl::sortKeyOf(int queryRow, int column) const {
    SortKey key;
    pd::Query* q = query;
    const int f = fieldIndexOf(column);
    if (!q || f < 0) return key;
    const QVariant v = q->valueAt(queryRow, f);
    if (v.isNull()) return key;
    const pd::FieldKind kind = q->fieldKind(f);
    const ColumnKind ck = columns[column].kind;
    // Money is compared as whole units, so no rounding enters the order. A value moneyOf cannot
    // read falls through to the field's own kind.
    if (kind == pd::FieldKind::Money || ck == ColumnKind::Mask || ck == ColumnKind::Money) {
        if (auto m = moneyOf(v)) {
            key.kind = 1;
            key.integer = m->units();
            return key;
        }
    }
    switch (kind) {
    case pd::FieldKind::Integer: case pd::FieldKind::Byte: case pd::FieldKind::AutoNumber:
    case pd::FieldKind::Flag: {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (ok) {
            key.kind = 1;
            key.integer = n;
            return key;
        }
        // A value that will not convert leaves the switch and is sorted by its displayed text
        // instead.
        break;
    }
    case pd::FieldKind::Double: {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (ok) {
            key.kind = 2;
            key.real = x;
            return key;
        }
        break;
    }
    default:
        break;
    }
    key.kind = 3;
    key.text = textOf(queryRow, column);
    return key;
}

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Texts as a clerk reads them: a run of digits is a number (serial number 2 before 10, card
// "A9" before "A10", a 12-digit serial after the shorter ones), the rest letter by letter
// without regard to case. Equal numbers with more leading zeros come later ("7" before "007").
int DbGrid::Impl::compareTexts(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    int zerosTie = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            const qsizetype startA = i, startB = j;
            while (i < a.size() && isAsciiDigit(a[i])) ++i;
            while (j < b.size() && isAsciiDigit(b[j])) ++j;
            qsizetype za = startA, zb = startB;
            while (za < i - 1 && a[za] == u'0') ++za;
            while (zb < j - 1 && b[zb] == u'0') ++zb;
            if (i - za != j - zb) return i - za < j - zb ? -1 : 1;
            const int c = a.sliced(za, i - za).compare(b.sliced(zb, j - zb));
            if (c != 0) return c < 0 ? -1 : 1;
            if (zerosTie == 0 && za - startA != zb - startB) zerosTie = za - startA < zb - startB ? -1 : 1;
            continue;
        }
        const char32_t ca = a[i].toCaseFolded().unicode(), cb = b[j].toCaseFolded().unicode();
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    return zerosTie;
}

int DbGrid::Impl::compareKeys(const SortKey& a, const SortKey& b) {
    if (a.kind == 0 || b.kind == 0) return (a.kind != 0) - (b.kind != 0);
    if (a.kind == 1 && b.kind == 1) return (a.integer > b.integer) - (a.integer < b.integer);
    if (a.kind <= 2 && b.kind <= 2) {
        const double x = a.kind == 1 ? double(a.integer) : a.real;
        const double y = b.kind == 1 ? double(b.integer) : b.real;
        return (x > y) - (x < y);
    }
    const QString ta = a.kind == 3 ? a.text : QString::number(a.kind == 1 ? double(a.integer) : a.real);
    const QString tb = b.kind == 3 ? b.text : QString::number(b.kind == 1 ? double(b.integer) : b.real);
    return compareTexts(ta, tb);
}

bool DbGrid::Impl::passesFilters(int queryRow, int exceptColumn) const {
    for (int c = 0; c < int(filters.size()); ++c) {
        // Filters add up: a row must match each one set. The whole text has to match, ignoring
        // case, so the filter "ab" accepts "AB" but not "abc". exceptColumn lets filterValues
        // leave out the column it lists; -1 leaves out none.
        if (c == exceptColumn || filters[c].isEmpty()) continue;
        if (textOf(queryRow, c).compare(filters[c], Qt::CaseInsensitive) != 0) return false;
    }
    return true;
}

void DbGrid::Impl::readColumnAhead(int column) const {
    const int f = fieldIndexOf(column);
    // A column without a query field has index -1 and nothing to read ahead.
    if (query && query->isOpen() && f >= 0) query->readColumnAhead(f);
}

void DbGrid::Impl::readFilterColumnsAhead(int exceptColumn) const {
    for (int c = 0; c < int(filters.size()); ++c)
        if (c != exceptColumn && !filters[c].isEmpty()) readColumnAhead(c);
}

bool DbGrid::Impl::hasFilter() const {
    return std::any_of(filters.begin(), filters.end(), [](const QString& f) { return !f.isEmpty(); });
}

void DbGrid::Impl::computeRows() {
    // Rows arriving while they are counted here are counted here.
    const QScopedValueRollback<bool> counting(computingRows, true);
    rows.clear();
    pd::Query* q = query;
    const bool filtered = hasFilter();
    const bool sorted = sortColumn >= 0 && sortColumn < int(columns.size());
    // The rows known so far, unless a sort or filter must see them all: a long list reads
    // the rest of its rowids while the first screen is shown (rowsAppended).
    const int count = !q || !q->isOpen() ? 0 : filtered || sorted ? q->recordCount() : q->loadedRowCount();
    rows.reserve(count);
    // A long list reads the rowids and the columns the pass looks at, not every row.
    if (filtered) readFilterColumnsAhead(-1);
    if (sortColumn >= 0 && sortColumn < int(columns.size()) && count > 0)
        readColumnAhead(sortColumn);
    for (int r = 0; r < count; ++r)
        if (!filtered || passesFilters(r)) rows.push_back(r);
    if (sortColumn >= 0 && sortColumn < int(columns.size()) && !rows.empty()) {
        // Keys are indexed by query row, not by place in rows, because the sort moves the places.
        // With rows {2, 5} and count 6, only keys[2] and keys[5] are filled.
        std::vector<SortKey> keys(count);
        for (int r : rows) keys[r] = sortKeyOf(r, sortColumn);
        const bool descending = sortOrder == Qt::DescendingOrder;
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const int c = compareKeys(keys[a], keys[b]);
            // Descending turns the comparison round instead of reversing the result, so equal rows
            // keep the query's order in both directions.
            return descending ? c > 0 : c < 0;
        });
    }
    // rowOf is the inverse of rows and has to be rebuilt whenever rows changes.
    rebuildRowOf();
}

void DbGrid::Impl::showFilterPopup(int column, QPoint at) {
    auto* list = new QListWidget(self);
    list->setWindowFlags(Qt::Popup);
    // The popup deletes itself once closed, so nothing keeps a pointer to it.
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->setObjectName(QStringLiteral("filterPopup"));
    list->addItem(allFilterText());
    list->addItems(self->filterValues(column));
    const QString active = filters[column];
    for (int i = 0; i < list->count(); ++i)
        if (!active.isEmpty() && list->item(i)->text().compare(active, Qt::CaseInsensitive) == 0)
            list->setCurrentRow(i);
    auto choose = [this, list, column](QListWidgetItem* item) {
        // The text is taken before close(), since closing schedules the list and its items for
        // deletion. If one choice fires both signals below, the second call finds the filter
        // already set and returns early.
        const QString value = item->text();
        list->close();
        guard([&] { self->setColumnFilter(column, value); });
    };
    QObject::connect(list, &QListWidget::itemClicked, self, choose);
    QObject::connect(list, &QListWidget::itemActivated, self, choose);
    // At least 160 wide and at most 320 high: 5 entries give 124, 15 would give 324 and are cut to
    // 320, with the rest reached by scrolling.
    list->resize(std::max(160, main->columnWidth(column)), std::min(320, 24 + list->count() * 20));
    list->move(at);
    list->show();
}

namespace {
void postPendingEdit(pd::Query* q) {
    // Reordering the rows leaves the row being edited: its edit is posted first.
    if (q && (q->state() == pd::Query::State::Edit || q->state() == pd::Query::State::Insert)) {
        flushEditors(*q);
        q->post();
    }
}
}  // namespace

void DbGrid::sortByColumn(int index, Qt::SortOrder order) {
    if (index < 0 || index >= columnCount()) return;
    // Done before the sort state changes, so the edit is posted while the rows still stand in
    // their old order.
    postPendingEdit(d->query);
    d->sortColumn = index;
    d->sortOrder = order;
    d->reset();
    for (FilterHeader* h : {d->mainHeader, d->fixedHeader}) {
        // Only the header whose view holds the column may show Qt's indicator, and with filtering
        // on neither does, because FilterHeader paints its own mark. Both are repainted so that
        // the old mark goes away.
        const bool here = h == d->fixedHeader ? isFixedColumn(index) : !isFixedColumn(index);
        h->setSortIndicatorShown(here && !d->filtering);
        if (here) h->setSortIndicator(index, order);
        h->viewport()->update();
    }
    emit sortChanged(index, order);
}

void DbGrid::clearSort() {
    // Nothing sorted means no reset and no signal. After a real clear, listeners get column -1.
    if (d->sortColumn < 0) return;
    d->sortColumn = -1;
    d->mainHeader->setSortIndicatorShown(false);
    d->fixedHeader->setSortIndicatorShown(false);
    d->reset();
    emit sortChanged(-1, Qt::AscendingOrder);
}

int DbGrid::sortColumn() const { return d->sortColumn; }
Qt::SortOrder DbGrid::sortOrder() const { return d->sortOrder; }

QString DbGrid::allFilterText() { return QStringLiteral("(全部)"); }

QStringList DbGrid::filterValues(int index) const {
    QStringList values;
    pd::Query* q = d->query;
    if (index < 0 || index >= columnCount() || !q || !q->isOpen()) return values;
    QSet<QString> seen;
    d->readFilterColumnsAhead(index);
    d->readColumnAhead(index);
    const int count = q->recordCount();
    for (int r = 0; r < count; ++r) {
        // This column's own filter is ignored while the others apply, so the list still offers the
        // values one could switch to.
        if (!d->passesFilters(r, index)) continue;
        const QString text = d->textOf(r, index);
        // An empty value is not offered: choosing it would clear the filter instead.
        if (text.isEmpty() || seen.contains(text.toCaseFolded())) continue;
        // Spellings that differ only in case count as one, as they do in passesFilters: "Red"
        // followed by "RED" lists just "Red", the first one met.
        seen.insert(text.toCaseFolded());
        values << text;
    }
    std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return values;
}

void DbGrid::setColumnFilter(int index, const QString& value) {
    if (index < 0 || index >= columnCount()) return;
    // The "all" entry is stored as an empty string, which means no filter everywhere else here.
    const QString filter = value == allFilterText() ? QString() : value;
    if (d->filters[index] == filter) return;
    postPendingEdit(d->query);
    d->filters[index] = filter;
    d->reset();
    // Repainted because the button's colour depends on whether its column has a filter.
    d->mainHeader->viewport()->update();
    d->fixedHeader->viewport()->update();
    emit filterChanged();
}

QString DbGrid::columnFilter(int index) const {
    // An index out of range gives the same empty string as an unfiltered column, so paintSection
    // can ask without checking.
    return index >= 0 && index < columnCount() ? d->filters[index] : QString();
}

void DbGrid::clearFilters() {
    if (!d->hasFilter()) return;
    std::fill(d->filters.begin(), d->filters.end(), QString());
    d->reset();
    emit filterChanged();
}

}  // namespace pd::ui
