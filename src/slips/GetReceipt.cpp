/*
 * Builds and fills the receipt for a collected job. layout() asks report() for a report that
 * matches the configured paper width, sets its labels by name from the given values and has it lay
 * out the pages from the job lines. build() creates those labels, so a name changed there must
 * change in layout() or in the shared slip helpers too. The lines query is borrowed through a raw
 * pointer and has to stay alive while layouts are made.
 */
#include "slips/GetReceipt.h"

#include "data/DataModule.h"
#include "report/Report.h"
#include "slips/AcceptReceipt.h"
#include "slips/SlipLayout.h"

namespace pd::slips {

using report::Align;
using report::SystemField;

GetReceipt::GetReceipt(TDM& dm, Query* jobLines) : dm_(dm), lines_(jobLines) {}

GetReceipt::~GetReceipt() = default;

report::Report& GetReceipt::report() {
    // A rebuild replaces the Report object, so a reference kept from an earlier call dangles once
    // the width setting has changed.
    if (!report_ || builtFor_ != dm_.settings.receiptWidth) build(dm_.settings.receiptWidth);
    return *report_;
}

void GetReceipt::build(int paperWidth) {
    const SlipPaper paper = SlipPaper::forWidth(paperWidth);
    // Holds the setting as given, not the width of the paper chosen: 70 matches no roll and gets
    // the default paper, yet compares equal on the next call and causes no rebuild.
    builtFor_ = paperWidth;
    report_ = std::make_unique<report::Report>(QStringLiteral("qrepGet"));
    report::Report& rep = *report_;
    rep.setTitle(QStringLiteral("取件单"));
    paper.applyTo(rep, 100);
    rep.setDataset(lines_);
    const bool narrow = paper.narrow();

    report::Band& title = rep.titleBand();
    const double top = addSlipHead(
        title, paper,
        {QStringLiteral("qrImgLogo"), QString(), QStringLiteral("qrlabBatchCode_G"),
         QStringLiteral("qrBarcode_G"), QStringLiteral("qrlabReprint_G"),
         QStringLiteral("qrPages_G")});
    const PairRects when = pairRects(paper, top);
    whole(title.addLabel(QStringLiteral("qrlabAcceptDateTime_G"), when.left));
    whole(title.addSystem(QStringLiteral("qrGetDateTime"), when.right, SystemField::DateTime))
        .setAlign(Align::Right);
    const PairRects who = pairRects(paper, when.next);
    // On narrow paper the code and the name have a line each, which closes up for a walk-in
    // customer; on wider paper they share one line.
    wrapping(title.addLabel(QStringLiteral("qrlabCustomerCode_G"), who.left))
        .setCollapseWhenEmpty(narrow);
    wrapping(title.addLabel(QStringLiteral("qrlabCustomerName_G"), who.right))
        .setCollapseWhenEmpty(narrow);
    const ItemColumns columns = itemColumns(paper);
    const QList<ColumnHead> heads = itemHeads(columns);
    // addColumnHeads returns the height it used, not a position, so who.next is added to reach the
    // bottom of the band.
    title.setHeight(who.next + addColumnHeads(title, paper, who.next, heads, "QRShape1"));

    addItemRow(rep.detailBand(), columns,
               {"QRDBText13", "QRDBText14", "QRDBText15", "QRDBText16", "QRDBText17",
                "QRDBText18"},
               &QRDBText4Print);
    // The prefix must stay "ph": setHeadLabels fills these labels under fixed names that begin
    // with it.
    addContinuationHead(rep, paper, QStringLiteral("ph"), heads);

    addTotals(rep.summaryBand(), paper,
              {QStringLiteral("qrlabSumMoney_G"), QStringLiteral("qrlabBeforePay_G"),
               QStringLiteral("qrlabRequestMoney_G"), QStringLiteral("qrlabGetMoney_G"),
               QStringLiteral("qrlabChange_G"), QStringLiteral("qrlabOperation_G"),
               QStringLiteral("qrlabPayMeans_G")});
}

report::Document GetReceipt::layout(const GetReceiptValues& v) {
    report::Report& rep = report();
    const QString number = QStringLiteral("NO.") + v.batchCode;
    const QString code =
        v.customerCode.isEmpty() ? QString() : QStringLiteral("会员卡号:") + v.customerCode;
    const QString name =
        v.customerName.isEmpty() ? QString() : QStringLiteral("姓名:") + v.customerName;
    // From here on every value is set on each call, empty ones included, because the report is
    // reused and must not carry over the previous customer's texts.
    rep.setPrintMoment(v.printedAt);
    rep.setLabel(QStringLiteral("qrlabShopName"), dm_.shop.name);
    rep.setLabel(QStringLiteral("qrlabShopAddress"), dm_.shop.address);
    rep.setLabel(QStringLiteral("qrlabShopTelephone"), dm_.shop.telephone);
    setHeadLabels(rep, SlipPaper::forWidth(builtFor_), QStringLiteral("_G"),
                  {number, v.batchCode, v.reprintMark, code, name});
    rep.setLabel(QStringLiteral("qrlabAcceptDateTime_G"),
                 QStringLiteral("收件:") + v.acceptDate + QLatin1Char(' ') + v.acceptTime);
    rep.setLabel(QStringLiteral("qrlabSumMoney_G"), QStringLiteral("合计:") + v.total.toMask());
    rep.setLabel(QStringLiteral("qrlabBeforePay_G"),
                 v.beforePayText == QLatin1String("0")
                     ? QString()
                     : QStringLiteral("预付:") + v.beforePay.toMask());
    rep.setLabel(QStringLiteral("qrlabRequestMoney_G"),
                 QStringLiteral("应补款:") + v.amountDue.toMask());
    // An unknown amount leaves the caption "收银:" alone, while a job on account gets an empty
    // label.
    rep.setLabel(QStringLiteral("qrlabGetMoney_G"),
                 v.collectNow ? QStringLiteral("收银:") + masked(v.received) : QString());
    rep.setLabel(QStringLiteral("qrlabChange_G"),
                 v.collectNow ? QStringLiteral("找零:") + masked(v.change) : QString());
    rep.setLabel(QStringLiteral("qrlabOperation_G"), QStringLiteral("开票:") + v.operatorName);
    rep.setLabel(QStringLiteral("qrlabPayMeans_G"),
                 v.means.isEmpty() ? QString() : QStringLiteral("付款方式:") + v.means);
    return rep.layout();
}

}  // namespace pd::slips
