#include "data/ListSums.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "data/Database.h"
#include "data/Query.h"
#include "data/engine/QueryImpl.h"
#include "data/engine/SqlLexer.h"

namespace pd {

struct ListSums::Impl {
    ListSums* self;
    Database& db;
    // Over the list's rows: each row's amounts (stepped through), and their aggregate.
    Query rowsQuery;
    Query totalQuery;
    int amounts = 0;
    std::unique_ptr<engine::Cursor> walker;
    engine::RowStore row;
    qint64 rows = 0;
    std::vector<Money> sums;
    bool done = false;
    std::optional<DbError> failure;
    int generation = 0;
    bool registered = false;  // in the connection's readers, which a write lets finish first

    Impl(ListSums* s, Database& database)
        : self(s), db(database), rowsQuery(database, QStringLiteral("ListTotals")),
          totalQuery(database, QStringLiteral("ListTotals")) {}

    Database::Impl& dbi() { return *db.d; }

    // `q` runs "Select <columns> From (<body>)" with the list's parameters it names.
    static void over(Query& q, const QString& columns, const QString& body, const Query& list) {
        Query::Impl& mine = *q.d;
        // The order of the rows changes no sum, and a sort would cost the engine a pass of its own.
        q.setSql(QStringLiteral("Select %1 From (%2) As ListRows").arg(columns, body));
        const QStringList& names = mine.parameterNames();
        for (auto it = list.d->params.constBegin(); it != list.d->params.constEnd(); ++it) {
            const bool named = std::any_of(names.begin(), names.end(), [&](const QString& n) {
                return n.compare(it.key(), Qt::CaseInsensitive) == 0;
            });
            if (named) mine.params.insert(it.key(), *it);
        }
    }
    void startWalk();
    // Steps for up to `maxNs` or `maxRows` rows (0: no limit); true when every row is summed.
    bool walk(qint64 maxNs, qint64 maxRows = 0);
    void aggregate();
    void nextSlice(int turnsFirst);
    void slice();
    void finished();
    void forget();
};

ListSums::ListSums(const Query& list, const QStringList& amounts, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, list.database())) {
    const QStringList& statements = list.d->statementTexts();
    if (statements.isEmpty()) list.d->fail(QStringLiteral("the list has no statement"));
    const QString body = sql::closingOrder(statements.first()).body;
    d->amounts = int(amounts.size());
    d->sums.assign(size_t(d->amounts), Money::zero());
    QStringList each, total{QStringLiteral("Count(*) As PdRows")};
    for (int i = 0; i < d->amounts; ++i) {
        each << QStringLiteral("%1 As PdAmount%2").arg(amounts[i]).arg(i);
        total << QStringLiteral("Sum(%1) As PdAmount%2").arg(amounts[i]).arg(i);
    }
    Impl::over(d->rowsQuery, each.join(QStringLiteral(", ")), body, list);
    Impl::over(d->totalQuery, total.join(QStringLiteral(", ")), body, list);
    // A list whose reading of the file is over is summed now, as is every list on a server
    // (whose statements each read the database as it is when they run: the sums must follow the
    // list's at once). Otherwise the first row is read now, while the list still reads the file
    // (its rowids), so that both read it as it was when the list opened.
    if (d->db.onServer() || !list.d->keyReader) {
        finish();
        return;
    }
    d->startWalk();
    if (!d->walker) {
        finish();
        return;
    }
    // A write on the connection lets the sums finish first; a failure then is told by the next
    // finish() (the one waiting for the sums), not by the write.
    d->dbi().keyReaders.insert(this, [this] {
        try {
            finish();
        } catch (const DbError&) {
        }
    });
    d->registered = true;
    d->nextSlice(2);
}

ListSums::~ListSums() { d->forget(); }

bool ListSums::isReady() const { return d->done || d->failure.has_value(); }

void ListSums::finish() {
    if (d->failure) throw *d->failure;
    if (d->done) return;
    try {
        // One aggregate for the rest, still within the walk's reading of the file where it has
        // begun one.
        d->aggregate();
    } catch (const DbError& e) {
        d->failure = e;
        d->forget();
        throw;
    }
    d->finished();
}

qint64 ListSums::rows() const { return d->rows; }
Money ListSums::sum(int amount) const {
    return amount >= 0 && amount < d->amounts ? d->sums[size_t(amount)] : Money::zero();
}

// --- the file: the rows stepped through, a slice at a time ---

void ListSums::Impl::startWalk() {
    Query::Impl& mine = *rowsQuery.d;
    const auto t = mine.translated(mine.statementTexts().first());
    walker = dbi().connection().prepare(t->sql, nullptr);
    mine.bindAll(walker.get());
    mine.describeColumns(walker.get(), t);
    row.reset(walker->columnCount());
    row.addRow();
    walk(0, 1);
}

bool ListSums::Impl::walk(qint64 maxNs, qint64 maxRows) {
    if (!walker) return true;
    Query::Impl& mine = *rowsQuery.d;
    QElapsedTimer clock;
    clock.start();
    for (qint64 n = 1;; ++n) {
        if (!walker->step()) {
            walker.reset();
            return true;
        }
        walker->readRow(row, row.rowRef(0), 0, 0, amounts);
        for (int i = 0; i < amounts; ++i)
            sums[size_t(i)] += mine.moneyOf(row.valAt(0, i), mine.columns[size_t(i)]);
        ++rows;
        if (maxRows > 0 && n >= maxRows) return false;
        if (maxNs > 0 && (n & 255) == 0 && clock.nsecsElapsed() >= maxNs) return false;
    }
}

// --- one aggregate ---

void ListSums::Impl::aggregate() {
    totalQuery.open();
    rows = totalQuery.integer(QStringLiteral("PdRows"));
    for (int i = 0; i < amounts; ++i)
        sums[size_t(i)] = totalQuery.money(QStringLiteral("PdAmount%1").arg(i));
    totalQuery.close();
}

// --- slices ---

// A timer rather than a posted call, so that the paints waiting in the event loop come first.
void ListSums::Impl::nextSlice(int turnsFirst) {
    QTimer::singleShot(0, self, [this, turnsFirst, g = generation] {
        if (g != generation) return;
        if (turnsFirst > 0)
            nextSlice(turnsFirst - 1);
        else
            slice();
    });
}

void ListSums::Impl::slice() {
    if (done || failure) return;
    try {
        if (!walk(3'000'000)) {  // a few milliseconds: the desk stays responsive
            nextSlice(0);
            return;
        }
    } catch (const DbError& e) {
        // Told by finish(), which the one waiting for the sums calls when they are ready.
        failure = e;
        forget();
        emit self->ready();
        return;
    }
    finished();
}

void ListSums::Impl::finished() {
    done = true;
    forget();
    emit self->ready();
}

// Once done, nothing here touches the database again (a window may let the sums go after it).
void ListSums::Impl::forget() {
    ++generation;
    walker.reset();
    if (registered) dbi().keyReaders.remove(self);
    registered = false;
}

}  // namespace pd
