#pragma once
// Text that searches and copies out of a PDF as it was printed. A PDF names, for each glyph of an
// embedded font, the character it stands for. The CJK fonts draw many characters with one glyph:
// 示 and the radical ⽰, 胶 and 㬵, a space and a tab; Qt's PDF writer then names the lowest of
// them, so a search for "示范" in a slip finds nothing. After the writer is done, the names of the
// characters the pages really printed are put in instead.
#include <QSet>
#include <QString>

#include "report/Document.h"

namespace pd::report {

// Adds the characters of the page's texts.
void addPrintedCharacters(const Page& page, QSet<char16_t>& characters);

// Renames, in the PDF file at path, the glyphs of the printed characters after them. Returns how
// many names changed; -1 when the file cannot be read or written (it stays a valid PDF).
int repairTextMapping(const QString& path, const QSet<char16_t>& printed);

}  // namespace pd::report
