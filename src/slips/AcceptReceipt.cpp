/*
 * Builds the intake slip as a banded report and fills it for one job at a time. The report is laid
 * out once per paper width and kept; printing another job only replaces label texts, while the
 * item rows come from the query given at construction. layout() is the way through: it fetches the
 * report, stores the flag that the pickup hook reads, sets the labels and then lets the report
 * produce its pages. Labels are found by name, so a name used in layout() has to match an element
 * placed during the build.
 */
#include "slips/AcceptReceipt.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "data/DataModule.h"
#include "report/Report.h"
#include "slips/SlipLayout.h"

namespace pd::slips {

// Draws the picture in memory, so no image file is needed. A new QImage holds undefined pixels,
// hence the fill before painting.
QImage shopLogoPicture()
{
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(QColor(255, 204, 0));
    QPainter p(&image);
    p.setPen(QColor(200, 16, 46));
    QFont font(report::fontFamilies().value(0));
    // A pixel size keeps the characters in proportion to the 100-pixel height whatever the
    // screen's resolution.
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("冲印"));
    return image;
}

using report::Align;
using report::SystemField;

// Print hook that replaces only the exact text "0": "10", "0.00" and an empty text pass unchanged.
void QRDBText4Print(QString& text)
{
    if (text == QLatin1String("0")) text = QStringLiteral("X");
}

AcceptReceipt::AcceptReceipt(TDM& dm, Query* lines) : dm_(dm), lines_(lines) {}

// Defined here because destroying the held report needs the complete Report type.
AcceptReceipt::~AcceptReceipt() = default;

// Rebuilds when the configured width differs from the one last built for. A rebuild destroys the
// old report, so a reference from an earlier call must not be kept.
report::Report& AcceptReceipt::report()
{
    if (!report_ || builtFor_ != dm_.settings.receiptWidth) build(dm_.settings.receiptWidth);
    return *report_;
}

void AcceptReceipt::build(int paperWidth)
{
    const SlipPaper paper = SlipPaper::forWidth(paperWidth);
    builtFor_ = paperWidth;
    report_ = std::make_unique<report::Report>(QStringLiteral("qrepAccept"));
    report::Report& rep = *report_;
    rep.setTitle(QStringLiteral("收件单"));
    paper.applyTo(rep, 100);
    rep.setDataset(lines_);
    const double w = paper.content();
    const bool narrow = paper.narrow();

    report::Band& title = rep.titleBand();
    // Vertical positions chain downwards: top places the date row, when.next the customer row and
    // who.next the column heads. A row put in between has to pass its own end on.
    const double top = addSlipHead(title, paper,
                                   {QStringLiteral("qrImgKodak"), QString(),
                                    QStringLiteral("qrlabBatchCode"), QStringLiteral("qrBarcode"),
                                    QStringLiteral("qrlabReprint"), QStringLiteral("qrPages")});
    const PairRects when = pairRects(paper, top);
    whole(title.addSystem(QStringLiteral("qrAcceptDateTime"), when.left, SystemField::DateTime));
    whole(title.addLabel(QStringLiteral("qrlabGetTime"), when.right))
        .setAlign(Align::Right)
        .setCollapseWhenEmpty(narrow)
        .setOnPrint([this](QString& text) {
            // A job paid at intake is handed over at once: there is no pickup time to promise.
            if (collectNow_) text.clear();
        });
    const PairRects who = pairRects(paper, when.next);
    wrapping(title.addLabel(QStringLiteral("qrlabCustomerCode"), who.left))
        .setCollapseWhenEmpty(narrow);
    wrapping(title.addLabel(QStringLiteral("qrlabCustomerName"), who.right))
        .setCollapseWhenEmpty(narrow);
    // One set of columns serves the heads, the item rows and the continuation header, which keeps
    // them aligned.
    const ItemColumns columns = itemColumns(paper);
    const QList<ColumnHead> heads = itemHeads(columns);
    title.setHeight(who.next + addColumnHeads(title, paper, who.next, heads, "QRShape1"));

    addItemRow(rep.detailBand(), columns,
               {"QRDBText1", "QRDBText2", "QRDBText3", "QRDBText4", "QRDBText5", "QRDBText6"},
               &QRDBText4Print);
    addContinuationHead(rep, paper, QStringLiteral("ph"), heads);

    report::Band& summary = rep.summaryBand();
    const double height = addTotals(
        summary, paper,
        {QStringLiteral("qrlabSumMoney"), QStringLiteral("qrlabBeforePay"),
         QStringLiteral("qrlabRequestMoney"),
         QStringLiteral("qrlabGetMoney"), QStringLiteral("qrlabChange"),
         QStringLiteral("qrlabOperation"), QStringLiteral("qrlabPayMeans")});
    // The staff names travel with the slip but are not printed: they lie below the band.
    const QList<QRectF> staff = spread({1, 1, 1, 1}, 0, w, height + 2);
    // These stay unprinted only while the band has a fixed height above them; with height 0 it
    // would grow to its lowest element.
    summary.addLabel(QStringLiteral("qrlabCJ_"), staff[0]);
    summary.addLabel(QStringLiteral("qrlabJF_"), staff[1]);
    summary.addLabel(QStringLiteral("qrlabDN_"), staff[2]);
    summary.addLabel(QStringLiteral("qrlabSY_"), staff[3]);
}

report::Document AcceptReceipt::layout(const AcceptReceiptValues& v)
{
    report::Report& rep = report();
    // Must be set before rep.layout(), since the pickup hook reads it during printing.
    collectNow_ = v.collectNow;
    const QString number = QStringLiteral("NO.") + v.batchCode;
    const QString code = v.customerCode.isEmpty() ? QString() : QStringLiteral("会员卡号:") + v.customerCode;
    const QString name = v.customerName.isEmpty() ? QString() : QStringLiteral("姓名:") + v.customerName;
    rep.setPrintMoment(v.printedAt);
    rep.setLabel(QStringLiteral("qrlabShopName"), dm_.shop.name);
    rep.setLabel(QStringLiteral("qrlabShopAddress"), dm_.shop.address);
    rep.setLabel(QStringLiteral("qrlabShopTelephone"), dm_.shop.telephone);
    setHeadLabels(rep, SlipPaper::forWidth(builtFor_), QString(),
                  {number, v.batchCode, v.reprintMark, code, name});
    rep.setLabel(QStringLiteral("qrlabGetTime"), QStringLiteral("取件:") + v.pickupTime);
    rep.setLabel(QStringLiteral("qrlabSumMoney"), QStringLiteral("合计:") + masked(v.total));
    // Amounts that do not apply are set to empty, not skipped: the report is reused and would
    // otherwise show the previous job's text.
    rep.setLabel(QStringLiteral("qrlabBeforePay"),
                 v.beforePay.isZero() ? QString() : QStringLiteral("预付:") + masked(v.beforePay));
    rep.setLabel(QStringLiteral("qrlabRequestMoney"),
                 v.due ? QStringLiteral("应收:") + masked(v.due) : QString());
    rep.setLabel(QStringLiteral("qrlabGetMoney"),
                 v.collectNow ? QStringLiteral("收银:") + masked(v.cash) : QString());
    rep.setLabel(QStringLiteral("qrlabChange"),
                 v.collectNow ? QStringLiteral("找零:") + masked(v.change) : QString());
    rep.setLabel(QStringLiteral("qrlabOperation"), QStringLiteral("开票:") + v.operatorName);
    rep.setLabel(QStringLiteral("qrlabPayMeans"),
                 v.means.isEmpty() ? QString() : QStringLiteral("付款方式:") + v.means);
    rep.setLabel(QStringLiteral("qrlabCJ_"), v.cjName);
    rep.setLabel(QStringLiteral("qrlabJF_"), v.jfName);
    rep.setLabel(QStringLiteral("qrlabDN_"), v.dnName);
    rep.setLabel(QStringLiteral("qrlabSY_"), v.syName);
    return rep.layout();
}

}  // namespace pd::slips
