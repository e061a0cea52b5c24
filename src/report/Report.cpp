#include "report/Report.h"

#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

#include "data/Clock.h"
#include "data/Money.h"
#include "data/Query.h"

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
    height_ = mm > 0 ? mm : 0;
    return *this;
}

double Band::height() const {
    if (height_ > 0) return height_;
    double lowest = 0;
    for (const Element& e : elements_) {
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
    elements_.push_back(std::move(element));
    return elements_.back();
}

Element& Band::addText(const QString& name, QRectF rect, const QString& text) {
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

// --- Report ----------------------------------------------------------------------------------

Report::Report(const QString& name) : name_(name) {}

void Report::setName(const QString& name) { name_ = name; }
QString Report::title() const { return title_.isEmpty() ? name_ : title_; }
void Report::setTitle(const QString& title) { title_ = title; }
void Report::setDataset(pd::Query* dataset) { dataset_ = dataset; }
void Report::setSubDetailDataset(pd::Query* detail) { subDetail_.setDataset(detail); }

void Report::setPageSizeMm(double width, double height) {
    if (width > 0 && height > 0) pageSize_ = QSizeF(width, height);
}

void Report::setA4() { pageSize_ = QSizeF(210, 297); }

void Report::setMarginsMm(double left, double top, double right, double bottom) {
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
    return detail_;
}

const Element* Report::element(const QString& name) const {
    for (BandKind kind : {BandKind::PageHeader, BandKind::Title, BandKind::Detail,
                          BandKind::SubDetail, BandKind::Summary, BandKind::PageFooter})
        for (const Element& e : band(kind).elements())
            if (e.name() == name) return &e;
    return nullptr;
}

Element* Report::element(const QString& name) {
    return const_cast<Element*>(std::as_const(*this).element(name));
}

void Report::setLabel(const QString& name, const QString& text) {
    Element* e = element(name);
    if (!e || (e->kind() != Element::Kind::Label && e->kind() != Element::Kind::Text))
        throw std::invalid_argument(
            QStringLiteral("report %1 has no label %2").arg(name_, name).toStdString());
    e->setText(text);
}

QString Report::label(const QString& name) const {
    const Element* e = element(name);
    return e ? e->text() : QString();
}

// --- Layout ----------------------------------------------------------------------------------

namespace {

QString maskedText(const pd::Query& ds, const QString& field, const QString& mask) {
    if (ds.isNull(field)) return QString();
    const QString plain = ds.text(field);
    if (mask.isEmpty()) return plain;

    const bool moneyMask = mask.contains(QLatin1String("0.00"));
    if (moneyMask) {
        const int column = ds.fieldIndex(field);
        std::optional<Money> amount;
        if (column >= 0 && ds.fieldKind(column) == FieldKind::Money)
            amount = ds.money(field);
        else
            amount = Money::parse(plain);
        if (!amount) return plain;
        if (mask == QStringLiteral("￥,0.00;-￥,0.00")) return amount->toCurrency();
        if (mask.startsWith(QChar(0xFFE5)) || mask.startsWith(QChar(0xA5))) return amount->toMask();
        return amount->toFixed2();
    }
    const int column = ds.fieldIndex(field);
    const FieldKind kind = column >= 0 ? ds.fieldKind(column) : FieldKind::Unknown;
    if (kind == FieldKind::Date) return QLocale::c().toString(ds.date(field), mask);
    if (kind == FieldKind::DateTime) return QLocale::c().toString(ds.dateTime(field), mask);
    return plain;
}

// Puts a dataset's cursor back where the receipt's window left it, also when a band fails.
class CursorKeeper {
public:
    explicit CursorKeeper(pd::Query* q) : q_(q), row_(q && q->isOpen() ? q->currentRow() : -1) {}
    ~CursorKeeper() {
        try {
            if (q_ && q_->isOpen() && row_ >= 0 && row_ < q_->recordCount())
                q_->setCurrentRow(row_);
        } catch (...) {
            // Nothing to put back on a dataset that refuses to move.
        }
    }
    CursorKeeper(const CursorKeeper&) = delete;
    CursorKeeper& operator=(const CursorKeeper&) = delete;

private:
    pd::Query* q_;
    int row_;
};

int rowsOf(const pd::Query* q) { return q && q->isOpen() ? q->recordCount() : 0; }

// Where the layout stands between two pages: the band to print next.
struct Position {
    enum Step { Title, Detail, SubDetail, Summary, End };
    Step step = Title;
    int row = 0;          // the detail row (Detail: to print; SubDetail: whose lines print)
    int subRow = 0;       // the next sub-detail row of `row`
    int detailCount = 0;  // detail rows printed before this point
};

// Lays out one page at a time from a Position, so that a long report can be laid out page by
// page as it is asked for; a whole Document is the pages one after another.
class Layouter {
public:
    Layouter(const Report& report, const QDateTime& printedAt)
        : rep_(report), printedAt_(printedAt) {}

    // Lays out page `number` (1-based) from `pos`, moving `pos` to where the next page starts
    // (step End after the last page).
    Page layoutPage(Position& pos, int number) {
        pd::Query* ds = rep_.dataset();
        pd::Query* sub = rep_.band(BandKind::SubDetail).dataset();
        // The detail dataset is put back after the master, whose move refills it.
        CursorKeeper keepSub(sub);
        CursorKeeper keepMaster(ds);
        const int rows = rowsOf(ds);

        page_ = Page();
        page_.number = number;
        y_ = rep_.topMargin();
        place(rep_.band(BandKind::PageHeader), ds, -1, -1, pos.detailCount);
        contentTop_ = y_;

        // A page that starts among a row's lines stands on that row again, its lines refilled.
        if (pos.step == Position::SubDetail && pos.row < rows) {
            ds->setCurrentRow(pos.row);
            const Band& detail = rep_.band(BandKind::Detail);
            if (detail.beforePrint()) detail.beforePrint()();
        }

        const Band& subBand = rep_.band(BandKind::SubDetail);
        const bool hasSubDetail = sub && !(subBand.isEmpty() && subBand.height() <= 0);
        bool full = false;
        while (!full && pos.step != Position::End) {
            switch (pos.step) {
                case Position::Title:
                    if (rows > 0) ds->setCurrentRow(0);
                    if (!print(BandKind::Title, ds, -1, -1, pos.detailCount)) {
                        full = true;
                        break;
                    }
                    pos.step = rows > 0 ? Position::Detail : Position::Summary;
                    pos.row = 0;
                    break;
                case Position::Detail:
                    ds->setCurrentRow(pos.row);
                    if (!print(BandKind::Detail, ds, pos.row, -1, pos.detailCount + 1)) {
                        full = true;
                        break;
                    }
                    ++pos.detailCount;
                    pos.step = Position::SubDetail;
                    pos.subRow = 0;
                    break;
                case Position::SubDetail:
                    if (!hasSubDetail || pos.subRow >= rowsOf(sub)) {
                        ++pos.row;
                        pos.step = pos.row < rows ? Position::Detail : Position::Summary;
                        break;
                    }
                    sub->setCurrentRow(pos.subRow);
                    if (!print(BandKind::SubDetail, sub, pos.subRow, pos.row, pos.subRow + 1)) {
                        full = true;
                        break;
                    }
                    ++pos.subRow;
                    break;
                case Position::Summary:
                    if (rows > 0) ds->setCurrentRow(rows - 1);
                    if (!print(BandKind::Summary, ds, -1, -1, pos.detailCount)) {
                        full = true;
                        break;
                    }
                    pos.step = Position::End;
                    break;
                case Position::End:
                    break;
            }
        }

        const Band& footer = rep_.band(BandKind::PageFooter);
        if (!footer.isEmpty()) {
            y_ = rep_.pageSizeMm().height() - rep_.bottomMargin() - footer.height();
            place(footer, ds, -1, -1, pos.detailCount);
        }
        return std::move(page_);
    }

private:
    double pageBottom() const {
        return rep_.pageSizeMm().height() - rep_.bottomMargin() -
               rep_.band(BandKind::PageFooter).height();
    }

    // Prints a band on this page; false when it does not fit (it goes first on the next page).
    // A band taller than a whole page still prints, cut at the bottom, rather than looping.
    bool print(BandKind kind, pd::Query* ds, int row, int masterRow, int number) {
        const Band& band = rep_.band(kind);
        const double h = band.height();
        if (band.isEmpty() && h <= 0) return true;
        if (band.beforePrint()) band.beforePrint()();
        if (y_ + h > pageBottom() + 1e-9 && y_ > contentTop_ + 1e-9) return false;
        place(band, ds, row, masterRow, number);
        return true;
    }

    void place(const Band& band, pd::Query* ds, int row, int masterRow, int number) {
        const double h = band.height();
        for (const Element& e : band.elements()) {
            if (!e.isVisible()) continue;
            if (e.rect().top() >= h && h > 0) continue;  // outside the printed part of the band
            Item item;
            item.name = e.name();
            item.band = band.kind();
            item.row = row;
            item.masterRow = masterRow;
            item.rect = e.rect().translated(rep_.leftMargin(), y_);
            switch (e.kind()) {
                case Element::Kind::Line:
                    item.kind = Item::Kind::Line;
                    item.rect.setHeight(0);
                    item.lineStyle = e.lineStyle();
                    item.lineWidth = e.lineWidth();
                    page_.items.append(item);
                    continue;
                case Element::Kind::Picture:
                    if (e.image().isNull()) continue;
                    item.kind = Item::Kind::Picture;
                    item.image = e.image();
                    item.keepRatio = e.keepRatio();
                    page_.items.append(item);
                    continue;
                default:
                    break;
            }
            QString text = textOf(e, ds, number);
            if (e.onPrint()) e.onPrint()(text);
            if (text.isEmpty()) continue;
            item.kind = Item::Kind::Text;
            item.text = text;
            item.fontSize = e.fontSize();
            item.bold = e.bold();
            item.align = e.align();
            item.wordWrap = e.wordWrap();
            page_.items.append(item);
        }
        y_ += h;
    }

    QString textOf(const Element& e, pd::Query* bandDataset, int number) const {
        switch (e.kind()) {
            case Element::Kind::Text:
            case Element::Kind::Label:
                return e.text();
            case Element::Kind::DataField: {
                pd::Query* ds = e.dataset() ? e.dataset() : bandDataset;
                if (!ds || !ds->isOpen() || ds->currentRow() < 0) return QString();
                return maskedText(*ds, e.field(), e.mask());
            }
            case Element::Kind::SystemField:
                return e.text() + systemText(e, number);
            default:
                return QString();
        }
    }

    QString systemText(const Element& e, int number) const {
        const QLocale c = QLocale::c();
        switch (e.systemField()) {
            case SystemField::DateTime:
                return c.toString(printedAt_, e.format().isEmpty()
                                                  ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                  : e.format());
            case SystemField::Date:
                return c.toString(printedAt_.date(),
                                  e.format().isEmpty() ? QStringLiteral("yyyy-MM-dd") : e.format());
            case SystemField::Time:
                return c.toString(printedAt_.time(),
                                  e.format().isEmpty() ? QStringLiteral("HH:mm:ss") : e.format());
            case SystemField::PageNumber:
                return QString::number(page_.number);
            case SystemField::DetailNumber:
                return QString::number(number);
        }
        return QString();
    }

    const Report& rep_;
    const QDateTime printedAt_;
    Page page_;
    double y_ = 0;
    double contentTop_ = 0;
};

// The pages of a report laid out as they are asked for. Where each page starts is remembered
// (a few numbers a page); the pages themselves only for the last few asked for.
class ReportPages final : public PageSource {
public:
    explicit ReportPages(const Report& report)
        : report_(report), layouter_(report, pd::clock::now()), starts_{Position()} {}

    QString name() const override { return report_.name(); }
    QString title() const override { return report_.title(); }
    QSizeF pageSize() const override { return report_.pageSizeMm(); }
    int knownPageCount() const override { return complete_ ? int(starts_.size()) : -1; }
    int pagesFound() const override { return int(starts_.size()); }

    bool advance() override {
        if (complete_) return false;
        layOut(int(starts_.size()) - 1);
        return !complete_;
    }

    std::optional<Page> page(int index) override {
        if (index < 0) return std::nullopt;
        while (index >= int(starts_.size()) && advance()) {
        }
        if (index >= int(starts_.size())) return std::nullopt;
        for (const auto& [number, page] : recent_)
            if (number == index) return page;
        return layOut(index);
    }

private:
    static constexpr size_t kRecentPages = 4;

    Page layOut(int index) {
        Position pos = starts_[size_t(index)];
        Page page = layouter_.layoutPage(pos, index + 1);
        if (index + 1 == int(starts_.size())) {
            if (pos.step == Position::End)
                complete_ = true;
            else
                starts_.push_back(pos);
        }
        recent_.emplace_back(index, page);
        if (recent_.size() > kRecentPages) recent_.pop_front();
        return page;
    }

    const Report& report_;
    Layouter layouter_;
    std::vector<Position> starts_;  // where each page found so far starts
    bool complete_ = false;
    std::deque<std::pair<int, Page>> recent_;
};

}  // namespace

Document Report::layout() const {
    Document doc;
    doc.name = name();
    doc.title = title();
    doc.pageSize = pageSizeMm();
    Layouter layouter(*this, pd::clock::now());
    Position pos;
    do {
        doc.pages.append(layouter.layoutPage(pos, int(doc.pages.size()) + 1));
    } while (pos.step != Position::End);
    return doc;
}

std::unique_ptr<PageSource> Report::pages() const { return std::make_unique<ReportPages>(*this); }

}  // namespace pd::report
