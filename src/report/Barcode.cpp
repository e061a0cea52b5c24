#include "report/Barcode.h"

#include <zint.h>

#include <cmath>
#include <memory>

namespace pd::report {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

bool printableAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

}  // namespace

Code128 encodeCode128(const QString& text) {
    Code128 code;
    if (text.isEmpty() || !printableAscii(text)) return code;
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) return code;
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;  // the number is printed above the bars in the slip's own type
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    const QByteArray data = text.toLatin1();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    if (status >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) return code;

    // The vector output is in units of its own; the symbol's width in modules gives the scale.
    const double unit = symbol->vector->width / symbol->width;
    if (unit <= 0) return code;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        BarRun bar;
        bar.start = int(std::lround(r->x / unit));
        bar.width = int(std::lround(r->width / unit));
        if (bar.width > 0) code.bars << bar;
    }
    if (code.bars.isEmpty()) return code;
    code.modules = symbol->width;
    return code;
}

}  // namespace pd::report
