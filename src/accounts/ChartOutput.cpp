/*
 * Turns chart figures that are already worked out into two things to hand on: a workbook written
 * with libxlsxwriter and a one-page landscape report. Neither reads the database; the view inside
 * the figures picks the captions and the cell formats. The workbook writer answers with a text,
 * empty on success, while the page is built as a report and returned laid out, with the chart
 * drawn as a picture.
 */
#include "accounts/ChartOutput.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "report/Report.h"

namespace pd::accounts {

namespace {

// What the first column holds for the view.
const char* firstCaption(ChartView view) {
    switch (view) {
        case ChartView::DailyTakings:
        case ChartView::DailyJobs: return "日期";
        case ChartView::MonthlyTakings: return "月份";
        case ChartView::OperatorTakings: return "营业员";
        case ChartView::SalesByKind: return "业务类别";
    }
    return "";
}

// The takings views share the default branch, so a view added to the enum is captioned as takings
// in yuan until it gets a case here.
const char* amountCaption(ChartView view) {
    switch (view) {
        case ChartView::DailyJobs: return "收件数";
        case ChartView::SalesByKind: return "销售额(元)";
        default: return "收入(元)";
    }
}

}  // namespace

QString writeChartWorkbook(const ChartFigures& f, const QString& path) {
    // A folder that does not exist is told here rather than by the library on stderr.
    if (!QFileInfo(path).absoluteDir().exists())
        return QStringLiteral("无法保存 %1: 文件夹不存在").arg(path);
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook) return QStringLiteral("无法创建文件 %1").arg(path);
    // The library takes UTF-8 and refuses a sheet name that breaks Excel's rules, such as one over
    // 31 characters; a view title has to keep within them or the sheet comes back null.
    const QByteArray sheetName = viewTitle(f.view).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());
    if (!sheet) {
        // Closing is also what frees the workbook, so this early return needs it too.
        workbook_close(workbook);
        return QStringLiteral("无法创建工作表");
    }
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* day = workbook_add_format(workbook);
    // A month's cell still holds a full date: March 2026 is stored as 2026-03-01 and shown as
    // 2026-03.
    format_set_num_format(day, f.view == ChartView::MonthlyTakings ? "yyyy-mm" : "yyyy-mm-dd");
    lxw_format* amount = workbook_add_format(workbook);
    format_set_num_format(amount, f.countsJobs() ? "0" : "#,##0.00");
    worksheet_set_column(sheet, 0, 0, 14, nullptr);
    worksheet_set_column(sheet, 1, 1, 14, nullptr);

    worksheet_write_string(sheet, 0, 0, firstCaption(f.view), bold);
    worksheet_write_string(sheet, 0, 1, amountCaption(f.view), bold);
    lxw_row_t row = 1;
    for (const ChartBar& bar : f.bars) {
        // Operator and kind bars carry a null date, so their caption is written as text instead.
        if (bar.date.isValid()) {
            lxw_datetime when{bar.date.year(), bar.date.month(), bar.date.day(), 0, 0, 0};
            worksheet_write_datetime(sheet, row, 0, &when, day);
        } else {
            worksheet_write_string(sheet, row, 0, bar.caption.toUtf8().constData(), nullptr);
        }
        // The amount as counted, to the fen: a fen amount survives the spreadsheet's binary
        // numbers as the two decimals it shows.
        worksheet_write_number(sheet, row, 1,
                               f.countsJobs() ? double(bar.count)
                                              : bar.amount.roundedToFen().toDouble(),
                               amount);
        ++row;
    }
    // The file is put on disk only at this point, so a locked file or a full disk shows up here.
    // The workbook is freed whatever the result, and no sheet or format pointer may be used
    // afterwards.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR)
        return QStringLiteral("无法保存 %1: %2").arg(path, QString::fromUtf8(lxw_strerror(result)));
    return QString();
}

report::Document chartPage(const ChartFigures& f, ChartShape shape, const QString& shopName,
                           const QDateTime& printedAt) {
    report::Report rep(QStringLiteral("qrepBusinessChart"));
    rep.setTitle(QStringLiteral("经营图表"));
    rep.setPageSizeMm(297, 210);  // A4 turned sideways
    rep.setMarginsMm(12);
    rep.setPrintMoment(printedAt);
    // Read after page size and margins are set, because the width follows from them.
    const double w = rep.contentWidth();
    report::Band& title = rep.titleBand();
    title.addText(QStringLiteral("qrlabShopName"), {0, 0, w, 8}, shopName)
        .setFont(14, true)
        .setAlign(report::Align::Center);
    title.addText(QStringLiteral("qrlabCaption"), {0, 8, w, 7},
                  QStringLiteral("经营图表 — ") + viewTitle(f.view))
        .setFont(12, true)
        .setAlign(report::Align::Center);
    title.addSystem(QStringLiteral("qrPrintDateTime"), {0, 15, w, 5},
                    report::SystemField::DateTime, QStringLiteral("打印时间:"))
        .setFont(9)
        .setAlign(report::Align::Right);
    title.addLine(QStringLiteral("QRShape1"), 0, 20.5, w);
    // The chart as on the screen, drawn at a size that reads on paper and sharp at print
    // resolution (about 200 dots an inch).
    const QRectF area(0, 22, w, 210 - 2 * 12 - 22 - 1);
    // The picture keeps the proportions of its area. With a width of 273 mm the area is 163 mm
    // high, giving 1200 x 716; the scale is then 273 / 25.4 * 200 / 1200, about 1.79.
    const QSize size(1200, int(1200 * area.height() / area.width()));
    const double scale = (area.width() / 25.4 * 200) / size.width();
    title.addPicture(QStringLiteral("qrImgChart"), area, chartPicture(f, shape, size, scale));
    // The band ends at 185 mm, 1 mm less than the 186 mm between the margins, so that it stays on
    // one page.
    title.setHeight(area.bottom());
    return rep.layout();
}

}  // namespace pd::accounts
