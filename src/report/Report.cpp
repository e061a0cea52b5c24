/*
 * Builds up and looks up the definition of a report; no row is read and nothing is drawn here. The
 * setters of elements and bands return the object itself, so a receipt can chain them onto the
 * call that added an element. The report owns its bands and a band owns its elements, while
 * datasets are held as bare pointers and stay the caller's. A receipt adds named elements once,
 * then reaches them again by name to change their text before the next layout.
 */
#include "report/Report.h"

#include <stdexcept>

namespace pd::report {

// --- Element ---------------------------------------------------------------------------------

Element::Element(Kind kind, QString name, QRectF rect)
    : kind_(kind), name_(std::move(name)), rect_(rect) {}

Element& Element::setRect(QRectF rect) {
    rect_ = rect;
    return *this;
}
Element& Element::setText(const QString& text) {
    text_ = text;
    return *this;
}
Element& Element::setFont(double pointSize, bool bold) {
    // Zero or a negative size falls back to 9, the size a new element has, so setFont(0, true)
    // gives bold 9 point type.
    fontSize_ = pointSize > 0 ? pointSize : 9;
    bold_ = bold;
    return *this;
}
Element& Element::setAlign(Align align) {
    align_ = align;
    return *this;
}
Element& Element::setWordWrap(bool wrap) {
    wordWrap_ = wrap;
    return *this;
}
Element& Element::setShrinkToFit(bool shrink) {
    shrinkToFit_ = shrink;
    return *this;
}
Element& Element::setCollapseWhenEmpty(bool collapse) {
    collapseWhenEmpty_ = collapse;
    return *this;
}
Element& Element::setModuleWidth(double mm) {
    moduleWidth_ = mm > 0 ? mm : 0.25;
    return *this;
}
Element& Element::setVisible(bool visible) {
    visible_ = visible;
    return *this;
}
Element& Element::setField(const QString& field) {
    field_ = field;
    return *this;
}
Element& Element::setDataset(pd::Query* dataset) {
    dataset_ = dataset;
    return *this;
}
Element& Element::setMask(const QString& mask) {
    mask_ = mask;
    return *this;
}
Element& Element::setSystemField(SystemField field) {
    system_ = field;
    return *this;
}
Element& Element::setFormat(const QString& format) {
    format_ = format;
    return *this;
}
Element& Element::setLineStyle(LineStyle style) {
    lineStyle_ = style;
    return *this;
}
Element& Element::setLineWidth(double mm) {
    // Stays above zero, since Band::height() counts it as the thickness of the line.
    lineWidth_ = mm > 0 ? mm : 0.2;
    return *this;
}
Element& Element::setImage(const QImage& image) {
    image_ = image;
    return *this;
}
Element& Element::setKeepRatio(bool keep) {
    keepRatio_ = keep;
    return *this;
}
Element& Element::setOnPrint(PrintHook hook) {
    onPrint_ = std::move(hook);
    return *this;
}

// --- Band ------------------------------------------------------------------------------------

Band::Band(BandKind kind) : kind_(kind) {}

Band& Band::setHeight(double mm) {
    // A negative height is stored as 0, which height() takes as "measure the elements".
    height_ = mm > 0 ? mm : 0;
    return *this;
}

double Band::height() const {
    if (height_ > 0) return height_;
    // Starting at 0 gives an empty band no height and keeps the result from going negative. Hidden
    // elements count as well, since visibility is not looked at.
    double lowest = 0;
    for (const Element& e : elements_) {
        // addLine() gives its rect no height, so the thickness stands in for it. A line at y 12
        // with the default 0.2 ends at 12.2; beside a text from 8 with height 5, which ends at 13,
        // the band is 13 mm tall.
        const double bottom =
            e.kind() == Element::Kind::Line ? e.rect().top() + e.lineWidth() : e.rect().bottom();
        lowest = std::max(lowest, bottom);
    }
    return lowest;
}

Band& Band::setDataset(pd::Query* dataset) {
    dataset_ = dataset;
    return *this;
}
Band& Band::setBeforePrint(std::function<void()> hook) {
    beforePrint_ = std::move(hook);
    return *this;
}

Element& Band::add(Element element) {
    // Appending to a deque leaves references to its other elements valid, which receipts holding
    // an Element& rely on; a vector would move them as it grows.
    elements_.push_back(std::move(element));
    return elements_.back();
}

Element& Band::addText(const QString& name, QRectF rect, const QString& text) {
    // add() returns the element stored in the band, so the chained setter changes that one and not
    // the temporary passed in.
    return add(Element(Element::Kind::Text, name, rect)).setText(text);
}

Element& Band::addLabel(const QString& name, QRectF rect, const QString& text) {
    return add(Element(Element::Kind::Label, name, rect)).setText(text);
}

Element& Band::addField(const QString& name, QRectF rect, const QString& field) {
    return add(Element(Element::Kind::DataField, name, rect)).setField(field);
}

Element& Band::addSystem(const QString& name, QRectF rect, SystemField field,
                         const QString& prefix) {
    return add(Element(Element::Kind::SystemField, name, rect))
        .setSystemField(field)
        .setText(prefix);
}

Element& Band::addLine(const QString& name, double x, double y, double width, LineStyle style) {
    return add(Element(Element::Kind::Line, name, QRectF(x, y, width, 0))).setLineStyle(style);
}

Element& Band::addPicture(const QString& name, QRectF rect, const QImage& image) {
    return add(Element(Element::Kind::Picture, name, rect)).setImage(image);
}

Element& Band::addBarcode(const QString& name, QRectF rect, const QString& text) {
    return add(Element(Element::Kind::Barcode, name, rect)).setText(text);
}

Band& Band::setPrintOnFirstPage(bool print) {
    printOnFirstPage_ = print;
    return *this;
}

// --- Report ----------------------------------------------------------------------------------

Report::Report(const QString& name) : name_(name) {}

void Report::setName(const QString& name) { name_ = name; }
// Chosen at each call, so a later setName() still shows as long as no title is set.
QString Report::title() const { return title_.isEmpty() ? name_ : title_; }
void Report::setTitle(const QString& title) { title_ = title; }
void Report::setDataset(pd::Query* dataset) { dataset_ = dataset; }
void Report::setSubDetailDataset(pd::Query* detail) { subDetail_.setDataset(detail); }

void Report::setPageSizeMm(double width, double height) {
    // Both sides must be positive, or the earlier size stays whole: (100, 0) changes nothing.
    if (width > 0 && height > 0) pageSize_ = QSizeF(width, height);
}

void Report::setA4() { pageSize_ = QSizeF(210, 297); }

void Report::setPageHeightFollowsContent(bool follow) { rollPaper_ = follow; }
void Report::setKeepSummaryWithLastDetail(bool keep) { keepSummary_ = keep; }
void Report::setPrintMoment(const QDateTime& moment) { printMoment_ = moment; }

void Report::setMarginsMm(double left, double top, double right, double bottom) {
    // Each margin is limited on its own: (-2, 4, 4, 4) sets the left one to 0 and keeps the
    // others.
    left_ = std::max(0.0, left);
    top_ = std::max(0.0, top);
    right_ = std::max(0.0, right);
    bottom_ = std::max(0.0, bottom);
}

const Band& Report::band(BandKind kind) const {
    switch (kind) {
        case BandKind::PageHeader:
            return pageHeader_;
        case BandKind::Title:
            return titleBand_;
        case BandKind::Detail:
            return detail_;
        case BandKind::SubDetail:
            return subDetail_;
        case BandKind::Summary:
            return summary_;
        case BandKind::PageFooter:
            return pageFooter_;
    }
    // Reached only by a value that no case names; a reference has to be returned, so the detail
    // band stands in.
    return detail_;
}

const Element* Report::element(const QString& name) const {
    // The first match in this order wins, and within a band the element added first. A name used
    // twice therefore hides the later element from setLabel() and label().
    for (BandKind kind : {BandKind::PageHeader, BandKind::Title, BandKind::Detail,
                          BandKind::SubDetail, BandKind::Summary, BandKind::PageFooter})
        for (const Element& e : band(kind).elements())
            if (e.name() == name) return &e;
    return nullptr;
}

Element* Report::element(const QString& name) {
    // as_const picks the const overload; without it this method would call itself without end.
    // Casting the const away is sound because the report is not const here and owns the element.
    return const_cast<Element*>(std::as_const(*this).element(name));
}

void Report::setLabel(const QString& name, const QString& text) {
    Element* e = element(name);
    // Kinds whose text is not their whole content are refused like an unknown name: a system
    // field's text is only its prefix, and a data field prints a column.
    if (!e || (e->kind() != Element::Kind::Label && e->kind() != Element::Kind::Text &&
               e->kind() != Element::Kind::Barcode))
        throw std::invalid_argument(
            QStringLiteral("report %1 has no label %2").arg(name_, name).toStdString());
    e->setText(text);
}

QString Report::label(const QString& name) const {
    const Element* e = element(name);
    // Unlike setLabel(), an unknown name gives a null string instead of throwing, and the text of
    // an element of any kind is returned.
    return e ? e->text() : QString();
}

}  // namespace pd::report
