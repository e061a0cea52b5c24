// The query's text, opening and executing, and the cursor. Binding, reading fields, editing
// and the detail link are in QueryBinding.cpp, QueryFields.cpp, QueryEditing.cpp and
// QueryDetail.cpp.
#include "data/Query.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "data/DateText.h"
#include "data/Database.h"
#include "data/engine/QueryImpl.h"
#include "data/engine/SqlLexer.h"

namespace pd {

using engine::kPendingRow;

namespace engine {

QString shortestNumber(double r) {
    if (r == 0) return QStringLiteral("0");
    return QString::number(r, 'g', 15);
}

QString quoteName(const QString& name) {
    // In lower case: a quoted name is matched exactly on a server, which keeps our tables' and
    // columns' names in lower case (the file matches names in any case alike).
    QString q = name.toLower();
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString paramKey(QString name) {
    name = name.trimmed();
    if (name.startsWith(u':')) name.remove(0, 1);
    return name.toLower();
}

namespace {
// The digits of s[from, from + n), or -1 when one of them is no digit.
int digitsAt(const QString& s, qsizetype from, int n) {
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "yyyy-MM-dd" at the start of s, as stored, read without Qt's format parser (a date field is
// read at every lookup of a customer); nullopt when it is not such a date.
std::optional<QDate> storedDate(const QString& s) {
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-') return std::nullopt;
    const int y = digitsAt(s, 0, 4), m = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || m < 0 || d < 0) return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    return date;
}
}  // namespace

std::optional<QDate> parseDate(const QString& s) {
    if (const auto stored = storedDate(s)) return stored;
    const QDate d = QDate::fromString(s.left(10), kDateFormat);
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<QDateTime> parseDateTime(const QString& s) {
    // "yyyy-MM-dd HH:mm:ss" as stored, without the format parser.
    if (s.size() == 19 && s[10] == u' ' && s[13] == u':' && s[16] == u':') {
        const auto d = storedDate(s);
        const int h = digitsAt(s, 11, 2), m = digitsAt(s, 14, 2), sec = digitsAt(s, 17, 2);
        const QTime t(h, m, sec);
        if (d && h >= 0 && m >= 0 && sec >= 0 && t.isValid()) return QDateTime(*d, t);
    }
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
        throw ConversionError(QStringLiteral("“%1”不是有效的整数").arg(r));
    return qint64(w);
}

}  // namespace engine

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
    d->abandonKeys();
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
    d->resolved.reset();
    d->statementsValid = false;
    d->moneyParamsRead = false;
    d->params.clear();
}

void Query::clearSql() { setSql(QString()); }

void Query::addSql(const QString& line) {
    close();
    d->sql = d->sql.isEmpty() ? line : d->sql + u'\n' + line;
    d->namesValid = false;
    d->resolved.reset();
    d->statementsValid = false;
    d->moneyParamsRead = false;
    // Values already bound stay bound while their names still occur.
    QSet<QString> keys;
    for (const QString& n : d->parameterNames()) keys.insert(n.toLower());
    for (auto it = d->params.begin(); it != d->params.end();)
        it = keys.contains(it.key()) ? std::next(it) : d->params.erase(it);
}

QString Query::sql() const { return d->sql; }

// --- opening ---

void Query::open() {
    if (d->open) close();
    try {
        d->load();
    } catch (...) {
        d->open = false;
        d->forgetRows();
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
    d->forgetRows();
    d->buf.clear();
    d->changed.clear();
    d->cur = -1;
    d->eof = d->bof = true;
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
    d->dbi().connection();
    d->dbi().finishReaders();
    d->dbi().checkInjected(d->sql);  // the seam sees the text as the program wrote it
    const QStringList& statements = d->statementTexts();
    if (statements.isEmpty()) d->fail(QStringLiteral("the statement is empty"));
    // Each statement is translated before any runs, so one that cannot be translated stops the
    // text before it has written anything.
    std::vector<std::shared_ptr<const sql::Translation>> translated;
    for (const QString& statement : statements) translated.push_back(d->translated(statement));
    d->affectedTicket.reset();
    d->rowsAffected = 0;
    for (const auto& t : translated) {
        Statement st(d->dbi(), t->sql);
        if (!st.get()) continue;
        d->bindAll(st.get());
        while (st.step()) {
        }
        engine::Connection& c = d->dbi().connection();
        d->affectedTicket = c.changesLater();
        if (!d->affectedTicket) d->rowsAffected = c.changes();
    }
}

int Query::rowsAffected() const {
    if (d->affectedTicket) {
        const int64_t ticket = *d->affectedTicket;
        d->affectedTicket.reset();
        d->rowsAffected = d->dbi().connection().changesOf(ticket);
    }
    return d->rowsAffected;
}

void Query::refresh() {
    d->requireOpen();
    if (d->editing()) post();
    const int oldRow = d->cur;
    int64_t oldRowid = 0;
    bool keyed = false;
    if (d->hasRowid && oldRow >= 0 && d->order[size_t(oldRow)] != kPendingRow) {
        oldRowid = d->rowidOf(d->order[size_t(oldRow)]);
        keyed = true;
    }
    d->load();
    int row = -1;
    if (keyed) {
        for (int r = 0; r < d->rowCount(); ++r)
            if (d->rowidOf(d->order[size_t(r)]) == oldRowid) { row = r; break; }
    }
    // A row past the rowids read at the open (the last job, after End): the list is counted
    // (the reset below tells the rows), and the current row stays where it was.
    if (row < 0 && oldRow >= d->rowCount()) {
        d->countKeys(false);
        d->unannounced = 0;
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
int Query::recordCount() const {
    d->countKeys();
    return d->rowCount();
}
int Query::currentRow() const { return d->cur; }

void Query::setCurrentRow(int row) {
    d->requireOpen();
    if (d->order.empty()) return;
    if (row >= d->rowCount()) d->countKeys();
    row = std::clamp(row, 0, d->rowCount() - 1);
    if (d->editing() && row != d->cur) post();
    // A row deleted since the open is dropped on the way: the row after it takes its place.
    for (;;) {
        d->settle(row);
        if (d->order.empty()) {
            d->eof = d->bof = true;
            return;
        }
        if (row < d->rowCount()) break;
        row = d->rowCount() - 1;
    }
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
    int row = d->cur + 1;
    if (row >= d->rowCount()) d->countKeys();
    d->settle(row);  // the rows after the current one that were deleted meanwhile go first
    if (row >= d->rowCount()) d->countKeys();
    if (row >= d->rowCount()) {
        d->eof = true;
        return;
    }
    setCurrentRow(row);
}

void Query::prior() {
    d->requireOpen();
    if (d->editing()) post();
    int row = -1;
    for (;;) {
        if (d->cur <= 0) {
            d->bof = true;
            return;
        }
        row = d->cur - 1;
        const uint32_t phys = d->order[size_t(row)];
        d->settle(row);  // a row deleted meanwhile goes, and the one before it is tried
        if (row < d->rowCount() && d->order[size_t(row)] == phys) break;
    }
    setCurrentRow(row);
}

void Query::last() {
    d->requireOpen();
    d->countKeys();
    if (d->order.empty()) { d->eof = d->bof = true; return; }
    setCurrentRow(d->rowCount() - 1);
}

bool Query::eof() const { return !d->open || d->order.empty() || d->eof; }
bool Query::bof() const { return !d->open || d->order.empty() || d->bof; }

}  // namespace pd
