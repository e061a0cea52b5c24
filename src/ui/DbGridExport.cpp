// The .xlsx workbook of what the grid shows, and the member and item windows' export that opens it.
#include <xlsxwriter.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#include <algorithm>

#include "ui/DbGridImpl.h"
#include "ui/FieldText.h"
#include "ui/Interaction.h"

namespace pd::ui {

namespace {

// The number formats of the typed cells: the sheet shows what the grid shows ("￥1,234.50",
// "￥35.00", "2026-03-17") over the values themselves, so a SUM adds up the amounts.
struct CellFormats {
    lxw_format* money = nullptr;  // the edit format "￥,0.00;-￥,0.00"
    lxw_format* mask = nullptr;   // the mask "￥0.00"
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* time = nullptr;
};

// The workbook owns these formats and frees them in workbook_close, so they are made anew for each
// export and must not be used after it.
CellFormats makeCellFormats(lxw_workbook* workbook) {
    auto numberFormat = [workbook](const char* format) {
        lxw_format* f = workbook_add_format(workbook);
        format_set_num_format(f, format);
        return f;
    };
    // The values must stand in the order of the CellFormats fields. The quotes make the yuan sign
    // literal text in the format: 1234.5 shows as ￥1,234.50 under the first and ￥1234.50 under the
    // second.
    return {numberFormat(R"("￥"#,##0.00;-"￥"#,##0.00)"), numberFormat(R"("￥"0.00;-"￥"0.00)"),
            numberFormat("yyyy-mm-dd"), numberFormat("yyyy-mm-dd hh:mm:ss"), numberFormat("hh:mm")};
}

// A part that is not valid stays zero. With no date the library stores the bare fraction of a day,
// so 06:00 becomes 0.25; with no time a date falls on midnight.
lxw_datetime toLxw(const QDate& date, const QTime& time) {
    lxw_datetime t{};
    if (date.isValid()) {
        t.year = date.year();
        t.month = date.month();
        t.day = date.day();
    }
    if (time.isValid()) {
        t.hour = time.hour();
        t.min = time.minute();
        t.sec = time.second();
    }
    return t;
}

// One cell as what it is: amounts, quantities and other numbers as numbers, dates and times as
// dates and times, everything else (codes "0123", names, flags, remarks) as the text shown. A
// value that does not read as its column's kind is written as the text the grid shows.
void writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, ColumnKind kind,
               const QString& text, const QVariant& value, const CellFormats& formats) {
    switch (kind) {
    case ColumnKind::Mask:
    case ColumnKind::Money:
        if (const auto amount = moneyOf(value)) {
            // The amount itself, ten-thousandths and all: the format shows it to the fen.
            worksheet_write_number(sheet, row, col, amount->toDouble(),
                                   kind == ColumnKind::Money ? formats.money : formats.mask);
            return;
        }
        break;
    case ColumnKind::Number: {
        bool ok = false;
        // The C locale takes a dot as the decimal point whatever the system's settings: " 12.50 "
        // becomes 12.5, while "12 kg" fails and stays text.
        const double number = QLocale::c().toDouble(text.trimmed(), &ok);
        if (ok) {
            worksheet_write_number(sheet, row, col, number, nullptr);
            return;
        }
        break;
    }
    case ColumnKind::Date: {
        // The whole text has to match the pattern, so "2026-03-17 08:00" in a date column is not
        // cut down to its day but written as text.
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid()) {
            lxw_datetime t = toLxw(date, QTime());
            worksheet_write_datetime(sheet, row, col, &t, formats.date);
            return;
        }
        break;
    }
    case ColumnKind::DateTime: {
        const QDateTime moment =
            QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (moment.isValid()) {
            lxw_datetime t = toLxw(moment.date(), moment.time());
            worksheet_write_datetime(sheet, row, col, &t, formats.dateTime);
            return;
        }
        break;
    }
    case ColumnKind::Time: {
        const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
        if (time.isValid()) {
            lxw_datetime t = toLxw(QDate(), time);
            worksheet_write_datetime(sheet, row, col, &t, formats.time);
            return;
        }
        break;
    }
    default:
        break;
    }
    // Reached by the kinds with no case of their own and by each failed reading above, which
    // breaks out where a typed write returns.
    worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr);
}

}  // namespace

bool DbGrid::exportToXlsx(const QString& path, QString* error) const {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    try {
        // Maps sheet columns to grid columns: i is the column in the sheet, shown[i] the one in
        // the grid. With columns 0 to 3, where 1 is hidden and 2 is fixed, it ends as {2, 0, 3}.
        std::vector<int> shown;
        for (int c = 0; c < columnCount(); ++c)
            if (d->columns[c].visible) shown.push_back(c);
        // The fixed band's columns come first on screen, as in the file.
        std::stable_partition(shown.begin(), shown.end(), [this](int c) { return isFixedColumn(c); });

        // A folder that does not exist is told here rather than by the library on stderr.
        if (!QFileInfo(path).absoluteDir().exists())
            return fail(QStringLiteral("无法保存 %1: 文件夹不存在").arg(path));
        const QByteArray file = QFile::encodeName(path);
        // 20000 rows are still built in memory, 20001 are not. In constant memory mode the library
        // flushes a row once a later one is begun, so the code below has to write from top to
        // bottom and cannot return to an earlier row.
        const bool large = rowCount() > 20000;
        lxw_workbook_options options{};
        options.constant_memory = large ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* workbook = workbook_new_opt(file.constData(), &options);
        if (!workbook) return fail(QStringLiteral("无法创建文件 %1").arg(path));
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        lxw_format* bold = workbook_add_format(workbook);
        format_set_bold(bold);
        lxw_format* centred = workbook_add_format(workbook);
        format_set_bold(centred);
        format_set_align(centred, LXW_ALIGN_CENTER);
        if (!sheet) {
            workbook_close(workbook);
            return fail(QStringLiteral("无法创建工作表"));
        }
        for (int i = 0; i < int(shown.size()); ++i) {
            // Sheet widths count characters, taken here as 7 pixels each: 140 pixels give 20, and
            // 30 pixels are raised to the least width of 6.
            const int pixels = columnWidth(shown[i]);
            worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), std::max(6.0, pixels / 7.0), nullptr);
        }
        lxw_row_t out = 0;
        if (bandHeaderVisible()) {
            int i = 0;
            while (i < int(shown.size())) {
                // Neighbouring columns of the same band form one run, i to j: bands 0, 0, 1 give
                // the runs 0-1 and 2-2. A band outside the list gets an empty caption.
                const int band = d->columns[shown[i]].band;
                int j = i;
                while (j + 1 < int(shown.size()) && d->columns[shown[j + 1]].band == band) ++j;
                const QByteArray caption =
                    band >= 0 && band < int(d->bands.size()) ? d->bands[band].caption.toUtf8() : QByteArray();
                // The library refuses to merge a single cell, so a run of one is written plainly.
                // In a large export the caption goes into the run's first cell alone.
                if (j > i && !large)
                    worksheet_merge_range(sheet, out, lxw_col_t(i), out, lxw_col_t(j), caption.constData(), centred);
                else
                    worksheet_write_string(sheet, out, lxw_col_t(i), caption.constData(), centred);
                i = j + 1;
            }
            ++out;
        }
        for (int i = 0; i < int(shown.size()); ++i)
            worksheet_write_string(sheet, out, lxw_col_t(i), d->columns[shown[i]].caption.toUtf8().constData(), bold);
        ++out;
        const CellFormats formats = makeCellFormats(workbook);
        for (int r = 0; r < rowCount(); ++r, ++out) {
            for (int i = 0; i < int(shown.size()); ++i) {
                const int c = shown[i];
                const QString text = displayText(r, c);
                if (text.isEmpty()) continue;
                const int field = d->fieldIndexOf(c);
                // r counts shown rows, so queryRow turns it into the query's row first. A column
                // without a field passes an empty value along with its text.
                const QVariant value =
                    d->query && field >= 0 ? d->query->valueAt(queryRow(r), field) : QVariant();
                writeCell(sheet, out, lxw_col_t(i), d->columns[c].kind, text, value, formats);
            }
        }
        // The library puts the .xlsx together here, so a locked file or a full disk shows up in
        // this result. The workbook is freed even when closing fails and must not be touched
        // afterwards.
        const lxw_error result = workbook_close(workbook);
        if (result != LXW_NO_ERROR)
            return fail(QStringLiteral("无法保存 %1: %2").arg(path, QString::fromUtf8(lxw_strerror(result))));
        return true;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    } catch (...) {
        return fail(QStringLiteral("无法保存 %1").arg(path));
    }
}

QString notOpenedMessage(const QString& path) {
    return QStringLiteral("工作簿已保存到:\n%1\n本机没有能打开它的表格程序,请在装有表格程序的电脑上打开这个文件。")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// exportToXlsx reads the band captions and their visibility from the grid itself, so the caption
// for the file is set on the grid for the time of the export. The result tells whether the file
// was written, not whether it was opened.
bool exportWorkbookAndOpen(DbGrid& grid, const QString& path, const QString& firstBandCaption,
                           QWidget* parent) {
    const bool hadBandRow = grid.bandHeaderVisible();
    QString oldCaption;
    const bool hasBands = !grid.bands().empty();
    if (hasBands) {
        oldCaption = grid.bands().front().caption;
        grid.setBandCaption(0, firstBandCaption);
        grid.setBandHeaderVisible(true);
    }
    QString why;
    const bool written = grid.exportToXlsx(path, &why);
    // Undone before any message is shown, so the grid has its own caption and band row back by
    // then, whether or not the export succeeded.
    if (hasBands) {
        grid.setBandHeaderVisible(hadBandRow);
        grid.setBandCaption(0, oldCaption);
    }
    auto& ui = Interaction::instance();
    if (!written)
        ui.information(QStringLiteral("无法保存 ") + path + QStringLiteral(",请查文件是否被打开"),
                       parent);
    // Without a spreadsheet program the clerk still needs to know where the workbook lies.
    if (QFile::exists(path) && !ui.openUrl(QUrl::fromLocalFile(path)) && written)
        ui.information(notOpenedMessage(path), parent);
    return written;
}

}  // namespace pd::ui
