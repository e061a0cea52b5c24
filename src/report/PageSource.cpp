/*
 * Walks a PageSource by index until it returns nullopt, gathering the pages into one Document or
 * painting them into a PDF. Neither loop asks for a page count first, so a source may lay out each
 * page on demand. The PDF route also collects the characters it prints, which a last pass over the
 * written file needs.
 */
#include "report/PageSource.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSet>

#include "report/PdfText.h"

namespace pd::report {

int PageSource::pageCount() {
    while (advance()) {
    }
    return knownPageCount();
}

std::optional<Page> DocumentPages::page(int index) {
    if (index < 0 || index >= document_.pageCount()) return std::nullopt;
    return document_.pages.at(index);
}

Document collectPages(PageSource& pages) {
    Document document;
    document.name = pages.name();
    document.title = pages.title();
    document.pageSize = pages.pageSize();
    for (int i = 0;; ++i) {
        std::optional<Page> page = pages.page(i);
        if (!page) break;
        document.pages.append(std::move(*page));
    }
    return document;
}

QPageLayout pageLayoutOf(const PageSource& pages) {
    return pageLayoutOf(pages.pageSize(), pages.title());
}

bool exportPdf(PageSource& pages, const QString& path) {
    if (path.isEmpty()) return false;
    QSet<char16_t> printed;
    {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setTitle(pages.title());
        writer.setCreator(QStringLiteral("photodesk"));
        if (!writer.setPageLayout(pageLayoutOf(pages))) return false;

        QPainter painter;
        if (!painter.begin(&writer)) return false;
        // Dots per millimetre: 600 / 25.4 is about 23.6.
        const double scale = writer.resolution() / 25.4;
        for (int i = 0;; ++i) {
            const std::optional<Page> page = pages.page(i);
            if (!page) break;
            // The writer starts on its first page, so only later pages need newPage().
            if (i > 0 && !writer.newPage()) {
                painter.end();
                return false;
            }
            paint(*page, painter, scale);
            addPrintedCharacters(*page, printed);
        }
        if (!painter.end()) return false;
    }
    // The block above has destroyed painter and writer by now, so the PDF is finished before it is
    // reopened and changed in place.
    repairTextMapping(path, printed);
    return true;
}

QString exportPdfToReceiptFolder(PageSource& pages) {
    const QString path = receiptFolderFile(pages.name(), pages.title());
    if (path.isEmpty()) return QString();
    return exportPdf(pages, path) ? path : QString();
}

}  // namespace pd::report
