#include "data/engine/PgLink.h"

#include <QElapsedTimer>
#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>

#include "data/DbError.h"

namespace pd::engine {
namespace {

// A positive whole number the URL gives for `keyword`, else `ours`.
int urlValueOr(PQconninfoOption* opts, const char* keyword, int ours) {
    for (PQconninfoOption* o = opts; o && o->keyword; ++o) {
        if (qstrcmp(o->keyword, keyword) != 0 || !o->val) continue;
        bool ok = false;
        const int v = QByteArray(o->val).trimmed().toInt(&ok);
        return ok && v > 0 ? v : ours;
    }
    return ours;
}

// Waits until the socket has something to read, or `ms` pass; false when they passed.
bool readable(PGconn* c, int ms) {
    pollfd p{PQsocket(c), POLLIN, 0};
    for (;;) {
        const int rc = poll(&p, 1, ms);
        if (rc >= 0) return rc > 0;
        if (errno != EINTR) return true;  // let libpq read and report the socket's error
    }
}

// The next result on `c`, null at the end of a statement's results. Waits for input at most
// `silenceMs` at a time; when none came, `keepWaiting()` decides: `gaveUp` is set when it said
// no (the answer is left unread).
PGresult* nextResult(PGconn* c, int silenceMs, const std::function<bool()>& keepWaiting,
                     bool& gaveUp) {
    while (PQisBusy(c)) {
        if (!readable(c, silenceMs)) {
            if (keepWaiting()) continue;
            gaveUp = true;
            return nullptr;
        }
        if (!PQconsumeInput(c)) break;  // the broken connection's error comes as a result
    }
    return PQgetResult(c);
}

bool endsReading(PGconn* c, const PGresult* r) {
    const ExecStatusType st = PQresultStatus(r);
    return st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH ||
           PQstatus(c) == CONNECTION_BAD;
}

// The answer to what was sent on `c`: every result until the last, as PQexec keeps it. Null
// when the wait was given up (see nextResult).
PGresult* answer(PGconn* c, int silenceMs, const std::function<bool()>& keepWaiting) {
    PGresult* last = nullptr;
    bool gaveUp = false;
    while (PGresult* r = nextResult(c, silenceMs, keepWaiting, gaveUp)) {
        PQclear(last);
        last = r;
        if (endsReading(c, r)) break;
    }
    if (!gaveUp) return last;
    PQclear(last);
    return nullptr;
}

// The desk has no terminal to show the server's notices on; the server's log keeps them.
void dropNotice(void*, const char*) {}

// The session limits: the URL's own (given in its options, which the server reports as set by
// the client) when positive, else the program's; the server's side of the TCP link probed as the
// desk's side is. One round trip, answering with what names this session on the server.
QByteArray sessionSettings(const ConnectionLimits& l) {
    auto pair = [](const char* name, int value) {
        return QByteArray("('") + name + "', '" + QByteArray::number(value) + "')";
    };
    return "SET client_min_messages = warning;\n"
           "SELECT count(set_config(s.name, CASE WHEN s.source = 'client' AND s.setting <> '0' "
           "THEN s.setting ELSE w.value END, false)) FROM (VALUES " +
           pair("lock_timeout", l.lockTimeoutMs) + ", " +
           pair("idle_in_transaction_session_timeout", l.idleInTransactionMs) + ", " +
           pair("tcp_keepalives_idle", l.keepalivesIdleS) + ", " +
           pair("tcp_keepalives_interval", l.keepalivesIntervalS) + ", " +
           pair("tcp_keepalives_count", l.keepalivesCount) + ", " +
           pair("tcp_user_timeout", l.tcpUserTimeoutMs) +
           ") AS w(name, value) JOIN pg_settings s USING (name);\n"
           "SELECT extract(epoch FROM backend_start)::text FROM pg_stat_activity "
           "WHERE pid = pg_backend_pid()";
}

}  // namespace

QString lostConnectionText() {
    return QStringLiteral("与数据库服务器的连接已断开,这项操作没有完成(已撤销)。"
                          "请检查网络和服务器后再试一次,程序会自动重新连接。");
}

QString lostAtCommitText() {
    return QStringLiteral("与数据库服务器的连接已断开,无法确定这项操作是否已经保存。"
                          "请在连接恢复后查看这笔业务是否已在,再决定是否重做;程序会自动重新连接。");
}

ConnectionLimits ConnectionLimits::of(const QString& url) {
    ConnectionLimits l;
    PQconninfoOption* opts = PQconninfoParse(url.toUtf8().constData(), nullptr);
    l.connectTimeoutS = urlValueOr(opts, "connect_timeout", l.connectTimeoutS);
    l.keepalivesIdleS = urlValueOr(opts, "keepalives_idle", l.keepalivesIdleS);
    l.keepalivesIntervalS = urlValueOr(opts, "keepalives_interval", l.keepalivesIntervalS);
    l.keepalivesCount = urlValueOr(opts, "keepalives_count", l.keepalivesCount);
    l.tcpUserTimeoutMs = urlValueOr(opts, "tcp_user_timeout", l.tcpUserTimeoutMs);
    PQconninfoFree(opts);
    return l;
}

PgLink::PgLink(const QString& url) : limits_(ConnectionLimits::of(url)) {
    // The URL first, the limits after it: libpq keeps the last value of a keyword.
    auto add = [this](const char* key, const QByteArray& value) {
        keys_.emplace_back(key);
        values_.push_back(value);
    };
    add("dbname", url.toUtf8());
    add("connect_timeout", QByteArray::number(limits_.connectTimeoutS));
    add("keepalives", "1");
    add("keepalives_idle", QByteArray::number(limits_.keepalivesIdleS));
    add("keepalives_interval", QByteArray::number(limits_.keepalivesIntervalS));
    add("keepalives_count", QByteArray::number(limits_.keepalivesCount));
    add("tcp_user_timeout", QByteArray::number(limits_.tcpUserTimeoutMs));
    add("client_encoding", "UTF8");
    // The administrator sees the desks among the server's sessions.
    add("fallback_application_name", "photodesk");
    reconnect();
}

PgLink::~PgLink() { PQfinish(conn_); }

PGconn* PgLink::open() const {
    std::vector<const char*> keys, values;
    for (size_t i = 0; i < keys_.size(); ++i) {
        keys.push_back(keys_[i].constData());
        values.push_back(values_[i].constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* c = PQconnectdbParams(keys.data(), values.data(), 1);
    if (c) PQsetNoticeProcessor(c, dropNotice, nullptr);
    return c;
}

bool PgLink::up() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

bool PgLink::healthy() {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return false;
    // A server that ended the session sent its reason and closed: the first read takes the
    // reason, the next finds the end.
    for (int i = 0; i < 4 && readable(conn_, 0); ++i)
        if (!PQconsumeInput(conn_) || PQstatus(conn_) != CONNECTION_OK) break;
    return PQstatus(conn_) == CONNECTION_OK;
}

void PgLink::reconnect() {
    PQfinish(conn_);
    conn_ = open();
    backendPid_ = 0;
    backendStart_.clear();
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString why = conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QString();
        PQfinish(conn_);
        conn_ = nullptr;
        throw DbError(lostConnectionText(), why, DbError::Cause::DiskError);
    }
    QString why;
    const QByteArray settings = sessionSettings(limits_);
    PGresult* r = exchange([&](PGconn* c) { return PQsendQuery(c, settings.constData()); }, &why);
    if (r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        backendPid_ = PQbackendPID(conn_);
        backendStart_ = QByteArray(PQgetvalue(r, 0, 0));
        PQclear(r);
        return;
    }
    if (r) why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    PQfinish(conn_);
    conn_ = nullptr;
    throw DbError(lostConnectionText(), why, DbError::Cause::DiskError);
}

PGresult* PgLink::exchange(const std::function<int(PGconn*)>& send, QString* why) {
    if (!conn_) {
        if (why) *why = QStringLiteral("not connected");
        return nullptr;
    }
    ++roundTrips_;
    if (!send(conn_)) return PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR);
    QString reason;
    PGresult* r = answer(conn_, limits_.silenceMs(), [&] { return serverStillWorking(&reason); });
    if (r) return r;
    if (why) *why = reason;
    PQfinish(conn_);
    conn_ = nullptr;
    return nullptr;
}

bool PgLink::exchangeFlight(const std::function<bool(PGconn*)>& send, size_t count,
                            std::vector<PGresult*>& results, QString* why) {
    results.assign(count, nullptr);
    if (!conn_) {
        if (why) *why = QStringLiteral("not connected");
        return false;
    }
    ++roundTrips_;
    const bool sent = send(conn_);
    QString reason;
    bool gaveUp = false;
    const auto keepWaiting = [&] { return serverStillWorking(&reason); };
    // What was sent is read whole, up to the sync: an error aborts the statements after it,
    // each answering "aborted" until the sync.
    bool broken = !sent;
    for (size_t i = 0; i < count && !broken; ++i) {
        while (PGresult* r = nextResult(conn_, limits_.silenceMs(), keepWaiting, gaveUp)) {
            if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {  // fewer answers than statements
                PQclear(r);
                broken = true;
                break;
            }
            PQclear(results[i]);
            results[i] = r;
            if (endsReading(conn_, r)) {
                broken = true;
                break;
            }
        }
        if (gaveUp) break;
    }
    if (!broken && !gaveUp) {
        PGresult* sync = nextResult(conn_, limits_.silenceMs(), keepWaiting, gaveUp);
        if (sync && PQresultStatus(sync) != PGRES_PIPELINE_SYNC) broken = true;
        PQclear(sync);
    }
    if (gaveUp) {
        for (PGresult*& r : results) {
            PQclear(r);
            r = nullptr;
        }
        if (why) *why = reason;
        PQfinish(conn_);
        conn_ = nullptr;
        return false;
    }
    if (broken) {
        if (why) *why = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        // A link that still stands but answered out of turn cannot be trusted with the next
        // operation: it is made again then.
        if (PQstatus(conn_) == CONNECTION_OK) {
            PQfinish(conn_);
            conn_ = nullptr;
        }
        return true;
    }
    PQexitPipelineMode(conn_);
    return true;
}

bool PgLink::serverStillWorking(QString* why) const {
    const int silent = limits_.silenceMs() / 1000;
    if (backendPid_ == 0) {
        *why = QStringLiteral("no answer from the server for %1 s while connecting").arg(silent);
        return false;
    }
    PGconn* side = open();
    if (!side || PQstatus(side) != CONNECTION_OK) {
        *why = QStringLiteral("no answer from the server for %1 s, and it cannot be reached: %2")
                   .arg(silent)
                   .arg(side ? QString::fromUtf8(PQerrorMessage(side)).trimmed() : QString());
        PQfinish(side);
        return false;
    }
    // A session the server holds idle while the desk waits lost the statement or its answer on
    // the way; one blocked writing to the desk has lost the desk. Either is ended now, so its
    // transaction and the shop's lock go at once.
    const QByteArray pid = QByteArray::number(backendPid_);
    const char* params[] = {pid.constData(), backendStart_.constData()};
    const char* const check =
        "SELECT working, CASE WHEN NOT working THEN pg_terminate_backend(pid) END FROM ("
        "SELECT pid, coalesce(state = 'active' AND wait_event IS DISTINCT FROM 'ClientWrite', "
        "false) AS working FROM pg_stat_activity WHERE pid = $1::integer "
        "AND extract(epoch FROM backend_start)::text = $2) s";
    bool working = false;
    if (PQsendQueryParams(side, check, 2, nullptr, params, nullptr, nullptr, 0)) {
        PGresult* r = answer(side, limits_.connectTimeoutS * 1000, [] { return false; });
        working = r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                  *PQgetvalue(r, 0, 0) == 't';
        PQclear(r);
    }
    PQfinish(side);
    if (!working)
        *why = QStringLiteral("no answer from the server for %1 s, and the server no longer "
                              "works on the statement")
                   .arg(silent);
    return working;
}

}  // namespace pd::engine
