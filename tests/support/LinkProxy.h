#pragma once
// A desk's network to the test server, in the test itself: a TCP port on 127.0.0.1 that passes
// every byte on to the server's Unix socket, until cut() makes the link go silent both ways, as a
// pulled cable or a stopped switch does (nothing is closed, nothing arrives; a new connection is
// taken and then never answered). heal() ends the connections that were cut, as the server has
// long given them up, and passes new ones on again. cutAndRefuse() is the same cut with new
// connections refused at once (the server's machine answering for a server that is gone), for
// a test that need not wait for each one's time limit. moveOn() leaves the connections made so
// far silent for good and passes new ones: a standby that took the place of a primary that
// vanished, as the desk meets it. With a delay, every piece passed on arrives that much later
// (each way), as over a shop's network (the benchmark of many desks).
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <condition_variable>
#include <fcntl.h>
#include <libpq-fe.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pd::test {

class LinkProxy {
public:
    // Between 127.0.0.1 and the server of the libpq URL `server` (a Unix socket's folder as its
    // host, as scripts/pg-server gives it).
    explicit LinkProxy(const QString& server, std::chrono::microseconds delay = {}) : delay_(delay) {
        PQconninfoOption* opts = PQconninfoParse(server.toUtf8().constData(), nullptr);
        QString host, port = QStringLiteral("5432");
        for (PQconninfoOption* o = opts; o && o->keyword; ++o) {
            if (!o->val || !*o->val) continue;
            if (qstrcmp(o->keyword, "host") == 0) host = QString::fromUtf8(o->val);
            if (qstrcmp(o->keyword, "port") == 0) port = QString::fromUtf8(o->val);
        }
        PQconninfoFree(opts);
        socketPath_ = (host + QStringLiteral("/.s.PGSQL.") + port).toUtf8();
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe(wake_) != 0)
            throw std::runtime_error("the link proxy cannot listen");
        port_ = ntohs(a.sin_port);
        loop_ = std::thread([this] { run(); });
    }
    ~LinkProxy() {
        command(Command::Stop);
        loop_.join();
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;

    int port() const { return port_; }
    // URL parameters that shorten a desk's limits to a few seconds (as a shop's URL may set
    // them), so that a test of a cut link does not wait long.
    static QString shortLimits() {
        return QStringLiteral(
            "&connect_timeout=2&keepalives_idle=1&keepalives_interval=1&keepalives_count=1"
            "&options=-c%20idle_in_transaction_session_timeout%3D1500");
    }
    // Once it returns, not a byte more goes either way.
    void cut() { command(Command::Cut); }
    void cutAndRefuse() { command(Command::CutAndRefuse); }
    void moveOn() { command(Command::MoveOn); }
    void heal() { command(Command::Heal); }

    // The database and user of the libpq URL `location` through this link, with more URL
    // parameters (`&a=b...`).
    QString url(const QString& location, const QString& more = QString()) const {
        PQconninfoOption* opts = PQconninfoParse(location.toUtf8().constData(), nullptr);
        QString name, user;
        for (PQconninfoOption* o = opts; o && o->keyword; ++o) {
            if (!o->val) continue;
            if (qstrcmp(o->keyword, "dbname") == 0) name = QString::fromUtf8(o->val);
            if (qstrcmp(o->keyword, "user") == 0) user = QString::fromUtf8(o->val);
        }
        PQconninfoFree(opts);
        return QStringLiteral("postgresql://127.0.0.1:%1/%2?user=%3%4").arg(port_).arg(name, user, more);
    }

private:
    enum class Command { None, Cut, CutAndRefuse, MoveOn, Heal, Stop };
    using Clock = std::chrono::steady_clock;
    // Pieces on their way when the link has a delay: when each may go on, and what it is.
    struct Piece {
        Clock::time_point due;
        QByteArray bytes;
    };
    struct Pair {
        int desk;
        int server;  // -1: taken while cut, never passed on
        bool silent = false;
        std::deque<Piece> toServer, toDesk;
    };

    void command(Command c) {
        std::unique_lock lock(m_);
        pending_ = c;
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &b, 1);
        done_.wait(lock, [this] { return pending_ == Command::None; });
    }

    int toServer() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::copy_n(socketPath_.constData(), std::min<size_t>(size_t(socketPath_.size()), sizeof a.sun_path - 1),
                    a.sun_path);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        if (fd >= 0) ::close(fd);
        return -1;
    }

    static bool writeAll(int to, const char* buf, ssize_t n) {
        for (ssize_t off = 0; off < n;) {
            const ssize_t w = ::write(to, buf + off, size_t(n - off));
            if (w <= 0) return false;
            off += w;
        }
        return true;
    }

    // Passes what `from` has to `to`, or (with a delay) into `later`; false at its end or an
    // error.
    bool pass(int from, int to, std::deque<Piece>& later) const {
        char buf[65536];
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0) return false;
        if (delay_.count() > 0) {
            later.push_back({Clock::now() + delay_, QByteArray(buf, int(n))});
            return true;
        }
        return writeAll(to, buf, n);
    }

    // Sends on the delayed pieces that are due; false when a write fails.
    static bool sendDue(std::deque<Piece>& later, int to, Clock::time_point now) {
        while (!later.empty() && later.front().due <= now) {
            if (!writeAll(to, later.front().bytes.constData(), later.front().bytes.size())) return false;
            later.pop_front();
        }
        return true;
    }

    // How long the poll may wait: until the first delayed piece is due, or for ever.
    int pollTimeout() const {
        if (cut_) return -1;
        std::optional<Clock::time_point> first;
        for (const Pair& p : pairs_)
            for (const std::deque<Piece>* q : {&p.toServer, &p.toDesk})
                if (!q->empty() && (!first || q->front().due < *first)) first = q->front().due;
        if (!first) return -1;
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(*first - Clock::now());
        return wait.count() <= 0 ? 0 : int((wait.count() + 999) / 1000);
    }

    void closeAll() {
        for (const Pair& p : pairs_) {
            ::close(p.desk);
            if (p.server >= 0) ::close(p.server);
        }
        pairs_.clear();
    }

    void run() {
        for (;;) {
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            if (!cut_)
                for (const Pair& p : pairs_) {
                    fds.push_back({p.silent ? -1 : p.desk, POLLIN, 0});
                    fds.push_back({p.silent ? -1 : p.server, POLLIN, 0});
                }
            if (::poll(fds.data(), nfds_t(fds.size()), pollTimeout()) < 0 && errno != EINTR) break;
            std::unique_lock lock(m_);
            if (fds[0].revents) {
                char b;
                [[maybe_unused]] const ssize_t n = ::read(wake_[0], &b, 1);
                const Command c = pending_;
                if (c == Command::Cut || c == Command::CutAndRefuse) {
                    cut_ = true;
                    refuse_ = c == Command::CutAndRefuse;
                }
                if (c == Command::MoveOn)
                    for (Pair& p : pairs_) p.silent = true;
                if (c == Command::Heal) {
                    closeAll();
                    cut_ = refuse_ = false;
                }
                pending_ = Command::None;
                done_.notify_all();
                if (c == Command::Stop) break;
                continue;  // the poll set changed
            }
            if (fds[1].revents) {
                const int desk = ::accept(listener_, nullptr, nullptr);
                if (desk >= 0 && refuse_) ::close(desk);
                else if (desk >= 0) pairs_.push_back({desk, cut_ ? -1 : toServer()});
            }
            if (cut_) continue;
            std::vector<Pair> kept;
            for (size_t i = 0; i < pairs_.size() && 2 + 2 * i + 1 < fds.size(); ++i) {
                const Pair& p = pairs_[i];
                if (p.silent) {
                    kept.push_back(p);
                    continue;
                }
                Pair& moving = pairs_[i];
                bool up = p.server >= 0;
                if (up && fds[2 + 2 * i].revents) up = pass(p.desk, p.server, moving.toServer);
                if (up && fds[3 + 2 * i].revents) up = pass(p.server, p.desk, moving.toDesk);
                const Clock::time_point now = Clock::now();
                if (up) up = sendDue(moving.toServer, p.server, now) && sendDue(moving.toDesk, p.desk, now);
                if (up) {
                    kept.push_back(std::move(moving));
                } else {
                    ::close(p.desk);
                    if (p.server >= 0) ::close(p.server);
                }
            }
            // Pairs taken in this turn were not polled yet.
            for (size_t i = (fds.size() - 2) / 2; i < pairs_.size(); ++i) kept.push_back(std::move(pairs_[i]));
            pairs_ = std::move(kept);
        }
        closeAll();
    }

    QByteArray socketPath_;
    std::chrono::microseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread loop_;
    std::mutex m_;
    std::condition_variable done_;
    Command pending_ = Command::None;
    bool cut_ = false;
    bool refuse_ = false;
    std::vector<Pair> pairs_;
};

}  // namespace pd::test
