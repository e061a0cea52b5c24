#pragma once
// The language of receipt printers (ESC/POS), as far as the shop needs it: a slip sent as a
// picture (a raster bit image, so Chinese text and the barcode print exactly as on the PDF,
// whatever fonts the printer has), the cut after it, the pulse that opens the cash drawer on the
// printer's drawer port, and the status questions asked before a slip is sent.
//
// The printers print 8 dots a millimetre (203 dpi). Their head is 48 mm wide on 58 mm paper
// (384 dots) and 72 mm on 80 mm paper (576 dots): the slips for those rolls keep their texts
// within those widths. A slip on the 100 mm sheet prints whole, 800 dots wide, on a 4-inch
// printer (112 mm paper, an 832-dot head).
#include <QByteArray>
#include <QImage>
#include <QList>
#include <optional>

namespace pd::report {
class Document;
}

namespace pd::escpos {

constexpr double kDotsPerMm = 8;  // 203 dpi
// Rows of one raster command: a printer with a small buffer prints a band while the next
// arrives, instead of waiting for one picture as long as the slip.
constexpr int kBandRows = 64;

// The drawer's pin on the printer's drawer port (CashDrawer=1 or 2).
enum class DrawerPin { Pin2, Pin5 };
std::optional<DrawerPin> drawerPinOf(int cashDrawerSetting);  // nullopt: no drawer

// Dots across the head for paper of this width in mm (384, 576, or the whole width).
int headDots(double paperWidthMm);

// One page of the slip as the printer prints it: the page rendered at 8 dots a millimetre, the
// strip under the head (centred on the paper), each dot black or white. Format_Mono, 1 = black.
QImage slipRaster(const pd::report::Document& slip, int pageIndex);

// ESC @: the printer back to its settings of power-on, its buffer emptied.
QByteArray initialise();
// GS v 0 in bands of kBandRows rows (the last band shorter): the picture, top to bottom, at
// the left of the head. `image` is converted to Format_Mono if it is not (black = dark pixels).
QByteArray raster(const QImage& image);
// GS V 66 0: paper fed up to the cutter, past the last line printed, and a partial cut.
QByteArray feedAndCut();
// ESC p m t1 t2: a pulse of 100 ms on the drawer's pin (500 ms off after it).
QByteArray drawerPulse(DrawerPin pin);
// DLE DC4 1 m t: the same pulse as a real-time command, which a printer obeys also while it
// stops for want of paper or with its cover open; ESC p then waits in its buffer.
QByteArray realTimeDrawerPulse(DrawerPin pin);

// DLE EOT 2 (why the printer is off line) and DLE EOT 4 (the paper roll sensor): the printer
// answers each with one byte at once, even in the middle of printing.
QByteArray offlineCauseRequest();
QByteArray paperSensorRequest();
// Is this byte a status answer (bits 1 and 4 set, 0 and 7 clear)? Other bytes the printer may
// send (automatic status blocks, stray data) are not.
bool isStatusByte(char byte);

struct PrinterStatus {
    bool paperOut = false;
    bool coverOpen = false;
    bool failed = false;  // an error the printer stopped on (a cutter jam, the head too hot ...)
    bool ready() const { return !paperOut && !coverOpen && !failed; }
};
// The answers to the two requests.
PrinterStatus statusOf(char offlineCause, char paperSensor);

// The bytes of a whole job: the initialisation, each page as a raster followed by a feed and a
// cut, then the drawer pulse when one is asked for.
QByteArray slipJob(const QList<QImage>& pages, std::optional<DrawerPin> drawer);

}  // namespace pd::escpos
