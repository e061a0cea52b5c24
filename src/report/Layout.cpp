// Report::layout() and Report::pages(): the bands printed row by row into pages of positioned
// items, a whole document at once or a page at a time.
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "data/Clock.h"
#include "data/Money.h"
#include "data/Query.h"
#include "report/Barcode.h"
#include "report/Report.h"
#include "report/TextMetrics.h"

namespace pd::report {

namespace {

constexpr double kEps = 1e-6;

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

// Where the elements of one band move once their texts are known: a text that wraps onto more
// lines pushes down whatever starts below its bottom; an empty collapsing element pulls up what
// lies below it.
class VerticalMap {
public:
    void grow(double at, double by) {
        // Texts side by side that end at the same height push by the tallest of them, not by all.
        for (auto& [y, amount] : growth_)
            if (std::abs(y - at) < 1e-4) {
                amount = std::max(amount, by);
                return;
            }
        growth_.emplace_back(at, by);
    }
    void remove(double top, double bottom) {
        if (bottom > top) removed_.emplace_back(top, bottom);
    }
    // Removed spans that overlap count once.
    void settle() {
        std::sort(removed_.begin(), removed_.end());
        std::vector<std::pair<double, double>> merged;
        for (const auto& span : removed_) {
            if (!merged.empty() && span.first <= merged.back().second + kEps)
                merged.back().second = std::max(merged.back().second, span.second);
            else
                merged.push_back(span);
        }
        removed_ = std::move(merged);
    }
    double map(double y) const {
        double out = y;
        for (const auto& [at, by] : growth_)
            if (at <= y + kEps) out += by;
        for (const auto& [top, bottom] : removed_)
            if (top < y - kEps) out -= std::min(y, bottom) - top;
        return out;
    }

private:
    std::vector<std::pair<double, double>> growth_;
    std::vector<std::pair<double, double>> removed_;
};

// Where the layout stands between two pages: the band to print next.
struct Position {
    enum Step { Title, Detail, SubDetail, Summary, End };
    Step step = Title;
    int row = 0;          // the detail row (Detail: to print; SubDetail: whose lines print)
    int subRow = 0;       // the next sub-detail row of `row`
    int detailCount = 0;  // detail rows printed before this point
};

// Prefix and format of each "page/pages" element, by name, filled once the pages are counted.
using PageOfPagesFormats = QHash<QString, std::pair<QString, QString>>;

PageOfPagesFormats pageOfPagesFormats(const Report& report) {
    PageOfPagesFormats formats;
    for (BandKind kind : {BandKind::PageHeader, BandKind::Title, BandKind::Detail,
                          BandKind::SubDetail, BandKind::Summary, BandKind::PageFooter})
        for (const Element& e : report.band(kind).elements())
            if (e.kind() == Element::Kind::SystemField &&
                e.systemField() == SystemField::PageOfPages)
                formats.insert(e.name(), {e.text(), e.format()});
    return formats;
}

// "第1/2页" once the pages are counted; nothing at all on a document of one page.
void fillPageOfPages(Page& page, int pageCount, const PageOfPagesFormats& formats) {
    if (formats.isEmpty()) return;
    for (int i = int(page.items.size()) - 1; i >= 0; --i) {
        Item& item = page.items[i];
        const auto it = formats.constFind(item.name);
        if (it == formats.constEnd() || item.kind != Item::Kind::Text) continue;
        if (pageCount <= 1) {
            page.items.removeAt(i);
            continue;
        }
        const QString& format = it->second;
        item.text = it->first + (format.isEmpty() ? QStringLiteral("%1/%2") : format)
                                    .arg(page.number)
                                    .arg(pageCount);
        item.lines = QStringList{item.text};
    }
}

// Lays out one page at a time from a Position, so that a long report can be laid out page by
// page as it is asked for; a whole Document is the pages one after another.
class Layouter {
public:
    Layouter(const Report& report, const QDateTime& printedAt)
        : rep_(report), printedAt_(printedAt) {}

    // Lays out page `number` (1-based) from `pos`, moving `pos` to where the next page starts
    // (step End after the last page). On roll paper it is the only page, as long as its bands.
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
        lastRow_.reset();
        const Band& header = rep_.band(BandKind::PageHeader);
        if (!header.isEmpty() && (number > 1 || header.printOnFirstPage()))
            place(header, ds, pos.detailCount);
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
                case Position::Detail: {
                    ds->setCurrentRow(pos.row);
                    const LastRow row{int(page_.items.size()), y_, pos};
                    if (!print(BandKind::Detail, ds, pos.row, -1, pos.detailCount + 1)) {
                        full = true;
                        break;
                    }
                    lastRow_ = row;
                    ++pos.detailCount;
                    pos.step = Position::SubDetail;
                    pos.subRow = 0;
                    break;
                }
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
                        keepTotalsWithLastRow(pos);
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
            if (!roll()) y_ = rep_.pageSizeMm().height() - rep_.bottomMargin() - footer.height();
            place(footer, ds, pos.detailCount);
        }
        contentBottom_ = y_;
        return std::move(page_);
    }

    // Where the last page laid out ended, footer included (the length of a roll slip).
    double contentBottom() const { return contentBottom_; }

private:
    bool roll() const { return rep_.pageHeightFollowsContent(); }

    double pageBottom() const {
        return rep_.pageSizeMm().height() - rep_.bottomMargin() -
               rep_.band(BandKind::PageFooter).height();
    }

    // Prints a band on this page; false when it does not fit (it goes first on the next page).
    // A band taller than a whole page still prints, cut at the bottom, rather than looping.
    bool print(BandKind kind, pd::Query* ds, int row, int masterRow, int number) {
        const Band& band = rep_.band(kind);
        if (band.isEmpty() && band.height() <= 0) return true;
        if (band.beforePrint()) band.beforePrint()();
        const qsizetype first = page_.items.size();
        const double height = printBand(band, ds, row, masterRow, number);
        if (!roll() && y_ + height > pageBottom() + 1e-9 && y_ > contentTop_ + 1e-9) {
            // It goes first on the next page: taken off this one again.
            page_.items.erase(page_.items.begin() + first, page_.items.end());
            return false;
        }
        y_ += height;
        return true;
    }

    // The totals did not fit after the last row: that row (with its lines) leaves this page to
    // open the next one above them, unless it is all the page holds.
    void keepTotalsWithLastRow(Position& pos) {
        if (!rep_.keepSummaryWithLastDetail() || !lastRow_) return;
        if (lastRow_->top <= contentTop_ + 1e-9) return;
        page_.items.erase(page_.items.begin() + lastRow_->firstItem, page_.items.end());
        y_ = lastRow_->top;
        pos = lastRow_->before;
    }

    // A band that prints wherever it stands (page header and footer).
    void place(const Band& band, pd::Query* ds, int number) {
        y_ += printBand(band, ds, -1, -1, number);
    }

    // Prints the band's elements onto this page at the current height and returns the height
    // the band took. Texts that wrap push down what lies below them; empty lines that close up
    // pull it up.
    double printBand(const Band& band, pd::Query* ds, int row, int masterRow, int number) {
        struct Span {
            const Element* element;
            qsizetype item;  // index on the page; -1 when the element printed nothing
            double top, bottom, growth;
        };
        const double height = band.height();
        QList<Item>& items = page_.items;
        std::vector<Span> spans;
        spans.reserve(band.elements().size());
        bool moves = false;  // some text grows or some line closes up
        for (const Element& e : band.elements()) {
            if (!e.isVisible()) continue;
            if (e.rect().top() >= height && height > 0) continue;  // below the printed part
            Span span{&e, items.size(), e.rect().top(), e.rect().bottom(), 0};
            Item& item = items.emplace_back();
            item.name = e.name();
            item.band = band.kind();
            item.row = row;
            item.masterRow = masterRow;
            item.rect = e.rect();
            bool printed = true;
            switch (e.kind()) {
                case Element::Kind::Line:
                    item.kind = Item::Kind::Line;
                    item.rect.setHeight(0);
                    item.lineStyle = e.lineStyle();
                    item.lineWidth = e.lineWidth();
                    span.bottom = span.top + e.lineWidth();
                    break;
                case Element::Kind::Picture:
                    item.kind = Item::Kind::Picture;
                    item.image = e.image();
                    item.keepRatio = e.keepRatio();
                    printed = !e.image().isNull();
                    break;
                case Element::Kind::Barcode:
                    printed = layBars(e, item);
                    break;
                default:
                    printed = layText(e, ds, number, item, span.growth);
                    break;
            }
            if (!printed) {
                items.removeLast();
                span.item = -1;
            }
            moves = moves || span.growth > 0 || (!printed && e.collapseWhenEmpty());
            spans.push_back(span);
        }

        VerticalMap map;
        if (moves) {
            for (const Span& s : spans)
                if (s.item >= 0 && s.growth > 0) map.grow(s.bottom, s.growth);
            for (const Span& s : spans) {
                if (s.item >= 0 || !s.element->collapseWhenEmpty()) continue;
                const bool besideSomething = std::any_of(spans.begin(), spans.end(), [&](const Span& q) {
                    return q.item >= 0 && q.top < s.bottom - kEps && s.top < q.bottom - kEps;
                });
                if (!besideSomething) map.remove(s.top, s.bottom);
            }
            map.settle();
        }
        const double x = rep_.leftMargin();
        for (const Span& s : spans) {
            if (s.item < 0) continue;
            const double dy = y_ + (moves ? map.map(s.top) - s.top : 0);
            Item& item = items[s.item];
            item.rect.translate(x, dy);
            for (QRectF& bar : item.bars) bar.translate(x, dy);
        }
        return moves ? map.map(height) : height;
    }

    // False when the element prints nothing.
    bool layText(const Element& e, pd::Query* ds, int number, Item& item, double& growth) {
        QString text = textOf(e, ds, number);
        const bool pageOfPages = e.kind() == Element::Kind::SystemField &&
                                 e.systemField() == SystemField::PageOfPages;
        // "page/pages" is filled once the pages are counted; its hook would see a placeholder.
        if (!pageOfPages && e.onPrint()) e.onPrint()(text);
        if (text.isEmpty()) return false;
        item.kind = Item::Kind::Text;
        item.text = text;
        item.fontSize = e.fontSize();
        item.bold = e.bold();
        item.align = e.align();
        item.wordWrap = e.wordWrap();
        const double width = e.rect().width();
        if (e.wordWrap()) {
            item.lines = wrapText(text, width, item.fontSize, item.bold);
            item.lineHeight = lineHeightMm(item.fontSize, item.bold);
            if (item.lines.size() > 1) {
                growth = (item.lines.size() - 1) * item.lineHeight;
                item.rect.setHeight(item.rect.height() + growth);
            }
        } else if (e.shrinkToFit()) {
            item.fontSize = fittingPointSize(text, width, item.fontSize, item.bold);
            item.lines = QStringList{text};
            item.lineHeight = lineHeightMm(item.fontSize, item.bold);
        }
        return true;
    }

    static bool layBars(const Element& e, Item& item) {
        const Code128 code = encodeCode128(e.text());
        if (!code.isValid()) return false;
        const QRectF box = e.rect();
        const int total = code.modules + 2 * kQuietZoneModules;
        const double module = std::min(e.moduleWidth(), box.width() / total);
        const double width = total * module;
        double left = box.left();
        if (e.align() == Align::Center) left += (box.width() - width) / 2;
        if (e.align() == Align::Right) left = box.right() - width;
        item.kind = Item::Kind::Barcode;
        item.barcode = e.text();
        item.rect = QRectF(left, box.top(), width, box.height());
        for (const BarRun& bar : code.bars)
            item.bars << QRectF(left + (kQuietZoneModules + bar.start) * module, box.top(),
                                bar.width * module, box.height());
        return true;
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
                if (e.systemField() != SystemField::PageOfPages)
                    return e.text() + systemText(e, number);
                // Filled once the pages are counted; roll paper has only the one.
                return roll() ? QString() : QStringLiteral("%1/%2");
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
            case SystemField::PageOfPages:
                return QString();
        }
        return QString();
    }

    // The last detail row printed on this page: where its items begin, where it began, and the
    // position that prints it again.
    struct LastRow {
        int firstItem;
        double top;
        Position before;
    };

    const Report& rep_;
    const QDateTime printedAt_;
    Page page_;
    double y_ = 0;
    double contentTop_ = 0;
    double contentBottom_ = 0;
    std::optional<LastRow> lastRow_;
};

QDateTime printMomentOf(const Report& report) {
    return report.printMoment().isValid() ? report.printMoment() : pd::clock::now();
}

// The pages of a report laid out as they are asked for. Where each page starts is remembered
// (a few numbers a page); the pages themselves only for the last few asked for.
class ReportPages final : public PageSource {
public:
    explicit ReportPages(const Report& report)
        : report_(report),
          layouter_(report, printMomentOf(report)),
          starts_{Position()},
          formats_(pageOfPagesFormats(report)) {
        if (report.pageHeightFollowsContent()) {
            // Roll paper: one page, whose length is known once it is laid out.
            layOut(0);
            rollLength_ = layouter_.contentBottom() + report.bottomMargin();
        }
    }

    QString name() const override { return report_.name(); }
    QString title() const override { return report_.title(); }
    QSizeF pageSize() const override {
        QSizeF size = report_.pageSizeMm();
        if (rollLength_ > 0) size.setHeight(rollLength_);
        return size;
    }
    int knownPageCount() const override { return complete_ ? int(starts_.size()) : -1; }
    int pagesFound() const override { return int(starts_.size()); }

    bool advance() override {
        if (complete_) return false;
        layOut(int(starts_.size()) - 1);
        return !complete_;
    }

    std::optional<Page> page(int index) override {
        if (index < 0) return std::nullopt;
        // A page that says "page n of m" needs m.
        if (!formats_.isEmpty()) pageCount();
        while (index >= int(starts_.size()) && advance()) {
        }
        if (index >= int(starts_.size())) return std::nullopt;
        for (const auto& [number, page] : recent_)
            if (number == index) return filled(page);
        return filled(layOut(index));
    }

private:
    static constexpr size_t kRecentPages = 4;

    Page filled(Page page) const {
        fillPageOfPages(page, knownPageCount(), formats_);
        return page;
    }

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
    PageOfPagesFormats formats_;
    double rollLength_ = 0;
};

}  // namespace

Document Report::layout() const {
    Document doc;
    doc.name = name();
    doc.title = title();
    doc.pageSize = pageSizeMm();
    Layouter layouter(*this, printMomentOf(*this));
    Position pos;
    do {
        doc.pages.append(layouter.layoutPage(pos, int(doc.pages.size()) + 1));
    } while (pos.step != Position::End);
    const PageOfPagesFormats formats = pageOfPagesFormats(*this);
    for (Page& page : doc.pages) fillPageOfPages(page, doc.pageCount(), formats);
    if (pageHeightFollowsContent())
        doc.pageSize.setHeight(std::max(layouter.contentBottom() + bottomMargin(), 1.0));
    return doc;
}

std::unique_ptr<PageSource> Report::pages() const { return std::make_unique<ReportPages>(*this); }

}  // namespace pd::report
