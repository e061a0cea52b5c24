#pragma once
// The print preview of a laid-out report: the pages one at a time with navigation, zoom, printing
// and saving as PDF. The receipts wait in it until the operator closes it. A long report comes as
// a page source: its pages are laid out as the operator turns to them, and while the number of
// pages is not known yet it is counted a little at a time while the operator looks.
#include <QDialog>
#include <memory>

#include "report/Document.h"
#include "report/PageSource.h"

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QTimer;

namespace pd::ui {

// Prints pages fromPage..toPage (1-based, inclusive; 0 for "all") on an already set-up printer,
// as often as the printer's copy count asks. False when the printer refuses.
bool printDocument(pd::report::PageSource& pages, QPrinter& printer, int fromPage = 0,
                   int toPage = 0);
bool printDocument(const pd::report::Document& document, QPrinter& printer, int fromPage = 0,
                   int toPage = 0);

// Shows the document in the modal preview window and returns when the operator closes it.
// When the environment variable PHOTODESK_RECEIPT_PDF_DIR names a folder, each previewed
// document is also written there as a PDF (the shop's archive of printed receipts).
void showReportPreview(const pd::report::Document& document, QWidget* parent = nullptr);
void showReportPreview(pd::report::PageSource& pages, QWidget* parent = nullptr);

class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreviewDialog(const pd::report::Document& document, QWidget* parent = nullptr);
    // The source must outlive the dialog.
    explicit ReportPreviewDialog(pd::report::PageSource& pages, QWidget* parent = nullptr);
    ~ReportPreviewDialog() override;

    // The document shown; for a page source its name, title and paper only (no pages).
    const pd::report::Document& document() const { return document_; }
    pd::report::PageSource& pages() const { return *pages_; }

    // Page shown, 0-based.
    int currentPage() const { return page_; }
    // The number of pages; for a source still being counted, the pages found so far.
    int pageCount() const;
    bool pageCountKnown() const;
    // Counts the pages to the end (the last page, printing and the print dialog need it).
    int countAllPages();
    void showPage(int page);  // clamped to the pages there are
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

    // Zoom as a factor of the page's natural size on screen (1.0 = 100%).
    double zoom() const { return zoom_; }
    void setZoom(double factor);  // kept between 0.25 and 4
    void zoomIn();
    void zoomOut();
    void fitWidth();

    // Prints pages fromPage..toPage (1-based, inclusive; 0 for "all") on an already set-up
    // printer, as often as the printer's copy count asks. False when the printer refuses.
    bool printTo(QPrinter& printer, int fromPage = 0, int toPage = 0) const;

    // The commands of the tool bar.
    void printCommand();    // asks for printer, copies and page range, then prints
    void savePdfCommand();  // asks for a file name and writes the document as PDF

    // What the status line shows: "n / m" ("n / m…" while pages are still being counted).
    QString pageText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;  // Home/End/PgUp/PgDn, +/-; Esc closes

private:
    void setUp();
    void render();
    void updateButtons();
    void countSome();  // a slice of the counting, between the operator's keys

    pd::report::Document document_;
    std::unique_ptr<pd::report::PageSource> ownPages_;
    pd::report::PageSource* pages_ = nullptr;
    QTimer* counting_ = nullptr;
    int page_ = 0;
    double zoom_ = 1.0;
    bool fitWidth_ = false;

    QScrollArea* scroll_ = nullptr;
    QLabel* pageImage_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QPushButton* firstButton_ = nullptr;
    QPushButton* priorButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* lastButton_ = nullptr;
};

}  // namespace pd::ui
