#include "report/Document.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "report/PdfText.h"
#include "report/TextMetrics.h"

namespace pd::report {

// The pointer leads into this page's own list, so it must not be kept after items are added or
// removed or the page is gone.
const Item* Page::find(const QString& name) const {
    for (const Item& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

QStringList Page::texts() const {
    QStringList out;
    for (const Item& item : items)
        if (item.kind == Item::Kind::Text) out << item.text;
    return out;
}

// The pointers lead into this document's pages: they hold only while the document lives and its
// pages stay unchanged, so don't call this on a temporary.
QList<const Item*> Document::items(const QString& name) const {
    QList<const Item*> out;
    for (const Page& page : pages)
        for (const Item& item : page.items)
            if (item.name == name) out << &item;
    return out;
}

QString Document::text(const QString& name) const {
    for (const Item* item : items(name))
        if (item->kind == Item::Kind::Text) return item->text;
    return QString();
}

QStringList Document::texts(const QString& name) const {
    QStringList out;
    for (const Item* item : items(name))
        if (item->kind == Item::Kind::Text) out << item->text;
    return out;
}

QStringList Document::allTexts() const {
    QStringList out;
    for (const Page& page : pages) out << page.texts();
    return out;
}

// Compares whole texts, not parts of them: a page that prints "No. 12" does not contain "12".
bool Document::containsText(const QString& text) const { return allTexts().contains(text); }

int Document::pageOf(const QString& name) const {
    for (const Page& page : pages)
        if (page.find(name)) return page.number;
    return 0;
}

QStringList fontFamilies() {
    // The colour emoji come before DejaVu Sans, which draws a few of them in black outline.
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
            QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK JP"),
            QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans")};
}

bool isEmoji(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0xE0020 && c <= 0xE007F) || c == 0x200D ||
           c == 0xFE0F || c == 0x20E3;
}

namespace {

// A text cut into what the print font draws as outlines and the colour emoji, which are
// pictures in their font: a character followed by the emoji selector U+FE0F goes with the
// emoji, and so do the joiners, skin tones and tags that hold one emoji together.
struct TextRun {
    QString text;
    bool emoji = false;
};

QList<TextRun> emojiRuns(const QString& text) {
    QList<TextRun> runs;
    const QList<uint> codes = text.toUcs4();
    for (int i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        const bool emoji = isEmoji(c) || (i + 1 < codes.size() && codes[i + 1] == 0xFE0F);
        if (runs.isEmpty() || runs.last().emoji != emoji) runs.append({QString(), emoji});
        runs.last().text += QString::fromUcs4(&c, 1);
    }
    return runs;
}

bool hasEmoji(const QString& text) {
    for (const TextRun& run : emojiRuns(text))
        if (run.emoji) return true;
    return false;
}

// One line into its box. Only the screen's and the image's painter draw a colour emoji
// itself; the PDF writer and the printer would embed its font's empty outlines, so there each
// emoji is drawn as a picture at the device's own resolution where the text puts it.
void drawLine(QPainter& painter, const QRectF& box, int flags, const QString& text) {
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    if (raster || !hasEmoji(text)) {
        painter.drawText(box, flags, text);
        return;
    }
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double width = metrics.horizontalAdvance(text);
    double x = box.left();
    if (flags & Qt::AlignHCenter) x = box.left() + (box.width() - width) / 2;
    else if (flags & Qt::AlignRight) x = box.right() - width;
    const double top = box.top() + (box.height() - metrics.height()) / 2;
    const double baseline = top + metrics.ascent();
    const QPaintDevice* device = painter.device();
    for (const TextRun& run : emojiRuns(text)) {
        const double advance = metrics.horizontalAdvance(run.text);
        if (!run.emoji) {
            painter.drawText(QPointF(x, baseline), run.text);
        } else if (advance > 0) {
            QImage picture(QSize(int(std::ceil(advance)), int(std::ceil(metrics.height()))),
                           QImage::Format_ARGB32_Premultiplied);
            picture.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
            picture.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
            picture.fill(Qt::transparent);
            QPainter drawing(&picture);
            drawing.setRenderHint(QPainter::TextAntialiasing);
            drawing.setFont(painter.font());
            drawing.setPen(painter.pen());
            drawing.drawText(QPointF(0, metrics.ascent()), run.text);
            drawing.end();
            painter.drawImage(QRectF(x, top, picture.width(), picture.height()), picture);
        }
        x += advance;
    }
}

QRectF toDevice(const QRectF& mm, double scale) {
    return QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale);
}

// One line in its box, squeezed sideways by the little that a coarse device's rounding may add
// to the width the layout measured, so it never runs into its neighbour.
void paintLine(const QString& text, const QRectF& box, int flags, QPainter& painter) {
    const double natural = painter.fontMetrics().horizontalAdvance(text);
    if (natural <= box.width() || natural <= 0) {
        drawLine(painter, box, flags, text);
        return;
    }
    const double factor = box.width() / natural;
    painter.save();
    painter.translate(box.left(), 0);
    painter.scale(factor, 1);
    drawLine(painter, QRectF(0, box.top(), natural, box.height()), flags, text);
    painter.restore();
}

void paintText(const Item& item, QPainter& painter, double scale) {
    // Points on paper -> device pixels -> the point size that gives them on this device.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    const double pixels = item.fontSize / 72.0 * 25.4 * scale;
    painter.setFont(printFont(std::max(0.5, pixels * 72.0 / dpi), item.bold));
    painter.setPen(Qt::black);

    int flags = Qt::AlignVCenter;
    switch (item.align) {
        case Align::Left:
            flags |= Qt::AlignLeft;
            break;
        case Align::Center:
            flags |= Qt::AlignHCenter;
            break;
        case Align::Right:
            flags |= Qt::AlignRight;
            break;
    }
    const QRectF box = toDevice(item.rect, scale);
    if (item.lines.size() > 1) {
        const double step = item.lineHeight * scale;
        double top = box.top() + (box.height() - step * item.lines.size()) / 2;
        for (const QString& line : item.lines) {
            paintLine(line, QRectF(box.left(), top, box.width(), step),
                      flags | Qt::TextSingleLine | Qt::TextDontClip, painter);
            top += step;
        }
        return;
    }
    if (item.wordWrap && item.lines.isEmpty()) {
        painter.drawText(box, flags | Qt::TextWordWrap, item.text);
        return;
    }
    // Like an auto-sized label, a single line runs past its box rather than being cut.
    const QString& text = item.lines.isEmpty() ? item.text : item.lines.first();
    if (item.lines.isEmpty())
        drawLine(painter, box, flags | Qt::TextSingleLine | Qt::TextDontClip, text);
    else
        paintLine(text, box, flags | Qt::TextSingleLine | Qt::TextDontClip, painter);
}

void paintBars(const Item& item, QPainter& painter, double scale) {
    // Saved and restored because the next items on the page still need antialiasing on and no
    // black brush.
    painter.save();
    // Bars meet edge to edge: smoothing would grey the edges a scanner reads.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // With a pen, drawRect would outline each bar as well, widening it and narrowing the white
    // gaps.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& bar : item.bars) painter.drawRect(toDevice(bar, scale));
    painter.restore();
}

void paintRule(const Item& item, QPainter& painter, double scale) {
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, item.lineWidth * scale));
    pen.setStyle(item.lineStyle == LineStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
    // A rule ends where the layout ends it, not half its width beyond (past the margin, under
    // no receipt printer's head).
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const QRectF r = toDevice(item.rect, scale);
    painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
}

void paintPicture(const Item& item, QPainter& painter, double scale) {
    QRectF target = toDevice(item.rect, scale);
    if (item.keepRatio && item.image.width() > 0 && item.image.height() > 0) {
        // The whole picture inside the box, undistorted, from its top-left corner.
        const double factor =
            std::min(target.width() / item.image.width(), target.height() / item.image.height());
        // A 400 by 200 picture in a box of 100 by 100 takes the smaller factor, 0.25, and prints
        // 100 by 50. Without keepRatio it is stretched over the whole box.
        target.setSize(QSizeF(item.image.width() * factor, item.image.height() * factor));
    }
    painter.drawImage(target, item.image);
}

}  // namespace

void paint(const Page& page, QPainter& painter, double scale) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Items are painted in list order, so a later one covers an earlier one where they overlap.
    for (const Item& item : page.items) {
        switch (item.kind) {
            case Item::Kind::Text:
                paintText(item, painter, scale);
                break;
            case Item::Kind::Line:
                paintRule(item, painter, scale);
                break;
            case Item::Kind::Barcode:
                paintBars(item, painter, scale);
                break;
            case Item::Kind::Picture:
                paintPicture(item, painter, scale);
                break;
        }
    }
    painter.restore();
}

QImage renderPage(const Page& page, QSizeF pageSize, double dotsPerMm) {
    // At least one pixel each way, as an image of zero size is null and cannot be painted on. A4
    // at the default resolution becomes 2480 by 3508.
    const QSize size(qMax(1, qRound(pageSize.width() * dotsPerMm)),
                     qMax(1, qRound(pageSize.height() * dotsPerMm)));
    QImage image(size, QImage::Format_RGB32);
    // Set before the painter begins, because paintText reads the device's resolution to work out
    // its font size.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    // A new QImage holds uninitialised pixels, and paint() does not touch the background.
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(page, painter, dotsPerMm);
    return image;
}

QImage renderPage(const Document& document, int pageIndex, double dotsPerMm) {
    // An index outside the document gives a blank white sheet of the document's size rather than a
    // null image.
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return renderPage(Page(), document.pageSize, dotsPerMm);
    return renderPage(document.pages.at(pageIndex), document.pageSize, dotsPerMm);
}

QPageLayout pageLayoutOf(QSizeF pageSize, const QString& title) {
    // A sheet of A4 turned sideways (a chart) is A4 in landscape, which the printer feeds as A4.
    if (qAbs(pageSize.width() - 297) < 0.5 && qAbs(pageSize.height() - 210) < 0.5)
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0),
                           QPageLayout::Millimeter);
    // A custom size keeps its shape: a receipt 100 mm wide and 80 mm long stays so in portrait.
    const QPageSize size(pageSize, QPageSize::Millimeter, title, QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QPageLayout pageLayoutOf(const Document& document) {
    return pageLayoutOf(document.pageSize, document.title);
}

bool exportPdf(const Document& document, const QString& path) {
    if (path.isEmpty()) return false;
    QSet<char16_t> printed;
    {
        // The inner block makes the writer go out of scope, so that its file is complete and
        // closed before repairTextMapping opens it by path.
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("photodesk"));
        if (!writer.setPageLayout(pageLayoutOf(document))) return false;

        QPainter painter;
        if (!painter.begin(&writer)) return false;
        const double scale = writer.resolution() / 25.4;
        for (int i = 0; i < document.pageCount(); ++i) {
            // The first page exists as soon as painting begins, so a new one is asked for only
            // between pages; asking at i = 0 would put a blank sheet in front.
            if (i > 0 && !writer.newPage()) {
                painter.end();
                return false;
            }
            paint(document.pages.at(i), painter, scale);
            addPrintedCharacters(document.pages.at(i), printed);
        }
        if (!painter.end()) return false;
    }
    repairTextMapping(path, printed);
    return true;
}

QString receiptFolderFile(const QString& name, const QString& title) {
    const QString folder = qEnvironmentVariable("PHOTODESK_RECEIPT_PDF_DIR");
    if (folder.isEmpty()) return QString();
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) return QString();

    QString base = title.isEmpty() ? name : title;
    // Each run of characters unfit for file names, spaces included, becomes one underscore: "A:
    // 1/2" turns into "A_1_2".
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]+")), QStringLiteral("_"));
    if (base.isEmpty()) base = QStringLiteral("report");
    // Takes the lowest free number, padded to three digits: 7 gives _007 and 1000 gives _1000.
    // When all numbers up to 99999 are taken, the result is empty.
    for (int counter = 1; counter < 100000; ++counter) {
        const QString path = dir.filePath(
            QStringLiteral("%1_%2.pdf").arg(base).arg(counter, 3, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(path)) return path;
    }
    return QString();
}

QString exportPdfToReceiptFolder(const Document& document) {
    const QString path = receiptFolderFile(document.name, document.title);
    if (path.isEmpty()) return QString();
    return exportPdf(document, path) ? path : QString();
}

}  // namespace pd::report
