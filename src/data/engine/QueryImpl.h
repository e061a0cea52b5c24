#pragma once
// The inside of a Query, shared by its pieces: binding parameters (QueryBinding.cpp), reading
// rows (QueryRows.cpp) and a long list's rowids (QueryKeys.cpp), fields by name (QueryFields.cpp),
// writing a row back (QueryEditing.cpp), the master/detail link (QueryDetail.cpp) and the cursor
// and opening (Query.cpp).
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/Database.h"
#include "data/Query.h"
#include "data/engine/Columns.h"
#include "data/engine/DatabaseImpl.h"
#include "data/engine/Dialect.h"
#include "data/engine/RowStore.h"
#include "data/engine/SqlLexer.h"
#include "data/engine/SqlTranslate.h"

namespace pd {

namespace engine {

inline constexpr uint32_t kPendingRow = std::numeric_limits<uint32_t>::max();

inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString shortestNumber(double r);
QString quoteName(const QString& name);
QString paramKey(QString name);
std::optional<QDate> parseDate(const QString& s);
std::optional<QDateTime> parseDateTime(const QString& s);
qint64 wholeOf(double r);
inline bool isTextKind(FieldKind k) {
    return k == FieldKind::Text || k == FieldKind::Memo || k == FieldKind::TimeText;
}

inline constexpr uint32_t kNoSlot = std::numeric_limits<uint32_t>::max();
inline constexpr uint32_t kGoneSlot = kNoSlot - 1;  // deleted since the open: dropped when seen

// One column of every row of a list read by itself (for sorting, filters and locate).
struct PinnedColumn {
    RowStore values;          // one row per stored row of the list, one column
    std::vector<char> has;    // whether the row's value was read
};

}  // namespace engine

struct Query::Impl {
    using Val = engine::Val;
    using Column = engine::Column;

    Query* q;
    Database& db;
    QString name;
    QString sql;
    bool namesValid = false;
    QStringList names;  // parameter names as spelled
    std::shared_ptr<Database::Impl::TextParams> resolved;  // names bound so far, resolved
    bool statementsValid = false;
    QStringList statements;  // the text split into its statements
    const QStringList& statementTexts() {
        if (!statementsValid) {
            statements = db.d->statementsOf(sql);
            statementsValid = true;
        }
        return statements;
    }

    struct Param {
        QString spelled;
        Val value;
        sql::BindKind kind = sql::BindKind::Unbound;
    };
    QHash<QString, Param> params;  // bound parameters by lower-case name
    // The parameters that meet an amount in the text as it stands (read at the first bind).
    bool moneyParamsRead = false;
    std::optional<QSet<QString>> moneyParams;

    bool open = false;
    State state = State::Inactive;
    // The open statement's columns: the description the dialect keeps for it, shared (a lookup
    // that runs all day does not copy its twenty columns at every open).
    struct Columns {
        std::shared_ptr<const engine::Description> described;
        size_t size() const { return described ? described->columns.size() : 0; }
        bool empty() const { return size() == 0; }
        const Column& operator[](size_t i) const { return described->columns[i]; }
        std::vector<Column>::const_iterator begin() const { return all().begin(); }
        std::vector<Column>::const_iterator end() const { return all().end(); }
        const std::vector<Column>& all() const {
            static const std::vector<Column> none;
            return described ? described->columns : none;
        }
        int indexOf(const QString& field) const { return described ? described->indexOf(field) : -1; }
        void clear() { described.reset(); }
    };
    Columns columns;
    // A whole list: every row in `store`, a stored row is a row of the store. A list read a
    // window at a time (`lazy`): a stored row is a key, `store` holds the rows read lately.
    mutable engine::RowStore store;
    std::vector<uint32_t> order;      // visible row -> stored row (kPendingRow for a new row)
    bool lazy = false;
    Query::Windowing windowing;
    std::vector<int64_t> keys;              // lazy: stored row -> rowid
    mutable std::vector<uint32_t> slotOf;    // lazy: stored row -> row of `store`, or kNoSlot / kGoneSlot
    mutable std::vector<uint32_t> slotKey;  // lazy: row of `store` -> stored row
    mutable bool purgeQueued = false;
    mutable bool anyGone = false;
    mutable std::map<int, engine::PinnedColumn> pinned;  // lazy: by column
    std::shared_ptr<const sql::Translation> openedAs;  // the statement the list was read with
    // lazy: the rowids still being read, a slice at a time between turns of the event loop, and
    // how many of the rows read so far were not yet announced (rowsAppended).
    std::unique_ptr<engine::Cursor> keyReader;
    // lazy, on the file, a list with a closing order: its rows counted before every rowid is
    // read (the record count, a scroll to the end), and the rowids of its last rows read from
    // the end (`tail`, the last row's first) by the same order reversed. Both readers and the
    // count run while the first reader's statement is still open, so they all read the file as
    // it was when the list opened, whatever another desk writes meanwhile.
    bool counted = false;
    uint32_t total = 0;                     // counted: the rows of the list
    std::vector<int64_t> tail;              // the rowids of rows total-1, total-2, ...
    bool tailUsable = false;
    std::unique_ptr<engine::Cursor> tailReader;
    QString countSql, tailSql;              // empty: the list cannot be read from its end
    // On a server: the rowids read at the opening, which the reader of all of them passes over.
    QSet<int64_t> keysRead;
    int unannounced = 0;
    int keyGeneration = 0;  // a slice scheduled for an earlier reader finds nothing to do
    QString rereadSql;  // one row of the table by its rowid, in the list's columns
    int cur = -1;
    bool eof = true;
    bool bof = true;
    int rowsAffected = 0;
    // The last write's count when it is not known yet (sent later on a server): counted when
    // someone asks, so that a write nobody counts does not wait for the server.
    std::optional<int64_t> affectedTicket;
    bool hasRowid = false;
    QString table;  // the table the rows are written back to

    std::vector<Val> buf;       // edit buffer of the current row
    std::vector<char> changed;  // columns set in the buffer

    int disabled = 0;
    QPointer<Query> master;
    QString masterField;
    std::vector<QPointer<Query>> details;
    // While the master's controls are disabled its details stay where they are (a loop over
    // the archive does not reopen the lines at every row); they follow once when re-enabled.
    bool detailsPending = false;

    Impl(Query* query, Database& database, const QString& n) : q(query), db(database), name(n) {}

    Database::Impl& dbi() const { return *db.d; }
    // The connection's translations, made on first use.
    engine::Dialect& dialect() const {
        if (!db.d->dialect) db.d->dialect = std::make_shared<engine::Dialect>();
        return *db.d->dialect;
    }

    // --- errors ---
    [[noreturn]] void fail(const QString& what) const {
        throw DbError(QStringLiteral("%1: %2").arg(name, what));
    }
    void requireOpen() const {
        if (!open) fail(QStringLiteral("the query is not open"));
    }
    int requireField(const QString& field) const {
        requireOpen();
        const int column = columns.indexOf(field);
        if (column < 0) fail(QStringLiteral("field \"%1\" not found").arg(field));
        return column;
    }

    // --- signals, held back while the controls are disabled ---
    void emitLayoutReset() { if (!disabled) emit q->layoutReset(); }
    void emitCurrentRow() { if (!disabled) emit q->currentRowChanged(cur); }
    void emitRowValues(int row) { if (!disabled) emit q->rowValuesChanged(row); }
    void emitRowInserted(int row) { if (!disabled) emit q->rowInserted(row); }
    void emitRowRemoved(int row) { if (!disabled) emit q->rowRemoved(row); }
    void setState(State s) {
        if (state == s) return;
        state = s;
        emit q->stateChanged(s);
    }

    // --- parameters (QueryBinding.cpp) ---
    const QStringList& parameterNames();
    void bind(const QString& paramName, Val value, sql::BindKind kind);
    sql::ParamKinds boundKinds() const;
    void bindAll(engine::Cursor* s);
    // The SQLite form of one statement of the query's text, as its parameters are bound.
    std::shared_ptr<const sql::Translation> translated(const QString& statement);

    // --- rows (QueryFields.cpp) ---
    int rowCount() const { return int(order.size()); }
    bool editing() const { return state == State::Edit || state == State::Insert; }
    Val valAt(int row, int col) const;
    Val current(int col) const { return valAt(cur, col); }
    void readRow(engine::Cursor* s, uint32_t slot) const;
    void describeColumns(engine::Cursor* s, const std::shared_ptr<const sql::Translation>& t);
    void load();
    // The statements that read a long list's rowids in its order, count its rows and read its
    // rowids from its end (empty when it cannot be read so: a server, a list without an order).
    struct KeyStatements {
        QString keys, count, tail;
    };
    KeyStatements keyStatements(const sql::Translation& t) const;
    void readKeys();
    // Reads rowids until the statement is done, `maxRows` more are read, or `maxNs` have
    // passed (0: no limit); true when every rowid is read.
    bool stepKeys(size_t maxRows, qint64 maxNs);
    void continueKeys();
    void nextKeySlice(int turnsFirst = 0);
    void finishKeys();   // reads the rest of the rowids now
    void announce();     // rowsAppended for the rows not yet announced
    // Knows how many rows the list has: counted (the rowids of the rows between read when they
    // are looked at), or every rowid read when the list cannot be counted so.
    void countKeys(bool announcing = true);
    // The rowid of a stored row known (read from the start or from the end).
    void ensureKey(uint32_t phys) const;
    void readTail(uint32_t downTo);
    void joinTail();
    void dropTail();
    void dropUnreadRows();  // the rows whose rowids no reader gave: gone from the list
    void appendRows(uint32_t from, uint32_t to);
    void abandonKeys();  // lets the statement go, keeping the rowids read
    void forgetRows();
    // The stored rows known: the rowids read so far, or the count once it is known.
    uint32_t knownRows() const {
        return counted ? std::max(total, uint32_t(keys.size())) : uint32_t(keys.size());
    }
    uint32_t storedRows() const { return lazy ? knownRows() : store.rows(); }
    // A list read by windows: the rowid of a stored row whose rowid is known.
    int64_t keyOf(uint32_t phys) const {
        return phys < keys.size() ? keys[phys] : tail[size_t(total - 1 - phys)];
    }
    int64_t rowidOf(uint32_t phys) const { return lazy ? keyOf(phys) : store.rowid(phys); }
    // The value of a stored row already read (column of the store, the rowid being column 0).
    Val storedVal(uint32_t phys, int storeCol) const;
    // A stored row for a row just inserted into the table.
    uint32_t addStoredRow(int64_t rowid);
    void setStored(uint32_t phys, int col, const Val& v);
    bool rereadStored(uint32_t phys);
    // --- a list read a window at a time ---
    void readWindow(int row) const;
    uint32_t cachedRows() const {
        return uint32_t(std::max({1, windowing.cachedRows, windowing.windowRows}));
    }
    uint32_t takeSlot(uint32_t phys) const;
    void dropCache() const;
    // Drops the rows found deleted, moving the current row and `*row` with the rows around them.
    void purgeGone(int* row = nullptr);
    void queuePurge() const;
    // Reads the rows around `row` (dropping those deleted meanwhile, `row` following): after it
    // `row` is a row that is read, or rowCount() when none is left from there on.
    void settle(int& row);
    // Reads one column of every row by itself (for sorting, filters and locate).
    void pinColumn(int col) const;

    // --- values by kind (QueryFields.cpp) ---
    QString textOf(const Val& v, const Column& c) const;
    qint64 integerOf(const Val& v, const Column& c) const;
    double realOf(const Val& v, const Column& c) const;
    Money moneyOf(const Val& v, const Column& c) const;
    bool flagOf(const Val& v) const;
    static bool isEmptyVal(const Val& v, const Column& c);
    QVariant variantOf(const Val& v, const Column& c) const;
    bool matches(const Val& v, const Column& c, const QVariant& want) const;
    static int compareVals(const Val& a, const Val& b);

    // --- editing (QueryEditing.cpp) ---
    void beginEdit();
    void requireModifiable() const;
    void autoEdit();
    void put(int col, Val v);
    bool reread(uint32_t slot, int64_t rowid);
    // The write-back's check that a stored row is still as read: the condition over every
    // column, parameters from `firstParam` on, and their binding.
    QString stillAsReadCondition(int firstParam) const;
    void bindAsRead(engine::Cursor* s, uint32_t phys, int firstParam) const;
    static void bindVal(engine::Cursor* s, int i, const Val& v) { s->bind(i, v); }
    Val fromText(const QString& s, const Column& c) const;
    // A customer's or item's search key, made again when its name or telephone is written
    // (SearchKeys.h): set into the edit buffer when the list holds the key's column, else
    // returned as a column to add to the row's statement.
    std::optional<std::pair<QString, Val>> keepSearchKey(bool inserting);

    // --- master and detail (QueryDetail.cpp) ---
    void notifyDetails();
    void followMaster();
};

}  // namespace pd
