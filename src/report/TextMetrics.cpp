#include "report/TextMetrics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

#include "report/Document.h"

namespace pd::report {

namespace {

// Texts are measured on a fine grid, 40 dots per millimetre (about 1000 dpi), where rounding to
// whole dots costs less than a hundredth of a millimetre per character.
constexpr double kDotsPerMm = 40.0;

const QPaintDevice* measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kDotsPerMm * 1000));
        image.setDotsPerMeterY(qRound(kDotsPerMm * 1000));
        return image;
    }();
    return &device;
}

}  // namespace

QFont printFont(double pointSize, bool bold) {
    QFont font;
    font.setFamilies(fontFamilies());
    font.setPointSizeF(std::max(0.5, pointSize));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double textWidthMm(const QString& text, double pointSize, bool bold) {
    const QFontMetricsF metrics(printFont(pointSize, bold), measuringDevice());
    return metrics.horizontalAdvance(text) / kDotsPerMm;
}

double lineHeightMm(double pointSize, bool bold) {
    const QFontMetricsF metrics(printFont(pointSize, bold), measuringDevice());
    return metrics.height() / kDotsPerMm;
}

QStringList wrapText(const QString& text, double widthMm, double pointSize, bool bold) {
    QStringList lines;
    const QFont font = printFont(pointSize, bold);
    const double width = std::max(1.0, widthMm * kDotsPerMm);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                       .split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (paragraph.trimmed().isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font, const_cast<QPaintDevice*>(measuringDevice()));
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const QString piece = paragraph.mid(line.textStart(), line.textLength());
            // A break at a space leaves the space behind: it prints as nothing.
            QString shown = piece;
            while (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
            if (!shown.isEmpty() || piece.isEmpty()) lines << shown;
        }
        layout.endLayout();
    }
    while (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) lines << QString();
    return lines;
}

double fittingPointSize(const QString& text, double widthMm, double pointSize, bool bold) {
    const double natural = textWidthMm(text, pointSize, bold);
    if (natural <= widthMm || natural <= 0) return pointSize;
    // Width grows with the size; a hair smaller than the exact ratio keeps clear of rounding.
    return pointSize * (widthMm / natural) * 0.99;
}

}  // namespace pd::report
