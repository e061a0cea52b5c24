#include "report/PdfText.h"

#include <QFile>
#include <QHash>
#include <QRawFont>
#include <vector>

#include "report/TextMetrics.h"

namespace pd::report {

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
QHash<char16_t, char16_t> misnamedCharacters(QSet<char16_t> used) {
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

// Renames, in the character maps of the PDF data, every name of the table. The writer keeps
// these maps uncompressed; each hexadecimal name is replaced by one of the same length, so every
// offset in the file stays right.
int renameInMaps(char* data, qsizetype size, const QHash<char16_t, char16_t>& names) {
    const QByteArrayView all(data, size);
    int changed = 0;
    qsizetype from = 0;
    while ((from = all.indexOf(QByteArrayView("begincmap"), from)) >= 0) {
        const qsizetype stop = all.indexOf(QByteArrayView("endcmap"), from);
        if (stop < 0) break;
        qsizetype line = from;
        while (line < stop) {
            qsizetype eol = all.indexOf('\n', line);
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
                if (pair || single) changed += renameTargets(a + text.lastIndexOf('<'), b, names);
            }
            line = eol + 1;
        }
        from = stop;
    }
    return changed;
}

}  // namespace

void addPrintedCharacters(const Page& page, QSet<char16_t>& characters) {
    for (const Item& item : page.items)
        if (item.kind == Item::Kind::Text)
            for (QChar c : item.text) characters.insert(c.unicode());
}

int repairTextMapping(const QString& path, const QSet<char16_t>& printed) {
    const QHash<char16_t, char16_t> names = misnamedCharacters(printed);
    if (names.isEmpty()) return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return -1;
    // Changed in place: a long report's PDF is never held twice in memory.
    if (uchar* mapped = file.map(0, file.size())) {
        const int changed = renameInMaps(reinterpret_cast<char*>(mapped), file.size(), names);
        file.unmap(mapped);
        return changed;
    }
    QByteArray data = file.readAll();
    const int changed = renameInMaps(data.data(), data.size(), names);
    if (changed > 0 && (!file.seek(0) || file.write(data) != data.size())) return -1;
    return changed;
}

}  // namespace pd::report
