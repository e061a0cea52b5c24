// Reading a query's rows. A short list, and every statement whose rows cannot be written back
// (joins, groups, computed columns), is read whole as the statement runs. A longer list over one
// table keeps only its rows' rowids, read in the statement's order when it opens, and reads the
// rows themselves a window at a time as the grid or a walk looks at them: a five-year archive
// opens without copying 200,000 jobs. A row another desk deleted after the open is dropped from
// the list when it would be read; a refresh reads the rowids again. The rowids themselves are
// read in QueryKeys.cpp.
#include "data/Query.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "data/engine/QueryImpl.h"
#include "data/engine/SqlLexer.h"

namespace pd {

using engine::kGoneSlot;
using engine::kNoSlot;
using engine::kPendingRow;
using engine::quoteName;
using Val = engine::Val;
using Column = engine::Column;

namespace {

FieldKind kindOfType(sql::Ty t) {
    switch (t) {
    case sql::Ty::Money: return FieldKind::Money;
    case sql::Ty::Date: return FieldKind::Date;
    case sql::Ty::DateTime: return FieldKind::DateTime;
    default: return FieldKind::Unknown;
    }
}

}  // namespace

// --- the description of the columns ---

void Query::Impl::describeColumns(engine::Cursor* s, const std::shared_ptr<const sql::Translation>& tr) {
    // Told once per statement: declared types, widths and origins do not change while the
    // schema stays (the dialect forgets its translations, and these with them, when it does).
    std::shared_ptr<const engine::Description> known = dialect().description(tr);
    if (!known || int(known->columns.size()) + (known->hasRowid ? 1 : 0) != s->columnCount()) {
        const sql::Translation& t = *tr;
        auto desc = std::make_shared<engine::Description>();
        const int n = s->columnCount();
        desc->hasRowid = n > 0 && !t.writableTable.isEmpty() &&
                         s->columnName(0) == QLatin1String(sql::kRowidColumn);
        // What the statement computes has no declared type; the translation knows its unit.
        const bool typed = t.resultTypes.size() == size_t(n);
        bool allWritable = desc->hasRowid;
        for (int i = desc->hasRowid ? 1 : 0; i < n; ++i) {
            Column c;
            c.name = s->columnName(i);
            const engine::ColumnOrigin o = s->origin(i);
            if (!o.declType.isEmpty()) {
                c.kind = fieldKindFromDeclType(o.declType);
                static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
                const auto m = width.match(o.declType);
                if (m.hasMatch()) c.size = m.captured(1).toInt();
            } else if (typed) {
                c.kind = kindOfType(t.resultTypes[size_t(i)]);
            } else {
                c.kind = kindOfType(t.namedResultTypes.value(c.name.toLower(), sql::Ty::Unknown));
            }
            if (!o.table.isEmpty()) {
                c.originTable = o.table;
                c.originName = o.column;
                if (c.kind == FieldKind::Integer && o.autoNumber) c.kind = FieldKind::AutoNumber;
                c.writable = desc->hasRowid &&
                             c.originTable.compare(t.writableTable, Qt::CaseInsensitive) == 0;
            }
            if (!c.writable) allWritable = false;
            const QString key = c.name.toLower();
            if (!desc->columnIndex.contains(key)) desc->columnIndex.insert(key, int(desc->columns.size()));
            if (!desc->spelledIndex.contains(c.name))
                desc->spelledIndex.insert(c.name, desc->columnIndex.value(key));
            desc->columns.push_back(std::move(c));
        }
        desc->table = allWritable ? t.writableTable : QString();
        if (!desc->table.isEmpty()) {
            QStringList cols;
            for (const Column& c : desc->columns) cols << quoteName(c.originName);
            desc->rereadSql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid=?1")
                                  .arg(cols.join(u", "), quoteName(desc->table));
        }
        dialect().remember(tr, desc);
        known = std::move(desc);
    }
    columns.described = known;
    hasRowid = known->hasRowid;
    table = known->table;
    rereadSql = known->rereadSql;
}

// --- reading ---

// Reads the statement's current row into a row of the store.
void Query::Impl::readRow(engine::Cursor* s, uint32_t slot) const {
    s->readRow(store, store.rowRef(slot), 0, 0, store.columns());
    if (hasRowid) store.setRowid(slot, s->int64(0));
}

// Runs the SELECT and replaces the rows. No signals.
void Query::Impl::load() {
    dbi().connection();
    dbi().checkInjected(sql);  // the seam sees the text as the program wrote it
    const QStringList& statements = statementTexts();
    if (statements.isEmpty()) fail(QStringLiteral("the statement is empty"));
    std::shared_ptr<const sql::Translation> t;
    bool longList = false;
    // A server sends a statement's rows all at once: a list that may be read by windows asks
    // for the first rows only (one more tells that there are more), and its rowids after.
    const uint32_t wholeRows = uint32_t(std::max(0, windowing.wholeRows));
    bool limited = false;
    bool checked = false;
    for (bool translate = true;;) {
        if (translate) {
            t = translated(statements.first());
            limited = db.onServer() && !t->writableTable.isEmpty() && windowing.wholeRows >= 0;
            // A statement told before to have columns of its own (a count, a sum) is read whole
            // at once, not asked for its first rows and then again for all of them.
            if (limited) {
                const std::shared_ptr<const engine::Description> known = dialect().description(t);
                if (known && known->table.isEmpty()) limited = false;
            }
            translate = false;
        }
        forgetRows();
        longList = false;
        Statement st(dbi(), limited ? QStringLiteral("SELECT * FROM (%1) AS pd_first LIMIT %2")
                                          .arg(t->sql)
                                          .arg(qint64(wholeRows) + 1)
                                    : t->sql);
        if (!st.get()) fail(QStringLiteral("the statement is empty"));
        bindAll(st.get());
        describeColumns(st.get(), t);
        // Only a list whose rows are the table's own can be read again row by row.
        const bool windowed = !table.isEmpty() && windowing.wholeRows >= 0;
        if (limited && !windowed) {
            limited = false;  // to be read whole after all
            continue;
        }
        store.reset(st.get()->columnCount());
        while (st.step()) {
            if (windowed && store.rows() == wholeRows) {
                longList = true;
                break;
            }
            const uint32_t phys = store.addRow();
            readRow(st.get(), phys);
            order.push_back(phys);
        }
        // The translation was made for the schema as this connection last saw it; another desk
        // may have changed it (upgrading the file) just before the statement ran. Asked while
        // the statement still holds its lock, where it does, and only when the file changed:
        // then the rows are read once more, translated for the schema as it is.
        if (!checked) {
            checked = true;
            if (!dialect().stillCurrent(dbi().connection(), dbi().path)) {
                translate = true;
                continue;
            }
        }
        break;
    }
    openedAs = t;
    buf.clear();
    changed.clear();
    open = true;
    if (longList) readKeys();
}

void Query::Impl::forgetRows() {
    abandonKeys();
    unannounced = 0;
    store.reset(0);
    order.clear();
    columns.clear();
    table.clear();
    rereadSql.clear();
    hasRowid = false;
    lazy = false;
    keys.clear();
    keys.shrink_to_fit();
    counted = false;
    total = 0;
    tail.clear();
    tail.shrink_to_fit();
    tailUsable = false;
    countSql.clear();
    tailSql.clear();
    slotOf.clear();
    slotOf.shrink_to_fit();
    slotKey.clear();
    pinned.clear();
    anyGone = false;
    openedAs.reset();
}

// --- stored rows ---

Val Query::Impl::valAt(int row, int col) const {
    if (row >= rowCount() && keyReader) const_cast<Impl*>(this)->countKeys();
    if (row < 0 || row >= rowCount() || col < 0 || col >= int(columns.size())) return {};
    if (row == cur && editing()) return buf[size_t(col)];
    const uint32_t phys = order[size_t(row)];
    if (phys == kPendingRow) return {};
    const int storeCol = col + (hasRowid ? 1 : 0);
    if (!lazy) return store.valAt(phys, storeCol);
    uint32_t slot = slotOf[phys];
    if (slot == kNoSlot) {
        const auto p = pinned.find(col);
        if (p != pinned.end() && p->second.has[phys]) return p->second.values.valAt(phys, 0);
        readWindow(row);
        slot = slotOf[phys];
    }
    if (slot >= kGoneSlot) return {};
    return store.valAt(slot, storeCol);
}

Val Query::Impl::storedVal(uint32_t phys, int storeCol) const {
    if (!lazy) return store.valAt(phys, storeCol);
    const uint32_t slot = slotOf[phys];
    return slot < kGoneSlot ? store.valAt(slot, storeCol) : Val();
}

uint32_t Query::Impl::addStoredRow(int64_t rowid) {
    pinned.clear();
    if (!lazy) {
        const uint32_t phys = store.addRow();
        store.setRowid(phys, rowid);
        return phys;
    }
    keys.push_back(rowid);
    slotOf.push_back(kNoSlot);
    const uint32_t phys = uint32_t(keys.size() - 1);
    store.setRowid(takeSlot(phys), rowid);
    return phys;
}

void Query::Impl::setStored(uint32_t phys, int col, const Val& v) {
    store.set(lazy ? takeSlot(phys) : phys, col, v);
}

bool Query::Impl::rereadStored(uint32_t phys) {
    pinned.clear();
    if (!lazy) return reread(phys, store.rowid(phys));
    ensureKey(phys);
    return reread(takeSlot(phys), keyOf(phys));
}

// --- a list read a window at a time ---

void Query::Impl::dropCache() const {
    for (uint32_t phys : slotKey)
        if (slotOf[phys] < kGoneSlot) slotOf[phys] = kNoSlot;
    slotKey.clear();
    store.reset(store.columns());
}

// A row of the store for a stored row (making room when the store is full).
uint32_t Query::Impl::takeSlot(uint32_t phys) const {
    if (slotOf[phys] < kGoneSlot) return slotOf[phys];
    if (store.rows() >= cachedRows()) {
        // The row being edited keeps its values in the edit buffer, not here.
        dropCache();
    }
    const uint32_t slot = store.addRow();
    slotOf[phys] = slot;
    slotKey.push_back(phys);
    return slot;
}

void Query::Impl::readWindow(int row) const {
    const int window = std::max(1, windowing.windowRows);
    const int start = row - row % window;
    const int end = std::min(rowCount(), start + window);
    if (store.rows() + uint32_t(window) > cachedRows()) dropCache();
    Statement st(dbi(), rereadSql);
    bool gone = false;
    for (int r = start; r < end; ++r) {
        const uint32_t phys = order[size_t(r)];
        if (phys == kPendingRow || slotOf[phys] != kNoSlot) continue;
        ensureKey(phys);
        if (slotOf[phys] != kNoSlot) continue;  // found gone meanwhile
        st.get()->reset();
        st.get()->bindInt(1, keyOf(phys));
        if (st.step()) {
            readRow(st.get(), takeSlot(phys));
        } else {
            slotOf[phys] = kGoneSlot;
            gone = true;
        }
    }
    if (gone) {
        anyGone = true;
        queuePurge();
    }
}

void Query::Impl::queuePurge() const {
    // Found while painting or reading a value: the rows go once the caller is done.
    if (purgeQueued) return;
    purgeQueued = true;
    Impl* self = const_cast<Impl*>(this);
    QMetaObject::invokeMethod(
        q,
        [self] {
            self->purgeQueued = false;
            if (self->open && !self->editing()) self->purgeGone();
        },
        Qt::QueuedConnection);
}

void Query::Impl::purgeGone(int* row) {
    if (!lazy || !anyGone) return;
    anyGone = false;
    const uint32_t curPhys = cur >= 0 && cur < rowCount() ? order[size_t(cur)] : kPendingRow;
    const int oldCur = cur;
    bool moved = false;
    for (int i = 0; i < rowCount();) {
        const uint32_t phys = order[size_t(i)];
        if (phys == kPendingRow || slotOf[phys] != kGoneSlot || (i == cur && editing())) {
            ++i;
            continue;
        }
        const bool announced = i < rowCount() - unannounced;
        order.erase(order.begin() + i);
        if (!announced) --unannounced;
        if (row && i < *row) --*row;
        if (i < cur) {
            --cur;
        } else if (i == cur) {
            moved = true;
            if (cur >= rowCount()) cur = rowCount() - 1;
        }
        if (announced) emitRowRemoved(i);
    }
    if (order.empty()) eof = bof = true;
    if (moved || cur != oldCur) emitCurrentRow();
    if (moved && (cur < 0 || order[size_t(cur)] != curPhys)) notifyDetails();
}

void Query::Impl::settle(int& row) {
    if (!lazy) return;
    while (row >= 0 && row < rowCount()) {
        const uint32_t phys = order[size_t(row)];
        if (phys == kPendingRow || slotOf[phys] < kGoneSlot) break;
        if (slotOf[phys] == kNoSlot) readWindow(row);
        if (slotOf[phys] == kGoneSlot) anyGone = true;
        purgeGone(&row);
    }
}

void Query::Impl::pinColumn(int col) const {
    if (!lazy || pinned.contains(col) || col < 0 || col >= int(columns.size())) return;
    const_cast<Impl*>(this)->finishKeys();
    const uint32_t n = uint32_t(keys.size());
    engine::PinnedColumn p;
    p.values.reset(1);
    for (uint32_t i = 0; i < n; ++i) p.values.addRow();
    p.has.assign(n, 0);
    // The rows of the list that still meet its conditions, read with the one column; a row
    // that no longer does is read whole when it is looked at.
    const QString text = QStringLiteral("SELECT %1, %2 FROM (%3) AS pd_list")
                             .arg(QLatin1String(sql::kRowidColumn), quoteName(columns[size_t(col)].name),
                                  openedAs->sql);
    Statement st(dbi(), text);
    const_cast<Impl*>(this)->bindAll(st.get());
    QHash<int64_t, uint32_t> byRowid;  // made only when the order differs from the keys'
    uint32_t i = 0;
    while (st.step()) {
        const int64_t rowid = st.get()->int64(0);
        uint32_t phys = kNoSlot;
        if (byRowid.isEmpty() && i < n && keys[i] == rowid) {
            phys = i;
        } else {
            if (byRowid.isEmpty()) {
                byRowid.reserve(qsizetype(n));
                for (uint32_t k = 0; k < n; ++k) byRowid.insert(keys[k], k);
            }
            phys = byRowid.value(rowid, kNoSlot);
        }
        ++i;
        if (phys == kNoSlot) continue;  // a row put in after the open
        st.get()->readRow(p.values, p.values.rowRef(phys), 1, 0, 1);
        p.has[phys] = 1;
    }
    // The rows read since the open (posted here, or read again) hold what the grid shows.
    for (uint32_t k : slotKey) {
        if (slotOf[k] >= kGoneSlot) continue;
        p.values.set(k, 0, store.valAt(slotOf[k], col + 1));
        p.has[k] = 1;
    }
    // A row changed since the open so that it no longer meets the conditions stays in the list,
    // as it would in a list read whole: it is read by its rowid.
    std::optional<Statement> one;
    for (uint32_t k = 0; k < n; ++k) {
        if (p.has[k] || slotOf[k] == kGoneSlot) continue;
        if (!one)
            one.emplace(dbi(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?1")
                                   .arg(quoteName(columns[size_t(col)].originName), quoteName(table)));
        one->get()->reset();
        one->get()->bindInt(1, keys[k]);
        if (one->step()) {
            one->get()->readRow(p.values, p.values.rowRef(k), 0, 0, 1);
            p.has[k] = 1;
        } else {
            slotOf[k] = kGoneSlot;
            anyGone = true;
        }
    }
    pinned.insert_or_assign(col, std::move(p));
}

// --- Query ---

void Query::readColumnAhead(int column) {
    if (d->open) d->pinColumn(column);
}

void Query::setWindowing(const Windowing& windowing) { d->windowing = windowing; }
int Query::loadedRowCount() const { return d->rowCount(); }
bool Query::allRowsLoaded() const { return !d->keyReader; }
Query::Windowing Query::windowing() const { return d->windowing; }
bool Query::isWindowed() const { return d->open && d->lazy; }

}  // namespace pd
