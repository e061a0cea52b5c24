/*
 * Turns the configured printer text into either a device path or a network host with an optional
 * port. parsePrinterAddress returns an address or a refusal text, and only checks the form:
 * nothing is opened or contacted. The speed is carried over as given, and isSerialSpeed is the
 * separate test for it.
 */
#include "printer/PrinterAddress.h"

#include <QStringList>

namespace pd::printer {

bool isSerialSpeed(int baud) {
    for (int speed : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        if (baud == speed) return true;
    return false;
}

AddressResult parsePrinterAddress(const QString& receiptPrinter, int receiptBaud) {
    const QString text = receiptPrinter.trimmed();
    AddressResult result;
    // Leaves result.address unset, which tells a refusal from a success.
    const auto refuse = [&] {
        // Said after the printer's name, as every other reason.
        result.refusal = QStringLiteral(
            "不是有效的打印机地址(应为 tcp://主机[:端口] 或打印机的设备文件,如 /dev/usb/lp0)");
        return result;
    };
    PrinterAddress a;
    a.shown = text;
    a.baud = receiptBaud;
    if (text.startsWith(QLatin1Char('/'))) {
        a.kind = PrinterAddress::Kind::Device;
        a.device = text;
        result.address = a;
        return result;
    }
    if (!text.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)) return refuse();
    QString rest = text.mid(6);
    if (rest.endsWith(QLatin1Char('/'))) rest.chop(1);
    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        // An IPv6 address: tcp://[fd00::50]:9100
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) return refuse();
        // For "[fd00::50]:9100" the host becomes "fd00::50", without brackets, and ":9100" is left
        // for the port.
        a.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':'))) return refuse();
            portText = after.mid(1);
            if (portText.isEmpty()) return refuse();
        }
    } else {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        a.host = colon < 0 ? rest : rest.left(colon);
        if (colon >= 0) {
            portText = rest.mid(colon + 1);
            if (portText.isEmpty()) return refuse();
        }
    }
    // A colon in the host and an opening bracket must go together: "fd00::50" without brackets is
    // split at its last colon, leaving "fd00:", and is refused.
    if (a.host.isEmpty() || a.host.contains(QLatin1Char('/')) ||
        a.host.contains(QLatin1Char(':')) != rest.startsWith(QLatin1Char('[')))
        return refuse();
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        // Checked before the cast, which would turn 65536 into 0.
        if (!ok || port == 0 || port > 65535) return refuse();
        a.port = quint16(port);
    }
    result.address = a;
    return result;
}

}  // namespace pd::printer
