#include "ui/DbGrid.h"

#include <xlsxwriter.h>

#include <QScopedValueRollback>
#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>
#include <algorithm>

#include "data/Query.h"
#include "data/Clock.h"
#include "ui/Colors.h"
#include "ui/DbEdits.h"
#include "ui/FieldText.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::ui {

// ---------------------------------------------------------------- GridColumn builders

GridColumn GridColumn::make(const QString& caption, const QString& field, ColumnKind kind) {
    GridColumn c;
    c.caption = caption;
    c.field = field;
    c.kind = kind;
    if (kind == ColumnKind::Number) c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (kind == ColumnKind::Check) c.alignment = Qt::AlignCenter;
    return c;
}
GridColumn& GridColumn::centred() { alignment = Qt::AlignCenter; return *this; }
GridColumn& GridColumn::right() { alignment = Qt::AlignRight | Qt::AlignVCenter; return *this; }
GridColumn& GridColumn::editable(bool yes) { readOnly = !yes; return *this; }
GridColumn& GridColumn::hidden() { visible = false; return *this; }
GridColumn& GridColumn::inBand(int bandIndex) { band = bandIndex; return *this; }
GridColumn& GridColumn::named(const QString& controlName) { name = controlName; return *this; }
GridColumn& GridColumn::withWidth(int pixels) { width = pixels; return *this; }
GridColumn& GridColumn::upper() { upperCase = true; return *this; }
GridColumn& GridColumn::items(const QStringList& list) { pickItems = list; return *this; }

// ---------------------------------------------------------------- pieces

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(DbGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void beginInsert(int row) { beginInsertRows({}, row, row); }
    void endInsert() { endInsertRows(); }
    void beginAppend(int first, int last) { beginInsertRows({}, first, last); }
    void endAppend() { endInsertRows(); }
    void beginRemove(int row) { beginRemoveRows({}, row, row); }
    void endRemove() { endRemoveRows(); }
    void rowChanged(int row) {
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    void headersChanged() {
        if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

private:
    DbGrid* grid_;
};

// The header of one of the two views: captions, the sort arrow, and the filter drop-down button
// at the right end of each section when filtering is on.
class FilterHeader : public QHeaderView {
public:
    FilterHeader(DbGrid* grid, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent), grid_(grid) {
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
    }
    std::function<bool()> filtering;
    std::function<void(int, QPoint)> openFilter;

    QRect arrowRect(int logical) const {
        const int x = sectionViewportPosition(logical);
        const int w = sectionSize(logical);
        const int side = std::min(16, height() - 4);
        return QRect(x + w - side - 3, (height() - side) / 2, side, side);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        QHeaderView::paintSection(painter, rect, logical);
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
    void mousePressEvent(QMouseEvent* event) override {
        if (filtering && filtering() && event->button() == Qt::LeftButton) {
            const int logical = logicalIndexAt(event->position().toPoint());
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
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (filtering && filtering()) {
            const int logical = logicalIndexAt(event->position().toPoint());
            if (logical >= 0 && arrowRect(logical).contains(event->position().toPoint())) {
                event->accept();
                return;
            }
        }
        QHeaderView::mouseReleaseEvent(event);
    }

private:
    DbGrid* grid_;
};

// Band captions above the column captions of one view.
class BandHeader : public QWidget {
public:
    BandHeader(DbGrid* grid, QTableView* view, QWidget* parent)
        : QWidget(parent), grid_(grid), view_(view) {}
    QSize sizeHint() const override { return QSize(100, view_->horizontalHeader()->sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QHeaderView* header = view_->horizontalHeader();
        const int offset = view_->viewport()->mapTo(view_, QPoint(0, 0)).x() +
                           view_->mapTo(parentWidget(), QPoint(0, 0)).x() -
                           mapTo(parentWidget(), QPoint(0, 0)).x();
        const auto& bands = grid_->bands();
        for (int b = 0; b < int(bands.size()); ++b) {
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

private:
    DbGrid* grid_;
    QTableView* view_;
};

// The in-place date editor: an empty date stays empty (shown blank) until a date is typed or
// chosen; typing a digit into it starts from today's date on the program's clock.
class GridDateEditor : public QDateEdit {
public:
    static QDate emptyDate() { return QDate(1752, 9, 14); }  // the earliest QDateEdit takes
    explicit GridDateEditor(QWidget* parent) : QDateEdit(parent) {
        setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        setCalendarPopup(true);
        setMinimumDate(emptyDate());
        setSpecialValueText(QStringLiteral(" "));
        setDate(emptyDate());
    }
    QString text() const {
        return date() == emptyDate() ? QString() : date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    void setText(const QString& text) {
        const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        setDate(d.isValid() ? d : emptyDate());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
            lineEdit()->selectedText() == lineEdit()->text()) {
            setDate(emptyDate());
            event->accept();
            return;
        }
        if (date() == emptyDate() && !event->text().isEmpty() && event->text().at(0).isDigit())
            setDate(pd::clock::today());
        QDateEdit::keyPressEvent(event);
    }
};

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const GridColumn& c = grid_->column(index.column());
        switch (c.kind) {
        case ColumnKind::Date:
            return new GridDateEditor(parent);
        case ColumnKind::PickList: {
            auto* combo = new QComboBox(parent);
            combo->addItems(c.pickItems);
            return combo;
        }
        default: {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            if (c.maxLength > 0) edit->setMaxLength(c.maxLength);
            if (c.upperCase) UpperCaseFilter::install(edit);
            edit->setAlignment(c.alignment);
            return edit;
        }
        }
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* date = dynamic_cast<GridDateEditor*>(editor)) {
            date->setText(text);
        } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // Merely passing through a cell changes nothing: a value longer than the editor takes,
        // or not among the drop-down's items, is kept as stored.
        QString text;
        if (auto* date = dynamic_cast<GridDateEditor*>(editor)) {
            text = date->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() < 0) return;
            text = combo->currentText();
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (!line->isModified()) return;
            text = line->text();
        }
        // Unchanged text leaves the row as it is (no edit state for merely passing through).
        if (text == index.data(Qt::EditRole).toString()) return;
        model->setData(index, text, Qt::EditRole);
    }

private:
    DbGrid* grid_;
};

// ---------------------------------------------------------------- Impl

struct SortKey {
    int kind = 0;  // 0 empty, 1 integer, 2 double, 3 text
    qint64 integer = 0;
    double real = 0;
    QString text;
};

struct DbGrid::Impl {
    DbGrid* self;
    QPointer<pd::Query> query;
    std::vector<QMetaObject::Connection> connections;
    QString keyField;
    std::vector<GridColumn> columns;
    std::vector<int> fieldOf;     // per column: the query's field index, -1
    std::vector<QString> filters; // per column
    std::vector<GridBand> bands;
    bool bandHeaderVisible = false;
    std::vector<int> rows;        // shown row -> query row
    std::vector<int> rowOf;       // query row -> shown row, -1

    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    bool readOnly = false;
    bool rowSelect = true;
    bool allowInsert = false;
    bool allowDelete = false;
    bool allowAppend = false;
    bool insertedUntouched = false;  // the row being inserted has had no value written yet
    bool sorting = false;
    bool filtering = false;
    RowColorHook rowColor;
    KeyHook keyHook;
    bool syncing = false;
    bool computingRows = false;

    GridModel* model = nullptr;
    QTableView* main = nullptr;
    QTableView* fixed = nullptr;
    FilterHeader* mainHeader = nullptr;
    FilterHeader* fixedHeader = nullptr;
    BandHeader* mainBands = nullptr;
    BandHeader* fixedBands = nullptr;

    // --- reading ---
    int fieldIndexOf(int column) const {
        return column >= 0 && column < int(fieldOf.size()) ? fieldOf[column] : -1;
    }

    QString textOf(int queryRow, int column) const {
        pd::Query* q = query;
        const int f = fieldIndexOf(column);
        if (!q || f < 0 || queryRow < 0 || queryRow >= q->loadedRowCount()) return {};
        const GridColumn& c = columns[column];
        switch (c.kind) {
        case ColumnKind::Mask:
        case ColumnKind::Money: {
            const QVariant v = q->valueAt(queryRow, f);
            if (v.isNull()) return {};
            auto amount = moneyOf(v);
            if (!amount) return q->textAt(queryRow, f);
            return c.kind == ColumnKind::Mask ? amount->toMask() : amount->toCurrency();
        }
        case ColumnKind::Check:
            return flagOf(queryRow, column) ? QStringLiteral("True") : QStringLiteral("False");
        case ColumnKind::Memo: {
            QString t = q->textAt(queryRow, f);
            t.replace(QLatin1String("\r\n"), QLatin1String(" "));
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return t;
        }
        case ColumnKind::Date: {
            const QVariant v = q->valueAt(queryRow, f);
            if (v.isNull()) return {};
            if (v.metaType().id() == QMetaType::QDate)
                return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
            if (v.metaType().id() == QMetaType::QDateTime)
                return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
            return q->textAt(queryRow, f).left(10);
        }
        case ColumnKind::Time: {
            const QVariant v = q->valueAt(queryRow, f);
            if (v.isNull()) return {};
            if (v.metaType().id() == QMetaType::QDateTime)
                return v.toDateTime().time().toString(QStringLiteral("HH:mm"));
            if (v.metaType().id() == QMetaType::QTime)
                return v.toTime().toString(QStringLiteral("HH:mm"));
            const QString t = q->textAt(queryRow, f);
            // A date-time text "yyyy-MM-dd hh:nn:ss" shows its hours and minutes.
            if (t.size() >= 16 && t[10] == QLatin1Char(' ')) return t.mid(11, 5);
            return t;
        }
        case ColumnKind::DateTime: {
            const QVariant v = q->valueAt(queryRow, f);
            if (v.isNull()) return {};
            if (v.metaType().id() == QMetaType::QDateTime)
                return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return q->textAt(queryRow, f);
        }
        default:
            return q->textAt(queryRow, f);
        }
    }

    bool flagOf(int queryRow, int column) const {
        pd::Query* q = query;
        const int f = fieldIndexOf(column);
        if (!q || f < 0) return false;
        const QVariant v = q->valueAt(queryRow, f);
        if (v.isNull()) return false;
        if (v.metaType().id() == QMetaType::QString) {
            const QString t = v.toString().trimmed();
            return t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
        return v.toBool();
    }

    QString editTextOf(int queryRow, int column) const {
        pd::Query* q = query;
        const int f = fieldIndexOf(column);
        if (!q || f < 0) return {};
        switch (columns[column].kind) {
        case ColumnKind::Mask:
        case ColumnKind::Money:
        case ColumnKind::Number:
            return q->textAt(queryRow, f);  // the plain number, "12.5"
        case ColumnKind::Memo:
            return q->textAt(queryRow, f);
        default:
            return textOf(queryRow, column);
        }
    }

    SortKey sortKeyOf(int queryRow, int column) const {
        SortKey key;
        pd::Query* q = query;
        const int f = fieldIndexOf(column);
        if (!q || f < 0) return key;
        const QVariant v = q->valueAt(queryRow, f);
        if (v.isNull()) return key;
        const pd::FieldKind kind = q->fieldKind(f);
        const ColumnKind ck = columns[column].kind;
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

    static int compareKeys(const SortKey& a, const SortKey& b) {
        if (a.kind == 0 || b.kind == 0) return (a.kind != 0) - (b.kind != 0);
        if (a.kind == 1 && b.kind == 1) return (a.integer > b.integer) - (a.integer < b.integer);
        if (a.kind <= 2 && b.kind <= 2) {
            const double x = a.kind == 1 ? double(a.integer) : a.real;
            const double y = b.kind == 1 ? double(b.integer) : b.real;
            return (x > y) - (x < y);
        }
        const QString ta = a.kind == 3 ? a.text : QString::number(a.kind == 1 ? double(a.integer) : a.real);
        const QString tb = b.kind == 3 ? b.text : QString::number(b.kind == 1 ? double(b.integer) : b.real);
        return ta.compare(tb, Qt::CaseInsensitive);
    }

    // --- rows shown ---
    bool passesFilters(int queryRow, int exceptColumn = -1) const {
        for (int c = 0; c < int(filters.size()); ++c) {
            if (c == exceptColumn || filters[c].isEmpty()) continue;
            if (textOf(queryRow, c).compare(filters[c], Qt::CaseInsensitive) != 0) return false;
        }
        return true;
    }

    // A row shown, or one of the rest of a long list (read now): the rows a paint asks for
    // are always known, so painting never waits for the rest.
    bool hasRow(int row) const {
        if (row < 0) return false;
        if (row >= int(rows.size()) && query && query->isOpen() && !query->allRowsLoaded())
            query->recordCount();
        return row < int(rows.size());
    }

    void readColumnAhead(int column) const {
        const int f = fieldIndexOf(column);
        if (query && query->isOpen() && f >= 0) query->readColumnAhead(f);
    }

    void readFilterColumnsAhead(int exceptColumn) const {
        for (int c = 0; c < int(filters.size()); ++c)
            if (c != exceptColumn && !filters[c].isEmpty()) readColumnAhead(c);
    }

    bool hasFilter() const {
        return std::any_of(filters.begin(), filters.end(), [](const QString& f) { return !f.isEmpty(); });
    }

    void rebuildRowOf() {
        const int count = query ? std::max(0, query->loadedRowCount()) : 0;
        rowOf.assign(count, -1);
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i] >= 0 && rows[i] < count) rowOf[rows[i]] = i;
    }

    void computeRows() {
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
            std::vector<SortKey> keys(count);
            for (int r : rows) keys[r] = sortKeyOf(r, sortColumn);
            const bool descending = sortOrder == Qt::DescendingOrder;
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                const int c = compareKeys(keys[a], keys[b]);
                return descending ? c > 0 : c < 0;
            });
        }
        rebuildRowOf();
    }

    void resolveFields() {
        fieldOf.assign(columns.size(), -1);
        pd::Query* q = query;
        if (!q || !q->isOpen()) return;
        for (int c = 0; c < int(columns.size()); ++c) fieldOf[c] = q->fieldIndex(columns[c].field);
    }

    void reset() {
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

    // --- the current row ---
    void followQuery() {
        pd::Query* q = query;
        const int qr = q && q->isOpen() ? q->currentRow() : -1;
        const int shown = qr >= 0 && qr < int(rowOf.size()) ? rowOf[qr] : -1;
        QItemSelectionModel* sel = main->selectionModel();
        syncing = true;
        if (shown < 0) {
            sel->clearSelection();
            sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        } else {
            int column = sel->currentIndex().isValid() ? sel->currentIndex().column() : firstVisibleColumn();
            if (column < 0) column = 0;
            const QModelIndex index = model->index(shown, column);
            if (sel->currentIndex() != index || !sel->isRowSelected(shown, {})) {
                QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
                if (rowSelect) flags |= QItemSelectionModel::Rows;
                sel->setCurrentIndex(index, flags);
            }
            main->scrollTo(model->index(shown, std::max(0, firstVisibleColumn())));
        }
        syncing = false;
        emit self->currentRowChanged(shown);
    }

    void selectionMoved(const QModelIndex& current) {
        if (syncing) return;
        pd::Query* q = query;
        if (!q || !current.isValid() || current.row() >= int(rows.size())) return;
        const int qr = rows[current.row()];
        if (q->currentRow() != qr) {
            // Leaving a row posts its edit, with what the window's editors still hold; a refused
            // post (or a half-typed amount) keeps the row and the selection.
            guard([&] {
                if (q->state() == pd::Query::State::Edit || q->state() == pd::Query::State::Insert)
                    flushEditors(*q);
                q->setCurrentRow(qr);
            });
            if (q->currentRow() != qr) {
                followQuery();
                return;
            }
        }
        emit self->currentRowChanged(current.row());
    }

    int firstVisibleColumn() const {
        for (int c = 0; c < int(columns.size()); ++c)
            if (columns[c].visible) return c;
        return -1;
    }

    // --- layout of the two views ---
    bool fixedColumn(int c) const {
        return !bands.empty() && bands[0].fixed && columns[c].band == 0;
    }

    void applyColumnLayout() {
        bool anyFixed = false;
        for (int c = 0; c < int(columns.size()); ++c) {
            const bool fixedHere = fixedColumn(c);
            const bool visible = columns[c].visible;
            main->setColumnHidden(c, !visible || fixedHere);
            fixed->setColumnHidden(c, !visible || !fixedHere);
            if (visible && fixedHere) anyFixed = true;
            if (columns[c].width > 0) {
                main->setColumnWidth(c, columns[c].width);
                fixed->setColumnWidth(c, columns[c].width);
            }
        }
        fixed->setVisible(anyFixed);
        const bool showBands = bandHeaderVisible && !bands.empty();
        mainBands->setVisible(showBands);
        fixedBands->setVisible(showBands && anyFixed);
        updateFixedWidth();
        applyEditTriggers();
    }

    void updateFixedWidth() {
        int width = 0;
        for (int c = 0; c < int(columns.size()); ++c)
            if (!fixed->isColumnHidden(c)) width += fixed->columnWidth(c);
        width += 2 * fixed->frameWidth();
        fixed->setFixedWidth(width);
        fixedBands->setFixedWidth(width);
        mainBands->update();
        fixedBands->update();
    }

    void applyEditTriggers() {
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

    bool cellEditable(int column) const {
        pd::Query* q = query;
        return !readOnly && column >= 0 && column < int(columns.size()) && !columns[column].readOnly &&
               q && q->isOpen() && q->canModify() && fieldIndexOf(column) >= 0;
    }

    bool writeCell(int shownRow, int column, const QVariant& value, int role) {
        pd::Query* q = query;
        if (!q || shownRow < 0 || shownRow >= int(rows.size()) || !cellEditable(column)) return false;
        const int qr = rows[shownRow];
        bool ok = false;
        guard([&] {
            if (q->currentRow() != qr) q->setCurrentRow(qr);
            if (q->currentRow() != qr) return;
            if (q->state() == pd::Query::State::Browse) q->edit();
            const QString& field = columns[column].field;
            if (role == Qt::CheckStateRole)
                q->setFlag(field, value.toInt() == Qt::Checked);
            else
                writeFieldText(*q, field, value.toString());
            ok = true;
        });
        model->rowChanged(shownRow);
        return ok;
    }

    // --- the query's signals ---
    void connectQuery() {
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

    void rowInserted(int row) {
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

    void rowsAppended(int first, int last) {
        if (computingRows) return;
        if (hasFilter() || (sortColumn >= 0 && sortColumn < int(columns.size()))) {
            reset();
            return;
        }
        model->beginAppend(int(rows.size()), int(rows.size()) + last - first);
        for (int r = first; r <= last; ++r) rows.push_back(r);
        rebuildRowOf();
        model->endAppend();
        main->doItemsLayout();
        fixed->doItemsLayout();
    }

    void rowRemoved(int row) {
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

    void setupView(QTableView* view, FilterHeader* header) {
        view->setModel(model);
        view->setHorizontalHeader(header);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setItemDelegate(new GridDelegate(self));
        view->setWordWrap(false);
        // Tab leaves the grid for the next control, as in the shop's other grids; the arrows
        // move between rows and cells.
        view->setTabKeyNavigation(false);
        view->setTextElideMode(Qt::ElideRight);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        header->setSortIndicatorShown(false);
        header->filtering = [this] { return filtering; };
        header->openFilter = [this](int column, QPoint at) { showFilterPopup(column, at); };
        QObject::connect(header, &QHeaderView::sectionClicked, self, [this](int column) {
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
            if (size > 0 && !view->isColumnHidden(column) && other->columnWidth(column) != size)
                other->setColumnWidth(column, size);
            updateFixedWidth();
        });
        QObject::connect(view, &QAbstractItemView::doubleClicked, self, [this](const QModelIndex& index) {
            guard([&] { emit self->doubleClicked(index.row()); });
        });
        view->installEventFilter(self);
    }

    void showFilterPopup(int column, QPoint at) {
        auto* list = new QListWidget(self);
        list->setWindowFlags(Qt::Popup);
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->setObjectName(QStringLiteral("filterPopup"));
        list->addItem(allFilterText());
        list->addItems(self->filterValues(column));
        const QString active = filters[column];
        for (int i = 0; i < list->count(); ++i)
            if (!active.isEmpty() && list->item(i)->text().compare(active, Qt::CaseInsensitive) == 0)
                list->setCurrentRow(i);
        auto choose = [this, list, column](QListWidgetItem* item) {
            const QString value = item->text();
            list->close();
            guard([&] { self->setColumnFilter(column, value); });
        };
        QObject::connect(list, &QListWidget::itemClicked, self, choose);
        QObject::connect(list, &QListWidget::itemActivated, self, choose);
        list->resize(std::max(160, main->columnWidth(column)), std::min(320, 24 + list->count() * 20));
        list->move(at);
        list->show();
    }
};

// ---------------------------------------------------------------- the model

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(grid_->d->rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(grid_->d->columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    const auto& d = *grid_->d;
    if (!index.isValid() || index.row() >= int(d.rows.size())) return {};
    const int qr = d.rows[index.row()];
    const GridColumn& c = d.columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        if (c.kind == ColumnKind::Check) return {};
        return d.textOf(qr, index.column());
    case Qt::EditRole:
        return d.editTextOf(qr, index.column());
    case Qt::CheckStateRole:
        if (c.kind != ColumnKind::Check) return {};
        return d.flagOf(qr, index.column()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    case Qt::BackgroundRole: {
        QColor colour;
        if (d.rowColor) colour = d.rowColor(*grid_, index.row());
        if (!colour.isValid()) colour = alternatingRowColor(index.row());
        return colour;
    }
    case Qt::ToolTipRole:
        if (c.kind == ColumnKind::Memo) return d.textOf(qr, index.column());
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const auto& d = *grid_->d;
    if (orientation != Qt::Horizontal || section < 0 || section >= int(d.columns.size())) return {};
    if (role == Qt::DisplayRole) {
        QString caption = d.columns[section].caption;
        if (d.filtering) caption += QStringLiteral("    ");  // room for the drop-down button
        return caption;
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const auto& d = *grid_->d;
    if (d.cellEditable(index.column())) {
        if (d.columns[index.column()].kind == ColumnKind::Check) f |= Qt::ItemIsUserCheckable;
        else f |= Qt::ItemIsEditable;
    }
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole) return false;
    return grid_->d->writeCell(index.row(), index.column(), value, role);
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
    d->fixed->setSelectionModel(d->main->selectionModel());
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
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    // The two parts scroll up and down together.
    // Scrolled to the end of a long list whose rowids are still arriving: the rest now, and,
    // once the scroll bar is done with this move, on to the new end.
    connect(d->main->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar* bar = d->main->verticalScrollBar();
        pd::Query* q = d->query;
        if (value == 0 || value != bar->maximum() || !q || !q->isOpen() || q->allRowsLoaded()) return;
        q->recordCount();  // the rows arrive through rowsAppended
        QTableView* view = d->main;
        QTimer::singleShot(0, view, [view] { view->scrollToBottom(); });
    });
    connect(d->main->verticalScrollBar(), &QScrollBar::valueChanged, d->fixed->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(d->fixed->verticalScrollBar(), &QScrollBar::valueChanged, d->main->verticalScrollBar(),
            &QScrollBar::setValue);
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
    for (auto& c : d->connections) disconnect(c);
    // The views ask the model while they go; they must go before the grid's state does.
    delete d->main;
    delete d->fixed;
    delete d->mainBands;
    delete d->fixedBands;
    d->main = d->fixed = nullptr;
}

void DbGrid::setQuery(pd::Query* query) {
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
    d->sortColumn = -1;
    d->resolveFields();
    d->computeRows();
    d->model->endReset();
    d->applyColumnLayout();
    d->followQuery();
}

int DbGrid::columnCount() const { return int(d->columns.size()); }

const GridColumn& DbGrid::column(int index) const { return d->columns.at(size_t(index)); }

int DbGrid::columnIndex(const QString& nameOrField) const {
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
    d->main->setColumnWidth(index, std::max(0, width));
    d->fixed->setColumnWidth(index, std::max(0, width));
    d->updateFixedWidth();
}

void DbGrid::setColumnWidth(const QString& nameOrField, int width) {
    setColumnWidth(columnIndex(nameOrField), width);
}

int DbGrid::columnWidth(int index) const {
    if (index < 0 || index >= columnCount()) return 0;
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
    for (size_t b = 1; b < d->bands.size(); ++b) d->bands[b].fixed = false;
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
    d->main->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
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
    postPendingEdit(d->query);
    d->sortColumn = index;
    d->sortOrder = order;
    d->reset();
    for (FilterHeader* h : {d->mainHeader, d->fixedHeader}) {
        const bool here = h == d->fixedHeader ? isFixedColumn(index) : !isFixedColumn(index);
        h->setSortIndicatorShown(here && !d->filtering);
        if (here) h->setSortIndicator(index, order);
        h->viewport()->update();
    }
    emit sortChanged(index, order);
}

void DbGrid::clearSort() {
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
        if (!d->passesFilters(r, index)) continue;
        const QString text = d->textOf(r, index);
        // An empty value is not offered: choosing it would clear the filter instead.
        if (text.isEmpty() || seen.contains(text.toCaseFolded())) continue;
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
    const QString filter = value == allFilterText() ? QString() : value;
    if (d->filters[index] == filter) return;
    postPendingEdit(d->query);
    d->filters[index] = filter;
    d->reset();
    d->mainHeader->viewport()->update();
    d->fixedHeader->viewport()->update();
    emit filterChanged();
}

QString DbGrid::columnFilter(int index) const {
    return index >= 0 && index < columnCount() ? d->filters[index] : QString();
}

void DbGrid::clearFilters() {
    if (!d->hasFilter()) return;
    std::fill(d->filters.begin(), d->filters.end(), QString());
    d->reset();
    emit filterChanged();
}

int DbGrid::rowCount() const {
    // A window walking the rows shown sees them all: the rest of a long list's rowids are read
    // now (and arrive through rowsAppended) rather than at the next turn of the event loop.
    if (d->query && d->query->isOpen() && !d->query->allRowsLoaded()) d->query->recordCount();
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
    return rowOfQueryRow(q->currentRow());
}

void DbGrid::setCurrentRow(int row) {
    if (!d->hasRow(row)) return;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (d->rowSelect) flags |= QItemSelectionModel::Rows;
    const int column = std::max(0, d->firstVisibleColumn());
    d->main->selectionModel()->setCurrentIndex(d->model->index(row, column), flags);
}

QString DbGrid::displayText(int row, int columnIndex) const {
    if (!d->hasRow(row) || columnIndex < 0 || columnIndex >= columnCount()) return {};
    return d->textOf(d->rows[row], columnIndex);
}

QVariant DbGrid::value(int row, const QString& field) const {
    pd::Query* q = d->query;
    if (!q || !d->hasRow(row)) return {};
    const int f = q->fieldIndex(field);
    if (f < 0) return {};
    return q->valueAt(d->rows[row], f);
}

void DbGrid::insertRow() {
    pd::Query* q = d->query;
    if (!q || !q->isOpen() || !q->canModify()) return;
    guard([&] { q->insert(); });
}

QString DbGrid::deleteQuestion() { return QStringLiteral("删除记录吗?"); }

bool DbGrid::deleteCurrentRow() {
    pd::Query* q = d->query;
    if (!q || !q->isOpen() || !q->canModify() || q->currentRow() < 0) return false;
    if (!Interaction::instance().ask(MsgKind::Confirmation, deleteQuestion(), this)) return false;
    bool deleted = false;
    guard([&] {
        q->deleteRow();
        deleted = true;
    });
    return deleted;
}

bool DbGrid::exportToXlsx(const QString& path, QString* error) const {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    try {
        std::vector<int> shown;
        for (int c = 0; c < columnCount(); ++c)
            if (d->columns[c].visible) shown.push_back(c);
        // The fixed band's columns come first on screen, as in the file.
        std::stable_partition(shown.begin(), shown.end(), [this](int c) { return isFixedColumn(c); });

        // A folder that does not exist is told here rather than by the library on stderr.
        if (!QFileInfo(path).absoluteDir().exists())
            return fail(QStringLiteral("无法保存 %1: 文件夹不存在").arg(path));
        const QByteArray file = QFile::encodeName(path);
        const bool large = rowCount() > 20000;
        lxw_workbook_options options{};
        options.constant_memory = large ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* workbook = workbook_new_opt(file.constData(), &options);
        if (!workbook) return fail(QStringLiteral("无法创建文件 %1").arg(path));
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        lxw_format* bold = workbook_add_format(workbook);
        format_set_bold(bold);
        lxw_format* centred = workbook_add_format(workbook);
        format_set_bold(centred);
        format_set_align(centred, LXW_ALIGN_CENTER);
        if (!sheet) {
            workbook_close(workbook);
            return fail(QStringLiteral("无法创建工作表"));
        }
        for (int i = 0; i < int(shown.size()); ++i) {
            const int pixels = columnWidth(shown[i]);
            worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), std::max(6.0, pixels / 7.0), nullptr);
        }
        lxw_row_t out = 0;
        if (bandHeaderVisible()) {
            int i = 0;
            while (i < int(shown.size())) {
                const int band = d->columns[shown[i]].band;
                int j = i;
                while (j + 1 < int(shown.size()) && d->columns[shown[j + 1]].band == band) ++j;
                const QByteArray caption =
                    band >= 0 && band < int(d->bands.size()) ? d->bands[band].caption.toUtf8() : QByteArray();
                if (j > i && !large)
                    worksheet_merge_range(sheet, out, lxw_col_t(i), out, lxw_col_t(j), caption.constData(), centred);
                else
                    worksheet_write_string(sheet, out, lxw_col_t(i), caption.constData(), centred);
                i = j + 1;
            }
            ++out;
        }
        for (int i = 0; i < int(shown.size()); ++i)
            worksheet_write_string(sheet, out, lxw_col_t(i), d->columns[shown[i]].caption.toUtf8().constData(), bold);
        ++out;
        for (int r = 0; r < rowCount(); ++r, ++out) {
            for (int i = 0; i < int(shown.size()); ++i) {
                const QString text = displayText(r, shown[i]);
                if (text.isEmpty()) continue;
                worksheet_write_string(sheet, out, lxw_col_t(i), text.toUtf8().constData(), nullptr);
            }
        }
        const lxw_error result = workbook_close(workbook);
        if (result != LXW_NO_ERROR)
            return fail(QStringLiteral("无法保存 %1: %2").arg(path, QString::fromUtf8(lxw_strerror(result))));
        return true;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    } catch (...) {
        return fail(QStringLiteral("无法保存 %1").arg(path));
    }
}

QTableView* DbGrid::view() const { return d->main; }
QTableView* DbGrid::fixedView() const { return d->fixed; }

void DbGrid::scrollToCurrent() {
    const int row = currentRow();
    if (row >= 0) d->main->scrollTo(d->model->index(row, std::max(0, d->firstVisibleColumn())));
}

bool DbGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == d->main || watched == d->fixed)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (d->keyHook) {
            bool consumed = true;
            guard([&] { consumed = d->keyHook(*key); });
            if (consumed) return true;
        }
        key->setAccepted(false);
        guard([&] { emit keyPressed(key); });
        if (key->isAccepted()) return true;  // the window took it
        key->setAccepted(true);
        if (d->allowInsert && key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            insertRow();
            return true;
        }
        if (d->allowDelete && key->key() == Qt::Key_Delete &&
            key->modifiers() == Qt::ControlModifier) {
            deleteCurrentRow();
            return true;
        }
        pd::Query* q = d->query;
        if (d->allowAppend && key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier &&
            q && q->isOpen() && q->canModify() && q->state() != pd::Query::State::Insert &&
            (rowCount() == 0 || currentRow() == rowCount() - 1)) {
            guard([&] {
                if (q->state() == pd::Query::State::Edit) flushEditors(*q);
                q->append();
            });
            return true;
        }
        // Up from a new row nothing was typed into drops it, as a data-aware grid does, instead
        // of storing an empty row.
        if ((d->allowAppend || d->allowInsert) && key->key() == Qt::Key_Up &&
            key->modifiers() == Qt::NoModifier && q && q->state() == pd::Query::State::Insert &&
            d->insertedUntouched) {
            const int shown = currentRow();
            guard([&] {
                flushEditors(*q);
                if (!d->insertedUntouched) return;  // an editor of the window held a value
                q->cancel();
                if (shown > 0) setCurrentRow(shown - 1);
            });
            return true;
        }
        if (key->key() == Qt::Key_Escape && q &&
            (q->state() == pd::Query::State::Edit || q->state() == pd::Query::State::Insert)) {
            guard([&] { q->cancel(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool exportWorkbookAndOpen(DbGrid& grid, const QString& path, const QString& firstBandCaption,
                           QWidget* parent) {
    const bool hadBandRow = grid.bandHeaderVisible();
    QString oldCaption;
    const bool hasBands = !grid.bands().empty();
    if (hasBands) {
        oldCaption = grid.bands().front().caption;
        grid.setBandCaption(0, firstBandCaption);
        grid.setBandHeaderVisible(true);
    }
    QString why;
    const bool written = grid.exportToXlsx(path, &why);
    if (hasBands) {
        grid.setBandHeaderVisible(hadBandRow);
        grid.setBandCaption(0, oldCaption);
    }
    if (!written)
        Interaction::instance().information(
            QStringLiteral("无法保存 ") + path + QStringLiteral(",请查文件是否被打开"), parent);
    if (QFile::exists(path)) Interaction::instance().openUrl(QUrl::fromLocalFile(path));
    return written;
}

}  // namespace pd::ui
