// Writing the current row of a single-table SELECT back to its table: the edit buffer, the
// INSERT, UPDATE and DELETE by rowid, and the setters that store a value in the column's kind
// (an amount only as Money).
#include <QLocale>
#include <algorithm>
#include <optional>

#include "data/Query.h"

#include "data/DateText.h"
#include "data/SearchKeys.h"
#include "data/engine/QueryImpl.h"

namespace pd {

using engine::kPendingRow;
using engine::parseDate;
using engine::parseDateTime;
using engine::quoteName;
using engine::shortestNumber;
using engine::wholeOf;
using engine::isTextKind;
using engine::kDateFormat;
using engine::kDateTimeFormat;
using Val = engine::Val;
using Column = engine::Column;

// --- edit buffer ---
void Query::Impl::beginEdit() {
    // The buffer was cleared when the last edit ended, so resizing gives each column a fresh empty
    // value; insert and append start from that, while edit() then copies the stored row in.
    buf.resize(columns.size());
    changed.assign(columns.size(), 0);
}
// An empty table name marks rows that cannot be written back, so every path that changes a row
// checks it before touching the buffer or the row order.
void Query::Impl::requireModifiable() const {
    requireOpen();
    if (table.isEmpty())
        fail(QStringLiteral("the rows of this statement cannot be changed"));
}
// A setter called on a row being browsed starts the edit through Query::edit(), so the same checks
// apply as for an explicit edit; during an edit or an insert the buffer is left alone.
void Query::Impl::autoEdit() {
    if (editing()) return;
    q->edit();
}
// The setters store their converted value here. autoEdit must come first: it gives the buffer its
// slots, and edit() fills them from the stored row, which would overwrite a value put in earlier.
// The column is marked changed even when the new value equals the old one, so post writes it.
void Query::Impl::put(int col, Val v) {
    autoEdit();
    buf[size_t(col)] = std::move(v);
    changed[size_t(col)] = 1;
    emitRowValues(cur);
}

// "col1 IS ?n AND col2 IS ?n+1 ...": every column as this dataset read it, compared exactly
// (a text column's NOCASE would let another desk's change of case through).
QString Query::Impl::stillAsReadCondition(int firstParam) const {
    // IS and IS NOT DISTINCT FROM treat two nulls as equal; a plain "=" would never match a row
    // that has an empty column, and that row could not be saved or deleted.
    QStringList parts;
    // On a server texts are compared as texts, letter case included (their columns compare
    // without regard to case), everything else in the column's own type.
    const bool server = db.onServer();
    // Parameters are numbered in column order from firstParam: three columns with firstParam 4 use
    // ?4, ?5 and ?6. bindAsRead counts the same way, so the two must change together.
    for (size_t c = 0; c < columns.size(); ++c) {
        const QString column = quoteName(columns[c].originName);
        const int param = firstParam + int(c);
        if (!server)
            parts << QStringLiteral("%1 IS ?%2 COLLATE BINARY").arg(column).arg(param);
        else if (engine::isTextKind(columns[c].kind))
            parts << QStringLiteral("%1::text IS NOT DISTINCT FROM ?%2::text").arg(column).arg(param);
        else
            parts << QStringLiteral("%1 IS NOT DISTINCT FROM ?%2").arg(column).arg(param);
    }
    // Without columns the condition is a constant, so that the "AND" in front of it in the UPDATE
    // or DELETE still has a right-hand side.
    return parts.isEmpty() ? QStringLiteral("1") : parts.join(QStringLiteral(" AND "));
}

// Binds the stored values, not the edit buffer: the condition has to ask for the row as it was
// before this edit. firstParam must be the number given to stillAsReadCondition. Stored columns
// are numbered one higher than the column index.
void Query::Impl::bindAsRead(engine::Cursor* s, uint32_t phys, int firstParam) const {
    for (size_t c = 0; c < columns.size(); ++c)
        bindVal(s, firstParam + int(c), storedVal(phys, int(c) + 1));
}

RowChanged::RowChanged()
    : DbError(QStringLiteral("该记录已被其它收银台修改或删除,请刷新后再试"),
              QStringLiteral("the row is no longer as it was read"), Cause::Refused) {}

// Re-reads one row of the store from the table by its rowid; false when it is gone.
bool Query::Impl::reread(uint32_t slot, int64_t rowid) {
    Statement st(dbi(), rereadSql);
    st.get()->bindInt(1, rowid);
    // When the row is gone the slot is not written, and the caller decides what it should hold.
    if (!st.step()) return false;
    readRow(st.get(), slot);
    return true;
}

// The stored form of a text typed into a field of kind `c.kind`.
Val Query::Impl::fromText(const QString& s, const Column& c) const {
    const QString t = s.trimmed();
    switch (c.kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::TimeText:
    case FieldKind::Unknown: return Val::ofText(s);
    case FieldKind::Integer:
    case FieldKind::Byte:
    case FieldKind::AutoNumber: {
        if (t.isEmpty()) return {};
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok) throw ConversionError(QStringLiteral("\"%1\" is not a valid integer value").arg(s));
        return Val::ofInt(n);
    }
    case FieldKind::Double: {
        if (t.isEmpty()) return {};
        bool ok = false;
        const double r = QLocale::c().toDouble(t, &ok);
        if (!ok) throw ConversionError(QStringLiteral("\"%1\" is not a valid floating point value").arg(s));
        return Val::ofReal(r);
    }
    case FieldKind::Money: {
        if (t.isEmpty()) return {};
        const auto m = Money::parse(t);
        if (!m) throw ConversionError(QStringLiteral("\"%1\" is not a valid amount").arg(s));
        return Val::ofInt(m->units());
    }
    case FieldKind::Flag: {
        const QString l = t.toLower();
        if (l.isEmpty()) return {};
        if (l == u"true" || l == u"1" || l == u"-1" || l == u"yes") return Val::ofInt(1);
        if (l == u"false" || l == u"0" || l == u"no") return Val::ofInt(0);
        throw ConversionError(QStringLiteral("\"%1\" is not a valid boolean value").arg(s));
    }
    case FieldKind::Date: {
        if (t.isEmpty()) return {};
        const auto d = parseDate(t);
        if (!d || t.size() != 10) throw ConversionError(QStringLiteral("\"%1\" is not a valid date").arg(s));
        return Val::ofText(pd::dateText(*d));
    }
    case FieldKind::DateTime: {
        if (t.isEmpty()) return {};
        const auto dt = parseDateTime(t);
        if (!dt) throw ConversionError(QStringLiteral("\"%1\" is not a valid date and time").arg(s));
        return Val::ofText(dt->toString(kDateTimeFormat));
    }
    }
    return Val::ofText(s);
}

std::optional<std::pair<QString, Val>> Query::Impl::keepSearchKey(bool inserting) {
    const searchkeys::Rule* rule = searchkeys::ruleFor(table);
    if (!rule) return std::nullopt;
    constexpr int kNone = -2;  // a column the rule has not
    auto columnOf = [this](const char* origin) {
        if (!origin) return kNone;
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].originName.compare(QLatin1String(origin), Qt::CaseInsensitive) == 0)
                return int(c);
        return -1;
    };
    const int name = columnOf(rule->nameColumn);
    const int telephone = columnOf(rule->telephoneColumn);
    const int key = columnOf(rule->keyColumn);
    auto written = [this](int c) { return c >= 0 && changed[size_t(c)]; };
    if (!inserting && !written(name) && !written(telephone)) return std::nullopt;
    // The edit buffer holds the row as it will be stored (a column a new row leaves out gets its
    // default, ''). A key made of a column the list does not hold is left to be made before the
    // next search (NULL).
    auto textOf = [this](int c) {
        if (c < 0) return QString();
        const Val& v = buf[size_t(c)];
        switch (v.type) {
        case Val::Text: return v.s;
        case Val::Int: return QString::number(v.i);
        case Val::Real: return shortestNumber(v.r);
        case Val::Null: break;
        }
        return QString();
    };
    Val made;
    if (name != -1 && telephone != -1)
        made = Val::ofText(searchkeys::keyOf(textOf(name), textOf(telephone)));
    if (key >= 0) {
        buf[size_t(key)] = made;
        changed[size_t(key)] = 1;
        return std::nullopt;
    }
    return std::make_pair(QString::fromLatin1(rule->keyColumn), made);
}

// --- Query ---

bool Query::canModify() const { return d->open && !d->table.isEmpty(); }

void Query::edit() {
    d->requireModifiable();
    if (d->editing()) return;
    if (d->cur < 0) d->fail(QStringLiteral("there is no row to edit"));
    // Remembers which stored row is meant, not just its position. If settling drops the row
    // because it was deleted elsewhere, the same position names its neighbour: with rows 7, 8, 9
    // and the cursor on 8, it would then name 9, and the edit would go to the wrong record.
    const uint32_t wanted = d->order[size_t(d->cur)];
    int row = d->cur;
    d->settle(row);
    if (d->cur < 0 || d->order[size_t(d->cur)] != wanted)
        throw DbError(QStringLiteral("这条记录已被删除(可能是另一台电脑删除的)。"),
                      QStringLiteral("%1: the row was deleted meanwhile").arg(d->name));
    // Begun only after the check above, so a failed edit() leaves no half-started buffer behind.
    d->beginEdit();
    const uint32_t phys = d->order[size_t(d->cur)];
    // Copies the whole row but marks nothing as changed; post sends only the columns that put()
    // marks later. The state turns to Edit once the buffer is complete.
    for (size_t c = 0; c < d->columns.size(); ++c)
        d->buf[c] = d->storedVal(phys, int(c) + 1);
    d->setState(State::Edit);
}

// A pending edit is posted first, and if that throws no row is added. The new row exists only as
// kPendingRow in the order until post replaces the marker with a stored row or cancel removes it.
void Query::insert() {
    d->requireModifiable();
    if (d->editing()) post();
    const int pos = d->cur < 0 ? 0 : d->cur;
    d->order.insert(d->order.begin() + pos, kPendingRow);
    d->beginEdit();
    d->cur = pos;
    d->eof = d->bof = false;
    d->setState(State::Insert);
    d->emitRowInserted(pos);
    d->emitCurrentRow();
    d->notifyDetails();
}

void Query::append() {
    d->requireModifiable();
    if (d->editing()) post();
    // The remaining rowids of a long list have to be in the order before the end is known. With
    // 3000 of 5000 rows loaded, the new row would otherwise land at position 3000, in the middle
    // of the list.
    d->finishKeys();
    const int pos = d->rowCount();
    d->order.push_back(kPendingRow);
    d->beginEdit();
    d->cur = pos;
    d->eof = d->bof = false;
    d->setState(State::Insert);
    d->emitRowInserted(pos);
    d->emitCurrentRow();
    d->notifyDetails();
}

void Query::post() {
    if (!d->editing()) return;
    if (beforePost) beforePost(*this);
    if (!d->editing()) return;  // the hook cancelled
    const int row = d->cur;
    Database::Impl& dbi = d->dbi();
    dbi.finishReaders();
    std::optional<Database::Transaction> alongside;
    if (whilePosting) {
        if (!d->db.inTransaction()) alongside.emplace(d->db);
        whilePosting(*this);
    }
    const bool inserting = d->state == State::Insert;
    const auto searchKey = d->keepSearchKey(inserting);
    QStringList cols;
    std::vector<const Val*> values;
    for (size_t c = 0; c < d->columns.size(); ++c) {
        if (!d->changed[c]) continue;
        cols << quoteName(d->columns[c].originName);
        values.push_back(&d->buf[c]);
    }
    if (searchKey) {
        cols << quoteName(searchKey->first);
        values.push_back(&searchKey->second);
    }
    if (inserting) {
        QString text;
        if (values.empty()) {
            text = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(d->table));
        } else {
            QStringList marks;
            for (size_t i = 0; i < values.size(); ++i) marks << QStringLiteral("?%1").arg(i + 1);
            text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(quoteName(d->table), cols.join(u", "), marks.join(u", "));
        }
        {
            Statement st(dbi, text);
            for (size_t i = 0; i < values.size(); ++i) d->bindVal(st.get(), int(i) + 1, *values[i]);
            st.step();
        }
        const int64_t rowid = dbi.connection().lastInsertId();
        if (alongside) alongside->commit();
        const uint32_t phys = d->addStoredRow(rowid);
        if (!d->rereadStored(phys)) {
            for (size_t c = 0; c < d->columns.size(); ++c) d->setStored(phys, int(c) + 1, d->buf[c]);
        }
        d->order[size_t(row)] = phys;
    } else if (!values.empty()) {
        QStringList sets;
        for (size_t i = 0; i < values.size(); ++i) sets << QStringLiteral("%1=?%2").arg(cols[qsizetype(i)]).arg(i + 1);
        const int rowidParam = int(values.size()) + 1;
        const QString text = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?%3 AND %4")
                                 .arg(quoteName(d->table), sets.join(u", "))
                                 .arg(rowidParam)
                                 .arg(d->stillAsReadCondition(rowidParam + 1));
        const uint32_t phys = d->order[size_t(row)];
        const int64_t rowid = d->rowidOf(phys);
        {
            Statement st(dbi, text);
            for (size_t i = 0; i < values.size(); ++i) d->bindVal(st.get(), int(i) + 1, *values[i]);
            st.get()->bindInt(rowidParam, rowid);
            d->bindAsRead(st.get(), phys, rowidParam + 1);
            st.step();
        }
        // Written only if the row is still the one this dataset read: another desk may have
        // changed it, or deleted it and left its row id to a new row. The edit stays in place.
        if (dbi.connection().changes() == 0) throw RowChanged();
        if (alongside) alongside->commit();
        if (!d->rereadStored(phys)) {
            for (size_t c = 0; c < d->columns.size(); ++c) d->setStored(phys, int(c) + 1, d->buf[c]);
        }
    }
    // Committed as soon as the row's statement ran; here too when nothing of the row changed.
    if (alongside) alongside->commit();
    d->buf.clear();
    d->changed.clear();
    d->setState(State::Browse);
    d->emitRowValues(row);
    d->notifyDetails();
    if (afterPost) afterPost(*this);
}

void Query::cancel() {
    if (!d->editing()) return;
    const int row = d->cur;
    const bool inserting = d->state == State::Insert;
    d->buf.clear();
    d->changed.clear();
    d->setState(State::Browse);
    if (inserting) {
        // The pending row was never in the table, so removing its marker from the order is all
        // there is to undo.
        d->order.erase(d->order.begin() + row);
        d->emitRowRemoved(row);
        // The row that slid into this position becomes current. Cancelling an append at position 3
        // of a list that had three rows gives min(3, 2) = 2, the last row; an empty list gives -1.
        d->cur = d->order.empty() ? -1 : std::min(row, d->rowCount() - 1);
        d->emitCurrentRow();
        d->notifyDetails();
    } else {
        // An abandoned edit changed only the buffer; the signal makes the controls show the stored
        // values again.
        d->emitRowValues(row);
    }
}

void Query::deleteRow() {
    d->requireModifiable();
    // A row still being inserted has nothing in the table to delete, so cancelling it is the whole
    // job and no hook is called.
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    // Unposted changes are dropped first, so the whileDeleting hook sees the row as stored.
    if (d->state == State::Edit) cancel();
    if (d->cur < 0) d->fail(QStringLiteral("there is no row to delete"));
    d->dbi().finishReaders();
    const int row = d->cur;
    const uint32_t phys = d->order[size_t(row)];
    // Same arrangement as in post(): begun only for a hook without an open transaction, and
    // dropped uncommitted if the DELETE fails or finds the row altered.
    std::optional<Database::Transaction> alongside;
    if (whileDeleting) {
        if (!d->db.inTransaction()) alongside.emplace(d->db);
        whileDeleting(*this);
    }
    {
        // ?1 is the rowid, so the as-read values start at parameter 2, both here and in bindAsRead
        // below.
        Statement st(d->dbi(), QStringLiteral("DELETE FROM %1 WHERE rowid=?1 AND %2")
                                   .arg(quoteName(d->table), d->stillAsReadCondition(2)));
        st.get()->bindInt(1, d->rowidOf(phys));
        d->bindAsRead(st.get(), phys, 2);
        st.step();
    }
    // Only the row as read goes; one another desk changed, or a new row in its place, stays.
    if (d->dbi().connection().changes() == 0) throw RowChanged();
    if (alongside) alongside->commit();
    // The list changes only after the DELETE has succeeded and any transaction begun here is
    // committed; a failure before this point leaves the row where it was.
    d->order.erase(d->order.begin() + row);
    d->emitRowRemoved(row);
    d->cur = d->order.empty() ? -1 : std::min(row, d->rowCount() - 1);
    d->emitCurrentRow();
    d->notifyDetails();
}

void Query::setText(const QString& field, const QString& value) {
    const int c = d->requireField(field);
    // The conversion runs before put(), so a text that does not fit the column throws without
    // starting an edit or changing the buffer.
    d->put(c, d->fromText(value, d->columns[size_t(c)]));
}

void Query::setInt(const QString& field, qint64 value) {
    const int c = d->requireField(field);
    const Column& col = d->columns[size_t(c)];
    switch (col.kind) {
    // The number counts whole yuan, not money units: 3 means three yuan.
    case FieldKind::Money: d->put(c, Val::ofInt(Money::fromYuan(value).units())); break;
    case FieldKind::Flag: d->put(c, Val::ofInt(value != 0 ? 1 : 0)); break;
    case FieldKind::Double: d->put(c, Val::ofReal(double(value))); break;
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::TimeText: d->put(c, Val::ofText(QString::number(value))); break;
    case FieldKind::Date:
    // fail() throws, so control does not run on into the default case.
    case FieldKind::DateTime: d->fail(QStringLiteral("a number cannot be stored in the date field \"%1\"").arg(field));
    default: d->put(c, Val::ofInt(value)); break;
    }
}

void Query::setDouble(const QString& field, double value) {
    const int c = d->requireField(field);
    const Column& col = d->columns[size_t(c)];
    switch (col.kind) {
    case FieldKind::Money:
        // Refused rather than rounded: a double cannot hold amounts such as 0.10 exactly.
        d->fail(QStringLiteral("金额“%1”只能按金额(Money)存入，不能按浮点数存入").arg(field));
    case FieldKind::Integer:
    case FieldKind::Byte:
    case FieldKind::AutoNumber: d->put(c, Val::ofInt(wholeOf(value))); break;
    case FieldKind::Flag: d->put(c, Val::ofInt(value != 0 ? 1 : 0)); break;
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::TimeText: d->put(c, Val::ofText(shortestNumber(value))); break;
    case FieldKind::Date:
    case FieldKind::DateTime: d->fail(QStringLiteral("a number cannot be stored in the date field \"%1\"").arg(field));
    default: d->put(c, Val::ofReal(value)); break;
    }
}

void Query::setMoney(const QString& field, Money value) {
    const int c = d->requireField(field);
    const Column& col = d->columns[size_t(c)];
    switch (col.kind) {
    case FieldKind::Money:
    // A column of unknown kind gets the same whole number of units as a money column, whereas a
    // Double column below gets the amount as a decimal value.
    case FieldKind::Unknown: d->put(c, Val::ofInt(value.units())); break;
    case FieldKind::Double: d->put(c, Val::ofReal(value.toDouble())); break;
    case FieldKind::Text:
    case FieldKind::Memo: d->put(c, Val::ofText(value.toPlainText())); break;
    default: d->fail(QStringLiteral("an amount cannot be stored in the field \"%1\"").arg(field));
    }
}

void Query::setFlag(const QString& field, bool value) {
    const int c = d->requireField(field);
    const Column& col = d->columns[size_t(c)];
    // Text columns hold the words "True" and "False", which fromText also accepts for a flag
    // column, since it ignores case.
    if (isTextKind(col.kind))
        d->put(c, Val::ofText(value ? QStringLiteral("True") : QStringLiteral("False")));
    else
        d->put(c, Val::ofInt(value ? 1 : 0));
}

void Query::setDate(const QString& field, const QDate& value) {
    const int c = d->requireField(field);
    const Column& col = d->columns[size_t(c)];
    if (!value.isValid()) {
        d->put(c, Val());
    } else if (col.kind == FieldKind::DateTime) {
        d->put(c, Val::ofText(pd::dateTimeText(QDateTime(value, QTime(0, 0)))));
    } else if (col.kind == FieldKind::Date || isTextKind(col.kind) || col.kind == FieldKind::Unknown) {
        d->put(c, Val::ofText(pd::dateText(value)));
    } else {
        d->fail(QStringLiteral("a date cannot be stored in the field \"%1\"").arg(field));
    }
}

void Query::setDateTime(const QString& field, const QDateTime& value) {
    const int c = d->requireField(field);
    const Column& col = d->columns[size_t(c)];
    if (!value.isValid()) {
        d->put(c, Val());
    } else if (col.kind == FieldKind::Date) {
        d->put(c, Val::ofText(pd::dateText(value.date())));
    } else if (col.kind == FieldKind::TimeText) {
        d->put(c, Val::ofText(timeText(value.time())));
    } else if (col.kind == FieldKind::DateTime || isTextKind(col.kind) || col.kind == FieldKind::Unknown) {
        d->put(c, Val::ofText(value.toString(kDateTimeFormat)));
    } else {
        d->fail(QStringLiteral("a date and time cannot be stored in the field \"%1\"").arg(field));
    }
}

void Query::setNull(const QString& field) {
    const int c = d->requireField(field);
    // The empty value is still marked as changed, so post writes NULL instead of skipping the
    // column.
    d->put(c, Val());
}

void Query::setValue(const QString& field, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        setNull(field);
        return;
    }
    if (value.metaType() == QMetaType::fromType<Money>()) {
        setMoney(field, value.value<Money>());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: setFlag(field, value.toBool()); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar: setInt(field, value.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: setDouble(field, value.toDouble()); break;
    case QMetaType::QDate: setDate(field, value.toDate()); break;
    case QMetaType::QDateTime: setDateTime(field, value.toDateTime()); break;
    case QMetaType::QTime: setText(field, timeText(value.toTime())); break;
    default: setText(field, value.toString()); break;
    }
}

}  // namespace pd
