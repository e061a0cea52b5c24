/*
 * Supplies the geometry and the shared parts of the slips. SlipPaper turns the width setting into
 * a paper, pairRects() and spread() divide its content width, and the add functions place named
 * elements in a report's bands. Positions are in millimetres from the top left of the band, and
 * most of these functions return where the next part can start or how much height they took, so
 * callers chain them downwards. Texts come later: setHeadLabels() fills the head by element name,
 * which ties the names here to those the receipts pass in.
 */
#include "slips/SlipLayout.h"

#include <QStringList>
#include <numeric>

#include "report/Report.h"
#include "report/TextMetrics.h"
#include "slips/AcceptReceipt.h"

namespace pd::slips {

using report::Align;
using report::Band;
using report::Element;
using report::SystemField;

// An unknown amount gives an empty text, whereas a known zero is still formatted as an amount.
QString masked(const std::optional<Money>& amount) { return amount ? amount->toMask() : QString(); }

// Any width other than 58 or 80 keeps the defaults of SlipPaper, so an odd setting such as 70
// still yields a usable paper.
SlipPaper SlipPaper::forWidth(int widthMm) {
    SlipPaper paper;
    switch (widthMm) {
        case 58:
            paper.width = 58;
            paper.side = 5;
            paper.edge = 3;
            break;
        case 80:
            paper.width = 80;
            paper.side = 4;
            paper.edge = 3;
            break;
        default:
            break;
    }
    return paper;
}

void SlipPaper::applyTo(report::Report& report, double sheetLength) const {
    // Roll paper: the length is worked out from the slip itself.
    report.setPageSizeMm(width, sheetLength);
    report.setMarginsMm(side, edge, side, edge);
    report.setPageHeightFollowsContent(roll());
    // Keeps the totals from standing on a page without any item line.
    report.setKeepSummaryWithLastDetail(true);
}

// Places two fields side by side, or one under the other on narrow paper, where split has no
// effect. next is the top of the following row: from y = 1.5 with a height of 6 it is 7.5 side by
// side and 13.5 stacked.
PairRects pairRects(const SlipPaper& paper, double y, double height, double split) {
    const double w = paper.content();
    PairRects r;
    if (paper.narrow()) {
        r.left = QRectF(0, y, w, height);
        r.right = QRectF(0, y + height, w, height);
        r.next = y + 2 * height;
    } else {
        // A little air between them, so two long texts never meet.
        r.left = QRectF(0, y, w * split - kColumnGap / 2, height);
        // The half gap added to the left edge is taken off the width again, so the right edge
        // lands exactly on the content width.
        r.right = QRectF(w * split + kColumnGap / 2, y, w - w * split - kColumnGap / 2, height);
        r.next = y + height;
    }
    return r;
}

// Divides a width in proportion to the shares: 11 and 37 over 48 mm give 11 and 37, over 96 mm 22
// and 74, before the gaps are taken off. An empty list gives no rectangles.
QList<QRectF> spread(const QList<double>& shares, double left, double width, double y,
                     double height) {
    const double total = std::accumulate(shares.begin(), shares.end(), 0.0);
    QList<QRectF> rects;
    double x = left;
    for (int i = 0; i < shares.size(); ++i) {
        // The test avoids a division by zero when the shares add up to nothing.
        const double w = total > 0 ? width * shares[i] / total : 0;
        // Air between neighbours, so that a number against its column's right edge never
        // touches the next column; the outer edges stay at the margins.
        const double before = i > 0 ? kColumnGap / 2 : 0;
        const double after = i + 1 < shares.size() ? kColumnGap / 2 : 0;
        rects << QRectF(x + before, y, w - before - after, height);
        // Moves on by the full share, gaps included, so the gaps do not add up and push later
        // columns to the right.
        x += w;
    }
    return rects;
}

// For names and other texts of open length, which may run on to further lines. Returns the element
// so that calls can be chained.
Element& wrapping(Element& element, double type, bool bold) {
    return element.setFont(type, bold).setWordWrap(true);
}

// For numbers, dates and captions that must not be broken over lines: the type shrinks until the
// text fits.
Element& whole(Element& element, double type, bool bold) {
    return element.setFont(type, bold).setShrinkToFit(true);
}

// Adds the logo or caption, the shop's name, the number with its barcode, the reprint mark and the
// page count. Returns the y below them, where the caller's own fields begin.
double addSlipHead(Band& band, const SlipPaper& paper, const SlipHeadNames& names) {
    const double w = paper.content();
    const bool narrow = paper.narrow();
    double y = 0;
    if (!names.logo.isEmpty()) {
        // Both sizes have the ratio 1.6, so the picture keeps its shape.
        const QRectF logo = narrow ? QRectF(0, 0, 10, 6.25) : QRectF(0, 0, 16, 10);
        band.addPicture(names.logo, logo, shopLogoPicture());
        const double x = logo.right() + 2;
        wrapping(band.addLabel(QStringLiteral("qrlabShopName"), {x, narrow ? 0.0 : 1.0, w - x,
                                                                 narrow ? 6.25 : 8.0}),
                 narrow ? 11 : 13, true);
        y = logo.bottom();
    } else {
        // The unpaid-balance slip: its caption where the others have the logo.
        const QRectF caption = narrow ? QRectF(0, 0, w, 9) : QRectF(0, 0, w * 0.48, 9);
        whole(band.addText(names.caption, caption, QStringLiteral("未 付 款 单")), 16, true);
        // On narrow paper the shop's name goes under the 9 mm caption and ends at 14.5, the y set
        // below.
        const QRectF shop = narrow ? QRectF(0, 9, w, 5.5) : QRectF(w * 0.48, 2, w * 0.52, 7);
        wrapping(band.addLabel(QStringLiteral("qrlabShopName"), shop), narrow ? 9 : 10)
            .setAlign(narrow ? Align::Left : Align::Right);
        y = narrow ? 14.5 : 9;
    }

    // The number against the right edge, its barcode under it.
    const double numberWidth = narrow ? w : w * 0.6;
    // The number takes 7 mm and the barcode the next 6, ending at y + 13; the 13.5 used further
    // down leaves half a millimetre of air.
    whole(band.addLabel(names.number, {w - numberWidth, y, numberWidth, 7}), narrow ? 12 : 13,
          true)
        .setAlign(Align::Right);
    band.addBarcode(names.barcode, {w - numberWidth, y + 7, numberWidth, 6})
        .setAlign(Align::Right);
    if (narrow) {
        // No room beside the number: the mark and the page count take lines of their own.
        whole(band.addLabel(names.reprint, {0, y + 13.5, w, kLine}))
            .setCollapseWhenEmpty(true);
        whole(band.addSystem(names.pages, {0, y + 13.5 + kLine, w, kLine},
                             SystemField::PageOfPages))
            .setFormat(QStringLiteral("第%1/%2页"))
            .setCollapseWhenEmpty(true);
        // Counts both lines even though they may collapse; fields below are placed as if they were
        // printed.
        return y + 13.5 + 2 * kLine;
    }
    // What is left beside the number, less 1 mm of air: with a content width of 92 the number gets
    // 55.2 and this 35.8.
    const double side = w - numberWidth - 1;
    whole(band.addLabel(names.reprint, {0, y + 1.5, side, kLine}));
    whole(band.addSystem(names.pages, {0, y + 7.5, side, kLine}, SystemField::PageOfPages))
        .setFormat(QStringLiteral("第%1/%2页"));
    return y + 13.5;
}

// Places the headings at y with a rule below them and returns the height used, measured from y.
double addColumnHeads(Band& band, const SlipPaper& paper, double y, const QList<ColumnHead>& heads,
                      const QString& ruleName) {
    // Starting from y covers an empty list: the rule then lies at y + 0.5 and the result is 1.
    double bottom = y;
    for (const ColumnHead& head : heads) {
        const QRectF rect = head.rect.translated(0, y);
        whole(band.addText(head.name, rect, head.caption), kBodyType, true)
            .setAlign(static_cast<Align>(head.align));
        // On narrow paper the headings stand in two rows, so the rule must go below the deepest
        // one, not the last.
        bottom = std::max(bottom, rect.bottom());
    }
    band.addLine(ruleName, 0, bottom + 0.5, paper.content());
    return bottom + 1 - y;
}

// Gives the item columns at y = 0, for use both as detail fields and, moved down, as headings.
// Narrow paper puts code and name in the first row and the other four in the second, which doubles
// the row height.
ItemColumns itemColumns(const SlipPaper& paper) {
    const double w = paper.content();
    ItemColumns c;
    if (paper.narrow()) {
        const QList<QRectF> first = spread({11, 37}, 0, w, 0);
        const QList<QRectF> second = spread({8, 10, 14, 16}, 0, w, kLine);
        c.code = first[0];
        c.name = first[1];
        c.unit = second[0];
        c.quantity = second[1];
        c.price = second[2];
        c.money = second[3];
        c.rowHeight = 2 * kLine;
        return c;
    }
    // The shares add up to 72 and 92; a change to one column alters the others through the ratio
    // unless the sum is kept.
    const QList<QRectF> cols = paper.width == 80 ? spread({11, 19, 7, 9, 12, 14}, 0, w, 0)
                                                 : spread({12, 24, 11, 11, 16, 18}, 0, w, 0);
    c.code = cols[0];
    c.name = cols[1];
    c.unit = cols[2];
    c.quantity = cols[3];
    c.price = cols[4];
    c.money = cols[5];
    return c;
}

// Five headings serve six columns, since code and name share one that spans both rectangles.
QList<ColumnHead> itemHeads(const ItemColumns& c) {
    const int centre = int(Align::Center);
    const int right = int(Align::Right);
    return {{QStringLiteral("QRLabel1"), QStringLiteral("商品代号/名称"), c.code.united(c.name), 0},
            {QStringLiteral("QRLabel2"), QStringLiteral("单位"), c.unit, centre},
            {QStringLiteral("QRLabel3"), QStringLiteral("数量"), c.quantity, centre},
            {QStringLiteral("QRLabel4"), QStringLiteral("单价"), c.price, right},
            {QStringLiteral("QRLabel5"), QStringLiteral("金额"), c.money, right}};
}

// names holds the element names in the order code, name, unit, quantity, price, amount. value()
// gives an empty name for a missing entry instead of reading past the list.
void addItemRow(Band& detail, const ItemColumns& c, const QStringList& names,
                void (*quantityHook)(QString&)) {
    wrapping(detail.addField(names.value(0), c.code, QStringLiteral("sCode")));
    wrapping(detail.addField(names.value(1), c.name, QStringLiteral("sName")));
    wrapping(detail.addField(names.value(2), c.unit, QStringLiteral("sUnit")))
        .setAlign(Align::Center);
    Element& quantity = whole(detail.addField(names.value(3), c.quantity, QStringLiteral("bNumber")))
                            .setAlign(Align::Center);
    // The hook may be null, in which case the quantity prints as stored.
    if (quantityHook) quantity.setOnPrint(quantityHook);
    whole(detail.addField(names.value(4), c.price, QStringLiteral("bPrice")))
        .setAlign(Align::Right)
        .setMask(QStringLiteral("￥0.00"));
    whole(detail.addField(names.value(5), c.money, QStringLiteral("bMoney")))
        .setAlign(Align::Right)
        .setMask(QStringLiteral("￥0.00"));
    detail.setHeight(c.rowHeight);
}

// Lays the totals out from top to bottom, with y as the running position. The due and means labels
// are added only if the caller names them, and the clerk, the rule and the shop's address follow.
// Returns the height it also sets on the band.
double addTotals(Band& summary, const SlipPaper& paper, const TotalsNames& names) {
    const double w = paper.content();
    const bool narrow = paper.narrow();
    const Align amountAlign = narrow ? Align::Right : Align::Left;
    summary.addLine(QStringLiteral("QRShape2"), 0, 0.5, w);
    const PairRects sums = pairRects(paper, 1.5, kTotalLine);
    whole(summary.addLabel(names.sum, sums.left), kTotalType, true).setAlign(amountAlign);
    // Collapses on narrow paper alone, where it has its own line; elsewhere it shares one with the
    // sum.
    whole(summary.addLabel(names.beforePay, sums.right))
        .setAlign(Align::Right)
        .setCollapseWhenEmpty(narrow);
    double y = sums.next;
    if (!names.due.isEmpty()) {
        // Empty where nothing is left to pay after a prepayment: the line closes up.
        whole(summary.addLabel(names.due, {0, y, narrow ? w : w / 2, kTotalLine}), kTotalType,
              true)
            .setAlign(amountAlign)
            .setCollapseWhenEmpty(true);
        y += kTotalLine;
    }
    // Alone on its line: on a roll it closes up when no money was taken.
    whole(summary.addLabel(names.cash, {0, y, narrow ? w : w / 2, kLine}))
        .setAlign(amountAlign)
        .setCollapseWhenEmpty(paper.roll());
    if (!names.means.isEmpty()) {
        // The means beside the cash; a split's parts wrap on narrow paper.
        if (narrow) {
            // Moves down only here, as the means need a line of their own; beside the cash they
            // use the line already counted.
            y += kLine;
            wrapping(summary.addLabel(names.means, {0, y, w, kLine}))
                .setAlign(Align::Right)
                .setCollapseWhenEmpty(true);
        } else {
            wrapping(summary.addLabel(names.means, {w / 2, y, w / 2, kLine}))
                .setAlign(Align::Right);
        }
    }
    // y still points at the last line placed, cash or means, so one more line is added to pass it.
    const PairRects change = pairRects(paper, y + kLine);
    whole(summary.addLabel(names.change, change.left))
        .setAlign(amountAlign)
        .setCollapseWhenEmpty(narrow);
    wrapping(summary.addLabel(names.clerk, change.right)).setAlign(Align::Right);
    summary.addLine(QStringLiteral("QRShape3"), 0, change.next + 0.5, w);
    const double shop = change.next + 1.5;
    wrapping(summary.addLabel(QStringLiteral("qrlabShopAddress"), {0, shop, w, kLine}))
        .setCollapseWhenEmpty(true);
    wrapping(summary.addLabel(QStringLiteral("qrlabShopTelephone"), {0, shop + kLine, w, kLine}))
        .setCollapseWhenEmpty(true);
    const double height = shop + 2 * kLine;
    summary.setHeight(height);
    return height;
}

// Returns the name if it fits on one line of the continuation head, otherwise an empty text, so
// that a long name is left out there instead of being cut or wrapped.
QString continuationName(const SlipPaper& paper, const QString& nameText) {
    const QRectF room = pairRects(paper, 0).right;
    return report::textWidthMm(nameText, kBodyType, false) <= room.width() ? nameText : QString();
}

// Fills the first page's head under the slip's own suffix and the continuation head under "ph". A
// slip must therefore use one suffix for all five head labels and pass "ph" to
// addContinuationHead().
void setHeadLabels(report::Report& rep, const SlipPaper& paper, const QString& suffix,
                   const SlipHeadTexts& head) {
    rep.setLabel(QStringLiteral("qrlabBatchCode") + suffix, head.number);
    rep.setLabel(QStringLiteral("qrBarcode") + suffix, head.barcode);
    rep.setLabel(QStringLiteral("qrlabReprint") + suffix, head.reprint);
    rep.setLabel(QStringLiteral("qrlabCustomerCode") + suffix, head.customerCode);
    rep.setLabel(QStringLiteral("qrlabCustomerName") + suffix, head.customerName);
    rep.setLabel(QStringLiteral("phBatchCode"), head.number);
    rep.setLabel(QStringLiteral("phCustomerCode"), head.customerCode);
    rep.setLabel(QStringLiteral("phCustomerName"), continuationName(paper, head.customerName));
}

double addContinuationHead(report::Report& report, const SlipPaper& paper, const QString& prefix,
                           const QList<ColumnHead>& heads) {
    Band& band = report.pageHeaderBand();
    // The first page has the title band with the same details, so this one starts at the second.
    band.setPrintOnFirstPage(false);
    const double w = paper.content();
    whole(band.addLabel(prefix + QStringLiteral("BatchCode"), {0, 0, w * 0.6, 5.5}), 10, true);
    whole(band.addSystem(prefix + QStringLiteral("Pages"), {w * 0.6, 0, w * 0.4, 5.5},
                         SystemField::PageOfPages))
        .setFormat(QStringLiteral("第%1/%2页"))
        .setAlign(Align::Right);
    whole(band.addSystem(prefix + QStringLiteral("DateTime"), {0, 5.5, w, kLine},
                         SystemField::DateTime));
    const PairRects who = pairRects(paper, 5.5 + kLine);
    wrapping(band.addLabel(prefix + QStringLiteral("CustomerCode"), who.left))
        .setCollapseWhenEmpty(paper.narrow());
    wrapping(band.addLabel(prefix + QStringLiteral("CustomerName"), who.right))
        .setCollapseWhenEmpty(paper.narrow());
    // The headings are copied under new names, "QRLabel1" becoming "phQRLabel1", to keep them
    // apart from those in the title band.
    QList<ColumnHead> repeated;
    for (ColumnHead head : heads) {
        head.name = prefix + head.name;
        repeated << head;
    }
    // With no headings this adds the rule alone and used is 1.
    const double used = addColumnHeads(band, paper, who.next, repeated, prefix + "Rule");
    band.setHeight(who.next + used);
    return who.next + used;
}

}  // namespace pd::slips
