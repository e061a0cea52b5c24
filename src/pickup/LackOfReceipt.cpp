/*
 * Builds the slip for a job handed out unpaid: the constructor fixes the bands and names the
 * labels, and layout() fills them for one job and returns the pages. The label names tie the two
 * together and must match letter for letter, including the spelling of qrlabAccpetTime_ and the
 * trailing underscores. The job's lines come from the constructor's query, which has to outlive
 * this object's last layout().
 */
#include "pickup/LackOfReceipt.h"

#include "data/DataModule.h"
#include "report/Report.h"

namespace pd::pickup {

using report::Align;

LackOfReceipt::LackOfReceipt(TDM& dm, Query* jobLines)
    : dm_(dm), report_(std::make_unique<report::Report>(QStringLiteral("qrepLackOf"))) {
    report::Report& rep = *report_;
    rep.setTitle(QStringLiteral("未付款单"));
    rep.setPageSizeMm(100, 80);
    rep.setMarginsMm(4);
    rep.setDataset(jobLines);

    report::Band& title = rep.titleBand();
    title.addText(QStringLiteral("QRLabel6"), {0, 0, 44, 9}, QStringLiteral("未 付 款 单"))
        .setFont(16, true);
    title.addLabel(QStringLiteral("qrlabShopName"), {44, 2, 48, 7})
        .setFont(10)
        .setAlign(Align::Right);
    title.addLabel(QStringLiteral("qrlabCustomerCode_"), {0, 10, 46, 5}).setFont(8);
    title.addLabel(QStringLiteral("qrlabCustomerName_"), {46, 10, 46, 5}).setFont(8);
    title.addLabel(QStringLiteral("qrlabAccpetTime_"), {0, 15, 52, 5}).setFont(8);
    title
        .addSystem(QStringLiteral("qrLackOfDateTime"), {52, 15, 40, 5},
                   report::SystemField::DateTime)
        .setFont(8)
        .setAlign(Align::Right);
    title.addLine(QStringLiteral("QRShape4"), 0, 20.5, 92, report::LineStyle::Dotted);
    // The dotted rule at 20.5 mm closes the title just inside its height; the first job line
    // follows directly, as this slip has no column headings.
    title.setHeight(21);

    report::Band& detail = rep.detailBand();
    detail.addField(QStringLiteral("QRDBText7"), {0, 0, 12, 5}, QStringLiteral("sCode")).setFont(8);
    detail.addField(QStringLiteral("QRDBText8"), {12, 0, 26, 5}, QStringLiteral("sName"))
        .setFont(8);
    // The quantity is right-aligned up to 48 mm and the unit starts at 49, so the two read as one
    // expression with a 1 mm gap. The other fields adjoin, ending at 74 + 18 = 92 mm.
    detail.addField(QStringLiteral("QRDBText9"), {38, 0, 10, 5}, QStringLiteral("bNumber"))
        .setFont(8)
        .setAlign(Align::Right);
    detail.addField(QStringLiteral("QRDBText10"), {49, 0, 9, 5}, QStringLiteral("sUnit"))
        .setFont(8);
    detail.addField(QStringLiteral("QRDBText11"), {58, 0, 16, 5}, QStringLiteral("bPrice"))
        .setFont(8)
        .setAlign(Align::Right)
        .setMask(QStringLiteral("￥0.00"));
    detail.addField(QStringLiteral("QRDBText12"), {74, 0, 18, 5}, QStringLiteral("bMoney"))
        .setFont(8)
        .setAlign(Align::Right)
        .setMask(QStringLiteral("￥0.00"));
    detail.setHeight(5);

    report::Band& summary = rep.summaryBand();
    summary.addLine(QStringLiteral("QRShape5"), 0, 0.5, 92);
    summary.addLabel(QStringLiteral("qrlabSumMoney_"), {0, 1.5, 46, 6}).setFont(11);
    summary.addLabel(QStringLiteral("qrlabLackOfMoney_"), {46, 1.5, 46, 6}).setFont(11, true);
    summary.addText(QStringLiteral("QRLabel7"), {0, 9, 46, 6}, QStringLiteral("客户签名:"))
        .setFont(11);
    summary.addLabel(QStringLiteral("qrlabOperation_"), {46, 9, 46, 6}).setFont(11);
    // Title and summary take 21 + 16 = 37 of the 72 mm of height inside the margins, leaving 35
    // mm, or seven lines of 5 mm.
    summary.setHeight(16);
}

// Kept out of the header, where Report is an incomplete type that the unique_ptr could not delete.
LackOfReceipt::~LackOfReceipt() = default;

report::Document LackOfReceipt::layout(const LackOfReceiptValues& v) {
    report::Report& rep = *report_;
    // Taken as plain text because the labels below put the ￥ in front themselves.
    const QString due = v.amountDue.toPlainText();
    rep.setLabel(QStringLiteral("qrlabShopName"), dm_.settings.shopName);
    // The code and name are printed as given: an empty one leaves its caption standing alone,
    // unlike on the pickup slip, where the caption goes too.
    rep.setLabel(QStringLiteral("qrlabCustomerCode_"), QStringLiteral("卡号:") + v.customerCode);
    rep.setLabel(QStringLiteral("qrlabCustomerName_"), QStringLiteral("姓名:") + v.customerName);
    rep.setLabel(QStringLiteral("qrlabAccpetTime_"),
                 QStringLiteral("收件时间:") + v.acceptDate + QLatin1Char(' ') + v.acceptTime);
    rep.setLabel(QStringLiteral("qrlabSumMoney_"), QStringLiteral("总 金 额:￥") + due);
    rep.setLabel(QStringLiteral("qrlabLackOfMoney_"), QStringLiteral("欠款金额:￥") + due);
    rep.setLabel(QStringLiteral("qrlabOperation_"), QStringLiteral("营 业 员:") + v.operatorCode);
    return rep.layout();
}

}  // namespace pd::pickup
