#pragma once
// A desk's link to the shop's PostgreSQL server, and the time limits it carries. A desk whose
// network goes silent must never stop the shop, nor hang itself: every connection is made with
// the limits below (libpq's connect timeout, TCP keepalives and user timeout on the desk's side;
// the server's own keepalives, `idle_in_transaction_session_timeout` and `lock_timeout` for the
// session), so that the server drops a silent desk's transaction and the shop's write lock with
// it within seconds, and every answer the desk waits for is waited for within a limit: when
// none comes for as long as TCP's keepalives would take to find a dead link, the desk asks the
// server on a connection of its own whether it is still working on the statement, and gives the
// link up when it is not (or cannot be reached).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace pd::engine {

struct ConnectionLimits {
    int connectTimeoutS = 5;          // libpq connect_timeout, per host of a list
    int keepalivesIdleS = 5;          // keepalives_idle: a quiet link is probed after this
    int keepalivesIntervalS = 2;      // keepalives_interval
    int keepalivesCount = 3;          // keepalives_count: probes unanswered before it is dead
    int tcpUserTimeoutMs = 10000;     // tcp_user_timeout: data sent and never acknowledged
    int idleInTransactionMs = 10000;  // the server ends a session idle inside a transaction
    int lockTimeoutMs = 5000;         // a lock another desk holds is waited for this long

    // How long an answer may stay away before the desk asks whether the server still works on
    // it: the time TCP's keepalives take to find a dead link.
    int silenceMs() const { return (keepalivesIdleS + keepalivesIntervalS * keepalivesCount) * 1000; }

    // The limits of a connection to `url`. The shop's URL may give its own connect_timeout,
    // keepalives_idle, keepalives_interval, keepalives_count and tcp_user_timeout (a slow link to
    // a second shop, say): a positive whole number there wins. Nothing in the URL switches a
    // limit off ("keepalives=0", a 0 or a word keep the program's value). The two session
    // limits are taken from the URL's `options` (-c lock_timeout=...) in the same way, by the
    // server (PgLink::connect), so they are not read here.
    static ConnectionLimits of(const QString& url);
};

// The lost-connection message of an operation under way, and the one of a commit whose answer
// never came (the server may have stored it or not).
QString lostConnectionText();
QString lostAtCommitText();

class PgLink {
public:
    // Connects to `url` with the limits; DbError in the shop's words when the server cannot be
    // reached or refuses.
    explicit PgLink(const QString& url);
    ~PgLink();
    PgLink(const PgLink&) = delete;
    PgLink& operator=(const PgLink&) = delete;

    pg_conn* conn() const { return conn_; }
    const ConnectionLimits& limits() const { return limits_; }

    // Is the connection up? Reads what the server sent since the last answer first, so that a
    // session the server ended while the desk was idle (a restart, a standby promoted, the
    // idle-in-transaction limit) is noticed before anything is sent on it. Never blocks.
    bool healthy();
    // Is the connection up, as far as libpq knows without reading? Never blocks.
    bool up() const;
    // Connects again (the old connection, if any, given up); DbError with the lost-connection
    // message when the server cannot be reached.
    void reconnect();

    // Sends with `send` (PQsendQuery..., 1 when sent) and waits for the whole answer within the
    // limits. Returns the last result, the caller's to clear; an error result when the server
    // refused or the connection broke. Null when the desk gave the link up (no answer came and
    // the server no longer works on the statement, or cannot be reached): the connection is
    // closed then, and `why` says what happened.
    pg_result* exchange(const std::function<int(pg_conn*)>& send, QString* why);
    // A flight of `count` statements in pipeline mode: `send` enters pipeline mode and sends
    // them with a sync after the last (false when it could not), and their answers are waited
    // for as exchange() waits: `results` gets each statement's last result in order, the
    // caller's to clear; one whose answer never came (the connection broke) is null. False, all
    // of them null, when the desk gave the link up (closed then; `why` says what happened).
    bool exchangeFlight(const std::function<bool(pg_conn*)>& send, size_t count,
                        std::vector<pg_result*>& results, QString* why);
    // How many answers the desk has waited for on this link: one round trip each.
    int64_t roundTrips() const { return roundTrips_; }

private:
    pg_conn* open() const;
    bool serverStillWorking(QString* why) const;

    std::vector<QByteArray> keys_, values_;  // libpq's parameters: the URL, then the limits
    ConnectionLimits limits_;
    pg_conn* conn_ = nullptr;
    QByteArray backendStart_;  // with the backend's process id, names this session on the server
    int backendPid_ = 0;
    int64_t roundTrips_ = 0;
};

}  // namespace pd::engine
