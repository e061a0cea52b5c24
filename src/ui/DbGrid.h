#pragma once
// The data-aware grid: a table over the rows of a pd::Query, following its current row both ways
// (choosing a row moves the query; the query moving moves the selection). Columns are defined in
// code. Optional: a fixed left band that does not scroll sideways, band captions above the column
// captions, header-click sorting, case-insensitive filter drop-downs in the headers, editing in
// place (an edit is posted when the row is left), insertion and deletion through the grid, a
// painting hook for row colours and export of what it shows to an .xlsx workbook.
//
// No widget per row: one model over Query::valueAt/textAt, so 200,000 rows stay responsive.
// Sorting and filtering reorder the grid's own view of the rows, never the query's rows.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QTableView;
class QHeaderView;

namespace pd {
class Query;
}

namespace pd::ui {

enum class ColumnKind {
    Text,      // the field's text
    Number,    // the field's text ("12.5"), right-aligned unless told otherwise
    Mask,      // money with the mask "￥0.00" ("￥35.00", "-￥3.50")
    Money,     // money with the edit format "￥,0.00;-￥,0.00" ("￥1,234.50")
    Check,     // a check box showing a flag; its text is "True" / "False"
    Memo,      // long text (shown on one line)
    Date,      // "yyyy-MM-dd"
    Time,      // hours and minutes "hh:nn" (a time text as stored, or a date-time's time)
    DateTime,  // "yyyy-MM-dd hh:nn:ss"
    PickList,  // text chosen from fixed items when edited in place
};

struct GridColumn {
    QString name;         // the control's name, e.g. "dxDBGBusinessSecTempbMemo" (may be empty)
    QString caption;
    QString field;        // the query's field (looked up without regard to case)
    ColumnKind kind = ColumnKind::Text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
    bool readOnly = true;
    bool upperCase = false;  // typed letters become capitals when edited in place
    int maxLength = 0;       // 0: no limit when edited in place
    int width = 0;           // pixels; 0 leaves the default
    int wholeDigits = 0;     // the column is never narrower than this many digits need
    int band = 0;            // index into the grid's bands (when it has bands)
    QStringList pickItems;   // PickList items

    // Short builders: GridColumn::text("流水号", "bBatchCode").centred()
    static GridColumn make(const QString& caption, const QString& field,
                           ColumnKind kind = ColumnKind::Text);
    GridColumn& centred();
    GridColumn& right();
    GridColumn& editable(bool yes = true);
    GridColumn& hidden();
    GridColumn& inBand(int bandIndex);
    GridColumn& named(const QString& controlName);
    GridColumn& withWidth(int pixels);
    // Wide enough for a 12-digit serial number of a dated scheme ("260317100012"), whatever the
    // width asked for and the font.
    GridColumn& serialNumber();
    GridColumn& upper();
    GridColumn& items(const QStringList& list);
};

struct GridBand {
    QString caption;
    bool fixed = false;  // only the first band may be fixed: it stays at the left
};

class GridModel;
class BandHeader;
class FilterHeader;

class DbGrid : public QWidget {
    Q_OBJECT
public:
    // Background of a row: `row` is the row as shown (0 = first row on screen, the index the
    // alternating colours count by); read its values with grid.value(row, field). An invalid
    // QColor gives the default colour.
    using RowColorHook = std::function<QColor(const DbGrid& grid, int row)>;
    // Sees each key press of the grid first; returning true consumes it.
    using KeyHook = std::function<bool(QKeyEvent&)>;

    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    // --- binding ---
    void setQuery(pd::Query* query);  // nullptr unbinds
    pd::Query* query() const;
    void setKeyField(const QString& field);
    QString keyField() const;

    // --- columns and bands ---
    int addColumn(const GridColumn& column);        // returns its index
    void setColumns(const std::vector<GridColumn>& columns);
    int columnCount() const;
    const GridColumn& column(int index) const;
    int columnIndex(const QString& nameOrField) const;  // by control name, else by field; -1
    void setColumnWidth(int index, int width);
    void setColumnWidth(const QString& nameOrField, int width);
    int columnWidth(int index) const;
    void setColumnVisible(int index, bool visible);
    void setColumnReadOnly(int index, bool readOnly);
    void setColumnCaption(int index, const QString& caption);

    // Bands: the columns' `band` index refers to these. A first band marked fixed holds the
    // columns that do not scroll sideways.
    void setBands(const std::vector<GridBand>& bands);
    const std::vector<GridBand>& bands() const;
    void setBandCaption(int band, const QString& caption);
    void setBandHeaderVisible(bool visible);  // the row of band captions above the captions
    bool bandHeaderVisible() const;
    bool isFixedColumn(int index) const;

    // --- behaviour ---
    void setReadOnly(bool readOnly);          // no editing in place at all
    bool isReadOnly() const;
    void setRowSelect(bool wholeRow);         // whole-row selection (default true)
    void setAllowInsert(bool allow);          // Insert key inserts a row (default false)
    void setAllowDelete(bool allow);          // Ctrl+Delete deletes after a question (false)
    // Down on the last row appends a new row (default false); not again from a row being inserted.
    void setAllowAppend(bool allow);
    void setSortingEnabled(bool enabled);     // header clicks sort (default false)
    void setFilterEnabled(bool enabled);      // filter drop-downs in the headers (default false)
    void setRowColorHook(RowColorHook hook);  // default: alternatingRowColor
    void setKeyHook(KeyHook hook);
    // Whether Tab stops in the grid (default true); without a tab stop a click still focuses it.
    void setTabStop(bool stop);

    // --- sorting and filtering (by what the grid shows) ---
    void sortByColumn(int index, Qt::SortOrder order = Qt::AscendingOrder);
    void clearSort();
    int sortColumn() const;                   // -1: the query's own order
    Qt::SortOrder sortOrder() const;
    // The text offered first in a filter drop-down; choosing it clears that column's filter.
    static QString allFilterText();           // "(全部)"
    // Distinct displayed values of a column among the rows the other filters let through,
    // without regard to case, sorted, empty ones left out; the drop-down offers "(全部)" and these.
    QStringList filterValues(int index) const;
    // Shows only rows whose displayed value equals `value` without regard to case. An empty
    // value or "(全部)" clears the column's filter.
    void setColumnFilter(int index, const QString& value);
    QString columnFilter(int index) const;
    void clearFilters();

    // --- what is shown ---
    int rowCount() const;                              // rows shown
    int queryRow(int row) const;                       // the query's row shown at `row`
    int rowOfQueryRow(int queryRow) const;             // -1 when filtered out
    int currentRow() const;                            // the row shown selected, -1 if none
    void setCurrentRow(int row);                       // moves the query there
    QString displayText(int row, int columnIndex) const;
    QVariant value(int row, const QString& field) const;  // of the row shown at `row`

    // --- insertion and deletion through the grid ---
    void insertRow();                  // inserts at the current row (Insert key)
    // Asks "删除记录吗?" through Interaction; deletes the current row on Yes. True if deleted.
    bool deleteCurrentRow();
    static QString deleteQuestion();   // "删除记录吗?"

    // --- workbook ---
    // Writes what the grid shows to an .xlsx file: a row of band captions (when the band header
    // is visible and the grid has bands), a row of column captions, then one row per record in the
    // grid's current order and filter (visible columns only). Each cell holds what its column
    // holds: money a number under the column's "￥" format (shown to the fen, as in the grid),
    // numbers numbers, dates and times dates and times, everything else (codes "0123", names,
    // flags "True") the text the grid shows.
    // False (and `error` set) when the file cannot be written; never throws.
    bool exportToXlsx(const QString& path, QString* error = nullptr) const;

    // As wide as the visible columns (and the scroll bar), so a window sized to its contents
    // shows every column.
    QSize sizeHint() const override;

    // --- the views (for tests, focus and fine tuning) ---
    QTableView* view() const;          // the scrolling part (all columns when there is no band)
    QTableView* fixedView() const;     // the fixed left part (hidden when nothing is fixed)
    void scrollToCurrent();

signals:
    void doubleClicked(int row);            // the row shown
    void currentRowChanged(int row);        // the row shown, -1 if none
    // After the key hook let the key pass; arrives not accepted: a slot that calls
    // event->accept() consumes the key.
    void keyPressed(QKeyEvent* event);
    void sortChanged(int column, Qt::SortOrder order);
    // A click on a column's caption (not on its filter button), sorting or not.
    void headerClicked(int column);
    void filterChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GridModel;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The workbook export of the member and item windows: the first band takes `firstBandCaption`
// (the window's caption) and the band row is shown while the grid writes the file; a failure
// shows "无法保存 " + path + ",请查文件是否被打开" (information box). Then the desktop is asked to
// open the file (Interaction::openUrl) whenever it exists — after a failed write that is the copy
// already there, typically the one open in the spreadsheet program. A written workbook that no
// program opens is told with notOpenedMessage (information box). True when written.
bool exportWorkbookAndOpen(DbGrid& grid, const QString& path, const QString& firstBandCaption,
                           QWidget* parent = nullptr);
// "工作簿已保存到:" the file's full path, and that no spreadsheet program opened it.
QString notOpenedMessage(const QString& path);

}  // namespace pd::ui
