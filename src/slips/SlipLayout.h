#pragma once
// What the shop's three slips (intake, pickup, unpaid balance) have in common on paper: the
// paper widths they print on, and the measures and building blocks of their layout. On 100 mm
// sheets the slips keep their two-column arrangement; on 80 mm roll paper the same arrangement
// narrows; on 58 mm roll paper pairs of texts stack into single lines and each item takes two
// lines (code and name, then its amounts).
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/Money.h"

namespace pd::report {
class Band;
class Element;
class Report;
}  // namespace pd::report

namespace pd::slips {

struct SlipPaper {
    int width = 100;  // mm: 58 or 80 (thermal roll) or 100 (sheets)
    double side = 4;  // left and right margin: the printable width of a thermal head is
                      // 48 mm on 58 mm paper and 72 mm on 80 mm paper
    double edge = 4;  // top and bottom margin

    // Any width other than 58 or 80 is the 100 mm sheet.
    static SlipPaper forWidth(int widthMm);
    bool roll() const { return width != 100; }
    bool narrow() const { return width == 58; }
    double content() const { return width - 2 * side; }
    // The page: a 100 mm sheet of the given length, or roll paper as long as the slip. Long
    // jobs on sheets keep their totals with their last line.
    void applyTo(report::Report& report, double sheetLength) const;
};

// An amount as the slips print it ("￥1,234.50"); nothing for one not known (the cash and the
// change of a reprinted slip, which are not stored).
QString masked(const std::optional<Money>& amount);

// Type sizes and the height of one line of body type.
constexpr double kBodyType = 8;
constexpr double kTotalType = 9;
constexpr double kLine = 4.5;       // a line of body type
constexpr double kTotalLine = 5;    // a line of totals type
constexpr double kColumnGap = 1;

// Two texts on one line, the second against the right edge; on narrow paper one below the
// other, each on a line of its own.
struct PairRects {
    QRectF left;
    QRectF right;
    double next = 0;  // where the line after them starts
};
PairRects pairRects(const SlipPaper& paper, double y, double height = kLine, double split = 0.5);

// Positions of columns sharing a width by the given proportions, kColumnGap apart.
QList<QRectF> spread(const QList<double>& shares, double left, double width, double y,
                     double height = kLine);

// Common finishing of text elements: long texts wrap in their column, numbers shrink to stay
// whole on one line, and on narrow paper a line of its own closes up when it is empty.
report::Element& wrapping(report::Element& element, double type = kBodyType, bool bold = false);
report::Element& whole(report::Element& element, double type = kBodyType, bool bold = false);

// The top of a slip: the shop logo and name; below them, against the right edge, the serial
// number in large type with its barcode under it, and on the left of the barcode the reprint
// mark and the page count (each prints only when there is something to say). Returns the
// height used.
struct SlipHeadNames {
    QString logo;      // the shop's logo picture; empty: the slip prints `caption` in its place
    QString caption;   // the unpaid-balance slip's "未 付 款 单"
    QString number;    // "NO.…" label
    QString barcode;
    QString reprint;   // "补打 …" label
    QString pages;     // "第1/2页"
};
double addSlipHead(report::Band& band, const SlipPaper& paper, const SlipHeadNames& names);

// The heads over the item columns and the rule under them, at y; returns the height used. On
// narrow paper `firstLine` heads go on one line and the others below them.
struct ColumnHead {
    QString name;
    QString caption;
    QRectF rect;
    int align = 0;  // report::Align as a number, to keep the engine out of this header
};
double addColumnHeads(report::Band& band, const SlipPaper& paper, double y,
                      const QList<ColumnHead>& heads, const QString& ruleName);

// The item table of the intake and pickup slips: code, name, unit, quantity, price, amount, in
// row coordinates (on narrow paper the amounts take the second line of each row).
struct ItemColumns {
    QRectF code, name, unit, quantity, price, money;
    double rowHeight = kLine;
};
ItemColumns itemColumns(const SlipPaper& paper);
// Their heads: "商品代号/名称" over code and name, then "单位", "数量", "单价", "金额".
QList<ColumnHead> itemHeads(const ItemColumns& columns);
// The detail band over them; `names` are the six elements' names in column order. Codes, names
// and units wrap; quantity and money stay whole.
void addItemRow(report::Band& detail, const ItemColumns& columns, const QStringList& names,
                void (*quantityHook)(QString&));

// The totals of the intake and pickup slips, in the summary band: a rule; the total with the
// prepayment beside it; the amount due (pickup slip only: `due` empty leaves it out); the cash;
// the change with the clerk beside it; a rule; the shop's address and telephone. Side by side on
// sheets; on narrow rolls one under the other, amounts to the right and empty lines closed up.
// Returns the band's height.
struct TotalsNames {
    QString sum, beforePay, due, cash, change, clerk;
    // How it was paid ("付款方式:微信"): beside the cash on sheets, on a line of its own below it
    // on narrow rolls (closed up when empty).
    QString means;
};
double addTotals(report::Band& summary, const SlipPaper& paper, const TotalsNames& names);

// The header that opens every page after the first of a long slip on sheets: the number and
// page count, the date and time of printing, the customer, and the column heads again. `prefix`
// names its elements ("ph" gives "phBatchCode", "phPages", "phDateTime", "phCustomerCode",
// "phCustomerName", and the heads' own names after it).
double addContinuationHead(report::Report& report, const SlipPaper& paper, const QString& prefix,
                           const QList<ColumnHead>& heads);
// The texts of a slip's head that the header of its later pages repeats, as the slip words them.
struct SlipHeadTexts {
    QString number;    // "NO.…"
    QString barcode;   // the serial number the barcode holds
    QString reprint;   // "补打 …", or empty
    QString customerCode;
    QString customerName;
};
// Sets them on the head (labels "qrlabBatchCode", "qrBarcode", "qrlabReprint",
// "qrlabCustomerCode", "qrlabCustomerName", each followed by `suffix`: the pickup slip's "_G",
// the unpaid-balance slip's "_") and on the continuation header ("phBatchCode",
// "phCustomerCode", "phCustomerName", the name as continuationName has it).
void setHeadLabels(report::Report& report, const SlipPaper& paper, const QString& suffix,
                   const SlipHeadTexts& head);
// What that header says of the customer's name ("姓名:…"): the name when it fits its one line;
// a longer name is printed once, on the first page, and the card number stands for it after.
QString continuationName(const SlipPaper& paper, const QString& nameText);

}  // namespace pd::slips
