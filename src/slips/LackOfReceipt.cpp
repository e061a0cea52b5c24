/*
 * Builds and fills the slip a customer signs when a job leaves with money still owed. As with the
 * other slips, layout() obtains a report for the current paper width, sets the labels by name and
 * lays the pages out from the job lines, while build() places the elements once per width. The
 * head and the continuation head come from the shared slip helpers; the item columns and the
 * larger summary are placed here. The lines query is borrowed and must outlive the layout.
 */
#include "slips/LackOfReceipt.h"

#include "data/DataModule.h"
#include "report/Report.h"
#include "slips/SlipLayout.h"

namespace pd::slips {

using report::Align;
using report::SystemField;

namespace {

// The unpaid-balance slip's items: code, name, quantity (as stored, right-aligned), unit, price,
// amount; on narrow paper the quantity and amounts take a second line.
struct LackOfColumns {
    QRectF code, name, quantity, unit, price, money;
    // One line of text by default; the narrow layout doubles it for its second row.
    double rowHeight = kLine;
};

// Works out the columns from shares of the content width. The shares add up to 48, 72 or 92
// according to the paper, and spread() scales them, so it is their ratio that counts. Quantity
// comes before unit here, the reverse of itemColumns().
LackOfColumns lackOfColumns(const SlipPaper& paper) {
    const double w = paper.content();
    LackOfColumns c;
    QList<QRectF> cols;
    if (paper.narrow()) {
        // Joins two rows into one list of six, in the same order as the single-row cases, so the
        // assignments by index below fit every paper. The second row starts at kLine.
        cols = spread({11, 37}, 0, w, 0) + spread({10, 8, 14, 16}, 0, w, kLine);
        c.rowHeight = 2 * kLine;
    } else if (paper.width == 80) {
        cols = spread({11, 21, 8, 7, 11, 14}, 0, w, 0);
    } else {
        cols = spread({12, 26, 10, 10, 16, 18}, 0, w, 0);
    }
    // The order of these indices must follow the order of the shares above.
    c.code = cols[0];
    c.name = cols[1];
    c.quantity = cols[2];
    // The unit follows the quantity after a little air: "2 卷".
    c.unit = cols[3].adjusted(1, 0, 0, 0);
    c.price = cols[4];
    c.money = cols[5];
    return c;
}

}  // namespace

LackOfReceipt::LackOfReceipt(TDM& dm, Query* jobLines) : dm_(dm), lines_(jobLines) {}

LackOfReceipt::~LackOfReceipt() = default;

report::Report& LackOfReceipt::report() {
    // The width is compared on each call, so a changed setting takes effect at the next slip
    // without a new LackOfReceipt.
    if (!report_ || builtFor_ != dm_.settings.receiptWidth) build(dm_.settings.receiptWidth);
    return *report_;
}

void LackOfReceipt::build(int paperWidth) {
    const SlipPaper paper = SlipPaper::forWidth(paperWidth);
    builtFor_ = paperWidth;
    report_ = std::make_unique<report::Report>(QStringLiteral("qrepLackOf"));
    report::Report& rep = *report_;
    rep.setTitle(QStringLiteral("未付款单"));
    paper.applyTo(rep, 80);
    rep.setDataset(lines_);
    const double w = paper.content();
    const bool narrow = paper.narrow();

    report::Band& title = rep.titleBand();
    // The empty logo name makes addSlipHead print the caption in place of the logo and use the
    // second name for it.
    const double top = addSlipHead(
        title, paper,
        {QString(), QStringLiteral("QRLabel6"), QStringLiteral("qrlabBatchCode_"),
         QStringLiteral("qrBarcode_"), QStringLiteral("qrlabReprint_"), QStringLiteral("qrPages_")});
    const PairRects who = pairRects(paper, top);
    // These two do not collapse: layout() gives them a caption even when the code or the name is
    // empty, so they are never blank.
    wrapping(title.addLabel(QStringLiteral("qrlabCustomerCode_"), who.left));
    wrapping(title.addLabel(QStringLiteral("qrlabCustomerName_"), who.right));
    // The acceptance time has the longer caption and gets 56% of the width; on narrow paper the
    // split is ignored and the two are stacked.
    const PairRects when = pairRects(paper, who.next, kLine, 0.56);
    whole(title.addLabel(QStringLiteral("qrlabAccpetTime_"), when.left));
    whole(title.addSystem(QStringLiteral("qrLackOfDateTime"), when.right, SystemField::DateTime))
        .setAlign(narrow ? Align::Left : Align::Right);
    title.addLine(QStringLiteral("QRShape4"), 0, when.next + 0.5, w, report::LineStyle::Dotted);
    title.setHeight(when.next + 1);

    const LackOfColumns c = lackOfColumns(paper);
    report::Band& detail = rep.detailBand();
    wrapping(detail.addField(QStringLiteral("QRDBText7"), c.code, QStringLiteral("sCode")));
    wrapping(detail.addField(QStringLiteral("QRDBText8"), c.name, QStringLiteral("sName")));
    // No print hook is set, so a quantity of "0" is not turned into "X" as on the pickup receipt.
    whole(detail.addField(QStringLiteral("QRDBText9"), c.quantity, QStringLiteral("bNumber")))
        .setAlign(Align::Right);
    wrapping(detail.addField(QStringLiteral("QRDBText10"), c.unit, QStringLiteral("sUnit")));
    whole(detail.addField(QStringLiteral("QRDBText11"), c.price, QStringLiteral("bPrice")))
        .setAlign(Align::Right)
        .setMask(QStringLiteral("￥0.00"));
    whole(detail.addField(QStringLiteral("QRDBText12"), c.money, QStringLiteral("bMoney")))
        .setAlign(Align::Right)
        .setMask(QStringLiteral("￥0.00"));
    detail.setHeight(c.rowHeight);
    // Without column heads the continuation head ends in a rule alone.
    addContinuationHead(rep, paper, QStringLiteral("ph"), {});

    // Summary in larger type: what is owed, and room for the customer's signature.
    report::Band& summary = rep.summaryBand();
    constexpr double big = 11;
    constexpr double line = 6;
    summary.addLine(QStringLiteral("QRShape5"), 0, 0.5, w);
    const PairRects owed = pairRects(paper, 1.5, line);
    whole(summary.addLabel(QStringLiteral("qrlabSumMoney_"), owed.left), big);
    whole(summary.addLabel(QStringLiteral("qrlabLackOfMoney_"), owed.right), big, true)
        .setAlign(narrow ? Align::Left : Align::Right);
    // Beside the signature caption on sheets; on a narrow roll the caption has room below it to
    // sign in, and the clerk's code follows.
    const double y = owed.next + 1.5;
    const QRectF caption(0, y, narrow ? w : w / 2, line);
    // With lines of 6 mm, narrow paper gives owed.next = 1.5 + 12 = 13.5 and y = 15: the caption
    // runs from 15 to 21, the clerk from 33 to 39, leaving 12 mm to sign in. On wider paper y is 9
    // and both end at 15.
    const QRectF clerk = narrow ? QRectF(0, y + 3 * line, w, line) : QRectF(w / 2, y, w / 2, line);
    whole(summary.addText(QStringLiteral("QRLabel7"), caption, QStringLiteral("客户签名:")), big);
    wrapping(summary.addLabel(QStringLiteral("qrlabOperation_"), clerk), big)
        .setAlign(narrow ? Align::Left : Align::Right);
    // The clerk's label reaches lowest in both arrangements, so its bottom gives the height.
    summary.setHeight(clerk.bottom());
}

report::Document LackOfReceipt::layout(const LackOfReceiptValues& v) {
    report::Report& rep = report();
    const QString due = v.amountDue.toPlainText();
    // A missing serial number leaves the label empty instead of printing a bare "NO.".
    const QString number = v.batchCode.isEmpty() ? QString() : QStringLiteral("NO.") + v.batchCode;
    const QString code = QStringLiteral("卡号:") + v.customerCode;
    const QString name = QStringLiteral("姓名:") + v.customerName;
    rep.setPrintMoment(v.printedAt);
    rep.setLabel(QStringLiteral("qrlabShopName"), dm_.shop.name);
    // The suffix "_" has to match the element names given to addSlipHead and the customer labels
    // in build().
    setHeadLabels(rep, SlipPaper::forWidth(builtFor_), QStringLiteral("_"),
                  {number, v.batchCode, v.reprintMark, code, name});
    rep.setLabel(QStringLiteral("qrlabAccpetTime_"),
                 QStringLiteral("收件时间:") + v.acceptDate + QLatin1Char(' ') + v.acceptTime);
    rep.setLabel(QStringLiteral("qrlabSumMoney_"), QStringLiteral("总 金 额:￥") + due);
    rep.setLabel(QStringLiteral("qrlabLackOfMoney_"), QStringLiteral("欠款金额:￥") + due);
    rep.setLabel(QStringLiteral("qrlabOperation_"), QStringLiteral("营 业 员:") + v.operatorCode);
    return rep.layout();
}

}  // namespace pd::slips
