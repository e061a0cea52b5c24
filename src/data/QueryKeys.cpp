// The rowids of a long list, read apart from its rows (QueryRows.cpp): in the statement's order
// from its start, a slice at a time while the event loop turns; on the file, counted, and from
// its end by the order reversed, so that its length and its last rows are known at once however
// long it is. The count and both readers run while the first reader is open, reading the file as
// it was when the list opened.
#include "data/Query.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <numeric>

#include "data/engine/QueryImpl.h"
#include "data/engine/SqlLexer.h"

namespace pd {

using engine::kGoneSlot;
using engine::kNoSlot;

// The rowids of every row, in the statement's order; the rows already read stay read where
// they are the same rows. The first few thousand are read now, enough for the first screens;
// the rest a few milliseconds at a time while the event loop turns (the grid paints meanwhile),
// or at once when a walk or a write needs them. On the file, a list with a closing order can
// tell its length and its last rows without the rowids between: they are counted, and the last
// ones read by the order reversed (the rowid breaking ties both ways, so one order is the exact
// reverse of the other).
Query::Impl::KeyStatements Query::Impl::keyStatements(const sql::Translation& t) const {
    const sql::ClosingOrder order_ = sql::closingOrder(t.sql);
    const QString rowid = QLatin1String(sql::kRowidColumn);
    KeyStatements k;
    k.keys = QStringLiteral("SELECT %1 FROM (%2) AS pd_list").arg(rowid, t.sql);
    if (db.onServer() || order_.terms.isEmpty() || t.writableTable.isEmpty()) return k;
    // One order must be the exact reverse of the other: rows that tie in the list's order (the
    // same pickup day) are put in order by their rowids both ways, unless a column of the order
    // has a value of its own in every row (the serial number), which keeps the list's own plan.
    const bool total = std::any_of(order_.terms.begin(), order_.terms.end(), [&](const QString& term) {
        const std::vector<sql::Token> toks = sql::lex(term);
        const bool column = (toks.size() == 2 || (toks.size() == 3 && toks[1].type == sql::Tok::Name &&
                                                  (toks[1].text.compare(u"asc", Qt::CaseInsensitive) == 0 ||
                                                   toks[1].text.compare(u"desc", Qt::CaseInsensitive) == 0))) &&
                            (toks[0].type == sql::Tok::Name || toks[0].type == sql::Tok::QuotedName);
        return column && dialect().uniqueColumn(dbi().connection(), dbi().path, t.writableTable, toks[0].text);
    });
    // The rowids run the way of the last term, as an index read for that order gives them.
    const QStringList reversed = sql::reversedOrder(order_.terms);
    const bool descending = reversed.last().endsWith(QLatin1String(" ASC"));
    const QString forward = QStringLiteral(", %1%2").arg(rowid, descending ? QStringLiteral(" DESC") : QString());
    const QString backward = QStringLiteral(", %1%2").arg(rowid, descending ? QString() : QStringLiteral(" DESC"));
    if (!total)
        k.keys = QStringLiteral("SELECT %1 FROM (%2 ORDER BY %3%4) AS pd_list")
                     .arg(rowid, order_.body, order_.terms.join(QStringLiteral(", ")), forward);
    k.count = QStringLiteral("SELECT count(*) FROM (%1) AS pd_count").arg(order_.body);
    k.tail = QStringLiteral("SELECT %1 FROM (%2 ORDER BY %3%4) AS pd_tail")
                 .arg(rowid, order_.body, reversed.join(QStringLiteral(", ")), total ? QString() : backward);
    return k;
}

void Query::Impl::readKeys() {
    const KeyStatements k = keyStatements(*openedAs);
    countSql = k.count;
    tailSql = k.tail;
    const size_t firstKeys = size_t(std::max({1, windowing.wholeRows, windowing.windowRows})) * 8;
    keys.clear();
    keysRead.clear();
    if (db.onServer()) {
        // A server sends a statement's rows all at once: the first rowids are asked for by
        // themselves, and all of them by a statement of their own once the event loop turns,
        // which passes over those read (another desk's changes in between leave no row out
        // and none twice; a row gone is dropped when it is read, as on the file).
        {
            Statement first(dbi(), k.keys + QStringLiteral(" LIMIT %1").arg(qint64(firstKeys)));
            bindAll(first.get());
            while (first.step()) keys.push_back(first.get()->int64(0));
        }
        if (keys.size() == firstKeys) {
            keysRead = QSet<int64_t>(keys.begin(), keys.end());
            keyReader = dbi().connection().prepare(k.keys, nullptr);
            bindAll(keyReader.get());
        }
    } else {
        keyReader = dbi().connection().prepare(k.keys, nullptr);
        try {
            bindAll(keyReader.get());
            stepKeys(firstKeys, 0);
        } catch (...) {
            abandonKeys();
            throw;
        }
    }
    slotOf.assign(keys.size(), kNoSlot);
    slotKey.clear();
    uint32_t same = 0;
    while (same < store.rows() && same < keys.size() && keys[same] == store.rowid(same)) ++same;
    if (same < store.rows()) {
        // Another desk wrote in between: what was read is read again when looked at.
        store.reset(store.columns());
        same = 0;
    }
    for (uint32_t i = 0; i < same; ++i) {
        slotOf[i] = i;
        slotKey.push_back(i);
    }
    order.resize(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    lazy = true;
    unannounced = 0;
    if (keyReader) {
        dbi().keyReaders.insert(this, [this] { finishKeys(); });
        // The window showing the list lays out and paints over the next turns of the event
        // loop: the first slice waits for them.
        nextKeySlice(2);
    }
}

// A timer rather than a posted call, so that the paints waiting in the event loop come first.
void Query::Impl::nextKeySlice(int turnsFirst) {
    QTimer::singleShot(0, q, [this, turnsFirst, generation = keyGeneration] {
        if (generation != keyGeneration) return;
        if (turnsFirst > 0) nextKeySlice(turnsFirst - 1);
        else continueKeys();
    });
}

void Query::Impl::appendRows(uint32_t from, uint32_t to) {
    if (to <= from) return;
    slotOf.resize(to, kNoSlot);
    const size_t at = order.size();
    order.resize(at + (to - from));
    std::iota(order.begin() + qsizetype(at), order.end(), from);
    unannounced += int(to - from);
}

bool Query::Impl::stepKeys(size_t maxRows, qint64 maxNs) {
    if (!keyReader) return true;
    QElapsedTimer clock;
    if (maxNs > 0) clock.start();
    const size_t before = keys.size();
    const uint32_t rowsBefore = knownRows();
    engine::Cursor& reader = *keyReader;
    for (;;) {
        bool row = false;
        try {
            row = reader.step();
        } catch (...) {
            dropUnreadRows();
            abandonKeys();
            throw;
        }
        if (!row) {
            dropUnreadRows();  // none, unless the count said more
            abandonKeys();
            break;
        }
        const int64_t id = reader.int64(0);
        if (!keysRead.isEmpty() && keysRead.remove(id)) continue;
        if (!tail.empty() && keys.size() == total - tail.size()) {
            // Met the rows read from the end: the next row from the start is their first.
            if (id == tail.back()) {
                joinTail();
                break;
            }
            dropTail();
        }
        keys.push_back(id);
        const size_t n = keys.size() - before;
        if (n >= maxRows) break;
        if (maxNs > 0 && (n & 1023) == 0 && clock.nsecsElapsed() >= maxNs) break;
    }
    if (lazy) appendRows(rowsBefore, knownRows());
    return keyReader == nullptr;
}

void Query::Impl::continueKeys() {
    if (!keyReader) return;
    try {
        // A slice of a few milliseconds: the desk stays responsive while a long list reads on.
        if (!stepKeys(std::numeric_limits<size_t>::max(), 3'000'000)) {
            nextKeySlice();
            return;
        }
    } catch (const DbError&) {
        // The list keeps the rows it has; the next statement reports what is wrong.
    }
    finishKeys();
}

void Query::Impl::finishKeys() {
    if (keyReader) stepKeys(std::numeric_limits<size_t>::max(), 0);
    announce();
}

void Query::Impl::announce() {
    if (unannounced > 0) {
        const int first = rowCount() - unannounced;
        unannounced = 0;
        if (!disabled) emit q->rowsAppended(first, rowCount() - 1);
    }
}

void Query::Impl::countKeys(bool announcing) {
    if (!keyReader || counted) return;
    if (countSql.isEmpty()) {
        if (keyReader) stepKeys(std::numeric_limits<size_t>::max(), 0);
        if (announcing) announce();
        return;
    }
    qint64 n = 0;
    {
        Statement st(dbi(), countSql);
        bindAll(st.get());
        if (st.step()) n = st.get()->int64(0);
    }
    if (n <= qint64(keys.size()) || n > qint64(std::numeric_limits<int>::max())) {
        // Nothing between (or more rows than a list can show): every rowid read.
        stepKeys(std::numeric_limits<size_t>::max(), 0);
    } else {
        const uint32_t rowsBefore = knownRows();
        counted = true;
        total = uint32_t(n);
        tailUsable = true;
        appendRows(rowsBefore, knownRows());
    }
    if (announcing) announce();
}

void Query::Impl::ensureKey(uint32_t phys) const {
    if (!counted || phys < keys.size() || phys >= total - uint32_t(tail.size())) return;
    Impl* self = const_cast<Impl*>(this);
    const uint32_t window = uint32_t(std::max(1, windowing.windowRows));
    const uint32_t tailStart = total - uint32_t(tail.size());
    // From whichever end is nearer, a window past the row.
    if (tailUsable && tailStart - phys < phys - uint32_t(keys.size()))
        self->readTail(phys > window ? phys - window : 0);
    if (phys >= keys.size() && phys < total - uint32_t(tail.size()))
        self->stepKeys(phys - keys.size() + 1 + window, 0);
}

void Query::Impl::readTail(uint32_t downTo) {
    if (!tailReader) {
        tailReader = dbi().connection().prepare(tailSql, nullptr);
        bindAll(tailReader.get());
    }
    engine::Cursor& reader = *tailReader;
    while (total - uint32_t(tail.size()) > downTo) {
        if (total - tail.size() == keys.size()) {
            // Met the rows read from the start: the next from the end is their last.
            const bool row = reader.step();
            if (keys.empty() ? !row : row && reader.int64(0) == keys.back()) {
                joinTail();
            } else {
                dropTail();
            }
            return;
        }
        if (!reader.step()) {
            dropTail();  // fewer rows than counted: the start reads on alone
            return;
        }
        tail.push_back(reader.int64(0));
    }
}

// Every rowid known: the rows from the end put after those from the start.
void Query::Impl::joinTail() {
    keys.insert(keys.end(), tail.rbegin(), tail.rend());
    tail.clear();
    abandonKeys();
}

// The rows from the end do not meet those from the start as they should (the count, the two
// orders and the file cannot disagree while the first reader is open: kept for safety). The
// start reads on alone; what was read by the rowids from the end is read again by its own.
void Query::Impl::dropTail() {
    for (uint32_t phys = total - uint32_t(tail.size()); phys < total; ++phys)
        if (slotOf[phys] < kGoneSlot) slotOf[phys] = kNoSlot;
    tail.clear();
    tailUsable = false;
    tailReader.reset();
}

void Query::Impl::dropUnreadRows() {
    if (!counted) return;
    dropTail();
    bool any = false;
    for (uint32_t phys = uint32_t(keys.size()); phys < total; ++phys) {
        slotOf[phys] = kGoneSlot;
        any = true;
    }
    if (any) {
        // The rows are dropped as deleted ones are, when next seen; their rowids are no more.
        keys.resize(total, 0);
        anyGone = true;
        queuePurge();
    }
}

void Query::Impl::abandonKeys() {
    keysRead.clear();
    tailReader.reset();
    if (!keyReader) return;
    ++keyGeneration;
    keyReader.reset();
    dbi().keyReaders.remove(this);
}

}  // namespace pd
