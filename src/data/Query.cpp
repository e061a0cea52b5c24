#include "data/Query.h"

#include "data/Database.h"
#include "data/JetDialect.h"
#include "data/engine/DatabaseImpl.h"
#include "data/engine/RowStore.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace pd {

using engine::RowStore;
using engine::Val;

namespace {

constexpr uint32_t kPendingRow = std::numeric_limits<uint32_t>::max();

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString shortestNumber(double r) {
    if (r == 0) return QStringLiteral("0");
    return QString::number(r, 'g', 15);
}

QString quoteName(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString paramKey(QString name) {
    name = name.trimmed();
    if (name.startsWith(u':')) name.remove(0, 1);
    return name.toLower();
}

std::optional<QDate> parseDate(const QString& s) {
    const QDate d = QDate::fromString(s.left(10), kDateFormat);
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<QDateTime> parseDateTime(const QString& s) {
    const QString t = s.trimmed();
    for (const QString& f : {kDateTimeFormat, QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                             QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")}) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid()) return dt;
    }
    if (const auto d = parseDate(t); d && t.size() == 10) return QDateTime(*d, QTime(0, 0));
    return std::nullopt;
}

// A float as a whole number, halves to even; one that has no whole value (infinite, or beyond
// 64 bits) is a conversion error rather than an undefined cast.
qint64 wholeOf(double r) {
    const double w = std::nearbyint(r);
    if (!std::isfinite(w) || w < -9.2e18 || w > 9.2e18)
        throw ConversionError(QStringLiteral("\"%1\" is not a valid integer value").arg(r));
    return qint64(w);
}

bool isTextKind(FieldKind k) {
    return k == FieldKind::Text || k == FieldKind::Memo || k == FieldKind::TimeText;
}

struct Column {
    QString name;
    FieldKind kind = FieldKind::Unknown;
    int size = 0;
    QString originTable;
    QString originName;
    bool writable = false;
};

}  // namespace

struct Query::Impl {
    Query* q;
    Database& db;
    QString name;
    QString sql;
    bool namesValid = false;
    QStringList names;  // parameter names as spelled

    struct Param {
        QString spelled;
        Val value;
    };
    QHash<QString, Param> params;  // bound parameters by lower-case name

    bool open = false;
    State state = State::Inactive;
    std::vector<Column> columns;
    QHash<QString, int> columnIndex;  // lower-case name -> column
    RowStore store;
    std::vector<uint32_t> order;      // visible row -> stored row (kPendingRow for a new row)
    int cur = -1;
    bool eof = true;
    bool bof = true;
    int rowsAffected = 0;
    bool hasRowid = false;
    QString table;  // the table the rows are written back to

    std::vector<Val> buf;       // edit buffer of the current row
    std::vector<char> changed;  // columns set in the buffer

    int disabled = 0;
    QPointer<Query> master;
    QString masterField;
    std::vector<QPointer<Query>> details;

    Impl(Query* query, Database& database, const QString& n) : q(query), db(database), name(n) {}

    Database::Impl& dbi() const { return *db.d; }

    // --- errors ---
    [[noreturn]] void fail(const QString& what) const {
        throw DbError(QStringLiteral("%1: %2").arg(name, what));
    }
    void requireOpen() const {
        if (!open) fail(QStringLiteral("the query is not open"));
    }
    int requireField(const QString& field) const {
        requireOpen();
        const auto it = columnIndex.constFind(field.toLower());
        if (it == columnIndex.constEnd())
            fail(QStringLiteral("field \"%1\" not found").arg(field));
        return *it;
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

    // --- parameters ---
    const QStringList& parameterNames() {
        if (!namesValid) {
            names = dbi().parametersOf(sql);
            namesValid = true;
        }
        return names;
    }
    void bind(const QString& paramName, Val value) {
        const QString key = paramKey(paramName);
        const QStringList& ns = parameterNames();
        const auto it = std::find_if(ns.begin(), ns.end(), [&](const QString& n) {
            return n.compare(key, Qt::CaseInsensitive) == 0;
        });
        if (it == ns.end())
            fail(QStringLiteral("the parameter \":%1\" does not occur in the statement").arg(paramName));
        params.insert(key, Param{*it, std::move(value)});
    }
    void bindAll(const Statement& st) {
        sqlite3_stmt* s = st.get();
        if (!s) return;
        const int n = sqlite3_bind_parameter_count(s);
        for (int i = 1; i <= n; ++i) {
            const char* raw = sqlite3_bind_parameter_name(s, i);
            if (!raw) fail(QStringLiteral("the statement has a parameter without a name"));
            const QString spelled = QString::fromUtf8(raw + 1);
            const auto it = params.constFind(spelled.toLower());
            if (it == params.constEnd())
                fail(QStringLiteral("the parameter \":%1\" has no value").arg(spelled));
            const Val& v = it->value;
            int rc = SQLITE_OK;
            switch (v.type) {
            case Val::Null: rc = sqlite3_bind_null(s, i); break;
            case Val::Int: rc = sqlite3_bind_int64(s, i, v.i); break;
            case Val::Real: rc = sqlite3_bind_double(s, i, v.r); break;
            case Val::Text: {
                const QByteArray u = v.s.toUtf8();
                rc = sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                break;
            }
            }
            if (rc != SQLITE_OK) dbi().fail(sql);
        }
    }

    // --- rows ---
    int rowCount() const { return int(order.size()); }
    bool editing() const { return state == State::Edit || state == State::Insert; }

    Val valAt(int row, int col) const {
        if (row < 0 || row >= rowCount() || col < 0 || col >= int(columns.size())) return {};
        if (row == cur && editing()) return buf[size_t(col)];
        const uint32_t phys = order[size_t(row)];
        if (phys == kPendingRow) return {};
        return store.valAt(phys, col + (hasRowid ? 1 : 0));
    }
    Val current(int col) const { return valAt(cur, col); }

    // Reads the statement's current row into a stored row.
    void readRow(sqlite3_stmt* s, uint32_t phys) {
        const int n = store.columns();
        const RowStore::RowRef r = store.rowRef(phys);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER: store.putInt(r, c, sqlite3_column_int64(s, c)); break;
            case SQLITE_FLOAT: store.putReal(r, c, sqlite3_column_double(s, c)); break;
            case SQLITE_NULL: store.putNull(r, c); break;
            default: {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                store.putText(r, c, t ? t : "", size_t(sqlite3_column_bytes(s, c)));
                break;
            }
            }
        }
        if (hasRowid) store.setRowid(phys, sqlite3_column_int64(s, 0));
    }

    void describeColumns(sqlite3_stmt* s, const jet::SelectInfo& info) {
        columns.clear();
        columnIndex.clear();
        const int n = sqlite3_column_count(s);
        hasRowid = n > 0 && !info.singleTable.isEmpty() &&
                   QString::fromUtf8(sqlite3_column_name(s, 0)) == QLatin1String(jet::kRowidColumn);
        bool allWritable = hasRowid;
        for (int i = hasRowid ? 1 : 0; i < n; ++i) {
            Column c;
            c.name = QString::fromUtf8(sqlite3_column_name(s, i));
            const char* decl = sqlite3_column_decltype(s, i);
            const char* tab = sqlite3_column_table_name(s, i);
            const char* origin = sqlite3_column_origin_name(s, i);
            if (decl) {
                const QString d = QString::fromUtf8(decl);
                c.kind = fieldKindFromDeclType(d);
                static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
                const auto m = width.match(d);
                if (m.hasMatch()) c.size = m.captured(1).toInt();
            } else if (info.moneySums.contains(c.name.toLower())) {
                c.kind = FieldKind::Money;
            }
            if (tab && origin) {
                c.originTable = QString::fromUtf8(tab);
                c.originName = QString::fromUtf8(origin);
                if (c.kind == FieldKind::Integer) {
                    int notNull = 0, pk = 0, autoinc = 0;
                    if (sqlite3_table_column_metadata(dbi().db, sqlite3_column_database_name(s, i),
                                                      tab, origin, nullptr, nullptr, &notNull,
                                                      &pk, &autoinc) == SQLITE_OK &&
                        pk && autoinc)
                        c.kind = FieldKind::AutoNumber;
                }
                c.writable = hasRowid && c.originTable.compare(info.singleTable, Qt::CaseInsensitive) == 0;
            }
            if (!c.writable) allWritable = false;
            const QString key = c.name.toLower();
            if (!columnIndex.contains(key)) columnIndex.insert(key, int(columns.size()));
            columns.push_back(std::move(c));
        }
        table = allWritable ? info.singleTable : QString();
    }

    // Runs the SELECT and replaces the rows. No signals.
    void load() {
        const QString text = sql;
        dbi().handle();
        dbi().checkInjected(text);
        const jet::SelectInfo info = jet::analyseSelect(text);
        const QString final = info.singleTable.isEmpty() ? text : info.withRowid;
        Statement st(dbi(), final);
        if (!st.get()) fail(QStringLiteral("the statement is empty"));
        bindAll(st);
        describeColumns(st.get(), info);
        store.reset(sqlite3_column_count(st.get()));
        order.clear();
        while (st.step()) {
            const uint32_t phys = store.addRow();
            readRow(st.get(), phys);
            order.push_back(phys);
        }
        buf.clear();
        changed.clear();
        open = true;
    }

    // --- edit buffer ---
    void beginEdit() {
        buf.resize(columns.size());
        changed.assign(columns.size(), 0);
    }
    void requireModifiable() const {
        requireOpen();
        if (table.isEmpty())
            fail(QStringLiteral("the rows of this statement cannot be changed"));
    }
    void autoEdit() {
        if (editing()) return;
        q->edit();
    }
    void put(int col, Val v) {
        autoEdit();
        buf[size_t(col)] = std::move(v);
        changed[size_t(col)] = 1;
        emitRowValues(cur);
    }

    // Re-reads one stored row from the table by its rowid; false when it is gone.
    bool reread(uint32_t phys, int64_t rowid) {
        QStringList cols;
        for (const Column& c : columns) cols << quoteName(c.originName);
        const QString text = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid=?1")
                                 .arg(cols.join(u", "), quoteName(table));
        Statement st(dbi(), text);
        sqlite3_bind_int64(st.get(), 1, rowid);
        if (!st.step()) return false;
        readRow(st.get(), phys);
        return true;
    }

    void bindVal(sqlite3_stmt* s, int i, const Val& v) {
        switch (v.type) {
        case Val::Null: sqlite3_bind_null(s, i); break;
        case Val::Int: sqlite3_bind_int64(s, i, v.i); break;
        case Val::Real: sqlite3_bind_double(s, i, v.r); break;
        case Val::Text: {
            const QByteArray u = v.s.toUtf8();
            sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }

    // --- master and detail ---
    // While the master's controls are disabled its details stay where they are (a loop over
    // the archive does not reopen the lines at every row); they follow once when re-enabled.
    bool detailsPending = false;
    void notifyDetails() {
        if (disabled) {
            detailsPending = !details.empty();
            return;
        }
        detailsPending = false;
        for (auto it = details.begin(); it != details.end();) {
            if (!*it) {
                it = details.erase(it);
                continue;
            }
            (*it)->d->followMaster();
            ++it;
        }
    }
    void followMaster() {
        if (!master) return;
        Impl& m = *master->d;
        if (!m.open || m.rowCount() == 0 || m.cur < 0) {
            q->close();
            return;
        }
        // A master opened on columns without the serial number has no job to follow.
        const auto found = m.columnIndex.constFind(masterField.toLower());
        if (found == m.columnIndex.constEnd()) {
            q->close();
            return;
        }
        const int col = *found;
        const Val v = m.current(col);
        Val key = v.type == Val::Null ? Val::ofText(QString()) : v;
        if (key.type != Val::Text && col >= 0) key = Val::ofText(master->text(masterField));
        q->close();
        if (sql.trimmed().isEmpty()) return;
        // A statement put in without the serial-number parameter is reopened as it stands.
        const QStringList& ns = parameterNames();
        if (std::any_of(ns.begin(), ns.end(), [&](const QString& n) {
                return n.compare(masterField, Qt::CaseInsensitive) == 0;
            }))
            bind(masterField, key);
        q->open();
    }

    // --- values by kind ---
    QString textOf(const Val& v, const Column& c) const {
        switch (v.type) {
        case Val::Null: return QString();
        case Val::Text:
            if (c.kind == FieldKind::Date && v.s.size() > 10 && parseDate(v.s)) return v.s.left(10);
            return v.s;
        case Val::Int:
            if (c.kind == FieldKind::Money) return Money::fromUnits(v.i).toPlainText();
            if (c.kind == FieldKind::Flag) return v.i ? QStringLiteral("True") : QStringLiteral("False");
            return QString::number(v.i);
        case Val::Real:
            if (c.kind == FieldKind::Money) return Money::fromDoubleRounded(v.r).toPlainText();
            if (c.kind == FieldKind::Flag) return v.r != 0 ? QStringLiteral("True") : QStringLiteral("False");
            return shortestNumber(v.r);
        }
        return QString();
    }

    qint64 integerOf(const Val& v, const Column& c) const {
        switch (v.type) {
        case Val::Null: return 0;
        case Val::Int:
            if (c.kind == FieldKind::Money) return roundHalfEven(v.i, Money::kUnitsPerYuan);
            return v.i;
        case Val::Real: return wholeOf(v.r);
        case Val::Text: {
            const QString t = v.s.trimmed();
            if (t.isEmpty()) return 0;
            bool ok = false;
            const qint64 n = t.toLongLong(&ok);
            if (ok) return n;
            if (const auto dec = Decimal::parse(t)) return dec->roundedToWhole();
            throw ConversionError(QStringLiteral("\"%1\" is not a valid integer value").arg(v.s));
        }
        }
        return 0;
    }

    double realOf(const Val& v, const Column& c) const {
        switch (v.type) {
        case Val::Null: return 0;
        case Val::Int:
            if (c.kind == FieldKind::Money) return Money::fromUnits(v.i).toDouble();
            return double(v.i);
        case Val::Real: return v.r;
        case Val::Text: {
            const QString t = v.s.trimmed();
            if (t.isEmpty()) return 0;
            bool ok = false;
            const double r = QLocale::c().toDouble(t, &ok);
            if (!ok) throw ConversionError(QStringLiteral("\"%1\" is not a valid floating point value").arg(v.s));
            return r;
        }
        }
        return 0;
    }

    Money moneyOf(const Val& v, const Column& c) const {
        switch (v.type) {
        case Val::Null: return Money();
        case Val::Int:
            return c.kind == FieldKind::Money ? Money::fromUnits(v.i) : Money::fromYuan(v.i);
        case Val::Real: return Money::fromDoubleRounded(v.r);
        case Val::Text: {
            if (v.s.trimmed().isEmpty()) return Money();
            const auto m = Money::parse(v.s);
            if (!m) throw ConversionError(QStringLiteral("\"%1\" is not a valid amount").arg(v.s));
            return *m;
        }
        }
        return Money();
    }

    bool flagOf(const Val& v) const {
        switch (v.type) {
        case Val::Null: return false;
        case Val::Int: return v.i != 0;
        case Val::Real: return v.r != 0;
        case Val::Text: {
            const QString t = v.s.trimmed().toLower();
            return t == u"true" || t == u"1" || t == u"-1" || t == u"yes";
        }
        }
        return false;
    }

    // Empty: NULL, or a blank text in a column that holds no texts (a birthday left as '').
    static bool isEmptyVal(const Val& v, const Column& c) {
        if (v.type == Val::Null) return true;
        return v.type == Val::Text && !isTextKind(c.kind) && c.kind != FieldKind::Unknown &&
               v.s.trimmed().isEmpty();
    }

    QVariant variantOf(const Val& v, const Column& c) const {
        if (isEmptyVal(v, c)) return QVariant();
        switch (c.kind) {
        case FieldKind::Text:
        case FieldKind::Memo:
        case FieldKind::TimeText: return textOf(v, c);
        case FieldKind::Integer:
        case FieldKind::Byte:
        case FieldKind::AutoNumber:
            return v.type == Val::Text && v.s.trimmed().toLongLong() == 0 && v.s.trimmed() != u"0"
                       ? QVariant(v.s)
                       : QVariant(integerOf(v, c));
        case FieldKind::Double: return v.type == Val::Real || v.type == Val::Int ? QVariant(realOf(v, c)) : QVariant(v.s);
        case FieldKind::Money: {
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
        case FieldKind::Unknown:
            break;
        }
        switch (v.type) {
        case Val::Int: return QVariant(v.i);
        case Val::Real: return QVariant(v.r);
        default: return QVariant(v.s);
        }
    }

    // The stored form of a text typed into a field of kind `c.kind`.
    Val fromText(const QString& s, const Column& c) const {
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
            return Val::ofText(d->toString(kDateFormat));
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

    // Equality for locate(): text without regard to case, numbers by value.
    bool matches(const Val& v, const Column& c, const QVariant& want) const {
        if (!want.isValid() || want.isNull()) return v.type == Val::Null;
        if (v.type == Val::Null) return false;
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
    static int compareVals(const Val& a, const Val& b) {
        if (a.type == Val::Null || b.type == Val::Null)
            return (a.type == Val::Null ? 0 : 1) - (b.type == Val::Null ? 0 : 1);
        const bool an = a.type != Val::Text, bn = b.type != Val::Text;
        if (an && bn) {
            if (a.type == Val::Int && b.type == Val::Int) return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
            const double x = a.type == Val::Int ? double(a.i) : a.r;
            const double y = b.type == Val::Int ? double(b.i) : b.r;
            return x < y ? -1 : x > y ? 1 : 0;
        }
        if (an != bn) return an ? -1 : 1;
        return a.s.compare(b.s, Qt::CaseInsensitive);
    }
};

// ---------------------------------------------------------------------------

Query::Query(Database& db, const QString& name, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, db, name)) {
    static const bool registered = [] {
        qRegisterMetaType<pd::Money>();
        // A money value shown through QVariant::toString() reads as the column reads as text.
        QMetaType::registerConverter<pd::Money, QString>(&pd::Money::toPlainText);
        qRegisterMetaType<pd::Query::State>();
        return true;
    }();
    (void)registered;
    setObjectName(name);
}

Query::~Query() {
    for (auto& det : d->details)
        if (det) det->d->master = nullptr;
    if (d->master) {
        auto& list = d->master->d->details;
        list.erase(std::remove(list.begin(), list.end(), QPointer<Query>(this)), list.end());
    }
}

Database& Query::database() const { return d->db; }
QString Query::name() const { return d->name; }

// --- SQL text ---

void Query::setSql(const QString& sql) {
    close();
    d->sql = sql;
    d->namesValid = false;
    d->params.clear();
}

void Query::clearSql() { setSql(QString()); }

void Query::addSql(const QString& line) {
    close();
    d->sql = d->sql.isEmpty() ? line : d->sql + u'\n' + line;
    d->namesValid = false;
    // Values already bound stay bound while their names still occur.
    QSet<QString> keys;
    for (const QString& n : d->parameterNames()) keys.insert(n.toLower());
    for (auto it = d->params.begin(); it != d->params.end();)
        it = keys.contains(it.key()) ? std::next(it) : d->params.erase(it);
}

QString Query::sql() const { return d->sql; }

// --- parameters ---

// An amount bound as a text or a whole number would be stored as that many 1/10000 yuan: the
// money parameters take Money only.
void Query::bindText(const QString& name, const QString& value) {
    if (isMoneyColumnName(paramKey(name)))
        d->fail(QStringLiteral("the amount \":%1\" must be bound as money, not as a text").arg(name));
    d->bind(name, Val::ofText(value));
}

void Query::bindInt(const QString& name, qint64 value) {
    if (isMoneyColumnName(paramKey(name)))
        d->fail(QStringLiteral("the amount \":%1\" must be bound as money, not as a whole number").arg(name));
    d->bind(name, Val::ofInt(value));
}

void Query::bindDouble(const QString& name, double value) {
    if (isMoneyColumnName(paramKey(name)))
        d->fail(QStringLiteral("the amount \":%1\" must be bound as money, not as a floating-point number").arg(name));
    d->bind(name, Val::ofReal(value));
}

void Query::bindMoney(const QString& name, Money value) { d->bind(name, Val::ofInt(value.units())); }

void Query::bindFlag(const QString& name, bool value) {
    if (isMoneyColumnName(paramKey(name)))
        d->fail(QStringLiteral("the amount \":%1\" must be bound as money, not as a flag").arg(name));
    d->bind(name, Val::ofInt(value ? 1 : 0));
}

void Query::bindDate(const QString& name, const QDate& value) {
    if (isMoneyColumnName(paramKey(name)))
        d->fail(QStringLiteral("the amount \":%1\" must be bound as money, not as a date").arg(name));
    d->bind(name, value.isValid() ? Val::ofText(value.toString(kDateFormat)) : Val());
}

void Query::bindDateTime(const QString& name, const QDateTime& value) {
    if (isMoneyColumnName(paramKey(name)))
        d->fail(QStringLiteral("the amount \":%1\" must be bound as money, not as a date").arg(name));
    d->bind(name, value.isValid() ? Val::ofText(value.toString(kDateTimeFormat)) : Val());
}

void Query::bindNull(const QString& name) { d->bind(name, Val()); }

QStringList Query::parameterNames() const { return d->parameterNames(); }

// --- opening ---

void Query::open() {
    if (d->open) close();
    try {
        d->load();
    } catch (...) {
        d->open = false;
        d->store.reset(0);
        d->order.clear();
        d->columns.clear();
        d->columnIndex.clear();
        d->table.clear();
        d->hasRowid = false;
        throw;
    }
    d->cur = d->order.empty() ? -1 : 0;
    d->eof = d->bof = d->order.empty();
    d->setState(State::Browse);
    emit opened();
    d->emitLayoutReset();
    d->emitCurrentRow();
    d->notifyDetails();
}

void Query::close() {
    if (!d->open) return;
    d->open = false;
    d->store.reset(0);
    d->order.clear();
    d->columns.clear();
    d->columnIndex.clear();
    d->buf.clear();
    d->changed.clear();
    d->cur = -1;
    d->eof = d->bof = true;
    d->table.clear();
    d->hasRowid = false;
    d->setState(State::Inactive);
    emit closed();
    d->emitLayoutReset();
    d->emitCurrentRow();
    d->notifyDetails();
}

bool Query::isOpen() const { return d->open; }
Query::State Query::state() const { return d->state; }

void Query::execSql() {
    if (d->open) close();
    d->dbi().handle();
    d->dbi().checkInjected(d->sql);  // the seam sees the text as the program wrote it
    QString text = d->dbi().rewrite(d->sql);
    int affected = 0;
    bool any = false;
    while (!text.isEmpty()) {
        Statement st(d->dbi(), text);
        if (st.get()) {
            d->bindAll(st);
            while (st.step()) {
            }
            affected = sqlite3_changes(d->dbi().db);
            any = true;
        }
        const QString tail = st.tail();
        text = tail.isEmpty() ? QString() : d->dbi().rewrite(tail);
    }
    if (!any) d->fail(QStringLiteral("the statement is empty"));
    d->rowsAffected = affected;
}

int Query::rowsAffected() const { return d->rowsAffected; }

void Query::refresh() {
    d->requireOpen();
    if (d->editing()) post();
    const int oldRow = d->cur;
    int64_t oldRowid = 0;
    bool keyed = false;
    if (d->hasRowid && oldRow >= 0 && d->order[size_t(oldRow)] != kPendingRow) {
        oldRowid = d->store.rowid(d->order[size_t(oldRow)]);
        keyed = true;
    }
    d->load();
    int row = -1;
    if (keyed) {
        for (int r = 0; r < d->rowCount(); ++r)
            if (d->store.rowid(d->order[size_t(r)]) == oldRowid) { row = r; break; }
    }
    if (row < 0 && !d->order.empty()) row = std::clamp(oldRow, 0, d->rowCount() - 1);
    d->cur = row;
    d->eof = d->bof = d->order.empty();
    d->setState(State::Browse);
    d->emitLayoutReset();
    d->emitCurrentRow();
    d->notifyDetails();
}

// --- cursor ---

bool Query::isEmpty() const { return d->order.empty(); }
int Query::recordCount() const { return d->rowCount(); }
int Query::currentRow() const { return d->cur; }

void Query::setCurrentRow(int row) {
    d->requireOpen();
    if (d->order.empty()) return;
    row = std::clamp(row, 0, d->rowCount() - 1);
    if (d->editing() && row != d->cur) post();
    row = std::clamp(row, 0, d->rowCount() - 1);
    d->eof = d->bof = false;
    if (row == d->cur) return;
    d->cur = row;
    d->emitCurrentRow();
    d->notifyDetails();
}

void Query::first() {
    d->requireOpen();
    if (d->order.empty()) { d->eof = d->bof = true; return; }
    setCurrentRow(0);
}

void Query::next() {
    d->requireOpen();
    if (d->editing()) post();
    if (d->cur + 1 >= d->rowCount()) {
        d->eof = true;
        return;
    }
    setCurrentRow(d->cur + 1);
}

void Query::prior() {
    d->requireOpen();
    if (d->editing()) post();
    if (d->cur <= 0) {
        d->bof = true;
        return;
    }
    setCurrentRow(d->cur - 1);
}

void Query::last() {
    d->requireOpen();
    if (d->order.empty()) { d->eof = d->bof = true; return; }
    setCurrentRow(d->rowCount() - 1);
}

bool Query::eof() const { return !d->open || d->order.empty() || d->eof; }
bool Query::bof() const { return !d->open || d->order.empty() || d->bof; }

bool Query::locate(const QString& field, const QVariant& value) {
    const int col = d->requireField(field);
    if (d->editing()) post();
    const Column& c = d->columns[size_t(col)];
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
    const auto it = d->columnIndex.constFind(field.toLower());
    return it == d->columnIndex.constEnd() ? -1 : *it;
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
    const uint32_t curPhys = d->cur >= 0 ? d->order[size_t(d->cur)] : kPendingRow;
    const int stored = column + (d->hasRowid ? 1 : 0);
    std::vector<Val> keys(d->store.rows());
    for (uint32_t p = 0; p < d->store.rows(); ++p) keys[p] = d->store.valAt(p, stored);
    std::stable_sort(d->order.begin(), d->order.end(), [&](uint32_t a, uint32_t b) {
        const int c = Impl::compareVals(keys[a], keys[b]);
        return ascending ? c < 0 : c > 0;
    });
    if (curPhys != kPendingRow)
        d->cur = int(std::find(d->order.begin(), d->order.end(), curPhys) - d->order.begin());
    d->emitLayoutReset();
    d->emitCurrentRow();
}

// --- editing ---

bool Query::canModify() const { return d->open && !d->table.isEmpty(); }

void Query::edit() {
    d->requireModifiable();
    if (d->editing()) return;
    if (d->cur < 0) d->fail(QStringLiteral("there is no row to edit"));
    d->beginEdit();
    const uint32_t phys = d->order[size_t(d->cur)];
    for (size_t c = 0; c < d->columns.size(); ++c)
        d->buf[c] = d->store.valAt(phys, int(c) + 1);
    d->setState(State::Edit);
}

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
    QStringList cols;
    std::vector<int> which;
    for (size_t c = 0; c < d->columns.size(); ++c) {
        if (!d->changed[c]) continue;
        cols << quoteName(d->columns[c].originName);
        which.push_back(int(c));
    }
    const bool inserting = d->state == State::Insert;
    if (inserting) {
        QString text;
        if (which.empty()) {
            text = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(d->table));
        } else {
            QStringList marks;
            for (size_t i = 0; i < which.size(); ++i) marks << QStringLiteral("?%1").arg(i + 1);
            text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(quoteName(d->table), cols.join(u", "), marks.join(u", "));
        }
        {
            Statement st(dbi, text);
            for (size_t i = 0; i < which.size(); ++i)
                d->bindVal(st.get(), int(i) + 1, d->buf[size_t(which[i])]);
            st.step();
        }
        const int64_t rowid = sqlite3_last_insert_rowid(dbi.db);
        const uint32_t phys = d->store.addRow();
        d->store.setRowid(phys, rowid);
        if (!d->reread(phys, rowid)) {
            for (size_t c = 0; c < d->columns.size(); ++c) d->store.set(phys, int(c) + 1, d->buf[c]);
        }
        d->order[size_t(row)] = phys;
    } else if (!which.empty()) {
        QStringList sets;
        for (size_t i = 0; i < which.size(); ++i) sets << QStringLiteral("%1=?%2").arg(cols[qsizetype(i)]).arg(i + 1);
        const QString text = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?%3")
                                 .arg(quoteName(d->table), sets.join(u", "))
                                 .arg(which.size() + 1);
        const uint32_t phys = d->order[size_t(row)];
        const int64_t rowid = d->store.rowid(phys);
        {
            Statement st(dbi, text);
            for (size_t i = 0; i < which.size(); ++i)
                d->bindVal(st.get(), int(i) + 1, d->buf[size_t(which[i])]);
            sqlite3_bind_int64(st.get(), int(which.size()) + 1, rowid);
            st.step();
        }
        if (!d->reread(phys, rowid)) {
            for (size_t c = 0; c < d->columns.size(); ++c) d->store.set(phys, int(c) + 1, d->buf[c]);
        }
    }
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
        d->order.erase(d->order.begin() + row);
        d->emitRowRemoved(row);
        d->cur = d->order.empty() ? -1 : std::min(row, d->rowCount() - 1);
        d->emitCurrentRow();
        d->notifyDetails();
    } else {
        d->emitRowValues(row);
    }
}

void Query::deleteRow() {
    d->requireModifiable();
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    if (d->state == State::Edit) cancel();
    if (d->cur < 0) d->fail(QStringLiteral("there is no row to delete"));
    const int row = d->cur;
    const uint32_t phys = d->order[size_t(row)];
    {
        Statement st(d->dbi(), QStringLiteral("DELETE FROM %1 WHERE rowid=?1").arg(quoteName(d->table)));
        sqlite3_bind_int64(st.get(), 1, d->store.rowid(phys));
        st.step();
    }
    d->order.erase(d->order.begin() + row);
    d->emitRowRemoved(row);
    d->cur = d->order.empty() ? -1 : std::min(row, d->rowCount() - 1);
    d->emitCurrentRow();
    d->notifyDetails();
}

void Query::setText(const QString& field, const QString& value) {
    const int c = d->requireField(field);
    d->put(c, d->fromText(value, d->columns[size_t(c)]));
}

void Query::setInt(const QString& field, qint64 value) {
    const int c = d->requireField(field);
    const Column& col = d->columns[size_t(c)];
    switch (col.kind) {
    case FieldKind::Money: d->put(c, Val::ofInt(Money::fromYuan(value).units())); break;
    case FieldKind::Flag: d->put(c, Val::ofInt(value != 0 ? 1 : 0)); break;
    case FieldKind::Double: d->put(c, Val::ofReal(double(value))); break;
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::TimeText: d->put(c, Val::ofText(QString::number(value))); break;
    case FieldKind::Date:
    case FieldKind::DateTime: d->fail(QStringLiteral("a number cannot be stored in the date field \"%1\"").arg(field));
    default: d->put(c, Val::ofInt(value)); break;
    }
}

void Query::setDouble(const QString& field, double value) {
    const int c = d->requireField(field);
    const Column& col = d->columns[size_t(c)];
    switch (col.kind) {
    case FieldKind::Money:
        d->fail(QStringLiteral("the amount \"%1\" must be set as money, not as a floating-point number").arg(field));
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
        d->put(c, Val::ofText(QDateTime(value, QTime(0, 0)).toString(kDateTimeFormat)));
    } else if (col.kind == FieldKind::Date || isTextKind(col.kind) || col.kind == FieldKind::Unknown) {
        d->put(c, Val::ofText(value.toString(kDateFormat)));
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
        d->put(c, Val::ofText(value.date().toString(kDateFormat)));
    } else if (col.kind == FieldKind::TimeText) {
        d->put(c, Val::ofText(value.time().toString(QStringLiteral("HH:mm"))));
    } else if (col.kind == FieldKind::DateTime || isTextKind(col.kind) || col.kind == FieldKind::Unknown) {
        d->put(c, Val::ofText(value.toString(kDateTimeFormat)));
    } else {
        d->fail(QStringLiteral("a date and time cannot be stored in the field \"%1\"").arg(field));
    }
}

void Query::setNull(const QString& field) {
    const int c = d->requireField(field);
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
    case QMetaType::QTime: setText(field, value.toTime().toString(QStringLiteral("HH:mm"))); break;
    default: setText(field, value.toString()); break;
    }
}

// --- data-aware controls ---

void Query::disableControls() { ++d->disabled; }

void Query::enableControls() {
    if (d->disabled == 0) return;
    if (--d->disabled == 0) {
        emit layoutReset();
        emit currentRowChanged(d->cur);
        if (d->detailsPending) d->notifyDetails();
    }
}

bool Query::controlsDisabled() const { return d->disabled > 0; }

// --- master and detail ---

void Query::setMaster(Query* master, const QString& masterField) {
    if (d->master) {
        auto& list = d->master->d->details;
        list.erase(std::remove(list.begin(), list.end(), QPointer<Query>(this)), list.end());
    }
    d->master = master;
    d->masterField = masterField;
    if (!master) return;
    master->d->details.push_back(QPointer<Query>(this));
    d->followMaster();
}

}  // namespace pd
