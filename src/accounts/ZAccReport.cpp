/*
 * Builds the business report's layout once, in the constructor, and afterwards only changes label
 * texts and reads rows. The list of jobs drives the detail band and is borrowed from the caller,
 * while the report owns the query that feeds the lines under each job. As each job is about to
 * print, a hook on the detail band reruns that query for the row the list stands on. Labels are
 * found again by name, so the names given in the layout and those used by the setters must match.
 * Totals and means text are copied in by the caller before it asks for the pages; the shop's name
 * is filled in at that moment.
 */
#include "accounts/ZAccReport.h"

#include "data/DataModule.h"
#include "report/PageSource.h"
#include "report/Report.h"

namespace pd::accounts {

using report::Align;

namespace {

const QString kMoneyMask = QStringLiteral("￥0.00");

// The four copied totals across the 190 mm between the margins, at height y.
void addTotals(report::Band& band, double y, const QString& suffix) {
    // The four boxes are 50 + 50 + 50 + 40 = 190 mm wide and so fill the line. setTotals builds
    // the same names from the same suffix, so a label renamed here has to be renamed there too.
    band.addLabel(QStringLiteral("qrlabSumMoney") + suffix, {0, y, 50, 5}).setFont(9, true);
    band.addLabel(QStringLiteral("qrlabPay") + suffix, {50, y, 50, 5}).setFont(9, true);
    band.addLabel(QStringLiteral("qrlabArrearage") + suffix, {100, y, 50, 5}).setFont(9, true);
    band.addLabel(QStringLiteral("qrlabNum") + suffix, {150, y, 40, 5})
        .setFont(9, true)
        .setAlign(Align::Right);
}

}  // namespace

ZAccReport::ZAccReport(TDM& dm, Query* jobs)
    : dm_(dm),
      jobs_(jobs),
      lines_(dm.DSDB, QStringLiteral("qrepZACCLines")),
      report_(std::make_unique<report::Report>(QStringLiteral("qrepZACC"))) {
    // Only prepared here: the batch code is bound and the query opened in refillLines, once for
    // each job.
    lines_.setSql(QStringLiteral("Select * From BusinessSecBAK Where bBatchCode=:_bBatchCode"));

    report::Report& rep = *report_;
    rep.setTitle(QStringLiteral("营业情况报表"));
    rep.setA4();
    rep.setMarginsMm(10);
    rep.setDataset(jobs_);
    rep.setSubDetailDataset(&lines_);

    report::Band& title = rep.titleBand();
    title.addText(QStringLiteral("QRLabel1"), {0, 0, 190, 10}, QStringLiteral("营业情况报表"))
        .setFont(16, true)
        .setAlign(Align::Center);
    title
        .addSystem(QStringLiteral("QRSysData1"), {150, 2, 40, 5}, report::SystemField::PageNumber,
                   QStringLiteral("Page:"))
        .setFont(8)
        .setAlign(Align::Right);
    title.addLabel(QStringLiteral("qrlabShopName"), {0, 11, 120, 6}).setFont(11, true);
    title.addSystem(QStringLiteral("QRSysData2"), {120, 11, 70, 6}, report::SystemField::DateTime)
        .setFont(8)
        .setAlign(Align::Right);
    // The empty suffix gives the title's copy the plain names. The boxes end at 18 + 5 = 23 mm,
    // just above the rule at 24.5.
    addTotals(title, 18, QString());
    title.addLine(QStringLiteral("QRShape1"), 0, 24.5, 190);
    title.setHeight(26);

    report::Band& detail = rep.detailBand();
    // Returns the element so that a call can override the defaults, as the batch code does with
    // bold and the money columns with alignment and mask.
    auto field = [&detail](const char* name, const char* column, double x,
                           double width) -> report::Element& {
        return detail
            .addField(QString::fromLatin1(name), {x, 0.5, width, 5}, QString::fromLatin1(column))
            .setFont(8);
    };
    // Room for a six-digit running number before the serial number.
    detail
        .addSystem(QStringLiteral("QRSysData3"), {0, 0.5, 11, 5}, report::SystemField::DetailNumber)
        .setFont(8)
        .setAlign(Align::Right);
    field("QRDBText1", "bBatchCode", 13, 23).setFont(8, true);
    field("QRDBText2", "cCode", 36, 18);
    field("QRDBText3", "cName", 54, 26);
    field("QRDBText4", "bAcceptDate", 80, 20);
    field("QRDBText5", "bAcceptTime", 100, 10);
    field("QRDBText6", "bGetTime", 110, 18);
    // The two money columns start at 128 and 150 mm with a width of 22, exactly like bPrice and
    // bMoney in the lines below, so the amounts stand under one another. Move both pairs together.
    field("QRDBText7", "bSumMoney", 128, 22).setAlign(Align::Right).setMask(kMoneyMask);
    field("QRDBText8", "bPay", 150, 22).setAlign(Align::Right).setMask(kMoneyMask);
    field("QRDBText9", "oCode", 176, 14);
    detail.addLine(QStringLiteral("QRShape2"), 0, 6, 190);
    detail.setHeight(6.5);
    // The lines must be reloaded before the sub-detail band is laid out for this job. The hook
    // keeps a pointer to this object, which is why the class must not be copied.
    detail.setBeforePrint([this] { refillLines(); });

    report::Band& lines = rep.subDetailBand();
    auto line = [&lines](const char* name, const char* column, double x,
                         double width) -> report::Element& {
        return lines
            .addField(QString::fromLatin1(name), {x, 0, width, 4.5}, QString::fromLatin1(column))
            .setFont(8);
    };
    line("QRDBText10", "sCode", 14, 20);
    line("QRDBText11", "sName", 34, 56);
    line("QRDBText12", "bNumber", 90, 14).setAlign(Align::Right);
    line("QRDBText13", "sUnit", 108, 16);
    line("QRDBText14", "bPrice", 128, 22).setAlign(Align::Right).setMask(kMoneyMask);
    line("QRDBText15", "bMoney", 150, 22).setAlign(Align::Right).setMask(kMoneyMask);
    lines.setHeight(4.5);

    report::Band& summary = rep.summaryBand();
    addTotals(summary, 1.5, QStringLiteral("_"));
    summary.addLabel(QStringLiteral("qrlabByMeans_"), {0, 7, 190, 5}).setFont(9);
    summary.addLine(QStringLiteral("QRShape3"), 0, 12.5, 190);
    summary.setHeight(13);
}

// Defined here, where report::Report is a complete type; the header only declares it, and
// unique_ptr could not delete it there.
ZAccReport::~ZAccReport() = default;

void ZAccReport::setTotals(const QString& num, const QString& sumMoney, const QString& pay,
                           const QString& arrearage) {
    // Each text goes to both copies: the title's label and the summary's, whose name ends in an
    // underscore.
    for (const QString& suffix : {QString(), QStringLiteral("_")}) {
        report_->setLabel(QStringLiteral("qrlabNum") + suffix, num);
        report_->setLabel(QStringLiteral("qrlabSumMoney") + suffix, sumMoney);
        report_->setLabel(QStringLiteral("qrlabPay") + suffix, pay);
        report_->setLabel(QStringLiteral("qrlabArrearage") + suffix, arrearage);
    }
}

void ZAccReport::setMeansText(const QString& text) {
    report_->setLabel(QStringLiteral("qrlabByMeans_"), text);
}

std::unique_ptr<report::PageSource> ZAccReport::pages() {
    report_->setLabel(QStringLiteral("qrlabShopName"), dm_.shop.name);
    return report_->pages();
}

void ZAccReport::refillLines() {
    // Closed before the check, so that without a current job the query stays closed and the
    // previous job's lines are not left under the wrong heading.
    lines_.close();
    if (!jobs_ || !jobs_->isOpen() || jobs_->currentRow() < 0) return;
    lines_.bindText(QStringLiteral("_bBatchCode"), jobs_->text(QStringLiteral("bBatchCode")));
    lines_.open();
}

}  // namespace pd::accounts
