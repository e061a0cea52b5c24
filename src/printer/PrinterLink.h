#pragma once
// The line to a receipt printer: its network port, or its device file (a USB printer, or a
// serial line set to its speed, 8 data bits, no parity, one stop bit, RTS/CTS handshake). Every
// step waits no longer than the moment it is given, so a printer that is switched off, out of
// reach or stuck never holds the caller past it. Used on a thread of its own
// (printer/ReceiptJob.h), never on the window's.
#include <QByteArray>
#include <QString>
#include <chrono>

#include "printer/PrinterAddress.h"

namespace pd::printer {

using Clock = std::chrono::steady_clock;

// A step that failed, in the shop's words ("连接不上", "没有应答" ...), to follow the printer's
// name in a message.
struct LinkError {
    QString reason;
};

class PrinterLink {
public:
    PrinterLink() = default;
    ~PrinterLink();
    PrinterLink(const PrinterLink&) = delete;
    PrinterLink& operator=(const PrinterLink&) = delete;

    // Connects or opens by `deadline`. Throws LinkError.
    void open(const PrinterAddress& address, Clock::time_point deadline);
    // Writes every byte. Fails when the printer takes nothing for `stall`, or the whole is not
    // taken by `deadline`. Throws LinkError.
    void write(const QByteArray& bytes, std::chrono::milliseconds stall,
               Clock::time_point deadline);
    // Reads what the printer sends until `enough` says it suffices or `deadline` passes; returns
    // what was read (possibly less). Throws LinkError when the line breaks.
    template <class Enough>
    QByteArray readUntil(Enough enough, Clock::time_point deadline) {
        QByteArray got;
        while (!enough(got)) {
            if (!readSome(got, deadline)) break;
        }
        return got;
    }
    // Throws away what the printer has sent and nobody read (answers to questions not asked).
    void discardInput();
    // Ends the line: a network connection is shut down in order, so the printer gets every byte.
    void close();

    bool isOpen() const { return fd_ >= 0; }

private:
    bool readSome(QByteArray& into, Clock::time_point deadline);  // false: deadline passed
    void openNetwork(const PrinterAddress& address, Clock::time_point deadline);
    void openDevice(const PrinterAddress& address);

    int fd_ = -1;
    bool network_ = false;
};

}  // namespace pd::printer
