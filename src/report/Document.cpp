#include "report/Document.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <vector>

#include "report/TextMetrics.h"

namespace pd::report {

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

bool Document::containsText(const QString& text) const { return allTexts().contains(text); }

int Document::pageOf(const QString& name) const {
    for (const Page& page : pages)
        if (page.find(name)) return page.number;
    return 0;
}

QStringList fontFamilies() {
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
            QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK JP"),
            QStringLiteral("DejaVu Sans")};
}

namespace {

QRectF toDevice(const QRectF& mm, double scale) {
    return QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale);
}

// One line in its box, squeezed sideways by the little that a coarse device's rounding may add
// to the width the layout measured, so it never runs into its neighbour.
void paintLine(const QString& text, const QRectF& box, int flags, QPainter& painter) {
    const double natural = painter.fontMetrics().horizontalAdvance(text);
    if (natural <= box.width() || natural <= 0) {
        painter.drawText(box, flags, text);
        return;
    }
    const double factor = box.width() / natural;
    painter.save();
    painter.translate(box.left(), 0);
    painter.scale(factor, 1);
    painter.drawText(QRectF(0, box.top(), natural, box.height()), flags, text);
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
        painter.drawText(box, flags | Qt::TextSingleLine | Qt::TextDontClip, text);
    else
        paintLine(text, box, flags | Qt::TextSingleLine | Qt::TextDontClip, painter);
}

void paintBars(const Item& item, QPainter& painter, double scale) {
    painter.save();
    // Bars meet edge to edge: smoothing would grey the edges a scanner reads.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& bar : item.bars) painter.drawRect(toDevice(bar, scale));
    painter.restore();
}

void paintRule(const Item& item, QPainter& painter, double scale) {
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, item.lineWidth * scale));
    pen.setStyle(item.lineStyle == LineStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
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

QImage renderPage(const Document& document, int pageIndex, double dotsPerMm) {
    const QSize size(qMax(1, qRound(document.pageSize.width() * dotsPerMm)),
                     qMax(1, qRound(document.pageSize.height() * dotsPerMm)));
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    if (pageIndex < 0 || pageIndex >= document.pageCount()) return image;
    QPainter painter(&image);
    paint(document.pages.at(pageIndex), painter, dotsPerMm);
    return image;
}

QPageLayout pageLayoutOf(const Document& document) {
    // A custom size keeps its shape: a receipt 100 mm wide and 80 mm long stays so in portrait.
    const QPageSize pageSize(document.pageSize, QPageSize::Millimeter, document.title,
                             QPageSize::ExactMatch);
    return QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

bool exportPdf(const Document& document, const QString& path) {
    if (path.isEmpty()) return false;
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        if (!buffer.open(QIODevice::WriteOnly)) return false;
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("photodesk"));
        if (!writer.setPageLayout(pageLayoutOf(document))) return false;

        QPainter painter;
        if (!painter.begin(&writer)) return false;
        const double scale = writer.resolution() / 25.4;
        for (int i = 0; i < document.pageCount(); ++i) {
            if (i > 0 && !writer.newPage()) {
                painter.end();
                return false;
            }
            paint(document.pages.at(i), painter, scale);
        }
        if (!painter.end()) return false;
    }
    repairTextMapping(pdf, document);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(pdf) != pdf.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

namespace {

// For every glyph of the print font, the lowest character of the Basic Multilingual Plane drawn
// with it: the name the PDF writer gives that glyph.
const std::vector<char16_t>& lowestCharacterOfGlyph(bool bold) {
    static std::vector<char16_t> tables[2];
    std::vector<char16_t>& table = tables[bold ? 1 : 0];
    if (!table.empty()) return table;
    const QRawFont raw = QRawFont::fromFont(printFont(12, bold));
    table.assign(size_t(std::max(1, raw.isValid() ? 65536 : 1)), 0);
    if (!raw.isValid()) return table;
    std::vector<QChar> chars;
    for (char32_t c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF) chars.push_back(QChar(char16_t(c)));
    std::vector<quint32> glyphs(chars.size());
    int count = int(glyphs.size());
    if (!raw.glyphIndexesForChars(chars.data(), int(chars.size()), glyphs.data(), &count))
        return table;
    for (int i = 0; i < count; ++i) {
        const quint32 glyph = glyphs[size_t(i)];
        if (glyph == 0 || glyph >= table.size()) continue;
        if (table[glyph] == 0) table[glyph] = chars[size_t(i)].unicode();
    }
    return table;
}

// The characters the PDF writer will name wrongly, each with the character it printed.
QHash<char16_t, char16_t> misnamedCharacters(const Document& document) {
    QSet<char16_t> used;
    for (const Page& page : document.pages)
        for (const Item& item : page.items)
            if (item.kind == Item::Kind::Text)
                for (QChar c : item.text) used.insert(c.unicode());
    used.insert(u' ');

    QHash<char16_t, char16_t> names;
    QSet<char16_t> ambiguous;
    for (bool bold : {false, true}) {
        const std::vector<char16_t>& lowest = lowestCharacterOfGlyph(bold);
        const QRawFont raw = QRawFont::fromFont(printFont(12, bold));
        if (!raw.isValid()) continue;
        for (char16_t c : used) {
            if (QChar::isSurrogate(c)) continue;
            const QList<quint32> glyph = raw.glyphIndexesForString(QString(QChar(c)));
            if (glyph.size() != 1 || glyph.first() == 0 || glyph.first() >= lowest.size()) continue;
            const char16_t named = lowest[glyph.first()];
            if (named == 0 || named == c || used.contains(named)) continue;
            const auto it = names.constFind(named);
            if (it != names.constEnd() && *it != c) ambiguous.insert(named);
            names.insert(named, c);
        }
    }
    for (char16_t c : ambiguous) names.remove(c);
    return names;
}

QByteArray hex4(char16_t c) { return QByteArray::number(int(c), 16).toUpper().rightJustified(4, '0'); }

// Renames the target of one "<src> <dst>" pair or "[<dst> <dst> ...]" list, in place.
int renameTargets(char* begin, char* end, const QHash<char16_t, char16_t>& names) {
    int changed = 0;
    for (char* p = begin; p + 6 <= end; ++p) {
        if (p[0] != '<' || p[5] != '>') continue;
        bool ok = false;
        const char16_t code = char16_t(QByteArray(p + 1, 4).toUInt(&ok, 16));
        if (!ok) continue;
        const auto it = names.constFind(code);
        if (it == names.constEnd()) continue;
        const QByteArray replacement = hex4(*it);
        std::copy(replacement.begin(), replacement.end(), p + 1);
        ++changed;
        p += 5;
    }
    return changed;
}

}  // namespace

int repairTextMapping(QByteArray& pdf, const Document& document) {
    const QHash<char16_t, char16_t> names = misnamedCharacters(document);
    if (names.isEmpty()) return 0;
    int changed = 0;
    // The writer keeps these maps uncompressed; each hexadecimal name is replaced by one of the
    // same length, so every offset in the file stays right.
    qsizetype from = 0;
    while ((from = pdf.indexOf("begincmap", from)) >= 0) {
        const qsizetype stop = pdf.indexOf("endcmap", from);
        if (stop < 0) break;
        char* data = pdf.data();
        qsizetype line = from;
        while (line < stop) {
            qsizetype eol = pdf.indexOf('\n', line);
            if (eol < 0 || eol > stop) eol = stop;
            char* a = data + line;
            char* b = data + eol;
            const QByteArray text(a, int(b - a));
            const qsizetype bracket = text.indexOf('[');
            if (bracket >= 0) {
                changed += renameTargets(a + bracket, b, names);
            } else {
                // "<lo> <hi> <dst>" (a range, renamed only when it names a single glyph) or
                // "<src> <dst>".
                const QList<QByteArray> parts = text.simplified().split(' ');
                const bool pair = parts.size() == 2 && parts[0].startsWith('<');
                const bool single = parts.size() == 3 && parts[0] == parts[1] &&
                                    parts[0].startsWith('<');
                if (pair || single) {
                    const qsizetype last = text.lastIndexOf('<');
                    changed += renameTargets(a + last, b, names);
                }
            }
            line = eol + 1;
        }
        from = stop;
    }
    return changed;
}

QString exportPdfToReceiptFolder(const Document& document) {
    const QString folder = qEnvironmentVariable("PHOTODESK_RECEIPT_PDF_DIR");
    if (folder.isEmpty()) return QString();
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) return QString();

    QString base = document.title.isEmpty() ? document.name : document.title;
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]+")), QStringLiteral("_"));
    if (base.isEmpty()) base = QStringLiteral("report");
    for (int counter = 1; counter < 100000; ++counter) {
        const QString path = dir.filePath(
            QStringLiteral("%1_%2.pdf").arg(base).arg(counter, 3, 10, QLatin1Char('0')));
        if (QFileInfo::exists(path)) continue;
        return exportPdf(document, path) ? path : QString();
    }
    return QString();
}

}  // namespace pd::report
