// Reading a query's fields by name in every form (an amount computed by the statement reads as
// money), finding a row and sorting. The rows themselves are read in QueryRows.cpp.
#include "data/Query.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "data/engine/QueryImpl.h"
#include "data/engine/SqlLexer.h"

namespace pd {

using engine::kPendingRow;
using engine::parseDate;
using engine::parseDateTime;
using engine::shortestNumber;
using engine::wholeOf;
using engine::isTextKind;
using engine::kDateFormat;
using engine::kDateTimeFormat;
using Val = engine::Val;
using Column = engine::Column;

namespace {

// An amount the statement computed in ten-thousandths as a float (divided, or multiplied by a
// fraction): to a whole unit, halves to even; beyond 64 bits an error, never a wrapped value.
Money unitsOfReal(double r) {
    // Under the default rounding mode 12344.5 becomes 12344 and 12345.5 becomes 12346.
    const double w = std::nearbyint(r);
    // The upper bound is 2^63, which a double can hold but an int64_t cannot, hence >=; -2^63
    // itself still fits, hence <. The test has to come before the cast, which is undefined for
    // NaN, infinity or a value out of range.
    if (!std::isfinite(w) || w >= 9223372036854775807.0 || w < -9223372036854775808.0)
        throwAmountOutOfRange();
    return Money::fromUnits(int64_t(w));
}

}  // namespace

// --- values by kind ---
QString Query::Impl::textOf(const Val& v, const Column& c) const {
    // The stored type picks the branch and the column's kind decides how the value is read, so the
    // same integer can print as an amount, a flag or a plain number. NULL gives a null string.
    switch (v.type) {
    case Val::Null: return QString();
    case Val::Text:
        // A date stored with more behind it, such as a time, shows its first ten characters only.
        // Text that parseDate does not accept is returned whole, so nothing odd in the column is
        // hidden.
        if (c.kind == FieldKind::Date && v.s.size() > 10 && parseDate(v.s)) return v.s.left(10);
        return v.s;
    case Val::Int:
        if (c.kind == FieldKind::Money) return Money::fromUnits(v.i).toPlainText();
        if (c.kind == FieldKind::Flag) return v.i ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(v.i);
    case Val::Real:
        if (c.kind == FieldKind::Money) return unitsOfReal(v.r).toPlainText();
        if (c.kind == FieldKind::Flag) return v.r != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return shortestNumber(v.r);
    }
    return QString();
}

qint64 Query::Impl::integerOf(const Val& v, const Column& c) const {
    switch (v.type) {
    case Val::Null: return 0;
    case Val::Int:
        // Money is held in ten-thousandths, so 25000 (2.5 yuan) gives 2 and 35000 (3.5 yuan) gives
        // 4.
        if (c.kind == FieldKind::Money) return roundHalfEven(v.i, Money::kUnitsPerYuan);
        return v.i;
    case Val::Real:
        // Rounded twice on purpose of agreement with moneyOf: first to a unit, then to a yuan.
        // 14999.7 becomes 15000 units, or 1.5 yuan, and so 2. An amount beyond 64 bits throws in
        // the first step.
        if (c.kind == FieldKind::Money)
            return roundHalfEven(unitsOfReal(v.r).units(), Money::kUnitsPerYuan);
        return wholeOf(v.r);
    case Val::Text: {
        const QString t = v.s.trimmed();
        if (t.isEmpty()) return 0;
        bool ok = false;
        // Whole numbers are tried first, so that all 64 bits stay exact; only text such as "12.5"
        // goes on to Decimal and is rounded. Blank text has already counted as 0, and what neither
        // parser takes throws.
        const qint64 n = t.toLongLong(&ok);
        if (ok) return n;
        if (const auto dec = Decimal::parse(t)) return dec->roundedToWhole();
        throw ConversionError(QStringLiteral("\"%1\" is not a valid integer value").arg(v.s));
    }
    }
    return 0;
}

double Query::Impl::realOf(const Val& v, const Column& c) const {
    switch (v.type) {
    case Val::Null: return 0;
    case Val::Int:
        if (c.kind == FieldKind::Money) return Money::fromUnits(v.i).toDouble();
        return double(v.i);
    // Divided as it stands, without the rounding to a unit that moneyOf does: 12345.5 gives
    // 1.23455 here, while moneyOf gives 1.2346. Nothing is range-checked on this path either.
    case Val::Real: return c.kind == FieldKind::Money ? v.r / Money::kUnitsPerYuan : v.r;
    case Val::Text: {
        const QString t = v.s.trimmed();
        if (t.isEmpty()) return 0;
        bool ok = false;
        // The C locale keeps the decimal point a point whatever the user's regional settings are.
        const double r = QLocale::c().toDouble(t, &ok);
        if (!ok) throw ConversionError(QStringLiteral("\"%1\" is not a valid floating point value").arg(v.s));
        return r;
    }
    }
    return 0;
}

Money Query::Impl::moneyOf(const Val& v, const Column& c) const {
    switch (v.type) {
    case Val::Null: return Money();
    case Val::Int:
        // The column's kind sets the scale: a stored 5 is 0.0005 yuan in a money column and 5 yuan
        // in any other.
        return c.kind == FieldKind::Money ? Money::fromUnits(v.i) : Money::fromYuan(v.i);
    case Val::Real:
        // In a money column a float is ten-thousandths the statement computed; elsewhere
        // (Select 12.5) it is yuan.
        return c.kind == FieldKind::Money ? unitsOfReal(v.r) : Money::fromDoubleRounded(v.r);
    case Val::Text: {
        // Blank text is a zero amount, the same as NULL; only text with something unreadable in it
        // throws.
        if (v.s.trimmed().isEmpty()) return Money();
        const auto m = Money::parse(v.s);
        if (!m) throw ConversionError(QStringLiteral("\"%1\" is not a valid amount").arg(v.s));
        return *m;
    }
    }
    return Money();
}

bool Query::Impl::flagOf(const Val& v) const {
    switch (v.type) {
    case Val::Null: return false;
    case Val::Int: return v.i != 0;
    case Val::Real: return v.r != 0;
    case Val::Text: {
        // Text outside this list is false rather than an error, so reading a flag from text does
        // not throw.
        const QString t = v.s.trimmed().toLower();
        return t == u"true" || t == u"1" || t == u"-1" || t == u"yes";
    }
    }
    return false;
}

// Empty: NULL, or a blank text in a column that holds no texts (a birthday left as '').
bool Query::Impl::isEmptyVal(const Val& v, const Column& c) {
    // An Unknown column is left out of the blank-text rule because its '' may be a real text. Both
    // isNull() and variantOf() ask here, so they agree on what is empty.
    if (v.type == Val::Null) return true;
    return v.type == Val::Text && !isTextKind(c.kind) && c.kind != FieldKind::Unknown &&
           v.s.trimmed().isEmpty();
}

QVariant Query::Impl::variantOf(const Val& v, const Column& c) const {
    if (isEmptyVal(v, c)) return QVariant();
    switch (c.kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::TimeText: return textOf(v, c);
    case FieldKind::Integer:
    case FieldKind::Byte:
    case FieldKind::AutoNumber:
        // toLongLong gives 0 both for zero and for text it cannot read, so the "0" test tells them
        // apart. "12" and "0" become numbers; "abc" and "12.5" both parse as 0 and are handed back
        // as the text they are, so integerOf is not reached with text it would reject.
        return v.type == Val::Text && v.s.trimmed().toLongLong() == 0 && v.s.trimmed() != u"0"
                   ? QVariant(v.s)
                   : QVariant(integerOf(v, c));
    case FieldKind::Double: return v.type == Val::Real || v.type == Val::Int ? QVariant(realOf(v, c)) : QVariant(v.s);
    case FieldKind::Money: {
        // Parsed beforehand so that unreadable text is returned as text where moneyOf would throw.
        // A computed amount out of range still throws from moneyOf.
        if (v.type == Val::Text && !Money::parse(v.s)) return QVariant(v.s);
        return QVariant::fromValue(moneyOf(v, c));
    }
    case FieldKind::Flag: return flagOf(v);
    case FieldKind::Date:
        if (v.type == Val::Text) {
            if (const auto d = parseDate(v.s)) return *d;
        }
        return textOf(v, c);
    case FieldKind::DateTime:
        if (v.type == Val::Text) {
            if (const auto dt = parseDateTime(v.s)) return *dt;
        }
        return textOf(v, c);
    // No declared kind to go by: the stored type alone decides, in the switch below.
    case FieldKind::Unknown:
        break;
    }
    switch (v.type) {
    case Val::Int: return QVariant(v.i);
    case Val::Real: return QVariant(v.r);
    default: return QVariant(v.s);
    }
}

// Equality for locate(): text without regard to case, numbers by value.
bool Query::Impl::matches(const Val& v, const Column& c, const QVariant& want) const {
    // A null value finds real NULLs only. A blank birthday, which isNull() reports as empty, is
    // not matched by it.
    if (!want.isValid() || want.isNull()) return v.type == Val::Null;
    if (v.type == Val::Null) return false;
    // An amount is compared as an amount whatever the column's kind. A value that cannot be read
    // as one is no match, so that a single bad row does not end the search.
    if (want.metaType() == QMetaType::fromType<Money>()) {
        try { return moneyOf(v, c) == want.value<Money>(); } catch (const DbError&) { return false; }
    }
    switch (c.kind) {
    case FieldKind::Money: {
        try {
            const Money have = moneyOf(v, c);
            switch (want.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            // A wanted integer means whole yuan: 5 matches a stored 50000.
            case QMetaType::ULongLong: return have == Money::fromYuan(want.toLongLong());
            case QMetaType::Double: return have == Money::fromDoubleRounded(want.toDouble());
            default: {
                const auto m = Money::parse(want.toString());
                return m && have == *m;
            }
            }
        } catch (const DbError&) {
            return false;
        }
    }
    // Both sides are compared as doubles, so a wanted "12.0" finds a stored 12. Wanted text that
    // is no number matches no row.
    case FieldKind::Integer:
    case FieldKind::Byte:
    case FieldKind::AutoNumber:
    case FieldKind::Double: {
        bool ok = false;
        const double w = want.typeId() == QMetaType::QString
                             ? QLocale::c().toDouble(want.toString().trimmed(), &ok)
                             : want.toDouble(&ok);
        if (!ok) return false;
        try { return realOf(v, c) == w; } catch (const DbError&) { return false; }
    }
    case FieldKind::Flag: return flagOf(v) == want.toBool();
    case FieldKind::Date:
        // Compared as text in the stored format; textOf has already cut off a time part. A value
        // of another type goes to the text comparison at the end.
        if (want.typeId() == QMetaType::QDate) return textOf(v, c) == want.toDate().toString(kDateFormat);
        break;
    case FieldKind::DateTime:
        if (want.typeId() == QMetaType::QDateTime)
            return textOf(v, c) == want.toDateTime().toString(kDateTimeFormat);
        break;
    default: break;
    }
    return textOf(v, c).compare(want.toString(), Qt::CaseInsensitive) == 0;
}

// Ordering for sort(): nulls first, numbers by value, text without regard to case.
int Query::Impl::compareVals(const Val& a, const Val& b) {
    // NULL counts as 0 and a value as 1: NULL against a value gives -1, two NULLs give 0.
    if (a.type == Val::Null || b.type == Val::Null)
        return (a.type == Val::Null ? 0 : 1) - (b.type == Val::Null ? 0 : 1);
    const bool an = a.type != Val::Text, bn = b.type != Val::Text;
    if (an && bn) {
        // Two integers are compared directly, since doubles would blur neighbours above 2^53. Only
        // a pair with a float in it goes through double.
        if (a.type == Val::Int && b.type == Val::Int) return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        const double x = a.type == Val::Int ? double(a.i) : a.r;
        const double y = b.type == Val::Int ? double(b.i) : b.r;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // In a column of mixed types, numbers come before texts.
    if (an != bn) return an ? -1 : 1;
    return a.s.compare(b.s, Qt::CaseInsensitive);
}
// --- cursor: finding a row ---

bool Query::locate(const QString& field, const QVariant& value) {
    const int col = d->requireField(field);
    // A pending edit is saved before the search, and stays saved even when no row is found.
    if (d->editing()) post();
    const Column& c = d->columns[size_t(col)];
    // Rowids still unread are fetched first, otherwise rowCount() would end the search short of
    // the list's end. The search runs from the first row, not from the current one, and the
    // current row stays where it is if nothing matches.
    d->finishKeys();
    d->pinColumn(col);  // a long list reads the one column, not every row
    for (int r = 0; r < d->rowCount(); ++r) {
        if (d->matches(d->valAt(r, col), c, value)) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

// --- fields ---

int Query::fieldCount() const { return int(d->columns.size()); }

QString Query::fieldName(int column) const {
    return column >= 0 && column < fieldCount() ? d->columns[size_t(column)].name : QString();
}

FieldKind Query::fieldKind(int column) const {
    return column >= 0 && column < fieldCount() ? d->columns[size_t(column)].kind : FieldKind::Unknown;
}

int Query::fieldSize(int column) const {
    return column >= 0 && column < fieldCount() ? d->columns[size_t(column)].size : 0;
}

int Query::fieldIndex(const QString& field) const {
    return d->columns.indexOf(field);
}

QString Query::text(const QString& field) const {
    const int c = d->requireField(field);
    return d->textOf(d->current(c), d->columns[size_t(c)]);
}

qint64 Query::integer(const QString& field) const {
    const int c = d->requireField(field);
    return d->integerOf(d->current(c), d->columns[size_t(c)]);
}

double Query::real(const QString& field) const {
    const int c = d->requireField(field);
    return d->realOf(d->current(c), d->columns[size_t(c)]);
}

Money Query::money(const QString& field) const {
    const int c = d->requireField(field);
    return d->moneyOf(d->current(c), d->columns[size_t(c)]);
}

bool Query::flag(const QString& field) const {
    const int c = d->requireField(field);
    return d->flagOf(d->current(c));
}

QDate Query::date(const QString& field) const {
    const int c = d->requireField(field);
    const Val v = d->current(c);
    // NULL and numbers give an invalid date, as does text that does not parse; nothing is thrown
    // for them.
    if (v.type != Val::Text) return QDate();
    return parseDate(v.s).value_or(QDate());
}

QDateTime Query::dateTime(const QString& field) const {
    const int c = d->requireField(field);
    const Val v = d->current(c);
    if (v.type != Val::Text) return QDateTime();
    return parseDateTime(v.s).value_or(QDateTime());
}

QVariant Query::value(const QString& field) const {
    const int c = d->requireField(field);
    return d->variantOf(d->current(c), d->columns[size_t(c)]);
}

bool Query::isNull(const QString& field) const {
    const int c = d->requireField(field);
    return Impl::isEmptyVal(d->current(c), d->columns[size_t(c)]);
}

QVariant Query::valueAt(int row, int column) const {
    if (column < 0 || column >= fieldCount()) return QVariant();
    // A DbError while reading or converting leaves this one cell empty instead of reaching the
    // caller, unlike value(), which lets it through.
    try {
        return d->variantOf(d->valAt(row, column), d->columns[size_t(column)]);
    } catch (const DbError&) {
        return QVariant();
    }
}

QString Query::textAt(int row, int column) const {
    if (column < 0 || column >= fieldCount()) return QString();
    try {
        return d->textOf(d->valAt(row, column), d->columns[size_t(column)]);
    } catch (const DbError&) {
        return QString();
    }
}

void Query::sort(int column, bool ascending) {
    d->requireOpen();
    if (column < 0 || column >= fieldCount()) return;
    if (d->editing()) post();
    // cur is a position in order, which the sort changes; the physical row number stays the same
    // and is kept to find the row again.
    const uint32_t curPhys = d->cur >= 0 ? d->order[size_t(d->cur)] : kPendingRow;
    d->finishKeys();
    // With a rowid the store's column 0 is taken by it, so column 2 of the query is stored column
    // 3.
    const int stored = column + (d->hasRowid ? 1 : 0);
    // Taken after finishKeys(), so that rows it appended get a key too. keys is indexed by
    // physical row, as the entries of order are.
    const uint32_t n = d->storedRows();
    std::vector<Val> keys(n);
    // A row already read gives its value from the store, another from the pinned column. A row
    // found in neither keeps a null key and sorts as NULL.
    if (d->lazy) {
        // Only the rowid and the sort column are read.
        d->pinColumn(column);
        const engine::PinnedColumn& p = d->pinned[column];
        for (uint32_t k = 0; k < n; ++k)
            keys[k] = d->slotOf[k] < engine::kGoneSlot ? d->store.valAt(d->slotOf[k], stored)
                      : p.has[k]                      ? p.values.valAt(k, 0)
                                                      : Val();
    } else {
        for (uint32_t k = 0; k < n; ++k) keys[k] = d->store.valAt(k, stored);
    }
    // Only order is rearranged; the stored rows do not move. Equal rows keep their earlier order,
    // so sorting by name and then by day leaves names in order within each day. Descending turns
    // the test round instead of reversing the result, so ties hold there too, and NULLs come last.
    std::stable_sort(d->order.begin(), d->order.end(), [&](uint32_t a, uint32_t b) {
        const int c = Impl::compareVals(keys[a], keys[b]);
        return ascending ? c < 0 : c > 0;
    });
    if (curPhys != kPendingRow)
        d->cur = int(std::find(d->order.begin(), d->order.end(), curPhys) - d->order.begin());
    d->emitLayoutReset();
    d->emitCurrentRow();
}

}  // namespace pd
