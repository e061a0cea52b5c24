#pragma once
// Where a receipt printer spoken to directly is, read from the setting ReceiptPrinter:
// "tcp://HOST[:PORT]" (its network port, 9100 when none is given) or a device file: a USB
// printer ("/dev/usb/lp0") or a serial line ("/dev/ttyUSB0", at ReceiptBaud).
#include <QString>
#include <optional>

namespace pd::printer {

struct PrinterAddress {
    enum class Kind { Network, Device };
    Kind kind = Kind::Network;
    QString host;  // Network: a name, an IPv4 address or an IPv6 address (without brackets)
    quint16 port = 9100;
    QString device;   // Device: the file
    int baud = 9600;  // Device on a serial line: its speed
    QString shown;    // the setting as written, for messages ("tcp://192.168.1.50")
};

struct AddressResult {
    std::optional<PrinterAddress> address;
    QString refusal;  // why the setting is no printer address, to follow its name in a message
};

// Reads a ReceiptPrinter text that Settings::isDirectPrinter() takes for one. A malformed
// address (no host, a port that is not 1..65535) is refused, saying what an address looks like.
AddressResult parsePrinterAddress(const QString& receiptPrinter, int receiptBaud);

// The speeds a serial line can be set to here.
bool isSerialSpeed(int baud);

}  // namespace pd::printer
