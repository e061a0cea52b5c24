#pragma once
// Pages handed out one at a time, as a preview, a printer or a PDF writer asks for them. A long
// report (the business report over a whole archive) is laid out page by page from the rows as
// they are asked for, so its first page shows at once and only a few pages are ever held; a
// receipt laid out whole is a Document, which DocumentPages hands out the same way.
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <optional>

#include "report/Document.h"

namespace pd::report {

class PageSource {
public:
    virtual ~PageSource() = default;

    virtual QString name() const = 0;
    virtual QString title() const = 0;
    virtual QSizeF pageSize() const = 0;  // mm, portrait

    // The number of pages once the end has been reached; -1 while it is not known yet.
    virtual int knownPageCount() const = 0;
    // Pages known to exist so far (at least 1: a report prints even when it has no rows).
    virtual int pagesFound() const = 0;
    // Lays out one more page towards the end; false once the end is known.
    virtual bool advance() = 0;
    // The page at `index` (0-based), laying out the pages before it as needed; nullopt past the
    // last page.
    virtual std::optional<Page> page(int index) = 0;

    // Lays out to the end (keeping nothing) and returns the number of pages.
    int pageCount();
};

// A Document laid out whole, handed out page by page.
class DocumentPages : public PageSource {
public:
    explicit DocumentPages(Document document) : document_(std::move(document)) {}

    QString name() const override { return document_.name; }
    QString title() const override { return document_.title; }
    QSizeF pageSize() const override { return document_.pageSize; }
    int knownPageCount() const override { return document_.pageCount(); }
    int pagesFound() const override { return document_.pageCount(); }
    bool advance() override { return false; }
    std::optional<Page> page(int index) override;

    const Document& document() const { return document_; }

private:
    Document document_;
};

// Every page in one Document (for tests and small reports; a long report should stay a source).
Document collectPages(PageSource& pages);

// Paper for a printer or PDF writer, as pageLayoutOf(Document).
QPageLayout pageLayoutOf(const PageSource& pages);

// Writes every page as a PDF, laying each out as it is written. False when the file cannot be
// written.
bool exportPdf(PageSource& pages, const QString& path);

// As exportPdfToReceiptFolder(Document).
QString exportPdfToReceiptFolder(PageSource& pages);

}  // namespace pd::report
