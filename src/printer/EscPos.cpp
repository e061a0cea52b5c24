/*
 * Turns slips into the bytes an ESC/POS receipt printer understands and reads its status answers.
 * slipRaster renders a page and cuts out the strip under the head as black and white dots, raster
 * packs such a picture into bands, and slipJob strings initialisation, pages, cuts and the drawer
 * pulse together. The functions only build or read bytes and keep no state; sending and receiving
 * are left to the caller.
 */
#include "printer/EscPos.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "report/Document.h"

namespace pd::escpos {

namespace {

constexpr int kEsc = 0x1B;
constexpr int kGs = 0x1D;
constexpr int kDle = 0x10;
constexpr int kEot = 0x04;
constexpr int kDc4 = 0x14;

// A grey at or below this is a black dot. Text is painted smoothed; a little darker than the
// middle keeps the thin strokes of small Chinese type whole without thickening the rest.
constexpr int kBlackBelow = 160;

char byteOf(int value) { return char(value & 0xFF); }

QByteArray command(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes) out.append(byteOf(b));
    return out;
}

int pinOf(DrawerPin pin) { return pin == DrawerPin::Pin2 ? 0 : 1; }

// Low byte first, as the raster command expects its sizes: 300 becomes 2C 01.
void appendWord(QByteArray& out, int value) {
    out.append(byteOf(value));
    out.append(byteOf(value >> 8));
}

// The columns left..left+width of a picture as dots: 1 (black) where it is dark.
QImage dotsOf(const QImage& picture, int left, int width) {
    // A picture already in a 32-bit format is used without conversion, since the loop below reads
    // whole QRgb values.
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    QImage dots(width, rgb.height(), QImage::Format_Mono);
    dots.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < rgb.height(); ++y) {
        // No bounds check follows, so left + width must not exceed the picture's width.
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y)) + left;
        uchar* bits = dots.scanLine(y);
        // A new QImage holds undefined pixels and the loop only sets bits, so each row starts out
        // all white.
        std::fill(bits, bits + dots.bytesPerLine(), uchar(0));
        // Pure white is skipped before the grey is computed, as most of a slip is blank. A grey of
        // 159 gives a dot, 160 stays white. The leftmost dot is the highest bit: x = 10 sets 0x20
        // in byte 1.
        for (int x = 0; x < width; ++x)
            if (line[x] != 0xFFFFFFFFu && qGray(line[x]) < kBlackBelow)
                bits[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return dots;
}

}  // namespace

std::optional<DrawerPin> drawerPinOf(int cashDrawerSetting) {
    switch (cashDrawerSetting) {
        case 1:
            return DrawerPin::Pin2;
        case 2:
            return DrawerPin::Pin5;
        default:
            return std::nullopt;
    }
}

// The two roll widths have a head narrower than the paper, so 80 mm gives 576 and not 640. Other
// widths are taken whole: 100 mm gives 800.
int headDots(double paperWidthMm) {
    if (qFuzzyCompare(paperWidthMm, 58.0)) return 384;
    if (qFuzzyCompare(paperWidthMm, 80.0)) return 576;
    return int(std::lround(paperWidthMm * kDotsPerMm));
}

QImage slipRaster(const report::Document& slip, int pageIndex) {
    const QImage page = report::renderPage(slip, pageIndex, kDotsPerMm);
    const int width = std::min(page.width(), headDots(slip.pageSize.width()));
    // An 80 mm page is 640 dots wide, so 32 are dropped on each side of the 576 under the head.
    return dotsOf(page, (page.width() - width) / 2, width);
}

QByteArray initialise() { return command({kEsc, '@'}); }

QByteArray raster(const QImage& image) {
    const QImage mono =
        image.format() == QImage::Format_Mono ? image : dotsOf(image, 0, image.width());
    // Which index of the colour table is black: the printer's 1 is a dot.
    const bool oneIsBlack = mono.colorCount() < 2 || qGray(mono.color(1)) < qGray(mono.color(0));
    // Rounded up to whole bytes: 576 dots take 72 bytes, 10 dots take 2.
    const int rowBytes = (mono.width() + 7) / 8;
    QByteArray out;
    // Eight header bytes a band: 150 rows make bands of 64, 64 and 22, hence 24 bytes besides the
    // dots.
    out.reserve(mono.height() * rowBytes + (mono.height() / kBandRows + 1) * 8);
    for (int top = 0; top < mono.height(); top += kBandRows) {
        const int rows = std::min(kBandRows, mono.height() - top);
        out += command({kGs, 'v', '0', 0});  // normal size
        appendWord(out, rowBytes);
        appendWord(out, rows);
        for (int y = top; y < top + rows; ++y) {
            const uchar* line = mono.constScanLine(y);
            for (int b = 0; b < rowBytes; ++b) {
                uchar bits = oneIsBlack ? line[b] : uchar(~line[b]);
                // Dots past the picture's right edge stay white.
                const int past = (b + 1) * 8 - mono.width();
                // With 10 dots, byte 1 has 6 bits past the edge and the mask 0xC0 keeps the upper
                // two. Without it, inverted padding would print as a black edge.
                if (past > 0) bits &= uchar(0xFF << past);
                out.append(char(bits));
            }
        }
    }
    return out;
}

QByteArray feedAndCut() { return command({kGs, 'V', 66, 0}); }

// On 50 × 2 ms, off 250 × 2 ms.
QByteArray drawerPulse(DrawerPin pin) { return command({kEsc, 'p', pinOf(pin), 50, 250}); }

// Function 1 (a pulse), 1 × 100 ms.
QByteArray realTimeDrawerPulse(DrawerPin pin) { return command({kDle, kDc4, 1, pinOf(pin), 1}); }

QByteArray offlineCauseRequest() { return command({kDle, kEot, 2}); }

QByteArray paperSensorRequest() { return command({kDle, kEot, 4}); }

// The mask looks only at the fixed bits, so 0x12 and 0x16 both pass whatever the status bits
// between them say.
bool isStatusByte(char byte) { return (uchar(byte) & 0x93) == 0x12; }

// Expects bytes that isStatusByte has accepted, in this order. Paper counts as out when either
// answer says so; the sensor answer needs both bits of 0x60.
PrinterStatus statusOf(char offlineCause, char paperSensor) {
    const auto cause = uchar(offlineCause);
    const auto paper = uchar(paperSensor);
    PrinterStatus s;
    s.coverOpen = cause & 0x04;
    s.paperOut = (cause & 0x20) || (paper & 0x60) == 0x60;
    s.failed = cause & 0x40;
    return s;
}

// The drawer pulse comes last, so it follows the printed pages. With no pages, only the
// initialisation and the pulse, if wanted, remain.
QByteArray slipJob(const QList<QImage>& pages, std::optional<DrawerPin> drawer) {
    QByteArray out = initialise();
    for (const QImage& page : pages) {
        out += raster(page);
        out += feedAndCut();
    }
    if (drawer) out += drawerPulse(*drawer);
    return out;
}

}  // namespace pd::escpos
