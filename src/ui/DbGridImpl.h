#pragma once
// The grid's inside, shared by its own files and by no one else:
//   DbGrid.cpp           the widget: binding, columns and bands, the current row both ways
//   DbGridCells.cpp      what each cell shows, and the model the two views read it through
//   DbGridHeaders.cpp    captions with the sort mark and filter button, band captions, how the
//                        fixed part and the rest lay out their columns
//   DbGridRows.cpp       the rows shown as the query's rows arrive, come and go
//   DbGridSortFilter.cpp header-click sorting and the filter drop-downs
//   DbGridEditing.cpp    editing in place, insertion, deletion and the grid's keys
//   DbGridExport.cpp     the .xlsx workbook of what the grid shows
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <vector>

#include "data/Query.h"
#include "ui/DbGrid.h"

namespace pd::ui {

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
    FilterHeader(DbGrid* grid, QWidget* parent);
    std::function<bool()> filtering;
    std::function<void(int, QPoint)> openFilter;

    QRect arrowRect(int logical) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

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
    void paintEvent(QPaintEvent*) override;

private:
    DbGrid* grid_;
    QTableView* view_;
};

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    DbGrid* grid_;
};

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

    // --- what the cells show (DbGridCells.cpp) ---
    int fieldIndexOf(int column) const {
        return column >= 0 && column < int(fieldOf.size()) ? fieldOf[column] : -1;
    }
    QString textOf(int queryRow, int column) const;
    bool flagOf(int queryRow, int column) const;
    QString editTextOf(int queryRow, int column) const;
    void resolveFields();

    // --- sorting and filtering (DbGridSortFilter.cpp) ---
    SortKey sortKeyOf(int queryRow, int column) const;
    static int compareKeys(const SortKey& a, const SortKey& b);
    // Texts with their runs of digits compared as numbers (see DbGridSortFilter.cpp).
    static int compareTexts(QStringView a, QStringView b);
    bool passesFilters(int queryRow, int exceptColumn = -1) const;
    void readColumnAhead(int column) const;
    void readFilterColumnsAhead(int exceptColumn) const;
    bool hasFilter() const;
    void computeRows();
    void showFilterPopup(int column, QPoint at);

    // --- the rows shown as the query's rows come and go (DbGridRows.cpp) ---
    bool hasRow(int row) const;
    void rebuildRowOf();
    void connectQuery();
    void rowInserted(int row);
    void rowsAppended(int first, int last);
    void rowRemoved(int row);
    void scrolledTo(int value);

    // --- the widget and the current row (DbGrid.cpp) ---
    void reset();
    void followQuery();
    void selectionMoved(const QModelIndex& current);
    int firstVisibleColumn() const;

    // --- layout of the two views (DbGridHeaders.cpp) ---
    bool fixedColumn(int c) const {
        return !bands.empty() && bands[0].fixed && columns[c].band == 0;
    }
    void applyColumnLayout();
    void updateFixedWidth();
    void applyEditTriggers();
    void setupView(QTableView* view, FilterHeader* header);

    // --- editing in place (DbGridEditing.cpp) ---
    bool cellEditable(int column) const;
    bool writeCell(int shownRow, int column, const QVariant& value, int role);
};

}  // namespace pd::ui
