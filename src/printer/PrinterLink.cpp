/*
 * Carries bytes to and from a receipt printer over one file descriptor, either a TCP socket or a
 * character device. open() picks the kind and records it in network_, by which write() and close()
 * later choose their calls. The descriptor is non-blocking, so waiting for the printer to take or
 * send bytes happens in await(), and a read or write after it may still find nothing to do and go
 * round again. fd_ is -1 while no line is open; write() and readSome() count on an open() that
 * succeeded. Failures leave through fail() as a LinkError.
 */
#include "printer/PrinterLink.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pd::printer {

namespace {

// The time left as a poll() timeout. A passed deadline gives 0, not a negative number, which
// poll() would take as waiting without end; the upper bound of a day (86,400,000) fits an int.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 24 * 3600 * 1000));
}

// Waits for the descriptor to be readable or writable; false when the time ran out.
bool await(int fd, short events, int milliseconds) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, milliseconds);
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return true;  // the read or write that follows says what is wrong
    }
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Being [[noreturn]], it ends a switch case by itself: the cases below need no break after it.
[[noreturn]] void fail(const QString& reason) { throw LinkError{reason}; }

// 9600 comes out of the default. Any other unlisted speed would too, so openDevice() asks
// isSerialSpeed() first.
speed_t speedOf(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return B9600;
    }
}

}  // namespace

PrinterLink::~PrinterLink() { close(); }

void PrinterLink::open(const PrinterAddress& address, Clock::time_point deadline) {
    // The old line is ended while network_ still tells its kind; the calls below overwrite it.
    if (fd_ >= 0) close();
    if (address.kind == PrinterAddress::Kind::Network)
        openNetwork(address, deadline);
    else
        openDevice(address);
}

// Tries the addresses the name resolves to, in turn, until one connects; only then is fd_ set. If
// none does, the last failure recorded picks the message.
void PrinterLink::openNetwork(const PrinterAddress& address, Clock::time_point deadline) {
    network_ = true;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    if (const int error = ::getaddrinfo(host.constData(), port.constData(), &hints, &found)) {
        fail(error == EAI_NONAME || error == EAI_NODATA || error == EAI_AGAIN
                 ? QStringLiteral("找不到网络上的主机“%1”").arg(address.host)
                 : QStringLiteral("无法解析主机“%1”(%2)")
                       .arg(address.host, QString::fromLocal8Bit(::gai_strerror(error))));
    }
    int lastError = ETIMEDOUT;
    for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        int error = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                // The addresses share one deadline: with 3000 ms left and a first address refused
                // after 200 ms, the second may take 2800 ms.
                if (!await(fd, POLLOUT, millisecondsUntil(deadline))) {
                    error = ETIMEDOUT;
                } else {
                    // Writable means only that the attempt has ended; SO_ERROR tells how, 0 being
                    // connected.
                    socklen_t length = sizeof error;
                    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
                }
            }
        }
        if (error == 0) {
            fd_ = fd;
        } else {
            ::close(fd);
            lastError = error;
        }
    }
    ::freeaddrinfo(found);
    if (fd_ >= 0) return;
    switch (lastError) {
        case ECONNREFUSED:
            fail(QStringLiteral("拒绝连接(端口 %1 不对,或打印机正忙)").arg(address.port));
        case ETIMEDOUT:
            fail(QStringLiteral("没有应答(请检查打印机是否开机、网线是否接好)"));
        case EHOSTUNREACH:
        case ENETUNREACH:
            fail(QStringLiteral("网络不通(请检查网线和打印机的网络地址)"));
        default:
            fail(QStringLiteral("无法连接(%1)").arg(systemText(lastError)));
    }
}

void PrinterLink::openDevice(const PrinterAddress& address) {
    network_ = false;
    const QByteArray path = address.device.toLocal8Bit();
    // O_NOCTTY keeps a serial line from becoming the program's controlling terminal. O_NONBLOCK
    // keeps the open from waiting for a carrier signal and lets later reads and writes return
    // EAGAIN instead of blocking.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        switch (error) {
            case ENOENT:
            case ENXIO:
            case ENODEV:
                fail(QStringLiteral("找不到设备(请检查打印机是否开机、连接线是否接好)"));
            case EACCES:
            case EPERM:
                fail(
                    QStringLiteral("没有使用设备的权限(请把本机帐户加入 lp 组,串口为 dialout 组)"));
            case EBUSY:
                fail(QStringLiteral("设备正被别的程序占用"));
            default:
                fail(QStringLiteral("无法打开设备(%1)").arg(systemText(error)));
        }
    }
    // Set before the checks, so that each refusal below can release the descriptor through close()
    // and leave isOpen() false.
    fd_ = fd;
    struct stat info {};
    // A mistyped path may name an ordinary file, which would open and take the slip as if it were
    // printed.
    if (::fstat(fd_, &info) != 0 || !S_ISCHR(info.st_mode)) {
        close();
        fail(QStringLiteral("不是打印机设备"));
    }
    // A device that is no terminal has no speed to set, so ReceiptBaud is not looked at for it.
    if (!::isatty(fd_)) return;
    // A serial line: raw bytes at the printer's speed.
    if (!isSerialSpeed(address.baud)) {
        close();
        fail(QStringLiteral("串口速率 ReceiptBaud=%1 无效(可用 1200、2400、4800、9600、19200、"
                            "38400、57600、115200)")
                 .arg(address.baud));
    }
    termios tty{};
    if (::tcgetattr(fd_, &tty) != 0) {
        // Taken before close(), whose own calls may overwrite errno.
        const int error = errno;
        close();
        fail(QStringLiteral("无法设置串口(%1)").arg(systemText(error)));
    }
    ::cfmakeraw(&tty);
    ::cfsetispeed(&tty, speedOf(address.baud));
    ::cfsetospeed(&tty, speedOf(address.baud));
    // CSIZE is a mask of several bits, so it is cleared before CS8 goes in. CLOCAL ignores the
    // carrier signal, CREAD lets the status answers in, and CRTSCTS lets the printer hold back
    // data it has no room for.
    tty.c_cflag &= ~(CSTOPB | PARENB | CSIZE);
    tty.c_cflag |= CS8 | CLOCAL | CREAD | CRTSCTS;
    if (::tcsetattr(fd_, TCSANOW, &tty) != 0) {
        const int error = errno;
        close();
        fail(QStringLiteral("无法设置串口(%1)").arg(systemText(error)));
    }
    ::tcflush(fd_, TCIFLUSH);
}

void PrinterLink::write(const QByteArray& bytes, std::chrono::milliseconds stall,
                        Clock::time_point deadline) {
    // The printer may take the bytes in pieces: if the first call accepts 600 of 1000, the next
    // offers the 400 from offset 600, with a fresh stall wait.
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const int wait = std::min(int(stall.count()), millisecondsUntil(deadline));
        if (!await(fd_, POLLOUT, wait))
            fail(QStringLiteral("不再接收数据(请检查打印机是否卡纸或断开)"));
        const size_t chunk = size_t(bytes.size() - sent);
        // A printer that hangs up must not end the program: no SIGPIPE.
        const ssize_t n = network_ ? ::send(fd_, bytes.constData() + sent, chunk, MSG_NOSIGNAL)
                                   : ::write(fd_, bytes.constData() + sent, chunk);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        // A return of 0 sets no errno, so it counts as a broken line rather than reporting a stale
        // error.
        const int error = n < 0 ? errno : EPIPE;
        if (error == EPIPE || error == ECONNRESET) fail(QStringLiteral("中断了连接"));
        fail(QStringLiteral("发送失败(%1)").arg(systemText(error)));
    }
}

// Appends what one successful read brings, at most 64 bytes; readUntil() calls again until it has
// enough.
bool PrinterLink::readSome(QByteArray& into, Clock::time_point deadline) {
    for (;;) {
        if (!await(fd_, POLLIN, millisecondsUntil(deadline))) return false;
        char buffer[64];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, n);
            return true;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // Without this test, a descriptor that polls as ready but yields nothing would keep
            // the loop spinning past the deadline.
            if (Clock::now() >= deadline) return false;
            continue;
        }
        if (n == 0) fail(QStringLiteral("中断了连接"));
        fail(QStringLiteral("读取状态失败(%1)").arg(systemText(errno)));
    }
}

void PrinterLink::discardInput() {
    if (fd_ < 0) return;
    char buffer[256];
    // A wait of 0 takes only what has already arrived. An error or the end of the line just stops
    // the loop, so close() and the destructor can call this without a throw.
    while (await(fd_, POLLIN, 0)) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
    }
}

void PrinterLink::close() {
    // Makes a second call harmless, such as the destructor's after an explicit close().
    if (fd_ < 0) return;
    if (network_) {
        // Unread bytes would make the close a reset, which may cost the printer the end of the
        // slip still in flight.
        discardInput();
        ::shutdown(fd_, SHUT_WR);
    }
    ::close(fd_);
    fd_ = -1;
}

}  // namespace pd::printer
