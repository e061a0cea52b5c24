/*
 * Builds the pickup slip once, in the constructor, and fills it for one job at a time in layout().
 * The constructor places the title, detail and summary bands and gives each label a name; layout()
 * sets the labels by those same names and returns the finished pages. A name changed in one of the
 * two has to change in the other. The detail fields read their columns from the query handed to
 * the constructor, so that query must still exist and hold the job's lines when layout() runs.
 */
#include "pickup/GetReceipt.h"

#include <QImage>

#include "data/DataModule.h"
#include "intake/AcceptReceipt.h"
#include "report/Report.h"

namespace pd::pickup {

using report::Align;

GetReceipt::GetReceipt(TDM& dm, Query* jobLines)
    : dm_(dm), report_(std::make_unique<report::Report>(QStringLiteral("qrepGet"))) {
    report::Report& rep = *report_;
    rep.setTitle(QStringLiteral("取件单"));
    rep.setPageSizeMm(100, 100);
    rep.setMarginsMm(4);
    rep.setDataset(jobLines);

    // 92 mm between the margins.
    report::Band& title = rep.titleBand();
    // The logo is fetched once, at construction, whereas the shop's name, address and telephone
    // are read from the settings again at each layout().
    title.addPicture(QStringLiteral("qrImgLogo"), {0, 0, 16, 10}, intake::shopLogoPicture());
    title.addLabel(QStringLiteral("qrlabShopName"), {18, 1, 74, 8}).setFont(13, true);
    title.addLabel(QStringLiteral("qrlabBatchCode_G"), {40, 10, 52, 7})
        .setFont(13, true)
        .setAlign(Align::Right);
    title.addLabel(QStringLiteral("qrlabAcceptDateTime_G"), {0, 18, 50, 5}).setFont(8);
    title.addSystem(QStringLiteral("qrGetDateTime"), {50, 18, 42, 5}, report::SystemField::DateTime)
        .setFont(8)
        .setAlign(Align::Right);
    title.addLabel(QStringLiteral("qrlabCustomerCode_G"), {0, 23, 46, 5}).setFont(8);
    title.addLabel(QStringLiteral("qrlabCustomerName_G"), {46, 23, 46, 5}).setFont(8);
    // The headings share their edges with the detail fields: 0, 36, 47, 58, 74 and 92 mm. This
    // first one spans two fields, the code (12 mm) and the name (24 mm). A width changed here has
    // to change in the detail band as well.
    title.addText(QStringLiteral("QRLabel1"), {0, 29, 36, 5}, QStringLiteral("商品代号/名称"))
        .setFont(8, true);
    title.addText(QStringLiteral("QRLabel2"), {36, 29, 11, 5}, QStringLiteral("单位"))
        .setFont(8, true)
        .setAlign(Align::Center);
    title.addText(QStringLiteral("QRLabel3"), {47, 29, 11, 5}, QStringLiteral("数量"))
        .setFont(8, true)
        .setAlign(Align::Center);
    title.addText(QStringLiteral("QRLabel4"), {58, 29, 16, 5}, QStringLiteral("单价"))
        .setFont(8, true)
        .setAlign(Align::Right);
    title.addText(QStringLiteral("QRLabel5"), {74, 29, 18, 5}, QStringLiteral("金额"))
        .setFont(8, true)
        .setAlign(Align::Right);
    title.addLine(QStringLiteral("QRShape1"), 0, 34.5, 92);
    title.setHeight(35);

    report::Band& detail = rep.detailBand();
    detail.addField(QStringLiteral("QRDBText13"), {0, 0, 12, 5}, QStringLiteral("sCode"))
        .setFont(8);
    detail.addField(QStringLiteral("QRDBText14"), {12, 0, 24, 5}, QStringLiteral("sName"))
        .setFont(8);
    detail.addField(QStringLiteral("QRDBText15"), {36, 0, 11, 5}, QStringLiteral("sUnit"))
        .setFont(8)
        .setAlign(Align::Center);
    // The quantity passes through a print handler owned by the intake code, so a change to that
    // handler shows on this slip too.
    detail.addField(QStringLiteral("QRDBText16"), {47, 0, 11, 5}, QStringLiteral("bNumber"))
        .setFont(8)
        .setAlign(Align::Center)
        .setOnPrint(&intake::QRDBText4Print);
    detail.addField(QStringLiteral("QRDBText17"), {58, 0, 16, 5}, QStringLiteral("bPrice"))
        .setFont(8)
        .setAlign(Align::Right)
        .setMask(QStringLiteral("￥0.00"));
    detail.addField(QStringLiteral("QRDBText18"), {74, 0, 18, 5}, QStringLiteral("bMoney"))
        .setFont(8)
        .setAlign(Align::Right)
        .setMask(QStringLiteral("￥0.00"));
    detail.setHeight(5);

    report::Band& summary = rep.summaryBand();
    summary.addLine(QStringLiteral("QRShape2"), 0, 0.5, 92);
    summary.addLabel(QStringLiteral("qrlabSumMoney_G"), {0, 1.5, 46, 5}).setFont(9, true);
    summary.addLabel(QStringLiteral("qrlabBeforePay_G"), {46, 1.5, 46, 5}).setAlign(Align::Right);
    summary.addLabel(QStringLiteral("qrlabRequestMoney_G"), {0, 6.5, 46, 5}).setFont(9, true);
    summary.addLabel(QStringLiteral("qrlabGetMoney_G"), {0, 11.5, 46, 5});
    summary.addLabel(QStringLiteral("qrlabChange_G"), {0, 16.5, 46, 5});
    summary.addLabel(QStringLiteral("qrlabOperation_G"), {46, 16.5, 46, 5}).setAlign(Align::Right);
    summary.addLine(QStringLiteral("QRShape3"), 0, 22, 92);
    summary.addLabel(QStringLiteral("qrlabShopAddress"), {0, 23, 92, 5}).setFont(8);
    summary.addLabel(QStringLiteral("qrlabShopTelephone"), {0, 28, 92, 5}).setFont(8);
    // The telephone label ends at 28 + 5 = 33 mm. Together with the title's 35 mm this leaves 24
    // of the 92 mm of height inside the margins, room for four detail lines of 5 mm.
    summary.setHeight(33);
}

// Defined here because the header only forward-declares Report, and the unique_ptr needs the
// complete type to delete it.
GetReceipt::~GetReceipt() = default;

// The same report serves job after job, so each label is set on every call, with an empty text
// where nothing applies; a label skipped here would keep the previous job's words.
report::Document GetReceipt::layout(const GetReceiptValues& v) {
    report::Report& rep = *report_;
    rep.setLabel(QStringLiteral("qrlabShopName"), dm_.settings.shopName);
    rep.setLabel(QStringLiteral("qrlabShopAddress"), dm_.settings.shopAddress);
    rep.setLabel(QStringLiteral("qrlabShopTelephone"), dm_.settings.shopTelephone);
    rep.setLabel(QStringLiteral("qrlabBatchCode_G"), QStringLiteral("NO.") + v.batchCode);
    rep.setLabel(
        QStringLiteral("qrlabCustomerCode_G"),
        v.customerCode.isEmpty() ? QString() : QStringLiteral("会员卡号:") + v.customerCode);
    rep.setLabel(QStringLiteral("qrlabCustomerName_G"),
                 v.customerName.isEmpty() ? QString() : QStringLiteral("姓名:") + v.customerName);
    rep.setLabel(QStringLiteral("qrlabAcceptDateTime_G"),
                 QStringLiteral("收件:") + v.acceptDate + QLatin1Char(' ') + v.acceptTime);
    rep.setLabel(QStringLiteral("qrlabSumMoney_G"), QStringLiteral("合计:") + v.total.toMask());
    // The text shown on the page decides, not the amount: exactly "0" blanks the label, and any
    // other text prints the prepayment from beforePay.
    rep.setLabel(QStringLiteral("qrlabBeforePay_G"),
                 v.beforePayText == QLatin1String("0")
                     ? QString()
                     : QStringLiteral("预付:") + v.beforePay.toMask());
    rep.setLabel(QStringLiteral("qrlabRequestMoney_G"),
                 QStringLiteral("应补款:") + v.amountDue.toMask());
    // Cash received and change appear only when money is taken now. Otherwise both labels are
    // blanked, though their rows keep their place in the band.
    rep.setLabel(QStringLiteral("qrlabGetMoney_G"),
                 v.collectNow ? QStringLiteral("收银:") + v.received.toMask() : QString());
    rep.setLabel(QStringLiteral("qrlabChange_G"),
                 v.collectNow ? QStringLiteral("找零:") + v.change.toMask() : QString());
    rep.setLabel(QStringLiteral("qrlabOperation_G"), QStringLiteral("开票:") + v.operatorName);
    return rep.layout();
}

}  // namespace pd::pickup
