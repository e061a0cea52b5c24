/*
 * Builds the slip printed for a job taken in, in two stages. The constructor draws the fixed form
 * once: a title band with shop, job and customer, a detail band fed by the pending lines, and a
 * summary band with the money and shop address. Each later call of layout() fills the named labels
 * from the settings and the job's values, then has the report produce the pages. The two stages
 * meet only through the label names, which must match exactly, and through the collect-now flag
 * that a print hook reads.
 */
#include "intake/AcceptReceipt.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "data/DataModule.h"
#include "report/Report.h"

namespace pd::intake {

// The picture is 160 x 100 pixels for a frame of 16 x 10 mm, ten pixels to the millimetre, so it
// keeps its proportions and the 40-pixel lettering comes out about 4 mm high.
QImage shopLogoPicture()
{
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(QColor(255, 204, 0));
    QPainter p(&image);
    p.setPen(QColor(200, 16, 46));
    // value(0) gives an empty name when the list has no families, where plain indexing would be
    // out of range.
    QFont font(report::fontFamilies().value(0));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("冲印"));
    return image;
}

using report::Align;

// Compares the whole text, so "10" or "0.0" stays as it is.
void QRDBText4Print(QString& text)
{
    if (text == QLatin1String("0")) text = QStringLiteral("X");
}

namespace {

QString masked(Money amount) { return amount.toMask(); }

}  // namespace

// The pickup-time hook keeps a pointer to this object, so the object must stay where it is; the
// deleted copy operations see to that. The data module is held by reference and must outlive it.
AcceptReceipt::AcceptReceipt(TDM& dm, Query* pendingLines)
    : dm_(dm), report_(std::make_unique<report::Report>(QStringLiteral("qrepAccept")))
{
    report::Report& rep = *report_;
    rep.setTitle(QStringLiteral("收件单"));
    rep.setPageSizeMm(100, 100);
    // 100 mm less 4 mm on either side leaves the 92 mm that the column widths add up to: 12 + 24 +
    // 11 + 11 + 16 + 18.
    rep.setMarginsMm(4);
    rep.setDataset(pendingLines);

    // The content is 92 mm wide.
    report::Band& title = rep.titleBand();
    title.addPicture(QStringLiteral("qrImgKodak"), {0, 0, 16, 10}, shopLogoPicture());
    title.addLabel(QStringLiteral("qrlabShopName"), {18, 1, 74, 8}).setFont(13, true);
    title.addLabel(QStringLiteral("qrlabBatchCode"), {40, 10, 52, 7}).setFont(13, true)
        .setAlign(Align::Right);
    title.addSystem(QStringLiteral("qrAcceptDateTime"), {0, 18, 50, 5},
                    report::SystemField::DateTime).setFont(8);
    title.addLabel(QStringLiteral("qrlabGetTime"), {50, 18, 42, 5}).setFont(8)
        .setAlign(Align::Right)
        .setOnPrint([this](QString& text) {
            // A job paid at intake is handed over at once: there is no pickup time to promise.
            if (collectNow_) text.clear();
        });
    title.addLabel(QStringLiteral("qrlabCustomerCode"), {0, 23, 46, 5}).setFont(8);
    title.addLabel(QStringLiteral("qrlabCustomerName"), {46, 23, 46, 5}).setFont(8);
    // One heading spans two detail columns, code (12 mm) and name (24 mm); a change to either
    // width has to be made here too.
    title.addText(QStringLiteral("QRLabel1"), {0, 29, 36, 5}, QStringLiteral("商品代号/名称"))
        .setFont(8, true);
    title.addText(QStringLiteral("QRLabel2"), {36, 29, 11, 5}, QStringLiteral("单位"))
        .setFont(8, true).setAlign(Align::Center);
    title.addText(QStringLiteral("QRLabel3"), {47, 29, 11, 5}, QStringLiteral("数量"))
        .setFont(8, true).setAlign(Align::Center);
    title.addText(QStringLiteral("QRLabel4"), {58, 29, 16, 5}, QStringLiteral("单价"))
        .setFont(8, true).setAlign(Align::Right);
    title.addText(QStringLiteral("QRLabel5"), {74, 29, 18, 5}, QStringLiteral("金额"))
        .setFont(8, true).setAlign(Align::Right);
    title.addLine(QStringLiteral("QRShape1"), 0, 34.5, 92);
    title.setHeight(35);

    report::Band& detail = rep.detailBand();
    detail.addField(QStringLiteral("QRDBText1"), {0, 0, 12, 5}, QStringLiteral("sCode")).setFont(8);
    detail.addField(QStringLiteral("QRDBText2"), {12, 0, 24, 5}, QStringLiteral("sName")).setFont(8);
    detail.addField(QStringLiteral("QRDBText3"), {36, 0, 11, 5}, QStringLiteral("sUnit")).setFont(8)
        .setAlign(Align::Center);
    detail.addField(QStringLiteral("QRDBText4"), {47, 0, 11, 5}, QStringLiteral("bNumber")).setFont(8)
        .setAlign(Align::Center)
        .setOnPrint(&QRDBText4Print);
    detail.addField(QStringLiteral("QRDBText5"), {58, 0, 16, 5}, QStringLiteral("bPrice")).setFont(8)
        .setAlign(Align::Right).setMask(QStringLiteral("￥0.00"));
    detail.addField(QStringLiteral("QRDBText6"), {74, 0, 18, 5}, QStringLiteral("bMoney")).setFont(8)
        .setAlign(Align::Right).setMask(QStringLiteral("￥0.00"));
    // As high as its fields, so rows follow without a gap. Title (35) and summary (28) leave 29 of
    // the 92 mm, room for five rows.
    detail.setHeight(5);

    report::Band& summary = rep.summaryBand();
    summary.addLine(QStringLiteral("QRShape2"), 0, 0.5, 92);
    summary.addLabel(QStringLiteral("qrlabSumMoney"), {0, 1.5, 46, 5}).setFont(9, true);
    summary.addLabel(QStringLiteral("qrlabBeforePay"), {46, 1.5, 46, 5}).setAlign(Align::Right);
    summary.addLabel(QStringLiteral("qrlabGetMoney"), {0, 6.5, 46, 5});
    summary.addLabel(QStringLiteral("qrlabChange"), {0, 11.5, 46, 5});
    summary.addLabel(QStringLiteral("qrlabOperation"), {46, 11.5, 46, 5}).setAlign(Align::Right);
    summary.addLine(QStringLiteral("QRShape3"), 0, 17, 92);
    summary.addLabel(QStringLiteral("qrlabShopAddress"), {0, 18, 92, 5}).setFont(8);
    summary.addLabel(QStringLiteral("qrlabShopTelephone"), {0, 23, 92, 5}).setFont(8);
    // The telephone label ends exactly here, 23 + 5. A height above 30 would take in the staff
    // labels.
    summary.setHeight(28);
    // The staff names travel with the slip but are not printed: they lie below the band.
    summary.addLabel(QStringLiteral("qrlabCJ_"), {0, 30, 23, 5});
    summary.addLabel(QStringLiteral("qrlabJF_"), {23, 30, 23, 5});
    summary.addLabel(QStringLiteral("qrlabDN_"), {46, 30, 23, 5});
    summary.addLabel(QStringLiteral("qrlabSY_"), {69, 30, 23, 5});
}

// Defined here, where Report is a complete type: the header only declares it, and unique_ptr needs
// the full type to delete it.
AcceptReceipt::~AcceptReceipt() = default;

// The same report serves job after job, so every label is set on each call, to an empty text where
// nothing applies; a skipped one would still show the previous job's value.
report::Document AcceptReceipt::layout(const AcceptReceiptValues& v)
{
    report::Report& rep = *report_;
    // Must be stored before rep.layout() runs, or the pickup-time hook would go by the job before.
    collectNow_ = v.collectNow;
    rep.setLabel(QStringLiteral("qrlabShopName"), dm_.settings.shopName);
    rep.setLabel(QStringLiteral("qrlabShopAddress"), dm_.settings.shopAddress);
    rep.setLabel(QStringLiteral("qrlabShopTelephone"), dm_.settings.shopTelephone);
    rep.setLabel(QStringLiteral("qrlabBatchCode"), QStringLiteral("NO.") + v.batchCode);
    rep.setLabel(QStringLiteral("qrlabCustomerCode"),
                 v.customerCode.isEmpty() ? QString() : QStringLiteral("会员卡号:") + v.customerCode);
    rep.setLabel(QStringLiteral("qrlabCustomerName"),
                 v.customerName.isEmpty() ? QString() : QStringLiteral("姓名:") + v.customerName);
    rep.setLabel(QStringLiteral("qrlabGetTime"), QStringLiteral("取件:") + v.pickupTime);
    rep.setLabel(QStringLiteral("qrlabSumMoney"), QStringLiteral("合计:") + masked(v.total));
    rep.setLabel(QStringLiteral("qrlabBeforePay"),
                 v.beforePay.isZero() ? QString() : QStringLiteral("预付:") + masked(v.beforePay));
    // Cash and change depend on collect-now, not on the amount, so a change of zero is still
    // printed, unlike a zero prepayment.
    rep.setLabel(QStringLiteral("qrlabGetMoney"),
                 v.collectNow ? QStringLiteral("收银:") + masked(v.cash) : QString());
    rep.setLabel(QStringLiteral("qrlabChange"),
                 v.collectNow ? QStringLiteral("找零:") + masked(v.change) : QString());
    rep.setLabel(QStringLiteral("qrlabOperation"), QStringLiteral("开票:") + v.operatorName);
    rep.setLabel(QStringLiteral("qrlabCJ_"), v.cjName);
    rep.setLabel(QStringLiteral("qrlabJF_"), v.jfName);
    rep.setLabel(QStringLiteral("qrlabDN_"), v.dnName);
    rep.setLabel(QStringLiteral("qrlabSY_"), v.syName);
    return rep.layout();
}

}  // namespace pd::intake
