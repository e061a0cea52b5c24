// What a slip costs on its way to a receipt printer spoken to directly: an 80 mm roll slip of a
// job with 30 lines (two texts a line, Chinese and amounts) and its barcode, 1 dot = 1/8 mm.
//   paint        the page painted at 8 dots a millimetre: the floor, which every way of
//                printing it pays
//   ours         escpos::slipRaster: the paint, then each dot black or white and the strip
//                under the head cut out
//   qt_mono      what a Qt developer would pick instead: the same paint, QImage's own
//                conversion to one bit a dot (threshold, no dithering) and a copy of the strip
//   encode       escpos::raster of our picture: the GS v 0 bands the printer is sent
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "printer/EscPos.h"
#include "report/Barcode.h"
#include "report/Document.h"
#include "support/Smoke.h"

namespace {

using pd::report::Document;
using pd::report::Item;

Document slip() {
    Document doc;
    doc.name = QStringLiteral("qrepAccept");
    doc.title = QStringLiteral("收件单");
    doc.pageSize = QSizeF(80, 40 + 30 * 4.5 + 30);
    pd::report::Page page;
    const auto text = [&](const QString& t, QRectF rect, double size = 8, bool bold = false) {
        Item item;
        item.kind = Item::Kind::Text;
        item.text = t;
        item.rect = rect;
        item.fontSize = size;
        item.bold = bold;
        page.items << item;
    };
    text(QStringLiteral("示范冲印店"), {4, 3, 72, 8}, 14, true);
    text(QStringLiteral("NO.260317012"), {34, 12, 42, 7}, 13, true);
    Item bars;
    bars.kind = Item::Kind::Barcode;
    bars.barcode = QStringLiteral("260317012");
    const pd::report::Code128 code = pd::report::encodeCode128(bars.barcode);
    const double left = 76 - (code.modules + 20) * 0.25;
    bars.rect = QRectF(left, 19, (code.modules + 20) * 0.25, 6);
    for (const pd::report::BarRun& run : code.bars)
        bars.bars << QRectF(left + (10 + run.start) * 0.25, 19, run.width * 0.25, 6);
    page.items << bars;
    for (int line = 0; line < 30; ++line) {
        const double y = 30 + line * 4.5;
        text(QStringLiteral("T%1 富士彩色负片冲洗加扫描").arg(line, 3, 10, QLatin1Char('0')),
             {4, y, 44, 4.5});
        text(QStringLiteral("2 卷 ￥10.00 ￥20.00"), {49, y, 27, 4.5});
    }
    text(QStringLiteral("合计:￥600.00"), {40, 30 + 30 * 4.5 + 2, 36, 5}, 9, true);
    doc.pages << page;
    return doc;
}

void BM_Paint(benchmark::State& state) {
    const Document doc = slip();
    for (auto _ : state)
        benchmark::DoNotOptimize(pd::report::renderPage(doc, 0, pd::escpos::kDotsPerMm));
}

void BM_Ours(benchmark::State& state) {
    const Document doc = slip();
    for (auto _ : state) benchmark::DoNotOptimize(pd::escpos::slipRaster(doc, 0));
}

void BM_QtMono(benchmark::State& state) {
    const Document doc = slip();
    for (auto _ : state) {
        const QImage page = pd::report::renderPage(doc, 0, pd::escpos::kDotsPerMm);
        const QImage mono =
            page.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
        benchmark::DoNotOptimize(mono.copy((mono.width() - 576) / 2, 0, 576, mono.height()));
    }
}

void BM_Encode(benchmark::State& state) {
    const QImage dots = pd::escpos::slipRaster(slip(), 0);
    for (auto _ : state) benchmark::DoNotOptimize(pd::escpos::raster(dots));
    state.SetBytesProcessed(state.iterations() * qint64(dots.bytesPerLine()) * dots.height());
}

}  // namespace

BENCHMARK(BM_Paint)->Name("paint")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours)->Name("ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtMono)->Name("qt_mono")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Name("encode")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the paint
    const bool smoke = pd::bench::takeSmokeOption(argc, argv);
    return pd::bench::runGoogleBenchmarks(argc, argv, smoke) > 0 ? 0 : 1;
}
