#pragma once
// Code 128 symbols, encoded by libzint: the serial number under the number on every slip, for
// the scanner at the pickup desk.
#include <QList>
#include <QString>

namespace pd::report {

struct BarRun {
    int start = 0;  // first module of the bar, counted from the symbol's left edge
    int width = 0;  // modules
};

struct Code128 {
    int modules = 0;     // width of the symbol without its quiet zones; 0: nothing encoded
    QList<BarRun> bars;  // the dark bars, left to right
    bool isValid() const { return modules > 0; }
};

// A scanner needs ten modules of white on either side of the bars.
constexpr int kQuietZoneModules = 10;

// The symbol for the text: printable ASCII only (serial numbers are digits). Anything else, or an
// empty text, gives an invalid symbol, and the slip prints no barcode rather than a wrong one.
Code128 encodeCode128(const QString& text);

}  // namespace pd::report
