#include "accounts/DayCloseSlip.h"

#include <vector>

#include "data/DateText.h"
#include "report/Report.h"
#include "slips/AcceptReceipt.h"
#include "slips/SlipLayout.h"

namespace pd::accounts {

using slips::kBodyType;
using slips::kLine;
using slips::kTotalLine;
using slips::kTotalType;
using slips::whole;
using slips::wrapping;
using report::Align;

// Takes counted less expected: 505.00 against 500.00 is a surplus, 495.00 a shortage. When the two
// agree the string is empty, and the slip then prints no word beside the amount.
QString differenceWord(Money difference) {
    if (difference > Money()) return QStringLiteral("长款");
    if (difference < Money()) return QStringLiteral("短款");
    return QString();
}

std::vector<OtherMeansLine> otherMeansLines(const DayFigures& figures) {
    std::vector<OtherMeansLine> lines;
    for (const auto& [means, figure] : figures.otherMeans) {
        lines.push_back({means + QStringLiteral(":"), figure.taken.records, figure.taken.amount});
        if (figure.refunded.records > 0)
            lines.push_back({means + QStringLiteral("退款:"), figure.refunded.records,
                             -figure.refunded.amount});
    }
    return lines;
}

namespace {

QString records(const DayFigure& f) { return QStringLiteral("%1笔").arg(f.records); }

}  // namespace

report::Document dayCloseSlip(const DayCloseSlipValues& v) {
    const slips::SlipPaper paper = slips::SlipPaper::forWidth(v.paperWidth);
    const double w = paper.content();
    const bool narrow = paper.narrow();
    report::Report rep(QStringLiteral("qrepDayClose"));
    rep.setTitle(QStringLiteral("日结对账单"));

    // The top as on the other slips: the logo and the shop's name, then what the slip is.
    report::Band& title = rep.titleBand();
    const QRectF logo = narrow ? QRectF(0, 0, 10, 6.25) : QRectF(0, 0, 16, 10);
    title.addPicture(QStringLiteral("qrImgKodak"), logo, slips::shopLogoPicture());
    wrapping(title.addText(QStringLiteral("qrlabShopName"),
                           {logo.right() + 2, narrow ? 0.0 : 1.0, w - logo.right() - 2,
                            narrow ? 6.25 : 8.0},
                           v.shopName),
             narrow ? 11 : 13, true);
    double y = logo.bottom() + 1;
    whole(title.addText(QStringLiteral("qrlabCaption"), {0, y, w, 7}, QStringLiteral("日结对账单")),
          narrow ? 12 : 13, true)
        .setAlign(Align::Center);
    y += 7.5;
    const slips::PairRects day = slips::pairRects(paper, y);
    whole(title.addText(QStringLiteral("qrlabDay"), day.left,
                        QStringLiteral("日期:") + pd::dateText(v.day)),
          kBodyType, true);
    wrapping(title.addText(QStringLiteral("qrlabOperator"), day.right,
                           QStringLiteral("营业员:") + v.operatorText))
        .setAlign(narrow ? Align::Left : Align::Right);
    y = day.next;
    whole(title.addSystem(QStringLiteral("qrPrintDateTime"), {0, y, w, kLine},
                          report::SystemField::DateTime, QStringLiteral("打印:")));
    y += kLine + 0.5;
    title.addLine(QStringLiteral("QRShape1"), 0, y, w);
    title.setHeight(y + 0.5);

    // The summary: the figures (caption, records, amount), the cash, then what is shown but is
    // no cash. On a 100 mm sheet the figures stand two to a line, a little closer than on a
    // roll, so the slip keeps to its 100 x 100 mm sheet with the means other than cash too; on a
    // roll each has a line of its own, the roll as long as the slip.
    report::Band& summary = rep.summaryBand();
    const bool sheet = !paper.roll();
    const double closer = sheet ? 0.5 : 0;
    y = 1;
    auto figureAt = [&](const QString& name, const QString& caption, const QString& count,
                        const QString& amount, double x, double width, bool bold) {
        const double type = bold ? kTotalType : kBodyType;
        const double height = (bold ? kTotalLine : kLine) - closer;
        const double captionWidth = width * 0.48;
        const double countWidth = width * 0.16;
        whole(summary.addText(name, {x, y, captionWidth, height}, caption), type, bold);
        if (!count.isEmpty())
            whole(summary.addText(name + QStringLiteral("Count"),
                                  {x + captionWidth, y, countWidth, height}, count),
                  type)
                .setAlign(Align::Right);
        whole(summary.addText(name + QStringLiteral("Money"),
                              {x + captionWidth + countWidth, y, width - captionWidth - countWidth,
                               height},
                              amount),
              type, bold)
            .setAlign(Align::Right);
        return height;
    };
    auto line = [&](const QString& name, const QString& caption, const QString& count,
                    const QString& amount, bool bold = false) {
        y += figureAt(name, caption, count, amount, 0, w, bold);
    };
    struct Figure {
        QString name, caption, count, amount;
    };
    // Two to a line on sheets, the first on the left.
    auto figures = [&](const std::vector<Figure>& list) {
        constexpr double gap = 4;  // the two figures of a line kept well apart
        const double half = (w - gap) / 2;
        for (size_t i = 0; i < list.size(); ++i) {
            const Figure& f = list[i];
            if (!sheet) {
                line(f.name, f.caption, f.count, f.amount);
                continue;
            }
            const bool right = i % 2 == 1;
            const double height = figureAt(f.name, f.caption, f.count, f.amount,
                                           right ? w - half : 0, half, false);
            if (right || i + 1 == list.size()) y += height;
        }
    };
    auto rule = [&](const QString& name) {
        summary.addLine(name, 0, y + 0.5, w);
        y += 1.5;
    };
    auto of = [](const char* name, const char* caption, const DayFigure& figure) {
        return Figure{QString::fromLatin1(name), QString::fromUtf8(caption), records(figure),
                      figure.amount.toMask()};
    };
    const DayFigures& f = v.figures;
    std::vector<Figure> taken{of("qrlabPrepayments", "收件预付:", f.prepayments),
                              of("qrlabPaidAtIntake", "收件付款:", f.paidAtIntake),
                              of("qrlabPickupsPaid", "取件付款:", f.pickupsPaid),
                              of("qrlabRepayments", "还款:", f.repayments),
                              of("qrlabMonthly", "月结收款:", f.monthly)};
    // Records older than their kind occur only in an older shop's file.
    if (f.unclassified.records > 0) taken.push_back(of("qrlabUnclassified", "其它收款:", f.unclassified));
    figures(taken);
    rule(QStringLiteral("QRShape2"));
    figures({{QStringLiteral("qrlabCashTaken"), QStringLiteral("收入合计:"), QString(),
              f.cashTaken().toMask()},
             {QStringLiteral("qrlabRefunds"), QStringLiteral("退件退款:"), records(f.refunds),
              (-f.refunds.amount).toMask()}});
    // The money of the other means is not in the drawer: each is listed, for the providers'
    // statements, and taken off together.
    const std::vector<OtherMeansLine> means = otherMeansLines(f);
    if (!means.empty()) {
        std::vector<Figure> list;
        for (size_t i = 0; i < means.size(); ++i)
            list.push_back({QStringLiteral("qrlabMeans%1").arg(i + 1), means[i].caption,
                            QStringLiteral("%1笔").arg(means[i].records),
                            means[i].amount.toMask()});
        figures(list);
    }
    const double half = (w - 4) / 2;
    if (!means.empty() && sheet) {
        // What the other means took off, beside the cash that is left.
        figureAt(QStringLiteral("qrlabOtherMeans"), QStringLiteral("非现金合计:"), QString(),
                 (-f.otherMeansNet()).toMask(), 0, half, false);
        y += figureAt(QStringLiteral("qrlabExpected"), QStringLiteral("应有现金:"), QString(),
                      f.expectedCash().toMask(), w - half, half, true);
    } else {
        if (!means.empty())
            line(QStringLiteral("qrlabOtherMeans"), QStringLiteral("非现金合计:"), QString(),
                 (-f.otherMeansNet()).toMask());
        line(QStringLiteral("qrlabExpected"), QStringLiteral("应有现金:"), QString(),
             f.expectedCash().toMask(), true);
    }
    const Money difference = v.counted - f.expectedCash();
    if (sheet) {
        // The count and the difference side by side.
        figureAt(QStringLiteral("qrlabCounted"), QStringLiteral("实点现金:"), QString(),
                 v.counted.toMask(), 0, half, false);
        y += figureAt(QStringLiteral("qrlabDifference"), QStringLiteral("差额:"),
                      differenceWord(difference), difference.toMask(), w - half, half, true);
    } else {
        line(QStringLiteral("qrlabCounted"), QStringLiteral("实点现金:"), QString(),
             v.counted.toMask());
        line(QStringLiteral("qrlabDifference"), QStringLiteral("差额:"), differenceWord(difference),
             difference.toMask(), true);
    }
    rule(QStringLiteral("QRShape3"));
    whole(summary.addText(QStringLiteral("qrlabNotCash"), {0, y, w, kLine},
                          QStringLiteral("以下不计入现金:")));
    y += kLine;
    figures({of("qrlabCreditBooked", "月结客户记账:", f.creditBooked),
             of("qrlabLeftOwing", "欠款未收:", f.leftOwing)});
    rule(QStringLiteral("QRShape4"));
    const slips::PairRects closed = slips::pairRects(paper, y);
    whole(summary.addText(QStringLiteral("qrlabClosedBy"), closed.left,
                          QStringLiteral("结帐:") + v.closedBy));
    whole(summary.addText(QStringLiteral("qrlabClosedAt"), closed.right,
                          v.closedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))))
        .setAlign(narrow ? Align::Left : Align::Right);
    summary.setHeight(closed.next + 1);

    // The desk's 100 x 100 mm sheet (the slip is laid out to fit it); a roll as long as it is.
    paper.applyTo(rep, 100);
    return rep.layout();
}

}  // namespace pd::accounts
