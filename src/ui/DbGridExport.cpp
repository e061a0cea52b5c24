// The .xlsx workbook of what the grid shows, and the member and item windows' export that opens it.
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

#include "ui/DbGridImpl.h"
#include "ui/Interaction.h"

namespace pd::ui {

// Writes the grid's visible columns and rows to a workbook as text, and wraps that writer for
// callers that want the result opened. exportToXlsx picks the columns first, then writes an
// optional band row, the caption row and one line for each grid row. A failure, exceptions
// included, comes back as false with the reason in error. exportWorkbookAndOpen changes the first
// band's caption and the band row on the live grid, because the export reads both from there, and
// puts them back before it shows any message.
bool DbGrid::exportToXlsx(const QString& path, QString* error) const {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    try {
        std::vector<int> shown;
        for (int c = 0; c < columnCount(); ++c)
            if (d->columns[c].visible) shown.push_back(c);
        // The fixed band's columns come first on screen, as in the file.
        std::stable_partition(shown.begin(), shown.end(), [this](int c) { return isFixedColumn(c); });

        // A folder that does not exist is told here rather than by the library on stderr.
        if (!QFileInfo(path).absoluteDir().exists())
            return fail(QStringLiteral("无法保存 %1: 文件夹不存在").arg(path));
        const QByteArray file = QFile::encodeName(path);
        // Above 20,000 rows the library's constant memory mode is used: it flushes each row when
        // the next one begins, so cells must be written in row order, as they are below.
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
            const int pixels = columnWidth(shown[i]);
            // Pixels become character widths at about 7 pixels each: 140 gives 20, while 35 gives
            // 5 and is raised to 6.
            worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), std::max(6.0, pixels / 7.0), nullptr);
        }
        lxw_row_t out = 0;
        if (bandHeaderVisible()) {
            int i = 0;
            while (i < int(shown.size())) {
                const int band = d->columns[shown[i]].band;
                // i to j is a run of neighbouring shown columns in one band. Bands 0, 0, 1 give
                // the run 0-1, then 2 alone. Hidden columns are not in shown, so they never split
                // a run.
                int j = i;
                while (j + 1 < int(shown.size()) && d->columns[shown[j + 1]].band == band) ++j;
                const QByteArray caption =
                    band >= 0 && band < int(d->bands.size()) ? d->bands[band].caption.toUtf8() : QByteArray();
                // A merge needs at least two cells, so a lone column gets a plain cell; so does
                // the first column of each run in a large export.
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
        // out is the sheet row and r the grid row: with both header rows present, r = 0 lands on
        // out = 2.
        for (int r = 0; r < rowCount(); ++r, ++out) {
            for (int i = 0; i < int(shown.size()); ++i) {
                const QString text = displayText(r, shown[i]);
                if (text.isEmpty()) continue;
                worksheet_write_string(sheet, out, lxw_col_t(i), text.toUtf8().constData(), nullptr);
            }
        }
        // Closing writes the file and frees the workbook, so errors with the target file surface
        // here and workbook, sheet and formats are dead afterwards.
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
    if (hasBands) {
        grid.setBandHeaderVisible(hadBandRow);
        grid.setBandCaption(0, oldCaption);
    }
    if (!written)
        Interaction::instance().information(
            QStringLiteral("无法保存 ") + path + QStringLiteral(",请查文件是否被打开"), parent);
    if (QFile::exists(path)) Interaction::instance().openUrl(QUrl::fromLocalFile(path));
    return written;
}

}  // namespace pd::ui
