// The connection's flights: the statements a desk operation sends, those whose answers nobody
// waits for kept back and sent with the next one that needs an answer, in one pipelined round
// trip (libpq's pipeline mode); each statement run again and again prepared once per session.
#include "data/engine/PgConnection.h"

#include <algorithm>
#include <libpq-fe.h>

#include "data/DbError.h"
#include "data/engine/PgLink.h"

namespace pd::engine {

namespace {
// One statement that changes nothing on the server: it may be sent again on a new connection.
bool isRead(const QByteArray& text) {
    qsizetype i = 0;
    while (i < text.size() && QChar::isSpace(uchar(text[i]))) ++i;
    return text.mid(i, 6).compare("SELECT", Qt::CaseInsensitive) == 0;
}
}  // namespace

void PgConnection::reconnect() {
    // A new session knows nothing of the old one's prepared statements, nor need the tables be
    // the same (a standby promoted).
    tables_.clear();
    prepared_.clear();
    deallocateAll_ = false;
    link_->reconnect();
}

QByteArray PgConnection::nameFor(const QByteArray& text) {
    // A statement the desk runs again and again (every one a kept dataset runs) is prepared
    // once on the server and then only run: the server reads and plans it once per session.
    // One run once stays unnamed, so that statements made of values never pile up there.
    const auto it = names_.constFind(text);
    if (it != names_.constEnd()) return *it;
    if (!seenOnce_.contains(text)) {
        if (seenOnce_.size() > 4096) seenOnce_.clear();
        seenOnce_.insert(text);
        return {};
    }
    seenOnce_.remove(text);
    if (names_.size() >= 1024) {
        // The server forgets them all with the next statements sent.
        names_.clear();
        prepared_.clear();
        deallocateAll_ = true;
    }
    const QByteArray name = "pd" + QByteArray::number(++lastName_);
    names_.insert(text, name);
    return name;
}

bool PgConnection::pipeline(const std::vector<const Waiting*>& all, std::vector<PGresult*>& results,
                            QString* why) {
    // What goes out, in order: each statement, a named one not prepared on this session yet
    // preceded by its preparation; first, when the prepared statements are given up, their end.
    static const Waiting kForgetAll{QByteArray("DEALLOCATE ALL"), {}, {}, 0, {}};
    struct Sent {
        const Waiting* w;
        int statement;  // its index in `all`, -1 for the end of the prepared statements
        bool prepare;
    };
    std::vector<Sent> plan;
    if (deallocateAll_) plan.push_back({&kForgetAll, -1, false});
    QSet<QByteArray> preparing;
    for (size_t i = 0; i < all.size(); ++i) {
        const Waiting& w = *all[i];
        if (!w.name.isEmpty() && !prepared_.contains(w.name) && !preparing.contains(w.name)) {
            preparing.insert(w.name);
            plan.push_back({&w, int(i), true});
        }
        plan.push_back({&w, int(i), false});
    }
    const auto sendAll = [&](PGconn* c) {
        if (!PQenterPipelineMode(c)) return false;
        for (const Sent& s : plan) {
            const Waiting& w = *s.w;
            const int n = int(w.values.size());
            if (s.prepare) {
                if (!PQsendPrepare(c, w.name.constData(), w.text.constData(), n, nullptr)) return false;
                continue;
            }
            std::vector<const char*> ptrs(w.values.size());
            for (size_t k = 0; k < w.values.size(); ++k)
                ptrs[k] = w.isNull[k] ? nullptr : w.values[k].constData();
            const char* const* values = ptrs.empty() ? nullptr : ptrs.data();
            const int ok =
                w.name.isEmpty()
                    ? PQsendQueryParams(c, w.text.constData(), n, nullptr, values, nullptr, nullptr, 0)
                    : PQsendQueryPrepared(c, w.name.constData(), n, values, nullptr, nullptr, 0);
            if (!ok) return false;
        }
        return PQpipelineSync(c) == 1;
    };
    std::vector<PGresult*> raw;
    const bool answered = link_->exchangeFlight(sendAll, plan.size(), raw, why);
    results.assign(all.size(), nullptr);
    for (size_t k = 0; k < plan.size(); ++k) {
        const Sent& s = plan[k];
        PGresult* r = raw[k];
        const bool ok =
            r && (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK);
        if (s.statement < 0) {
            if (ok) deallocateAll_ = false;
            PQclear(r);
        } else if (s.prepare) {
            if (ok) {
                prepared_.insert(s.w->name);
                PQclear(r);
            } else {
                // Its failure is the statement's own (the run after it was not made).
                results[size_t(s.statement)] = r;
            }
        } else if (!results[size_t(s.statement)]) {
            results[size_t(s.statement)] = r;
        } else {
            PQclear(r);
        }
    }
    return answered;
}

PGresult* PgConnection::send(const QByteArray& text, const std::vector<QByteArray>& values,
                             const std::vector<char>& isNull, bool params, bool again) {
    ensureConnected();
    again = again && !inTransaction_;
    QString why;
    PGresult* r = nullptr;
    auto exchange = [&] {
        if (params) {
            const Waiting statement{text, values, isNull, 0, nameFor(text)};
            std::vector<PGresult*> results;
            pipeline({&statement}, results, &why);
            r = results.front();
        } else {
            r = link_->exchange([&](PGconn* c) { return PQsendQuery(c, text.constData()); }, &why);
        }
    };
    exchange();
    const bool broken = !r || !conn() || PQstatus(conn()) != CONNECTION_OK;
    if (broken && again) {
        PQclear(r);
        reconnect();
        exchange();
    }
    if (!r) lost(why);
    const ExecStatusType st = PQresultStatus(r);
    // A failed statement spoils the transaction on the server: the operation is over.
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK && st != PGRES_EMPTY_QUERY) failWith(r);
    return r;
}

PGresult* PgConnection::flight(const Waiting* last, bool committing) {
    // The transaction's first flight carries its BEGIN: nothing of the operation has reached the
    // server yet, so a connection found lost (the server restarted, a standby promoted) is made
    // again without a word, and one that breaks on the way is tried once more on a new one,
    // since the server rolled it back with the session. After it, a lost connection is the
    // operation's end.
    // A transaction the server refused a statement of is over: whatever runs in it now (a
    // caller that caught the failure and went on) meets the same failure, not the server's
    // "transaction is aborted".
    if (failed_) throw *failed_;
    const bool opening = !begun_;
    try {
        if (opening) {
            if (!link_->healthy()) reconnect();
        } else if (!link_->up()) {
            lost(QStringLiteral("the connection was closed inside the transaction"));
        }
    } catch (...) {
        waiting_.clear();
        inTransaction_ = false;
        begun_ = false;
        throw;
    }
    const QByteArray commitText("COMMIT");
    const Waiting kCommit{commitText, {}, {}, 0, committing ? nameFor(commitText) : QByteArray()};
    std::vector<const Waiting*> all;
    all.reserve(waiting_.size() + 2);
    for (const Waiting& w : waiting_) all.push_back(&w);
    if (last) all.push_back(last);
    if (committing) all.push_back(&kCommit);
    std::vector<PGresult*> results;
    QString why;
    bool answered = pipeline(all, results, &why);
    auto complete = [&] {
        return answered && conn() && PQstatus(conn()) == CONNECTION_OK &&
               std::all_of(results.begin(), results.end(), [](PGresult* r) { return r != nullptr; });
    };
    if (!complete() && opening && !committing) {
        for (PGresult* r : results) PQclear(r);
        try {
            reconnect();
        } catch (...) {
            waiting_.clear();
            inTransaction_ = false;
            throw;
        }
        answered = pipeline(all, results, &why);
    }
    begun_ = true;
    const size_t waited = waiting_.size();
    PGresult* firstError = nullptr;
    bool commitAnswered = false;
    for (size_t i = 0; i < results.size(); ++i) {
        PGresult* r = results[i];
        if (!r) continue;
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK || st == PGRES_EMPTY_QUERY) {
            if (i < waited && waiting_[i].ticket) {
                const char* affected = PQcmdTuples(r);
                counted_.insert(waiting_[i].ticket, affected && *affected ? atoi(affected) : 0);
            }
            if (committing && i + 1 == results.size()) commitAnswered = true;
        } else if (st != PGRES_PIPELINE_ABORTED && !firstError) {
            firstError = r;
            results[i] = nullptr;
        }
    }
    PGresult* mine = last && waited < results.size() ? results[waited] : nullptr;
    if (mine && PQresultStatus(mine) != PGRES_TUPLES_OK && PQresultStatus(mine) != PGRES_COMMAND_OK &&
        PQresultStatus(mine) != PGRES_EMPTY_QUERY)
        mine = nullptr;
    for (PGresult* r : results)
        if (r != mine) PQclear(r);
    waiting_.clear();
    opening_ = 0;
    const bool broken = !conn() || PQstatus(conn()) != CONNECTION_OK || !answered;
    if (broken) {
        PQclear(mine);
        const QString engine =
            firstError ? QString::fromUtf8(PQresultErrorMessage(firstError)).trimmed() : why;
        // The COMMIT went out and no answer came back: stored or not, the server alone knows.
        const bool unknown = committing && !firstError && !commitAnswered;
        PQclear(firstError);
        lost(engine.isEmpty() ? why : engine, unknown);
    }
    if (firstError) {
        PQclear(mine);
        // The statements after the failure were not run, the COMMIT among them: the server
        // holds the failed transaction until the rollback.
        try {
            failWith(firstError);
        } catch (const DbError& e) {
            if (inTransaction_) failed_ = e;
            throw;
        }
    }
    if (committing) {
        inTransaction_ = false;
        begun_ = false;
        counted_.clear();
    }
    return mine;
}

PGresult* PgConnection::run(const QByteArray& text, const std::vector<QByteArray>& values,
                            const std::vector<char>& isNull) {
    lastTicket_ = 0;
    if (inTransaction_) {
        const Waiting statement{text, values, isNull, 0, nameFor(text)};
        return flight(&statement, false);
    }
    return send(text, values, isNull, true, isRead(text));
}

void PgConnection::sendLater(const QByteArray& text, const std::vector<QByteArray>& values,
                             const std::vector<char>& isNull) {
    if (!inTransaction_) {
        PQclear(run(text, values, isNull));
        return;
    }
    lastTicket_ = nextTicket_++;
    waiting_.push_back({text, values, isNull, lastTicket_, nameFor(text)});
}

void PgConnection::sendWaiting() {
    if (!inTransaction_ || (begun_ && waiting_.empty())) return;
    PQclear(flight(nullptr, false));
}

std::optional<int64_t> PgConnection::changesLater() {
    if (lastTicket_ == 0) return std::nullopt;
    return lastTicket_;
}

int PgConnection::changesOf(int64_t ticket) {
    if (ticket == 0) return changes_;
    const bool waits = std::any_of(waiting_.begin(), waiting_.end(),
                                   [&](const Waiting& w) { return w.ticket == ticket; });
    if (waits) sendWaiting();
    return counted_.value(ticket, 0);
}

int PgConnection::changes() {
    if (lastTicket_ != 0) return changesOf(lastTicket_);
    return changes_;
}

}  // namespace pd::engine
