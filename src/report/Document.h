#pragma once
// Pages of a laid-out report, as data: positioned texts, lines and pictures in millimetres from
// the top-left corner of the paper. The preview, the printer and the PDF export paint the same
// pages, and tests read them to see what printed where.
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace pd::report {

enum class Align { Left, Center, Right };
enum class LineStyle { Solid, Dotted };
enum class BandKind { PageHeader, Title, Detail, SubDetail, Summary, PageFooter };

struct Item {
    enum class Kind { Text, Line, Picture, Barcode };
    Kind kind = Kind::Text;
    QString name;  // the element's name ("qrlabBatchCode", "bNumber" ...)
    BandKind band = BandKind::Detail;
    int row = -1;        // dataset row the band printed for: detail row, or sub-detail row
    int masterRow = -1;  // for a sub-detail band: the detail row it follows
    QRectF rect;         // mm on the page; a line runs along the top edge, rect.height() == 0

    // Text
    QString text;
    double fontSize = 9;  // points
    bool bold = false;
    Align align = Align::Left;
    bool wordWrap = false;
    // A text wrapped by the layout: its lines, top to bottom, each lineHeight mm apart, the block
    // centred in rect. Empty for a text on one line.
    QStringList lines;
    double lineHeight = 0;

    // Line
    LineStyle lineStyle = LineStyle::Solid;
    double lineWidth = 0.2;  // mm

    // Picture
    QImage image;
    bool keepRatio = true;

    // Barcode: what it encodes, and its dark bars in mm on the page (rect is the whole symbol
    // with its quiet zones).
    QString barcode;
    QList<QRectF> bars;
};

struct Page {
    int number = 1;     // 1-based
    QList<Item> items;  // in print order

    const Item* find(const QString& name) const;  // first item of that element, or nullptr
    QStringList texts() const;                    // every text on the page, in print order
};

class Document {
public:
    QString name;               // the report's name ("qrepAccept")
    QString title;              // for the window caption and file names
    QSizeF pageSize{210, 297};  // mm, portrait
    QList<Page> pages;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }

    // Every printed item of an element, in print order over all pages.
    QList<const Item*> items(const QString& name) const;
    // The text of the element's first printed item; empty when it printed nothing.
    QString text(const QString& name) const;
    // The texts of every printed item of the element, in order ("sCode" of each detail row).
    QStringList texts(const QString& name) const;
    // Every text of every page, in print order.
    QStringList allTexts() const;
    bool containsText(const QString& text) const;
    // 1-based page on which the element first printed; 0 when it did not print.
    int pageOf(const QString& name) const;
};

// Paints one page onto a painter whose origin is the paper's top-left corner; scale is device
// pixels per millimetre. The background is left as it is.
void paint(const Page& page, QPainter& painter, double scale);

// The page as a picture with a white background, at dotsPerMm pixels per millimetre.
QImage renderPage(const Document& document, int pageIndex, double dotsPerMm = 300 / 25.4);
QImage renderPage(const Page& page, QSizeF pageSize, double dotsPerMm = 300 / 25.4);

// Paper of the document for a printer or PDF writer: its size, portrait, no margins (the
// report's margins are already in the item positions).
QPageLayout pageLayoutOf(const Document& document);
QPageLayout pageLayoutOf(QSizeF pageSize, const QString& title);

// Writes every page as a PDF at the document's page size. False when the file cannot be written.
// Searching and copying in the PDF give the document's own characters (report/PdfText.h).
bool exportPdf(const Document& document, const QString& path);

// When PHOTODESK_RECEIPT_PDF_DIR is set, writes the document into that folder as
// "<title>_<nnn>.pdf" (a counter that never overwrites) and returns the path; otherwise, or on
// failure, returns an empty text.
QString exportPdfToReceiptFolder(const Document& document);
// The next free file of that folder for a document of this name and title; empty when the
// variable is not set or the folder cannot be made.
QString receiptFolderFile(const QString& name, const QString& title);

// The font receipts print with: a CJK family so Chinese text renders, with fallbacks (the
// colour emoji of a customer's name among them).
QStringList fontFamilies();
// A character of the colour emoji (or one that joins, tones or selects them).
bool isEmoji(char32_t c);

}  // namespace pd::report
