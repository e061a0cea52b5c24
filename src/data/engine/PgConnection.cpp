#include "data/engine/PgConnection.h"

#include <QRegularExpression>
#include <algorithm>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "data/Clock.h"
#include "data/DateText.h"
#include "data/DbError.h"
#include "data/FieldKind.h"
#include "data/Schema.h"
#include "data/engine/SqlLexer.h"

namespace pd::engine {
namespace {

// Types as the server numbers them (pg_type.h).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

// The shop's lock: held alone by an operation that holds the whole shop (one at a time, as on
// the embedded file), shared by those that lock their rows themselves.
constexpr const char* kShopLock = "SELECT pg_advisory_xact_lock(1346654027)";
constexpr const char* kSharedShopLock = "SELECT pg_advisory_xact_lock_shared(1346654027)";

// A digit cannot open a name, so the colon in an unquoted 12:30 stays plain text.
bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWord(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The first statement of `sql` with its parameters numbered for the server: each name once
// (":a" twice is $1 both times), "?N" as $N. Literals, quoted names and comments are kept.
struct Numbered {
    QString text;
    QString tail;
    QStringList keys, spelled;
    // An INSERT, UPDATE or DELETE without RETURNING: nobody reads an answer but its count.
    bool writesOnly = false;
};

Numbered number(const QString& sql) {
    Numbered out;
    QString firstWord;
    bool returning = false;
    const qsizetype n = sql.size();
    QString& t = out.text;
    t.reserve(n + 8);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            t += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0) j = n;
            t += sql.mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            t += sql.mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            t += QStringLiteral("::");
            i += 2;
        } else if ((c == u':' || c == u'@') && i + 1 < n && isWordStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isWord(sql[j])) ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            const QString key = name.toLower();
            qsizetype k = out.keys.indexOf(key);
            if (k < 0) {
                out.keys << key;
                out.spelled << name;
                k = out.keys.size() - 1;
            }
            t += u'$' + QString::number(k + 1);
            i = j;
        } else if (c == u'?') {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit()) ++j;
            const int k = sql.mid(i + 1, j - i - 1).toInt();
            while (out.keys.size() < k) {
                out.keys << QStringLiteral("%1").arg(out.keys.size() + 1);
                out.spelled << out.keys.last();
            }
            t += u'$' + QString::number(k);
            i = j;
        } else if (c == u';') {
            out.tail = sql.mid(i + 1).trimmed();
            break;
        } else if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWord(sql[j])) ++j;
            const QString word = sql.mid(i, j - i);
            if (firstWord.isEmpty()) firstWord = word.toLower();
            if (word.compare(QLatin1String("returning"), Qt::CaseInsensitive) == 0) returning = true;
            t += word;
            i = j;
        } else {
            t += c;
            ++i;
        }
    }
    out.writesOnly = !returning && (firstWord == QLatin1String("insert") ||
                                    firstWord == QLatin1String("update") ||
                                    firstWord == QLatin1String("delete"));
    return out;
}

QString textOf(const PGresult* res, int row, int col) {
    return QString::fromUtf8(PQgetvalue(res, row, col), PQgetlength(res, row, col));
}

}  // namespace

// --- PgCursor ---

PgCursor::PgCursor(PgConnection& c, QString text, QStringList keys, QStringList spelled,
                   bool writesOnly)
    : c_(c), text_(std::move(text)), keys_(std::move(keys)), spelled_(std::move(spelled)),
      writesOnly_(writesOnly) {
    utf8_ = text_.toUtf8();
    values_.resize(size_t(keys_.size()));
    isNull_.assign(size_t(keys_.size()), 1);
}

PgCursor::~PgCursor() { PQclear(res_); }

void PgCursor::bind(int i, const Val& v) {
    // A position the statement does not have is passed over without an error.
    if (i < 1 || i > int(values_.size())) return;
    const size_t k = size_t(i - 1);
    isNull_[k] = v.type == Val::Null;
    switch (v.type) {
    case Val::Null: values_[k].clear(); break;
    case Val::Int: values_[k] = QByteArray::number(qlonglong(v.i)); break;
    // 17 significant digits bring a double back exactly: 0.1 goes out as 0.10000000000000001.
    case Val::Real: values_[k] = QByteArray::number(v.r, 'g', 17); break;
    case Val::Text: values_[k] = v.s.toUtf8(); break;
    }
}

// The column kinds, names and origins are left in place: they belong to the text, so the next run
// need not work them out again.
void PgCursor::reset() {
    PQclear(res_);
    res_ = nullptr;
    ran_ = false;
    row_ = -1;
    rows_ = 0;
    for (auto& v : values_) v.clear();
    isNull_.assign(isNull_.size(), 1);
}

void PgCursor::setClock() {
    // The program's clock, not the server's: Date() and Now() are the desk's own moment.
    for (size_t k = 0; k < size_t(keys_.size()); ++k) {
        const QString& key = keys_[qsizetype(k)];
        if (!key.startsWith(QLatin1String("__pd_"))) continue;
        const QDateTime now = clock::now();
        isNull_[k] = 0;
        if (key == QLatin1String("__pd_today"))
            values_[k] = pd::dateText(now.date()).toLatin1();
        else if (key == QLatin1String("__pd_now"))
            values_[k] = dateTimeText(now).toLatin1();
        else if (key == QLatin1String("__pd_time"))
            values_[k] = now.toString(QStringLiteral("HH:mm:ss")).toLatin1();
    }
}

void PgCursor::run(bool unread) {
    setClock();
    PQclear(res_);
    res_ = nullptr;
    if ((unread || writesOnly_) && c_.inTransaction()) {
        // Nobody waits for its answer: it goes with the next statement that needs one.
        c_.sendLater(utf8_, values_, isNull_);
        ran_ = true;
        row_ = -1;
        rows_ = 0;
        return;
    }
    res_ = c_.run(utf8_, values_, isNull_);
    ran_ = true;
    row_ = -1;
    rows_ = PQntuples(res_);
    const char* affected = PQcmdTuples(res_);
    if (affected && *affected) c_.setChanges(atoi(affected));
    if (kinds_.empty() && PQnfields(res_) > 0) describe();
}

// Works out how to read each column and which table it comes from. tableInfo() may send a query of
// its own in the middle of this, which is possible because res_ is already complete in memory.
void PgCursor::describe() {
    const int n = PQnfields(res_);
    kinds_.resize(size_t(n));
    names_.resize(size_t(n));
    origins_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const Oid t = PQftype(res_, i);
        // 1 is a whole number, 2 a floating one, 3 a boolean, 4 a numeric, and 0 is read as text.
        // int64() and readRow() go by these codes.
        kinds_[size_t(i)] = (t == kInt8 || t == kInt2 || t == kInt4 || t == kOid) ? 1
                            : (t == kFloat4 || t == kFloat8)                      ? 2
                            : t == kBool                                          ? 3
                            : t == kNumeric                                       ? 4
                                                                                  : 0;
        QString name = QString::fromUtf8(PQfname(res_, i));
        ColumnOrigin o;
        const Oid table = PQftable(res_, i);
        const int col = PQftablecol(res_, i);
        // A computed column such as COUNT(*) has no table behind it and keeps an empty origin.
        if (table != InvalidOid && col > 0) {
            if (const auto* info = c_.tableInfo(table)) {
                const QString column = info->columns.value(col);
                const QString tableName = schema::tableName(info->name);
                const QString spelled = schema::columnName(tableName, column);
                // A table or column the schema does not know is treated like a computed one.
                if (!tableName.isEmpty() && !spelled.isEmpty()) {
                    o.table = tableName;
                    o.column = spelled;
                    o.declType = schema::declaredType(tableName, spelled);
                    o.autoNumber = spelled == QLatin1String("_index");
                    // The server folds names to lower case: the column keeps its own spelling.
                    if (name.compare(spelled, Qt::CaseInsensitive) == 0) name = spelled;
                }
            }
        }
        names_[size_t(i)] = name;
        origins_[size_t(i)] = o;
    }
}

void PgCursor::runUnread() {
    if (!ran_) run(true);
}

// With two rows, row_ goes from -1 to 0 and 1, and then rests at 2. From there further calls
// return false without sending the statement again, and text() and int64() find no current row.
bool PgCursor::step() {
    if (!ran_) run();
    if (row_ + 1 >= rows_) {
        row_ = rows_;
        return false;
    }
    ++row_;
    return true;
}

int PgCursor::columnCount() {
    // The columns are known only from a result, so asking for them carries the statement out, even
    // an INSERT. ran_ keeps the following step() from running it twice.
    if (!ran_) run();
    return PQnfields(res_);
}

QString PgCursor::columnName(int i) {
    if (!ran_) run();
    return names_.at(size_t(i));
}

ColumnOrigin PgCursor::origin(int i) {
    if (!ran_) run();
    return origins_.at(size_t(i));
}

int64_t PgCursor::int64(int i) {
    // Outside a row, and for NULL, the answer is 0.
    if (!res_ || row_ < 0 || row_ >= rows_ || PQgetisnull(res_, row_, i)) return 0;
    const char* v = PQgetvalue(res_, row_, i);
    // A boolean arrives as the letter t or f, which strtoll would read as 0 in both cases.
    if (kinds_[size_t(i)] == 3) return *v == 't' ? 1 : 0;
    // Reading stops at the decimal point: 12.50 gives 12.
    return strtoll(v, nullptr, 10);
}

QString PgCursor::text(int i) {
    if (!res_ || row_ < 0 || row_ >= rows_ || PQgetisnull(res_, row_, i)) return QString();
    return textOf(res_, row_, i);
}

// Needs a current row, so call it only after step() has returned true; unlike text(), it does not
// check. With from 1, to 0 and n 3, result columns 1 to 3 land in stored columns 0 to 2.
void PgCursor::readRow(RowStore& store, RowStore::RowRef r, int from, int to, int n) {
    for (int k = 0; k < n; ++k) {
        const int sc = from + k, col = to + k;
        if (PQgetisnull(res_, row_, sc)) {
            store.putNull(r, col);
            continue;
        }
        const char* v = PQgetvalue(res_, row_, sc);
        const int len = PQgetlength(res_, row_, sc);
        switch (kinds_[size_t(sc)]) {
        case 1: store.putInt(r, col, strtoll(v, nullptr, 10)); break;
        case 2: store.putReal(r, col, strtod(v, nullptr)); break;
        case 3: store.putInt(r, col, *v == 't' ? 1 : 0); break;
        case 4: {
            // A sum of whole numbers comes back as a numeric: whole stays whole.
            char* end = nullptr;
            // strtoll sets errno only on failure, so it is cleared first. "120" is read to its end
            // and stored as a whole number; "120.50" stops at the point and becomes a real, as
            // does a number too large for 64 bits.
            errno = 0;
            const long long whole = strtoll(v, &end, 10);
            if (end && *end == '\0' && errno == 0) store.putInt(r, col, whole);
            else store.putReal(r, col, strtod(v, nullptr));
            break;
        }
        default: store.putText(r, col, v, size_t(len)); break;
        }
    }
}

// --- PgConnection ---

void PgConnection::checkUrl(const QString& url) {
    // Only parses the text; nothing is sent yet, so a bad address or one with a password is
    // refused before any connection is tried.
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(url.toUtf8().constData(), &err);
    if (!opts) {
        // The message belongs to libpq, so it is copied before it is freed.
        const QString why = err ? QString::fromUtf8(err).trimmed() : QString();
        PQfreemem(err);
        throw DbError(QStringLiteral("数据库服务器的地址“%1”写得不对。").arg(shown(url)), why,
                      DbError::Cause::Other);
    }
    bool password = false;
    // libpq reports a password here whether it stands before the host or among the URL's query
    // items. One from PGPASSWORD does not appear, since only what the text itself gives is listed,
    // and an empty one is let through.
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val) password = true;
    PQconninfoFree(opts);
    if (password)
        throw DbError(QStringLiteral("photodesk.ini 中的数据库地址不能含有密码。请把密码写在 "
                                     "~/.pgpass 文件中(或由 PGPASSWORD 给出),再从地址中删去。"),
                      QStringLiteral("the database URL carries a password"), DbError::Cause::Other);
}

QString PgConnection::shown(const QString& url) {
    // As written, host lists and parameters in their order; only a password (refused anyway)
    // is taken out: "user:secret@" loses ":secret", "password=..." goes whole.
    QString s = url;
    const qsizetype scheme = s.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const qsizetype from = scheme + 3;
        qsizetype end = s.size();
        for (QChar c : {u'/', u'?', u'#'}) {
            const qsizetype k = s.indexOf(c, from);
            if (k >= 0) end = qMin(end, k);
        }
        const qsizetype at = s.lastIndexOf(u'@', end - 1);
        if (at >= from) {
            const qsizetype colon = s.indexOf(u':', from);
            if (colon >= 0 && colon < at) s.remove(colon, at - colon);
        }
    }
    static const QRegularExpression password(QStringLiteral("([?&])password=[^&#]*&?"),
                                             QRegularExpression::CaseInsensitiveOption);
    s.replace(password, QStringLiteral("\\1"));
    if (s.endsWith(u'&') || s.endsWith(u'?')) s.chop(1);
    return s;
}

PgConnection::PgConnection(const QString& url) {
    checkUrl(url);
    try {
        link_ = std::make_unique<PgLink>(url);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("无法连接数据库服务器“%1”。请检查服务器是否开着、网络是否通畅,"
                                     "以及 ~/.pgpass 中的密码。").arg(shown(url)),
                      e.detail(), DbError::Cause::DiskError);
    }
    PGresult* r = run("SELECT oid FROM pg_type WHERE typname = 'citext'", {}, {});
    if (PQntuples(r) == 1) citextOid_ = unsigned(strtoul(PQgetvalue(r, 0, 0), nullptr, 10));
    PQclear(r);
}

PgConnection::~PgConnection() = default;

void PgConnection::ensureConnected() {
    // Inside an operation a connection gone shows at its next statement: only before one starts
    // is what the server sent meanwhile read first.
    if (inTransaction_ ? link_->up() : link_->healthy()) return;
    // Gone inside an operation: its work went with the connection, and so does the operation.
    if (inTransaction_) lost(QStringLiteral("the connection was closed inside the transaction"));
    // Lost while the desk was idle (the server restarted, a standby took the primary's place):
    // made again before anything is sent, without a word to the clerk.
    reconnect();
}

void PgConnection::lost(const QString& why, bool atCommit) {
    inTransaction_ = false;
    failed_.reset();
    begun_ = false;
    waiting_.clear();
    opening_ = 0;
    throw DbError(atCommit ? lostAtCommitText() : lostConnectionText(), why, DbError::Cause::DiskError);
}

void PgConnection::failWith(PGresult* res) {
    const QString primary = QString::fromUtf8(res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY)
                                                  : nullptr);
    const QString state = QString::fromLatin1(res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr);
    const QString table = QString::fromUtf8(res ? PQresultErrorField(res, PG_DIAG_TABLE_NAME) : nullptr);
    QString column = QString::fromUtf8(res ? PQresultErrorField(res, PG_DIAG_COLUMN_NAME) : nullptr);
    const QString detail = QString::fromUtf8(res ? PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL) : nullptr);
    const QString engine = primary.isEmpty() && conn()
                               ? QString::fromUtf8(PQerrorMessage(conn())).trimmed()
                               : primary;
    PQclear(res);
    if (!conn() || PQstatus(conn()) != CONNECTION_OK) lost(engine);
    // In the embedded engine's words, so the refusal reads the same on either.
    auto named = [&](const char* what) {
        if (column.isEmpty() && detail.startsWith(QLatin1String("Key (")))
            column = detail.mid(5, detail.indexOf(u')') - 5);
        const QString t = schema::tableName(table);
        const QString c = schema::columnName(t, column);
        return QStringLiteral("%1 constraint failed: %2.%3")
            .arg(QLatin1String(what), t.isEmpty() ? table : t, c.isEmpty() ? column : c);
    };
    if (state == QLatin1String("23505"))
        throw DbError::fromEngine(SQLITE_CONSTRAINT_UNIQUE, named("UNIQUE"));
    if (state == QLatin1String("23502"))
        throw DbError::fromEngine(SQLITE_CONSTRAINT_NOTNULL, named("NOT NULL"));
    if (state == QLatin1String("23514"))
        throw DbError::fromEngine(SQLITE_CONSTRAINT_CHECK, engine);
    if (state == QLatin1String("P0001"))  // our triggers and functions, in the shop's words
        throw DbError::fromEngine(SQLITE_CONSTRAINT_TRIGGER, engine);
    if (state == QLatin1String("22003"))
        throw DbError::fromEngine(SQLITE_CONSTRAINT_FUNCTION,
                                  QStringLiteral("金额超出允许的范围"));
    if (state == QLatin1String("40P01") || state == QLatin1String("55P03") ||
        state == QLatin1String("40001"))
        throw DbError::fromEngine(SQLITE_BUSY, engine);
    if (state == QLatin1String("53100")) throw DbError::fromEngine(SQLITE_FULL, engine);
    // A desk's login may read and write rows, nothing more (an upgrade of the tables is the
    // owner's).
    if (state == QLatin1String("42501"))
        throw DbError(QStringLiteral("数据库服务器不允许本收银台的登录做这项操作(权限不足)。"), engine,
                      DbError::Cause::Refused);
    if (state.startsWith(QLatin1String("08"))) lost(engine);
    throw DbError::fromEngine(SQLITE_ERROR, engine);
}

std::unique_ptr<Cursor> PgConnection::prepare(const QString& sql, QString* tail) {
    Numbered n = number(sql);
    if (tail) *tail = n.tail;
    if (n.text.trimmed().isEmpty()) return nullptr;
    return std::make_unique<PgCursor>(*this, std::move(n.text), std::move(n.keys),
                                      std::move(n.spelled), n.writesOnly);
}

void PgConnection::execScript(const QString& sql) {
    lastTicket_ = 0;
    const QStringList statements = sql::splitStatements(sql);
    if (inTransaction_ && statements.size() == 1) {
        // One statement goes in the flight of what waits.
        const Waiting statement{statements.first().toUtf8(), {}, {}, 0, {}};
        PQclear(flight(&statement, false));
    } else {
        if (inTransaction_ && failed_) throw *failed_;
        // A script of several statements goes on its own, after what waits.
        if (inTransaction_ && (!begun_ || !waiting_.empty())) PQclear(flight(nullptr, false));
        PQclear(send(sql.toUtf8(), {}, {}, false, false));
    }
    if (sql::changesSchema(statements)) {
        ++schemaVersion_;  // a script may change the tables
        tables_.clear();
        // And with them what a prepared statement reads: prepared again.
        names_.clear();
        prepared_.clear();
        deallocateAll_ = true;
    }
}

void PgConnection::begin(Database::Hold hold) {
    // Nothing is sent yet: the BEGIN and the lock go with the operation's first statement.
    failed_.reset();
    waiting_.clear();
    counted_.clear();
    lastTicket_ = 0;
    for (const QByteArray text : {QByteArray("BEGIN"),
                                  QByteArray(hold == Database::Hold::Rows ? kSharedShopLock : kShopLock)})
        waiting_.push_back({text, {}, {}, 0, nameFor(text)});
    opening_ = waiting_.size();
    begun_ = false;
    inTransaction_ = true;
}

void PgConnection::commit() {
    if (!inTransaction_) return;
    if (!begun_ && waiting_.size() == opening_) {
        // Nothing was read or written: there is nothing to commit, nor to send.
        waiting_.clear();
        opening_ = 0;
        inTransaction_ = false;
        return;
    }
    // The COMMIT never goes in the transaction's first flight: a connection that died while the
    // desk was idle shows only when no answer comes, and a first flight without the COMMIT can
    // then be sent again on a new connection; with it, the operation might be stored twice.
    if (!begun_) PQclear(flight(nullptr, false));
    PQclear(flight(nullptr, true));
}

void PgConnection::rollback() noexcept {
    if (!inTransaction_) return;
    inTransaction_ = false;
    failed_.reset();
    waiting_.clear();
    opening_ = 0;
    counted_.clear();
    lastTicket_ = 0;
    const bool begun = begun_;
    begun_ = false;
    // Nothing of it reached the server: nothing to take back.
    if (!begun || !conn() || PQstatus(conn()) != CONNECTION_OK) return;
    QString why;
    PQclear(link_->exchange([](PGconn* c) { return PQsendQuery(c, "ROLLBACK"); }, &why));
}

int64_t PgConnection::lastInsertId() {
    // lastval() belongs to the session, so rows put in by other desks do not disturb it. In a
    // session that has not yet drawn a number the server refuses, and run() throws.
    PGresult* r = run("SELECT lastval()", {}, {});
    const int64_t id = PQntuples(r) == 1 ? strtoll(PQgetvalue(r, 0, 0), nullptr, 10) : 0;
    PQclear(r);
    return id;
}

// Asks the server once for each table number and remembers the answer, even an empty one, which is
// returned as null. The pointer leads into the hash, so use it before the next call.
const PgConnection::TableInfo* PgConnection::tableInfo(unsigned oid) {
    auto it = tables_.find(oid);
    if (it == tables_.end()) {
        TableInfo info;
        const QByteArray id = QByteArray::number(oid);
        PGresult* r = run("SELECT c.relname, a.attnum, a.attname FROM pg_class c JOIN pg_attribute a "
                          "ON a.attrelid = c.oid WHERE c.oid = $1::oid AND a.attnum > 0",
                          {id}, {0});
        for (int i = 0; i < PQntuples(r); ++i) {
            info.name = textOf(r, i, 0);
            // Keyed by the server's own column number, which is what PQftablecol() returns. These
            // numbers keep gaps where columns were dropped, so they are no list positions.
            info.columns.insert(atoi(PQgetvalue(r, i, 1)), textOf(r, i, 2));
        }
        PQclear(r);
        it = tables_.insert(oid, info);
    }
    return it->name.isEmpty() ? nullptr : &*it;
}

std::optional<std::vector<sql::ColumnType>> PgConnection::tableColumns(const QString& table) {
    // The server folds unquoted names to lower case, while the comparison with relname is exact.
    const QByteArray name = table.toLower().toUtf8();
    PGresult* r = run("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                      "WHERE c.relname = $1 AND c.relnamespace = current_schema()::regnamespace "
                      "AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'rowid' "
                      "ORDER BY a.attnum",
                      {name}, {0});
    std::vector<sql::ColumnType> cols;
    const QString spelledTable = schema::tableName(table);
    for (int i = 0; i < PQntuples(r); ++i) {
        const QString raw = textOf(r, i, 0);
        const QString spelled = schema::columnName(spelledTable, raw);
        // A column the schema does not know keeps the server's spelling.
        const QString column = spelled.isEmpty() ? raw : spelled;
        cols.push_back({column, sql::typeOfKind(fieldKindFromDeclType(
                                    schema::declaredType(spelledTable, column)))});
    }
    PQclear(r);
    // A missing table is no error to the query; it just yields no rows.
    if (cols.empty()) return std::nullopt;
    return cols;
}

}  // namespace pd::engine
