#pragma once
// A receipt printer for the tests: it listens on 127.0.0.1 (or serves a pseudo-terminal, the
// stand-in for a serial line), keeps every byte it is sent, answers the status questions (DLE
// EOT) as a printer that is ready, out of paper, open, or silent would, and reads what it got
// back as a printer would: the pictures between the cuts, the cuts, the drawer pulses.
//
//   pd::test::FakeReceiptPrinter printer;                 // ready, on a port of its own
//   DM->settings.receiptPrinter = printer.address();      // "tcp://127.0.0.1:PORT"
//   ... the operation ...
//   QVERIFY(printer.waitForVisits(1));                     // the desk has hung up
//   const auto out = pd::test::readPrintout(printer.visit(0));
//   QCOMPARE(out.cuts, 1);
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pd::test {

// What a printer makes of the bytes of one job.
struct Printout {
    QList<QImage> slips;        // each picture up to its cut, black = 1 (Format_Mono)
    int initialisations = 0;    // ESC @
    int cuts = 0;               // GS V
    QList<int> pulses;          // ESC p: the m of each (0 pin 2, 1 pin 5)
    QList<int> realTimePulses;  // DLE DC4 1: the m of each
    int statusRequests = 0;     // DLE EOT
    QString error;              // a byte no printer command starts with, or a cut-off command
    // Every command in order, one word each ("status init raster cut pulse"): the bands of one
    // picture are one "raster", the real-time pulse is "pulse-now".
    QString commands;
};

namespace fake_printer {

// The length of the command at `at`, 0 when more bytes are needed, -1 when no command starts
// there.
inline qsizetype commandLength(const QByteArray& b, qsizetype at) {
    const qsizetype left = b.size() - at;
    const auto byte = [&](qsizetype i) { return uchar(b.at(at + i)); };
    if (left < 2) return 0;
    switch (byte(0)) {
        case 0x1B:
            if (byte(1) == '@') return 2;
            if (byte(1) == 'p') return left >= 5 ? 5 : 0;
            if (byte(1) == 'd' || byte(1) == 'J') return left >= 3 ? 3 : 0;
            return -1;
        case 0x1D:
            if (byte(1) == 'V') {
                if (left < 3) return 0;
                if (byte(2) == 65 || byte(2) == 66) return left >= 4 ? 4 : 0;
                return 3;
            }
            if (byte(1) == 'v') {
                if (left < 8) return 0;
                const qsizetype size = qsizetype(byte(4) | byte(5) << 8) * (byte(6) | byte(7) << 8);
                return left >= 8 + size ? 8 + size : 0;
            }
            return -1;
        case 0x10:
            if (byte(1) == 0x04) return left >= 3 ? 3 : 0;
            if (byte(1) == 0x14) return left >= 5 ? 5 : 0;
            return -1;
        default:
            return -1;
    }
}

}  // namespace fake_printer

inline Printout readPrintout(const QByteArray& bytes) {
    Printout out;
    std::vector<QByteArray> rows;  // of the picture being printed
    int rowBytes = 0;
    const auto endPicture = [&] {
        if (rows.empty()) return;
        QImage image(rowBytes * 8, int(rows.size()), QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < int(rows.size()); ++y)
            std::copy(rows[y].begin(), rows[y].end(), image.scanLine(y));
        out.slips << image;
        rows.clear();
    };
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype n = fake_printer::commandLength(bytes, at);
        if (n <= 0) {
            out.error = QStringLiteral("%1 at byte %2")
                            .arg(n == 0 ? QStringLiteral("cut-off command")
                                        : QStringLiteral("unknown 0x%1")
                                              .arg(uchar(bytes.at(at)), 2, 16, QLatin1Char('0')))
                            .arg(at);
            break;
        }
        const auto byte = [&](qsizetype i) { return uchar(bytes.at(at + i)); };
        const auto say = [&](const char* word) {
            if (qstrcmp(word, "raster") == 0 && out.commands.endsWith(QLatin1String("raster")))
                return;
            if (!out.commands.isEmpty()) out.commands += QLatin1Char(' ');
            out.commands += QLatin1String(word);
        };
        if (byte(0) == 0x1B) say(byte(1) == '@' ? "init" : byte(1) == 'p' ? "pulse" : "feed");
        if (byte(0) == 0x1D) say(byte(1) == 'V' ? "cut" : "raster");
        if (byte(0) == 0x10) say(byte(1) == 0x04 ? "status" : "pulse-now");
        if (byte(0) == 0x1B && byte(1) == '@') ++out.initialisations;
        if (byte(0) == 0x1B && byte(1) == 'p') out.pulses << byte(2);
        if (byte(0) == 0x10 && byte(1) == 0x04) ++out.statusRequests;
        if (byte(0) == 0x10 && byte(1) == 0x14) out.realTimePulses << byte(3);
        if (byte(0) == 0x1D && byte(1) == 'V') {
            ++out.cuts;
            endPicture();
        }
        if (byte(0) == 0x1D && byte(1) == 'v') {
            const int width = byte(4) | byte(5) << 8;
            const int height = byte(6) | byte(7) << 8;
            if (!rows.empty() && width != rowBytes) {
                out.error = QStringLiteral("band of another width at byte %1").arg(at);
                break;
            }
            rowBytes = width;
            for (int y = 0; y < height; ++y) rows.push_back(bytes.mid(at + 8 + y * width, width));
        }
        at += n;
    }
    endPicture();
    return out;
}

class FakeReceiptPrinter {
public:
    // NoPaperSensor: ready, but it answers only the question why it is off line.
    enum class Mode { Ready, PaperOut, CoverOpen, Silent, NoPaperSensor };

    // Listens on 127.0.0.1, a port of its own.
    explicit FakeReceiptPrinter(Mode mode = Mode::Ready) : mode_(mode) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            throw std::runtime_error("the fake printer cannot listen");
        port_ = ntohs(a.sin_port);
        start();
    }

    // A pseudo-terminal's master side stands in for the printer at the far end of a serial
    // line; devicePath() is the file the desk opens.
    struct OnSerialLine {};
    FakeReceiptPrinter(OnSerialLine, Mode mode = Mode::Ready) : mode_(mode) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal for the fake printer");
        devicePath_ = QString::fromLocal8Bit(::ptsname(master_));
        // Held open, so the master never sees the line hang up between two jobs.
        keepSlave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        start();
    }

    ~FakeReceiptPrinter() {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
        if (thread_.joinable()) thread_.join();
        for (int fd : {listener_, master_, keepSlave_, stop_})
            if (fd >= 0) ::close(fd);
    }
    FakeReceiptPrinter(const FakeReceiptPrinter&) = delete;
    FakeReceiptPrinter& operator=(const FakeReceiptPrinter&) = delete;

    quint16 port() const { return port_; }
    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port_); }
    QString devicePath() const { return devicePath_; }
    // The slave side of the pseudo-terminal, for a look at how the desk set the line up.
    int slaveDescriptor() const { return keepSlave_; }

    void setMode(Mode mode) { mode_ = mode; }

    // Waits until `count` connections have been hung up by the desk, at most `wait`.
    bool waitForVisits(int count, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, wait, [&] { return finishedVisits_ >= count; });
    }
    // Waits until everything received so far satisfies `enough` (for the serial line, which
    // has no hang-up between jobs).
    bool waitForBytes(const std::function<bool(const QByteArray&)>& enough,
                      std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, wait, [&] { return enough(allBytes()); });
    }
    int visitCount() const {
        std::lock_guard lock(mutex_);
        return int(visits_.size());
    }
    QByteArray visit(int index) const {
        std::lock_guard lock(mutex_);
        return index < int(visits_.size()) ? visits_[index] : QByteArray();
    }
    QByteArray received() const {
        std::lock_guard lock(mutex_);
        return allBytes();
    }

private:
    void start() {
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { serve(); });
    }

    QByteArray allBytes() const {
        QByteArray all;
        for (const QByteArray& v : visits_) all += v;
        return all;
    }

    char answerTo(uchar n) const {
        switch (mode_.load()) {
            case Mode::PaperOut:
                return char(n == 2 ? 0x32 : n == 4 ? 0x72 : 0x12);
            case Mode::CoverOpen:
                return char(n == 2 ? 0x16 : 0x12);
            default:
                return char(0x12);
        }
    }

    // Reads what came, answers the status questions among the complete commands.
    void take(int fd, const char* data, ssize_t n) {
        {
            std::lock_guard lock(mutex_);
            visits_.back().append(data, n);
        }
        pending_.append(data, n);
        for (;;) {
            const qsizetype length = fake_printer::commandLength(pending_, 0);
            if (length < 0) {
                pending_.clear();  // a printer skips what it does not know
                break;
            }
            if (length == 0) break;
            const Mode mode = mode_.load();
            if (uchar(pending_.at(0)) == 0x10 && pending_.at(1) == 0x04 && mode != Mode::Silent &&
                !(mode == Mode::NoPaperSensor && pending_.at(2) == 4)) {
                const char answer = answerTo(uchar(pending_.at(2)));
                [[maybe_unused]] const auto written = ::write(fd, &answer, 1);
            }
            pending_.remove(0, length);
        }
        changed_.notify_all();
    }

    void serve() {
        if (master_ >= 0) {
            {
                std::lock_guard lock(mutex_);
                visits_.emplace_back();
            }
            pollfd p[2] = {{master_, POLLIN, 0}, {stop_, POLLIN, 0}};
            while (::poll(p, 2, -1) >= 0 && !(p[1].revents & POLLIN)) {
                char buffer[4096];
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) take(master_, buffer, n);
            }
            return;
        }
        pollfd p[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
        while (::poll(p, 2, -1) >= 0 && !(p[1].revents & POLLIN)) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            {
                std::lock_guard lock(mutex_);
                visits_.emplace_back();
            }
            pending_.clear();
            pollfd c[2] = {{client, POLLIN, 0}, {stop_, POLLIN, 0}};
            bool stopping = false;
            while (::poll(c, 2, -1) >= 0) {
                if (c[1].revents & POLLIN) {
                    stopping = true;
                    break;
                }
                char buffer[4096];
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                take(client, buffer, n);
            }
            ::close(client);
            {
                std::lock_guard lock(mutex_);
                ++finishedVisits_;
            }
            changed_.notify_all();
            if (stopping) return;
        }
    }

    std::atomic<Mode> mode_;
    int listener_ = -1;
    int master_ = -1;
    int keepSlave_ = -1;
    int stop_ = -1;
    quint16 port_ = 0;
    QString devicePath_;
    std::thread thread_;
    QByteArray pending_;  // the serving thread's own
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<QByteArray> visits_;
    int finishedVisits_ = 0;
};

}  // namespace pd::test
