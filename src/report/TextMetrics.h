#pragma once
// How much room a printed text takes, in millimetres on paper. The layout decides line breaks
// and type sizes with these measures, and painting uses the same font, so what the layout
// promised to fit in a column fits there on the page, the printer and the PDF alike.
#include <QFont>
#include <QString>
#include <QStringList>

namespace pd::report {

// The font receipts print with: a CJK family so Chinese text renders, laid out glyph by glyph
// from the font's own character map (no shaping, no kerning, no hinting). Without shaping the
// CJK fonts keep their plain digits after a letter, so "NO.12" copies out of a PDF as "NO.12".
QFont printFont(double pointSize, bool bold);

// Width of the text on one line.
double textWidthMm(const QString& text, double pointSize, bool bold);
// Distance from one line to the next.
double lineHeightMm(double pointSize, bool bold);

// The text broken into lines no wider than widthMm: at spaces and between Chinese characters,
// and inside a word only when the word alone is wider than the column. Explicit line breaks are
// kept. Never empty for a non-empty text.
QStringList wrapText(const QString& text, double widthMm, double pointSize, bool bold);

// The largest type size, at most pointSize, at which the text fits widthMm on one line.
double fittingPointSize(const QString& text, double widthMm, double pointSize, bool bold);

}  // namespace pd::report
