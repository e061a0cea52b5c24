/*
 * Shows a report one page at a time, with zoom, and prints it or saves it as a PDF. Pages come
 * through pages_, which points either to a source of the caller's or to one the dialog makes round
 * a finished document. The number of pages may be unknown at first: a timer counts on in slices,
 * while commands that need the total finish the count at once. Page turns and zoom changes end in
 * render(), which draws page_ at zoom_ and refreshes the label and buttons.
 */
#include "ui/ReportPreviewDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/Dialogs.h"
#include "ui/Interaction.h"

namespace pd::ui {

namespace {

// Limits and step of the zoom. From 1.0, six steps in give about 3.81 and the seventh stops at
// 4.0; one step out from there gives 3.2, not 3.81 again.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
constexpr double kZoomStep = 1.25;

QPushButton* makeButton(QWidget* parent, QHBoxLayout* bar, const QString& objectName,
                        const QString& caption, const QString& hint = QString()) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    if (!hint.isEmpty()) button->setToolTip(hint);
    // Narrower than a button likes to be when the screen is narrow (1024 wide): the bar of
    // eleven buttons stays on the screen, each still showing its caption.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(caption) + 16);
    bar->addWidget(button);
    return button;
}

}  // namespace

void showReportPreview(const pd::report::Document& document, QWidget* parent) {
    // Runs before the window opens, so it does not depend on what the operator does in the
    // preview.
    pd::report::exportPdfToReceiptFolder(document);
    ReportPreviewDialog dialog(document, parent);
    centreOnScreen(dialog);
    dialog.exec();
}

void showReportPreview(pd::report::PageSource& pages, QWidget* parent) {
    pd::report::exportPdfToReceiptFolder(pages);
    ReportPreviewDialog dialog(pages, parent);
    centreOnScreen(dialog);
    dialog.exec();
}

// pages_ takes its pointer from ownPages_, so ownPages_ must be declared before it in the class:
// members are initialised in declaration order.
ReportPreviewDialog::ReportPreviewDialog(const pd::report::Document& document, QWidget* parent)
    : QDialog(parent),
      ownPages_(std::make_unique<pd::report::DocumentPages>(document)),
      pages_(ownPages_.get()) {
    document_.name = document.name;
    document_.title = document.title;
    document_.pageSize = document.pageSize;
    document_.pages = document.pages;
    setUp();
}

// Keeps only a pointer to the source, which must therefore outlive the dialog. Just the name,
// title and page size are copied; the pages themselves are fetched when drawn or printed.
ReportPreviewDialog::ReportPreviewDialog(pd::report::PageSource& pages, QWidget* parent)
    : QDialog(parent), pages_(&pages) {
    document_.name = pages.name();
    document_.title = pages.title();
    document_.pageSize = pages.pageSize();
    setUp();
}

// The part common to both constructors. It needs pages_ and document_ ready, and draws the first
// page at the end, once all the widgets that render() touches exist.
void ReportPreviewDialog::setUp() {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览 - ") + document_.title);
    setModal(true);
    resize(820, 760);

    auto* bar = new QHBoxLayout;
    firstButton_ = makeButton(this, bar, QStringLiteral("btnFirstPage"), QStringLiteral("首页"),
                              QStringLiteral("第一页(Home)"));
    priorButton_ = makeButton(this, bar, QStringLiteral("btnPriorPage"), QStringLiteral("上一页"),
                              QStringLiteral("上一页(PgUp)"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("labPage"));
    pageLabel_->setMinimumWidth(120);  // "14546 / 14546" of a long business report
    pageLabel_->setAlignment(Qt::AlignCenter);
    bar->addWidget(pageLabel_);
    nextButton_ = makeButton(this, bar, QStringLiteral("btnNextPage"), QStringLiteral("下一页"),
                             QStringLiteral("下一页(PgDn)"));
    lastButton_ = makeButton(this, bar, QStringLiteral("btnLastPage"), QStringLiteral("末页"),
                             QStringLiteral("最后一页(End)"));
    bar->addSpacing(12);
    auto* fitButton =
        makeButton(this, bar, QStringLiteral("btnFitWidth"), QStringLiteral("适合宽度"));
    auto* actualButton =
        makeButton(this, bar, QStringLiteral("btnActualSize"), QStringLiteral("100%"));
    auto* inButton = makeButton(this, bar, QStringLiteral("btnZoomIn"), QStringLiteral("放大"),
                                QStringLiteral("放大(+)"));
    auto* outButton = makeButton(this, bar, QStringLiteral("btnZoomOut"), QStringLiteral("缩小"),
                                 QStringLiteral("缩小(-)"));
    bar->addStretch();
    auto* printButton = makeButton(this, bar, QStringLiteral("btnPrint"), QStringLiteral("打印..."),
                                   QStringLiteral("选择打印机、份数和页码范围后打印(Ctrl+P)"));
    auto* pdfButton =
        makeButton(this, bar, QStringLiteral("btnSavePdf"), QStringLiteral("保存PDF..."));
    auto* closeButton = makeButton(this, bar, QStringLiteral("btnClose"), QStringLiteral("关闭"),
                                   QStringLiteral("关闭预览(Esc)"));

    pageImage_ = new QLabel;
    pageImage_->setObjectName(QStringLiteral("labPageImage"));
    pageImage_->setAlignment(Qt::AlignCenter);
    pageImage_->setStyleSheet(QStringLiteral("background: white; border: 1px solid #808080;"));

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrollPages"));
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The scroll area takes ownership of the label, which was made without a parent.
    scroll_->setWidget(pageImage_);
    // render() sizes the label itself; a resizable widget would be stretched to the viewport
    // instead of keeping the page's size.
    scroll_->setWidgetResizable(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(firstButton_, &QPushButton::clicked, this, [this] { guard([this] { firstPage(); }); });
    connect(priorButton_, &QPushButton::clicked, this, [this] { guard([this] { priorPage(); }); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { guard([this] { nextPage(); }); });
    connect(lastButton_, &QPushButton::clicked, this, [this] { guard([this] { lastPage(); }); });
    connect(fitButton, &QPushButton::clicked, this, [this] { guard([this] { fitWidth(); }); });
    connect(actualButton, &QPushButton::clicked, this, [this] { guard([this] { setZoom(1.0); }); });
    connect(inButton, &QPushButton::clicked, this, [this] { guard([this] { zoomIn(); }); });
    connect(outButton, &QPushButton::clicked, this, [this] { guard([this] { zoomOut(); }); });
    connect(printButton, &QPushButton::clicked, this,
            [this] { guard([this] { printCommand(); }); });
    connect(pdfButton, &QPushButton::clicked, this,
            [this] { guard([this] { savePdfCommand(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // Pages not counted yet are counted between the operator's keys, a slice at a time.
    if (!pageCountKnown()) {
        counting_ = new QTimer(this);
        // An interval of 0 fires whenever the event loop has dealt with what is waiting, so keys
        // and clicks get their turn between slices.
        counting_->setInterval(0);
        connect(counting_, &QTimer::timeout, this, [this] { guard([this] { countSome(); }); });
        counting_->start();
    }

    render();
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

// A negative known count means the total is still open; the pages found so far then stand in, so
// this number can grow between calls.
int ReportPreviewDialog::pageCount() const {
    const int known = pages_->knownPageCount();
    return known >= 0 ? known : pages_->pagesFound();
}

bool ReportPreviewDialog::pageCountKnown() const { return pages_->knownPageCount() >= 0; }

// Finishes the count in one go, however long it takes, for callers that need the true total: the
// last page and printing.
int ReportPreviewDialog::countAllPages() {
    if (!pageCountKnown()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor from a destructor, so that it also comes back if counting throws.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        pages_->pageCount();
    }
    // Nothing is left to count, so the background slices end too.
    if (counting_) counting_->stop();
    return pageCount();
}

void ReportPreviewDialog::countSome() {
    // About a twentieth of a second at a time, so the keys stay quick.
    QElapsedTimer slice;
    slice.start();
    // The time is checked between steps, so one long step can overrun the 50 ms. advance()
    // returning false ends the slice early.
    while (slice.elapsed() < 50 && pages_->advance()) {
    }
    if (pageCountKnown()) counting_->stop();
    // Only the label and buttons depend on the count; the page shown stays the same and is not
    // drawn again.
    pageLabel_->setText(pageText());
    updateButtons();
}

// Gives "3 / 40…" for the third page while 40 are found and counting goes on, "3 / 52" once the
// total is known, and "0 / 0" for an empty report.
QString ReportPreviewDialog::pageText() const {
    const int count = pageCount();
    return QStringLiteral("%1 / %2%3")
        .arg(count == 0 ? 0 : page_ + 1)
        .arg(count)
        .arg(pageCountKnown() ? QString() : QStringLiteral("…"));
}

void ReportPreviewDialog::showPage(int page) {
    // Turning to a page not found yet lays out the pages up to it.
    if (page >= pages_->pagesFound() && !pageCountKnown()) pages_->page(page);
    // Callers may pass a page outside the report: -1 becomes 0, and 12 of a 12-page report becomes
    // 11. The inner max keeps the upper bound at 0 for an empty report, as std::clamp needs bounds
    // in order.
    page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
    render();
}

void ReportPreviewDialog::firstPage() { showPage(0); }
void ReportPreviewDialog::priorPage() { showPage(page_ - 1); }
void ReportPreviewDialog::nextPage() { showPage(page_ + 1); }
// Counting comes first because the last index is not known before. An empty report passes -1,
// which showPage() turns into 0.
void ReportPreviewDialog::lastPage() { showPage(countAllPages() - 1); }

void ReportPreviewDialog::setZoom(double factor) {
    // A zoom chosen by hand ends the fitting, so resizing the window no longer changes it.
    fitWidth_ = false;
    zoom_ = std::clamp(factor, kMinZoom, kMaxZoom);
    render();
}

void ReportPreviewDialog::zoomIn() { setZoom(zoom_ * kZoomStep); }
void ReportPreviewDialog::zoomOut() { setZoom(zoom_ / kZoomStep); }

// Picks the zoom at which the page fills the viewport less 24 pixels. At 96 dpi a page 210 mm wide
// takes about 794 pixels, so a viewport of 820 gives 796 / 794, roughly 1.0.
void ReportPreviewDialog::fitWidth() {
    const double pixelsPerMm = logicalDpiX() / 25.4;
    const double pageWidth = document_.pageSize.width() * pixelsPerMm;
    const int available = scroll_->viewport()->width() - 24;
    // Without a usable width the old zoom stays, which also avoids dividing by zero.
    if (pageWidth > 0 && available > 0)
        zoom_ = std::clamp(available / pageWidth, kMinZoom, kMaxZoom);
    // Set here rather than through setZoom(), which would switch the fitting off again.
    fitWidth_ = true;
    render();
}

void ReportPreviewDialog::render() {
    pageLabel_->setText(pageText());
    updateButtons();

    // The page at its true size on this screen, times the zoom, drawn sharp on HiDPI screens.
    const double ratio = devicePixelRatioF();
    // Logical pixels per millimetre: about 3.78 at 96 dpi and zoom 1. With a device ratio of 2 the
    // image is drawn at 7.56, so 210 mm become some 1587 image pixels shown over 794 logical ones.
    const double scale = logicalDpiX() / 25.4 * zoom_;
    const std::optional<pd::report::Page> page = pages_->page(page_);
    // A page the source does not have, as in an empty report, is drawn as a blank sheet.
    const QImage image = pd::report::renderPage(page ? *page : pd::report::Page(),
                                                document_.pageSize, scale * ratio);
    QPixmap pixmap = QPixmap::fromImage(image);
    // Must come before the size is read below, which is the pixel size divided by this ratio.
    pixmap.setDevicePixelRatio(ratio);
    pageImage_->setPixmap(pixmap);
    pageImage_->resize(pixmap.deviceIndependentSize().toSize());
}

void ReportPreviewDialog::updateButtons() {
    const int count = pageCount();
    firstButton_->setEnabled(page_ > 0);
    priorButton_->setEnabled(page_ > 0);
    // While the total is open there may be pages beyond those found, so going on stays possible
    // even from the last one found.
    const bool more = page_ + 1 < count || !pageCountKnown();
    nextButton_->setEnabled(more);
    lastButton_->setEnabled(more);
}

void ReportPreviewDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Works out the zoom afresh for the new width as long as the fitting is on.
    if (fitWidth_) fitWidth();
}

void ReportPreviewDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Home:
            firstPage();
            return;
        case Qt::Key_End:
            lastPage();
            return;
        case Qt::Key_PageUp:
            priorPage();
            return;
        case Qt::Key_PageDown:
            nextPage();
            return;
        case Qt::Key_Plus:
            zoomIn();
            return;
        case Qt::Key_Minus:
            zoomOut();
            return;
        default:
            break;
    }
    if (event->matches(QKeySequence::Print)) {
        guard([this] { printCommand(); });
        return;
    }
    QDialog::keyPressEvent(event);  // Esc closes
}

// Page numbers here start at 1 and include both ends; 0 or less leaves that end open. Of 10 pages,
// 0 and 0 print all, 8 and 20 print 8 to 10, and 7 and 3 are swapped to print 3 to 7. False means
// an empty report or a failure on the way.
bool printDocument(pd::report::PageSource& pages, QPrinter& printer, int fromPage, int toPage) {
    const int count = pages.pageCount();
    if (count == 0) return false;
    int from = fromPage <= 0 ? 1 : std::min(fromPage, count);
    int to = toPage <= 0 ? count : std::min(toPage, count);
    if (from > to) std::swap(from, to);

    printer.setFullPage(true);  // the report's margins are already in the item positions
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double scale = printer.resolution() / 25.4;
    // A printer that cannot make copies itself gets every page as often as asked.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    bool firstSheet = true;
    auto sheet = [&](int pageIndex) {
        // begin() has already opened the first sheet, so a new one is asked for only from the
        // second on; otherwise the print would start with a blank sheet.
        if (!firstSheet && !printer.newPage()) return false;
        firstSheet = false;
        const std::optional<pd::report::Page> page = pages.page(pageIndex);
        if (page) pd::report::paint(*page, painter, scale);
        return true;
    };
    bool ok = true;
    // Pages 1 and 2 in two copies come out as 1, 2, 1, 2 when collated, and as 1, 1, 2, 2
    // otherwise. Either way the first failure ends both loops.
    if (collate) {
        for (int c = 0; c < copies && ok; ++c)
            for (int p = from; p <= to && ok; ++p) ok = sheet(p - 1);
    } else {
        for (int p = from; p <= to && ok; ++p)
            for (int c = 0; c < copies && ok; ++c) ok = sheet(p - 1);
    }
    // end() stands first so that the job is closed even when a sheet failed.
    return painter.end() && ok;
}

bool printDocument(const pd::report::Document& document, QPrinter& printer, int fromPage,
                   int toPage) {
    pd::report::DocumentPages pages(document);
    return printDocument(pages, printer, fromPage, toPage);
}

bool ReportPreviewDialog::printTo(QPrinter& printer, int fromPage, int toPage) const {
    return printDocument(*pages_, printer, fromPage, toPage);
}

void ReportPreviewDialog::printCommand() {
    // The dialog below offers pages 1 to the total, so counting must be complete before it opens.
    if (countAllPages() == 0) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document_.title);
    printer.setPageLayout(pd::report::pageLayoutOf(document_));
    // A page layout carries its own mode, so full page is set after the layout.
    printer.setFullPage(true);

    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setMinMax(1, pageCount());
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile |
                      QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintCurrentPage);
    if (Interaction::instance().execModal(dialog) != QDialog::Accepted) return;

    // Both stay 0 when the whole report is wanted, which printDocument() reads as first to last.
    int from = 0;
    int to = 0;
    switch (printer.printRange()) {
        case QPrinter::PageRange:
            from = printer.fromPage();
            to = printer.toPage();
            break;
        case QPrinter::CurrentPage:
            // page_ counts from 0 and the print range from 1: with page_ at 4, sheet 5 is printed.
            from = to = page_ + 1;
            break;
        default:
            break;
    }
    if (!printTo(printer, from, to))
        Interaction::instance().error(QStringLiteral("打印失败,请检查打印机!"), this);
}

void ReportPreviewDialog::savePdfCommand() {
    QString path = Interaction::instance().saveFileName(
        QStringLiteral("保存PDF"), QStringLiteral("pdf"), QStringLiteral("*.pdf|*.pdf"), this);
    if (path.isEmpty()) return;
    // A name typed as "report" becomes "report.pdf"; one that already has a suffix is left as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    // Hands over the whole source, so the file does not depend on the page or zoom on the screen.
    if (!pd::report::exportPdf(*pages_, path))
        Interaction::instance().error(QStringLiteral("无法保存PDF文件:") + path, this);
}

}  // namespace pd::ui
