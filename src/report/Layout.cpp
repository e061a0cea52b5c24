// Report::layout(): the bands printed row by row into pages of positioned items.
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>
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

// One printing of a band: its items placed relative to the band's top-left corner.
struct BandPrint {
    QList<Item> items;
    double height = 0;
};

class Layouter {
public:
    explicit Layouter(const Report& report)
        : rep_(report),
          printedAt_(report.printMoment().isValid() ? report.printMoment() : pd::clock::now()) {
        doc_.name = rep_.name();
        doc_.title = rep_.title();
        doc_.pageSize = rep_.pageSizeMm();
    }

    Document run() {
        pd::Query* ds = rep_.dataset();
        pd::Query* sub = rep_.band(BandKind::SubDetail).dataset();
        // The detail dataset is put back after the master, whose move refills it.
        CursorKeeper keepSub(sub);
        CursorKeeper keepMaster(ds);
        const int rows = rowsOf(ds);

        startPage();
        if (rows > 0) ds->setCurrentRow(0);
        printBand(BandKind::Title, ds, -1, -1, detailCount_);

        const Band& subBand = rep_.band(BandKind::SubDetail);
        for (int row = 0; row < rows; ++row) {
            ds->setCurrentRow(row);
            ++detailCount_;
            printBand(BandKind::Detail, ds, row, -1, detailCount_);
            if (subBand.isEmpty() && subBand.height() <= 0) continue;
            if (!sub) continue;
            const int subRows = rowsOf(sub);
            for (int subRow = 0; subRow < subRows; ++subRow) {
                sub->setCurrentRow(subRow);
                printBand(BandKind::SubDetail, sub, subRow, row, subRow + 1);
            }
        }
        printSummary(ds);
        finishPage();
        fillPageOfPages();
        if (rep_.pageHeightFollowsContent())
            doc_.pageSize.setHeight(std::max(y_ + rep_.bottomMargin(), 1.0));
        return std::move(doc_);
    }

private:
    bool roll() const { return rep_.pageHeightFollowsContent(); }

    double pageBottom() const {
        return rep_.pageSizeMm().height() - rep_.bottomMargin() -
               rep_.band(BandKind::PageFooter).height();
    }

    bool fits(double height) const { return roll() || y_ + height <= pageBottom() + 1e-9; }
    bool pageHasContent() const { return y_ > contentTop_ + 1e-9; }

    void startPage() {
        Page page;
        page.number = int(doc_.pages.size()) + 1;
        doc_.pages.append(page);
        y_ = rep_.topMargin();
        const Band& header = rep_.band(BandKind::PageHeader);
        if (!header.isEmpty() && (page.number > 1 || header.printOnFirstPage()))
            place(plan(header, rep_.dataset(), -1, -1, detailCount_));
        contentTop_ = y_;
    }

    void finishPage() {
        const Band& footer = rep_.band(BandKind::PageFooter);
        if (footer.isEmpty()) return;
        if (!roll()) y_ = rep_.pageSizeMm().height() - rep_.bottomMargin() - footer.height();
        place(plan(footer, rep_.dataset(), -1, -1, detailCount_));
    }

    void printBand(BandKind kind, pd::Query* ds, int row, int masterRow, int number) {
        const Band& band = rep_.band(kind);
        if (band.isEmpty() && band.height() <= 0) return;
        if (band.beforePrint()) band.beforePrint()();
        BandPrint printed = plan(band, ds, row, masterRow, number);
        // A band taller than a whole page still prints, cut at the bottom, rather than looping.
        if (!fits(printed.height) && pageHasContent()) {
            finishPage();
            startPage();
            if (kind == BandKind::SubDetail) lastRow_.reset();  // the row spans two pages now
        }
        if (kind == BandKind::Detail)
            lastRow_ = LastRow{int(doc_.pages.size()) - 1, int(doc_.pages.last().items.size()), y_,
                               {printed}};
        else if (kind == BandKind::SubDetail && lastRow_)
            lastRow_->prints.push_back(printed);
        place(printed);
    }

    void printSummary(pd::Query* ds) {
        const Band& band = rep_.band(BandKind::Summary);
        if (band.isEmpty() && band.height() <= 0) return;
        if (band.beforePrint()) band.beforePrint()();
        const BandPrint printed = plan(band, ds, -1, -1, detailCount_);
        if (!fits(printed.height)) {
            const bool takeLastRow = rep_.keepSummaryWithLastDetail() && lastRow_ &&
                                     lastRow_->page == int(doc_.pages.size()) - 1 &&
                                     lastRow_->top > contentTop_ + 1e-9;
            if (takeLastRow) {
                // The last row leaves this page and opens the next one, above the totals.
                QList<Item>& items = doc_.pages.last().items;
                items.erase(items.begin() + lastRow_->firstItem, items.end());
                y_ = lastRow_->top;
                finishPage();
                startPage();
                for (const BandPrint& part : lastRow_->prints) place(part);
            } else if (pageHasContent()) {
                finishPage();
                startPage();
            }
        }
        place(printed);
    }

    void place(const BandPrint& printed) {
        Page& page = doc_.pages.last();
        for (Item item : printed.items) {
            item.rect.translate(rep_.leftMargin(), y_);
            for (QRectF& bar : item.bars) bar.translate(rep_.leftMargin(), y_);
            if (item.kind == Item::Kind::Text && pageOfPagesNames_.contains(item.name))
                pageOfPages_.push_back({int(doc_.pages.size()) - 1, int(page.items.size())});
            page.items.append(item);
        }
        y_ += printed.height;
    }

    BandPrint plan(const Band& band, pd::Query* ds, int row, int masterRow, int number) {
        struct Piece {
            const Element* element;
            Item item;
            double top, bottom;
            bool printed = true;
            double growth = 0;
        };
        const double height = band.height();
        std::vector<Piece> pieces;
        for (const Element& e : band.elements()) {
            if (!e.isVisible()) continue;
            if (e.rect().top() >= height && height > 0) continue;  // below the printed part
            Piece piece{&e, Item(), e.rect().top(), e.rect().bottom()};
            Item& item = piece.item;
            item.name = e.name();
            item.band = band.kind();
            item.row = row;
            item.masterRow = masterRow;
            item.rect = e.rect();
            switch (e.kind()) {
                case Element::Kind::Line:
                    item.kind = Item::Kind::Line;
                    item.rect.setHeight(0);
                    item.lineStyle = e.lineStyle();
                    item.lineWidth = e.lineWidth();
                    piece.bottom = piece.top + e.lineWidth();
                    break;
                case Element::Kind::Picture:
                    item.kind = Item::Kind::Picture;
                    item.image = e.image();
                    item.keepRatio = e.keepRatio();
                    piece.printed = !e.image().isNull();
                    break;
                case Element::Kind::Barcode:
                    piece.printed = layBars(e, item);
                    break;
                default:
                    piece.printed = layText(e, ds, number, item, piece.growth);
                    break;
            }
            pieces.push_back(std::move(piece));
        }

        VerticalMap map;
        for (const Piece& p : pieces)
            if (p.printed && p.growth > 0) map.grow(p.bottom, p.growth);
        for (const Piece& p : pieces) {
            if (p.printed || !p.element->collapseWhenEmpty()) continue;
            const bool besideSomething = std::any_of(pieces.begin(), pieces.end(), [&](const Piece& q) {
                return q.printed && q.top < p.bottom - kEps && p.top < q.bottom - kEps;
            });
            if (!besideSomething) map.remove(p.top, p.bottom);
        }
        map.settle();

        BandPrint out;
        for (Piece& p : pieces) {
            if (!p.printed) continue;
            const double dy = map.map(p.top) - p.top;
            p.item.rect.translate(0, dy);
            for (QRectF& bar : p.item.bars) bar.translate(0, dy);
            out.items.append(std::move(p.item));
        }
        out.height = map.map(height);
        return out;
    }

    // False when the element prints nothing.
    bool layText(const Element& e, pd::Query* ds, int number, Item& item, double& growth) {
        QString text = textOf(e, ds, number);
        const bool pageOfPages = e.kind() == Element::Kind::SystemField &&
                                 e.systemField() == SystemField::PageOfPages;
        if (pageOfPages) {
            pageOfPagesNames_.insert(e.name(), {e.text(), e.format()});
        } else if (e.onPrint()) {
            e.onPrint()(text);
        }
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
                return QString::number(doc_.pages.size());
            case SystemField::DetailNumber:
                return QString::number(number);
            case SystemField::PageOfPages:
                return QString();
        }
        return QString();
    }

    // "第1/2页" once the pages are counted; nothing at all on a slip of one page.
    void fillPageOfPages() {
        const int count = doc_.pageCount();
        for (auto it = pageOfPages_.rbegin(); it != pageOfPages_.rend(); ++it) {
            QList<Item>& items = doc_.pages[it->first].items;
            if (it->second >= items.size()) continue;
            Item& item = items[it->second];
            if (count <= 1) {
                items.removeAt(it->second);
                continue;
            }
            const auto& [prefix, format] = pageOfPagesNames_.value(item.name);
            item.text = prefix + (format.isEmpty() ? QStringLiteral("%1/%2") : format)
                                     .arg(it->first + 1)
                                     .arg(count);
            item.lines = QStringList{item.text};
        }
    }

    struct LastRow {
        int page;       // index of the page it printed on
        int firstItem;  // its first item there
        double top;     // where it began
        std::vector<BandPrint> prints;  // the detail band and its sub-detail rows
    };

    const Report& rep_;
    const QDateTime printedAt_;
    Document doc_;
    double y_ = 0;
    double contentTop_ = 0;
    int detailCount_ = 0;
    std::optional<LastRow> lastRow_;
    QHash<QString, std::pair<QString, QString>> pageOfPagesNames_;  // prefix and format
    std::vector<std::pair<int, int>> pageOfPages_;                  // page, item
};

}  // namespace

Document Report::layout() const { return Layouter(*this).run(); }

}  // namespace pd::report
