#pragma once
// A dataset on the connection: SQL text in the Jet dialect (translated for SQLite with one money
// unit, see engine/SqlTranslate.h), named parameters (":_name", matched without regard to case;
// an unknown or unbound parameter is an error), a cursor over the rows as the statement gave
// them when it opened, fields read by name, and editing of the current row written back for a
// single-table SELECT.
//
// Lists read only what is shown. A list over one table longer than a screenful keeps the
// rowids of its rows in the statement's order (the first thousands read when it opens, the rest
// a few milliseconds at a time while the event loop turns, or at once when needed) and reads the
// rows themselves a window at a time as the grid or a walk looks at them (record count, locate,
// the current row, edit, post, delete and the detail link behave as for a list read whole). On
// the file, a list with a closing Order By counts its rows when its length is asked for, and
// reads the rowids of its last rows from its end (the last row at once, however long the list):
// the count and both readers see the file as it was when the list opened. A row another desk
// deleted after the open is dropped from the list when it would be read; a refresh reads the
// rowids again. Statements whose rows are not a table's own (joins, groups, computed columns)
// are read whole when they open.
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "data/DbError.h"
#include "data/FieldKind.h"
#include "data/Money.h"

namespace pd {

class Database;

// A row written back (post, deleteRow) that is no longer as the dataset read it: another desk
// changed or deleted it (and SQLite may have given its row id to a new row). Nothing was
// written; the edit is still in place. "该记录已被其它收银台修改或删除,请刷新后再试".
class RowChanged : public DbError {
public:
    RowChanged();
};

class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Query(Database& db, const QString& name, QObject* parent = nullptr);
    ~Query() override;

    Database& database() const;
    QString name() const;

    // --- SQL text ---
    void setSql(const QString& sql);       // replaces the text (closes the query first)
    void clearSql();
    void addSql(const QString& line);      // adds a line (Delphi's SQL.Add)
    QString sql() const;

    // --- parameters (":_bBatchCode" is bound as "_bBatchCode" or ":_bBatchCode") ---
    // A parameter named after a money column, or meeting one in the statement (compared with,
    // added to, stored in one), takes bindMoney (or bindNull) only; every other bind of it is
    // refused with DbError. How a date or a date-time is bound decides how it meets a date or
    // date-time column: a moment meeting a date column counts as its date, a date meeting a
    // date-time column as the first moment of its day.
    void bindText(const QString& name, const QString& value);
    void bindInt(const QString& name, qint64 value);
    void bindDouble(const QString& name, double value);
    void bindMoney(const QString& name, Money value);
    void bindFlag(const QString& name, bool value);
    void bindDate(const QString& name, const QDate& value);
    void bindDateTime(const QString& name, const QDateTime& value);
    void bindNull(const QString& name);
    QStringList parameterNames() const;    // as spelled in the SQL, without ':'

    // Opens a statement of the caller's over exactly the rows `list` holds, with the list's
    // parameters: "%1" in `sql` stands for them ("(<list's statement>) As ListRows"). The list
    // need not be open.
    void openOverRowsOf(const Query& list, const QString& sql);

    // The engine's plan for the first statement (and, for a list over one table, for reading its
    // rowids): one line per step, "SCAN BusinessMainBAK", "SEARCH ... USING INDEX ...". For tests.
    QStringList queryPlan();

    // --- opening ---
    void open();                 // runs the SELECT (reading its rows, or their rowids)
    void close();                // abandons an unposted edit
    bool isOpen() const;
    State state() const;
    void execSql();              // statements that return no rows (several, separated by ';')
    int rowsAffected() const;
    void refresh();              // reopen with the same SQL and parameters, keeping the row if it can

    // --- cursor ---
    bool isEmpty() const;
    int recordCount() const;     // every row (a long list counts them, or reads every rowid)
    int currentRow() const;      // -1 when empty or closed
    void setCurrentRow(int row); // moves (posting a pending edit first)
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;            // past the last row after next(), or empty
    bool bof() const;
    // Moves to the first row whose field equals value (text without regard to case).
    bool locate(const QString& field, const QVariant& value);

    // --- fields ---
    int fieldCount() const;
    QString fieldName(int column) const;
    FieldKind fieldKind(int column) const;
    int fieldIndex(const QString& field) const;  // without regard to case, -1 when unknown
    // The declared width of a text column ("TEXT(12)" -> 12); 0 when none is declared.
    int fieldSize(int column) const;
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }

    // Of the current row (an empty column reads as "", 0 or false). Unknown field: DbError.
    // A column the statement computes from amounts is a money column (fieldKind Money).
    QString text(const QString& field) const;     // numbers shortest ("0", "12.5"), dates yyyy-MM-dd
    qint64 integer(const QString& field) const;
    double real(const QString& field) const;
    Money money(const QString& field) const;
    bool flag(const QString& field) const;
    QDate date(const QString& field) const;
    QDateTime dateTime(const QString& field) const;
    QVariant value(const QString& field) const;   // null QVariant for an empty column
    bool isNull(const QString& field) const;

    // Of any row, for grids and reports (no cursor movement).
    QVariant valueAt(int row, int column) const;
    QString textAt(int row, int column) const;
    // Reorders the rows in memory by one column (text without regard to case, empty values
    // first), keeping the current row; emits layoutReset. A long list reads only the rowids and
    // that column.
    void sort(int column, bool ascending = true);
    // Reads one column of every row at once, so that a pass over all rows of a long list that
    // looks at that column only (a grid's sort or filter) does not read every row.
    void readColumnAhead(int column);

    // How a list over one table is read: the first `wholeRows` rows as the statement runs;
    // past them, the rowids of all rows and the rows `windowRows` at a time, at most
    // `cachedRows` kept. Negative `wholeRows`: every list is read whole. Takes effect at the
    // next open.
    struct Windowing {
        int wholeRows = 64;
        int windowRows = 128;
        int cachedRows = 4096;
    };
    void setWindowing(const Windowing& windowing);
    Windowing windowing() const;
    bool isWindowed() const;     // open with its rows read a window at a time
    // The rows known so far: a long list reads the rest of its rowids a few milliseconds at a
    // time while the event loop turns (rowsAppended says when), or at once when a sort, a
    // locate or a write needs them; the record count, a walk to the end and the last row make
    // every row known (counted) at once. A grid paints what is known.
    int loadedRowCount() const;
    bool allRowsLoaded() const;  // every rowid read

    // --- editing the current row ---
    bool canModify() const;      // a single-table SELECT whose rows can be written back
    void edit();
    void insert();               // a new row at the current position
    void append();               // a new row at the end
    // Writes the edit back to the table (then the row reloads); RowChanged, with the edit kept,
    // when the stored row is no longer as read.
    void post();
    void cancel();
    // Deletes the current row from the table; RowChanged, the row kept, when the stored row is
    // no longer as read.
    void deleteRow();
    void setText(const QString& field, const QString& value);
    void setInt(const QString& field, qint64 value);
    void setDouble(const QString& field, double value);
    void setMoney(const QString& field, Money value);
    void setFlag(const QString& field, bool value);
    void setDate(const QString& field, const QDate& value);
    void setDateTime(const QString& field, const QDateTime& value);
    void setNull(const QString& field);
    void setValue(const QString& field, const QVariant& value);  // converts to the field's kind

    // Called before a row is posted (the item window's ServiceBeforePost) and after.
    std::function<void(Query&)> beforePost;
    std::function<void(Query&)> afterPost;
    // Called inside the transaction that writes the current row back (after beforePost, before
    // the row's own statement, the edit buffer holding the new values) or deletes it: what the
    // hook writes (the audit trail) stands or falls with the row. That transaction is begun
    // here unless the caller's is open already.
    std::function<void(Query&)> whilePosting;
    std::function<void(Query&)> whileDeleting;

    // --- data-aware controls ---
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // --- master and detail: this query's parameter "bBatchCode" follows the master's current
    // row's bBatchCode; the query reopens whenever the master moves, opens or closes (while the
    // master's controls are disabled, once when they are enabled again).
    void setMaster(Query* master, const QString& masterField = QStringLiteral("bBatchCode"));

signals:
    void opened();
    void closed();
    void layoutReset();                 // rows replaced (opened, closed, refreshed, sorted)
    void currentRowChanged(int row);
    void rowValuesChanged(int row);     // edit buffer changed, posted, or cancelled
    void rowInserted(int row);
    void rowsAppended(int first, int last);  // the rest of a long list's rows, now known
    void rowRemoved(int row);
    void stateChanged(pd::Query::State state);

private:
    friend class ListSums;  // sums a list's rows within its own reading of the file
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace pd
