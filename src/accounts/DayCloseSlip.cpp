#include "accounts/DayCloseSlip.h"

#include <vector>

#include "intake/AcceptReceipt.h"
#include "report/Report.h"

namespace pd::accounts {

using report::Align;

QString differenceWord(Money difference) {
    if (difference > Money()) return QStringLiteral("长款");
    if (difference < Money()) return QStringLiteral("短款");
    return QString();
}

namespace {

constexpr double kWidth = 92;  // 100 mm paper, 4 mm margins, as the intake and pickup slips

QString records(const DayFigure& f) { return QStringLiteral("%1笔").arg(f.records); }

}  // namespace

report::Document dayCloseSlip(const DayCloseSlipValues& v) {
    report::Report rep(QStringLiteral("qrepDayClose"));
    rep.setTitle(QStringLiteral("日结对账单"));
    rep.setMarginsMm(4);

    report::Band& title = rep.titleBand();
    title.addPicture(QStringLiteral("qrImgKodak"), {0, 0, 16, 10}, intake::shopLogoPicture());
    title.addText(QStringLiteral("qrlabShopName"), {18, 1, 74, 8}, v.shopName).setFont(13, true);
    title.addText(QStringLiteral("qrlabCaption"), {0, 11, kWidth, 7}, QStringLiteral("日结对账单"))
        .setFont(13, true)
        .setAlign(Align::Center);
    title
        .addText(QStringLiteral("qrlabDay"), {0, 19, 46, 5},
                 QStringLiteral("日期:") + v.day.toString(QStringLiteral("yyyy-MM-dd")))
        .setFont(9, true);
    title
        .addText(QStringLiteral("qrlabOperator"), {46, 19, 46, 5},
                 QStringLiteral("营业员:") + v.operatorText)
        .setFont(9)
        .setAlign(Align::Right);
    title
        .addSystem(QStringLiteral("qrPrintDateTime"), {0, 24, 60, 5}, report::SystemField::DateTime,
                   QStringLiteral("打印:"))
        .setFont(8);
    title.addLine(QStringLiteral("QRShape1"), 0, 29.5, kWidth);
    title.setHeight(30);

    // The summary: one line per figure, then the cash, then what is shown but not cash.
    report::Band& summary = rep.summaryBand();
    double y = 1;
    auto line = [&](const QString& name, const QString& caption, const QString& count,
                    const QString& amount, bool bold = false) {
        summary.addText(name, {0, y, 50, 5}, caption).setFont(9, bold);
        if (!count.isEmpty())
            summary.addText(name + QStringLiteral("Count"), {50, y, 14, 5}, count)
                .setFont(9)
                .setAlign(Align::Right);
        summary.addText(name + QStringLiteral("Money"), {64, y, 28, 5}, amount)
            .setFont(9, bold)
            .setAlign(Align::Right);
        y += 5;
    };
    auto rule = [&](const QString& name) {
        summary.addLine(name, 0, y + 0.5, kWidth);
        y += 1.5;
    };
    const DayFigures& f = v.figures;
    struct Row {
        const char* name;
        const char* caption;
        const DayFigure& figure;
    };
    const std::vector<Row> taken{{"qrlabPrepayments", "收件预付:", f.prepayments},
                                 {"qrlabPaidAtIntake", "收件付款:", f.paidAtIntake},
                                 {"qrlabPickupsPaid", "取件付款:", f.pickupsPaid},
                                 {"qrlabRepayments", "还款:", f.repayments},
                                 {"qrlabMonthly", "月结收款:", f.monthly}};
    for (const Row& r : taken)
        line(QString::fromLatin1(r.name), QString::fromUtf8(r.caption), records(r.figure),
             r.figure.amount.toMask());
    // Records older than their kind occur only in an older shop's file.
    if (f.unclassified.records > 0)
        line(QStringLiteral("qrlabUnclassified"), QStringLiteral("其它收款:"),
             records(f.unclassified), f.unclassified.amount.toMask());
    rule(QStringLiteral("QRShape2"));
    line(QStringLiteral("qrlabCashTaken"), QStringLiteral("现金收入合计:"), QString(),
         f.cashTaken().toMask());
    line(QStringLiteral("qrlabRefunds"), QStringLiteral("退件退款:"), records(f.refunds),
         (-f.refunds.amount).toMask());
    line(QStringLiteral("qrlabExpected"), QStringLiteral("应有现金:"), QString(),
         f.expectedCash().toMask(), true);
    line(QStringLiteral("qrlabCounted"), QStringLiteral("实点现金:"), QString(),
         v.counted.toMask());
    const Money difference = v.counted - f.expectedCash();
    line(QStringLiteral("qrlabDifference"), QStringLiteral("差额:"), differenceWord(difference),
         difference.toMask(), true);
    rule(QStringLiteral("QRShape3"));
    summary
        .addText(QStringLiteral("qrlabNotCash"), {0, y, kWidth, 5},
                 QStringLiteral("以下不计入现金:"))
        .setFont(8);
    y += 5;
    line(QStringLiteral("qrlabCreditBooked"), QStringLiteral("月结客户记账:"),
         records(f.creditBooked), f.creditBooked.amount.toMask());
    line(QStringLiteral("qrlabLeftOwing"), QStringLiteral("欠款未收:"), records(f.leftOwing),
         f.leftOwing.amount.toMask());
    rule(QStringLiteral("QRShape4"));
    summary
        .addText(QStringLiteral("qrlabClosedBy"), {0, y, 46, 5},
                 QStringLiteral("结帐:") + v.closedBy)
        .setFont(8);
    summary
        .addText(QStringLiteral("qrlabClosedAt"), {46, y, 46, 5},
                 v.closedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
        .setFont(8)
        .setAlign(Align::Right);
    y += 5;
    summary.setHeight(y + 1);

    // As long as the slip needs: title and summary on one piece of paper.
    rep.setPageSizeMm(100, 8 + title.height() + summary.height());
    return rep.layout();
}

}  // namespace pd::accounts
