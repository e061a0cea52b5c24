#pragma once
// A banded report over a Query: title once at the top, a detail band per row of the dataset, an
// optional sub-detail band per row of a detail query after each detail row, and a summary once at
// the end; page header and footer on every page. Elements sit in the bands at millimetre
// positions. layout() turns the definition and the current rows into pages (Document.h).
//
// Receipts build their report once and refill it before each preview:
//
//   Report rep("qrepAccept");
//   rep.setPageSizeMm(100, 100);
//   rep.setMarginsMm(4);
//   rep.setDataset(&pendingLines);
//   rep.titleBand().addLabel("qrlabBatchCode", {50, 10, 42, 6}).setFont(12, true)
//       .setAlign(Align::Right);
//   rep.detailBand().setHeight(5);
//   rep.detailBand().addField("bNumber", {50, 0, 10, 5}, "bNumber").setAlign(Align::Center)
//       .setOnPrint([](QString& text) { if (text == "0") text = "X"; });
//   rep.detailBand().addField("bMoney", {75, 0, 17, 5}, "bMoney").setMask("￥0.00");
//   ...
//   rep.setLabel("qrlabBatchCode", "NO." + batchCode);
//   Interaction::instance().previewReport(rep.layout(), this);
//
// A report over a long list is handed to the preview page by page instead:
//
//   auto pages = rep.pages();
//   Interaction::instance().previewPages(*pages, this);
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

#include "report/Document.h"
#include "report/PageSource.h"

namespace pd {
class Query;
}

namespace pd::report {

enum class SystemField {
    DateTime,      // the moment of printing, "yyyy-MM-dd HH:mm:ss" unless a format is set
    Date,          // "yyyy-MM-dd"
    Time,          // "HH:mm:ss"
    PageNumber,    // 1-based
    DetailNumber,  // running number of the row (1-based) in a detail or sub-detail band; in the
                   // title and summary the number of detail rows printed so far
    PageOfPages,   // "page/pages" (or its format with %1 and %2); prints nothing on a document of
                   // one page, so a slip says "第1/2页" only when there is a second one
};

// Called as an element prints, with the text about to be printed; it may replace it. While a
// detail or sub-detail band prints, its dataset stands on the row being printed.
using PrintHook = std::function<void(QString& text)>;

class Element {
public:
    enum class Kind { Text, Label, DataField, SystemField, Line, Picture, Barcode };

    Element(Kind kind, QString name, QRectF rect);

    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }
    QRectF rect() const { return rect_; }  // mm, relative to the band's top-left
    Element& setRect(QRectF rect);

    // Fixed text, a label's text, a system field's prefix ("Page:"), or what a barcode encodes.
    const QString& text() const { return text_; }
    Element& setText(const QString& text);

    Element& setFont(double pointSize, bool bold = false);
    double fontSize() const { return fontSize_; }
    bool bold() const { return bold_; }
    Element& setAlign(Align align);
    Align align() const { return align_; }
    // A long text wraps inside the element's width; the element grows by the lines it needs,
    // and whatever lies below it in the band moves down with it.
    Element& setWordWrap(bool wrap);
    bool wordWrap() const { return wordWrap_; }
    // A text too long for the element's width prints smaller, whole, on one line (amounts and
    // quantities: a number is never broken or cut).
    Element& setShrinkToFit(bool shrink);
    bool shrinkToFit() const { return shrinkToFit_; }
    // An element that prints nothing gives its height back: what lies below it moves up (unless
    // something else prints beside it). For the stacked lines of narrow slips.
    Element& setCollapseWhenEmpty(bool collapse);
    bool collapseWhenEmpty() const { return collapseWhenEmpty_; }
    // A hidden element prints nothing (its hook is not called).
    Element& setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // Data field: the column shown, and the dataset it reads (the band's when not set).
    const QString& field() const { return field_; }
    Element& setField(const QString& field);
    Element& setDataset(pd::Query* dataset);
    pd::Query* dataset() const { return dataset_; }
    // Display mask of a data field: "￥0.00" (Money::toMask), "￥,0.00;-￥,0.00", "0.00", or a
    // date format ("yyyy-MM-dd") for a date column. Empty: the column's text as the engine
    // reads it. An empty column prints empty whatever the mask.
    Element& setMask(const QString& mask);
    const QString& mask() const { return mask_; }

    // System field.
    SystemField systemField() const { return system_; }
    Element& setSystemField(SystemField field);
    // Date/time format of a DateTime/Date/Time system field (Qt form, C locale).
    Element& setFormat(const QString& format);
    const QString& format() const { return format_; }

    // Line: the rect's width is its length; it runs along y.
    Element& setLineStyle(LineStyle style);
    LineStyle lineStyle() const { return lineStyle_; }
    Element& setLineWidth(double mm);
    double lineWidth() const { return lineWidth_; }

    // Picture.
    Element& setImage(const QImage& image);
    const QImage& image() const { return image_; }
    Element& setKeepRatio(bool keep);
    bool keepRatio() const { return keepRatio_; }

    // Barcode: the width of its narrowest bar. A symbol wider than the element is drawn with
    // narrower bars so that it fits, quiet zones included; it is placed by the alignment.
    Element& setModuleWidth(double mm);
    double moduleWidth() const { return moduleWidth_; }

    Element& setOnPrint(PrintHook hook);
    const PrintHook& onPrint() const { return onPrint_; }

private:
    Kind kind_;
    QString name_;
    QRectF rect_;
    QString text_;
    double fontSize_ = 9;
    bool bold_ = false;
    Align align_ = Align::Left;
    bool wordWrap_ = false;
    bool shrinkToFit_ = false;
    bool collapseWhenEmpty_ = false;
    bool visible_ = true;
    QString field_;
    pd::Query* dataset_ = nullptr;
    QString mask_;
    SystemField system_ = SystemField::DateTime;
    QString format_;
    LineStyle lineStyle_ = LineStyle::Solid;
    double lineWidth_ = 0.2;
    QImage image_;
    bool keepRatio_ = true;
    double moduleWidth_ = 0.25;
    PrintHook onPrint_;
};

class Band {
public:
    explicit Band(BandKind kind);

    BandKind kind() const { return kind_; }
    // Height in mm; 0 (the default) makes the band as tall as its lowest element. An element
    // that starts below the band's height does not print.
    Band& setHeight(double mm);
    double height() const;  // the effective height; 0 for a band without elements

    // The sub-detail band reads its own dataset (a detail query following the report's dataset,
    // e.g. one with setMaster); the others read the report's dataset.
    Band& setDataset(pd::Query* dataset);
    pd::Query* dataset() const { return dataset_; }
    // Called before the band prints each row (after the cursor moved), e.g. to refill a detail
    // query that does not follow its master by itself. The detail band's hook also runs when a
    // page starts among the sub-detail rows of a row, so that a query it refills is that row's.
    Band& setBeforePrint(std::function<void()> hook);
    const std::function<void()>& beforePrint() const { return beforePrint_; }

    // Elements; the references stay valid as long as the report lives.
    Element& addText(const QString& name, QRectF rect, const QString& text);
    Element& addLabel(const QString& name, QRectF rect, const QString& text = QString());
    Element& addField(const QString& name, QRectF rect, const QString& field);
    Element& addSystem(const QString& name, QRectF rect, SystemField field,
                       const QString& prefix = QString());
    // A horizontal line from (x, y) over width mm.
    Element& addLine(const QString& name, double x, double y, double width,
                     LineStyle style = LineStyle::Solid);
    Element& addPicture(const QString& name, QRectF rect, const QImage& image);
    // A Code 128 symbol of the text (settable like a label), its bars as tall as the rect.
    Element& addBarcode(const QString& name, QRectF rect, const QString& text = QString());

    // The page header prints on every page unless told to leave the first one to the title
    // (a slip's continuation header).
    Band& setPrintOnFirstPage(bool print);
    bool printOnFirstPage() const { return printOnFirstPage_; }

    const std::deque<Element>& elements() const { return elements_; }
    std::deque<Element>& elements() { return elements_; }
    bool isEmpty() const { return elements_.empty(); }

private:
    Element& add(Element element);

    BandKind kind_;
    double height_ = 0;
    bool printOnFirstPage_ = true;
    pd::Query* dataset_ = nullptr;
    std::function<void()> beforePrint_;
    std::deque<Element> elements_;
};

class Report {
public:
    explicit Report(const QString& name = QString());
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QString& name() const { return name_; }
    void setName(const QString& name);
    // Window caption and PDF file name; the report's name when not set.
    QString title() const;
    void setTitle(const QString& title);

    // Read from its first row to its last; the cursor is put back afterwards. No dataset, or a
    // closed one, prints as empty: title and summary only.
    void setDataset(pd::Query* dataset);
    pd::Query* dataset() const { return dataset_; }
    // The sub-detail band's dataset (shorthand for subDetailBand().setDataset()).
    void setSubDetailDataset(pd::Query* detail);

    // Paper, portrait. A4 by default.
    void setPageSizeMm(double width, double height);
    void setA4();
    QSizeF pageSizeMm() const { return pageSize_; }
    void setMarginsMm(double left, double top, double right, double bottom);
    void setMarginsMm(double all) { setMarginsMm(all, all, all, all); }
    double leftMargin() const { return left_; }
    double topMargin() const { return top_; }
    double rightMargin() const { return right_; }
    double bottomMargin() const { return bottom_; }
    // Width between the side margins: the width of every band.
    double contentWidth() const { return pageSize_.width() - left_ - right_; }
    // Roll paper has no fixed length: one page exactly as long as the bands printed on it (the
    // page size's height is then ignored).
    void setPageHeightFollowsContent(bool follow);
    bool pageHeightFollowsContent() const { return rollPaper_; }
    // When the summary does not fit after the last detail row, that row moves to the next page
    // with it: totals never stand alone on a page.
    void setKeepSummaryWithLastDetail(bool keep);
    bool keepSummaryWithLastDetail() const { return keepSummary_; }
    // The moment the date and time fields print; the clock's now when not set.
    void setPrintMoment(const QDateTime& moment);
    QDateTime printMoment() const { return printMoment_; }

    Band& pageHeaderBand() { return pageHeader_; }
    Band& titleBand() { return titleBand_; }
    Band& detailBand() { return detail_; }
    Band& subDetailBand() { return subDetail_; }
    Band& summaryBand() { return summary_; }
    Band& pageFooterBand() { return pageFooter_; }
    const Band& band(BandKind kind) const;

    // The element of that name in any band; nullptr when there is none.
    Element* element(const QString& name);
    const Element* element(const QString& name) const;
    // Sets the text of a label (or fixed text, or barcode). An unknown name is a fault in the
    // receipt's code: std::invalid_argument.
    void setLabel(const QString& name, const QString& text);
    QString label(const QString& name) const;

    // Lays the pages out from the datasets' current rows (hooks run here).
    Document layout() const;
    // The same pages laid out one at a time, as a preview or printer asks for them: a report
    // over a long list shows its first page at once and holds only a few pages. The report and
    // its datasets must stay as they are while the pages are in use; each page is laid out from
    // the rows as they stand when it is asked for.
    std::unique_ptr<PageSource> pages() const;

private:
    QString name_;
    QString title_;
    pd::Query* dataset_ = nullptr;
    QSizeF pageSize_{210, 297};
    double left_ = 10, top_ = 10, right_ = 10, bottom_ = 10;
    bool rollPaper_ = false;
    bool keepSummary_ = false;
    QDateTime printMoment_;
    Band pageHeader_{BandKind::PageHeader};
    Band titleBand_{BandKind::Title};
    Band detail_{BandKind::Detail};
    Band subDetail_{BandKind::SubDetail};
    Band summary_{BandKind::Summary};
    Band pageFooter_{BandKind::PageFooter};
};

}  // namespace pd::report
