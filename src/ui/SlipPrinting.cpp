/*
 * Routes finished slips to a directly driven receipt printer, a system printer or the preview, and
 * pulses the cash drawer. deliverSlips() picks the route from the settings; its direct route and
 * openDrawer() meet in sendToReceiptPrinter(), which runs one job for the pages and the pulse and
 * hands back a JobOutcome. Its printed and drawerOpened flags are read separately, since one can
 * succeed without the other. Between these functions errors travel as text: an empty QString means
 * success, anything else is worded to go into a message.
 */
#include "ui/SlipPrinting.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <chrono>

#include "data/Log.h"
#include "printer/EscPos.h"
#include "printer/ReceiptJob.h"
#include "report/Document.h"
#include "ui/Interaction.h"
#include "ui/ReportPreviewDialog.h"

namespace pd::ui {

namespace {

using namespace std::chrono;

// The job on its thread, as the window waits for it.
class PrinterJobPending final : public Pending {
public:
    explicit PrinterJobPending(std::shared_ptr<printer::RunningJob> job) : job_(std::move(job)) {}
    bool waitFor(milliseconds wait) override { return job_->waitFor(wait); }
    // Only meaningful once waitFor() has returned true; sendToReceiptPrinter() keeps that order.
    printer::JobOutcome outcome() const { return job_->outcome(); }

private:
    std::shared_ptr<printer::RunningJob> job_;
};

// Sends the pages and the pulse to the receipt printer spoken to directly, waiting for it in a
// box; what came of it.
printer::JobOutcome sendToReceiptPrinter(const Settings& settings, const QList<QImage>& pages,
                                         bool pulse, const QString& waitText, QWidget* parent) {
    const printer::AddressResult where =
        printer::parsePrinterAddress(settings.receiptPrinter, settings.receiptBaud);
    // An address that does not parse ends here, before a job is started; the parser's refusal
    // becomes the reason the clerk reads.
    if (!where.address) return {false, false, where.refusal};
    printer::ReceiptJob job;
    job.address = *where.address;
    job.pages = pages;
    if (pulse) job.drawer = escpos::drawerPinOf(settings.cashDrawer);
    // Must be read before the job is moved away below. The extra second lets a job that runs into
    // its own limit report its own reason first: a limit of 20 s is waited for 21 s.
    const milliseconds limit = job.timeLimit() + milliseconds(1000);
    PrinterJobPending pending(printer::RunningJob::start(std::move(job)));
    if (!Interaction::instance().waitFor(waitText, pending, limit, parent))
        return {false, false, QStringLiteral("没有应答(请检查打印机是否开机、连接是否正常)")};
    // The wait said done: the outcome is there.
    return pending.outcome();
}

QString quotedPrinter(const Settings& settings) {
    return QStringLiteral("收银打印机“%1”").arg(settings.receiptPrinter.trimmed());
}

// Each slip printed on the system printer, or previewed; a printer that fails sends its slip to
// the preview.
void deliverThroughSystem(const QList<report::Document>& slips, const QString& printerName,
                          QWidget* parent) {
    Interaction& ui = Interaction::instance();
    for (const report::Document& slip : slips) {
        // No name means no system printer is set, so here the preview is the delivery itself and
        // not a fallback.
        if (printerName.isEmpty()) {
            ui.previewReport(slip, parent);
            continue;
        }
        // A failure is handled slip by slip, so the remaining slips are still tried. The warning
        // comes before the preview because its text tells the clerk that the preview opens next.
        const QString why = ui.printReport(slip, printerName);
        if (why.isEmpty()) continue;
        log::write(QStringLiteral("打印%1").arg(slip.title), why);
        ui.warning(slipNotPrintedMessage(why), parent);
        ui.previewReport(slip, parent);
    }
}

// Requiring a pin here means sendToReceiptPrinter() has one to send when pulse is true;
// openDrawer() gets the same from drawerNotSetUp().
bool drawerWanted(const Takings& takings, const Settings& settings) {
    return takings.cashMoved() && escpos::drawerPinOf(settings.cashDrawer).has_value();
}

}  // namespace

QString printOnPrinter(const pd::report::Document& document, const QString& printerName) {
    // A document without pages counts as success, and no printer is looked up for it.
    if (document.pageCount() == 0) return QString();
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) return QStringLiteral("找不到打印机“%1”").arg(printerName);
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid()) return QStringLiteral("打印机“%1”不可用").arg(printerName);
    printer.setDocName(document.title);
    printer.setFullPage(true);  // the slip's margins are already in its item positions
    // A roll printer takes the slip's own length; a printer that knows no such paper still
    // prints it on what it has.
    printer.setPageLayout(pd::report::pageLayoutOf(document));
    // The state is read after printing, so a printer that went into error while taking the pages
    // is reported too.
    if (!printDocument(document, printer) || printer.printerState() == QPrinter::Error)
        return QStringLiteral("打印机“%1”没有接受打印任务").arg(printerName);
    return QString();
}

QString slipNotPrintedMessage(const QString& why) {
    return why + QStringLiteral(
                     ",单据没有打印出来。\n这笔业务已经保存,请在接着打开的预览窗口中"
                     "重新打印单据。");
}

QString receiptPrinterFailedMessage(const QString& printer, const QString& why,
                                    SlipRecovery recovery, bool drawerShut) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the printer's name is
    // left as it is. For printer P, reason 缺纸 and drawerShut true, the first line reads
    // 收银打印机“P”缺纸,单据没有打印出来,钱箱也没有打开。
    QString text = QStringLiteral("收银打印机“%1”%2,单据没有打印出来").arg(printer, why);
    text += drawerShut ? QStringLiteral(",钱箱也没有打开。") : QStringLiteral("。");
    switch (recovery) {
        case SlipRecovery::Reprint:
            text += QStringLiteral(
                "\n这笔业务已经保存。处理好打印机后,可以在“收件数据查询”或"
                "“营业情况查询”中用“补打单据”重新打印。");
            break;
        case SlipRecovery::Preview:
            text += QStringLiteral("\n这项操作已经保存,请在接着打开的预览窗口中另存或打印单据。");
            break;
        case SlipRecovery::Again:
            text += QStringLiteral("\n请处理好打印机后再补打。");
            break;
    }
    return text;
}

void deliverSlips(const QList<report::Document>& slips, const Takings& takings,
                  const Settings& settings, SlipRecovery recovery, QWidget* parent) {
    QList<report::Document> printable;
    for (const report::Document& slip : slips)
        if (slip.pageCount() > 0) printable << slip;
    // The pulse belongs to the direct route: this branch does not look at the takings.
    if (!settings.receiptPrinterIsDirect()) {
        deliverThroughSystem(printable, settings.receiptPrinter.trimmed(), parent);
        return;
    }
    const bool pulse = drawerWanted(takings, settings);
    // Without a slip the job may still be needed for the pulse alone; with neither, the printer is
    // not contacted.
    if (printable.isEmpty() && !pulse) return;

    QList<QImage> pages;
    for (const report::Document& slip : printable) {
        // The shop's archive of printed slips keeps these too.
        report::exportPdfToReceiptFolder(slip);
        // The pages of all slips go into one flat list in slip order: slips of 1 and 2 pages make
        // 3 images in a single job, so its outcome speaks for the whole batch.
        for (int page = 0; page < slip.pageCount(); ++page) pages << escpos::slipRaster(slip, page);
    }
    const QString printer = quotedPrinter(settings);
    const printer::JobOutcome outcome =
        sendToReceiptPrinter(settings, pages, pulse,
                             (printable.isEmpty() ? QStringLiteral("正在打开钱箱(%1)……")
                                                  : QStringLiteral("正在打印单据(%1)……"))
                                 .arg(printer),
                             parent);
    if (outcome.printed) return;

    Interaction& ui = Interaction::instance();
    // Stays false when no pulse was asked for, so the messages do not mention a drawer that was
    // not meant to open.
    const bool drawerShut = pulse && !outcome.drawerOpened;
    // A drawer-only job has no slip to recover. If the drawer did open, the printer's trouble is
    // still reported, because it would stop the next slip.
    if (printable.isEmpty()) {
        log::write(QStringLiteral("打开钱箱"), printer + outcome.reason);
        ui.warning(drawerShut ? QStringLiteral("%1%2,钱箱没有打开。").arg(printer, outcome.reason)
                              : QStringLiteral("%1%2,请及时处理,否则下一张单据打印不出来。")
                                    .arg(printer, outcome.reason),
                   parent);
        return;
    }
    log::write(QStringLiteral("打印%1").arg(printable.first().title), printer + outcome.reason);
    ui.warning(receiptPrinterFailedMessage(settings.receiptPrinter.trimmed(), outcome.reason,
                                           recovery, drawerShut),
               parent);
    // The other two recoveries leave the clerk with the message alone.
    if (recovery == SlipRecovery::Preview)
        for (const report::Document& slip : printable) ui.previewReport(slip, parent);
}

void openDrawerFor(const Takings& takings, const Settings& settings, QWidget* parent) {
    // With no slips deliverSlips() does not get as far as reading the recovery, so the value
    // passed has no effect.
    deliverSlips({}, takings, settings, SlipRecovery::Reprint, parent);
}

QString drawerNotSetUp(const Settings& settings) {
    if (!escpos::drawerPinOf(settings.cashDrawer))
        return QStringLiteral(
            "没有设置钱箱。钱箱接在收银打印机上时,请在 photodesk.ini 中设置 "
            "CashDrawer=1(2 号针脚)或 CashDrawer=2(5 号针脚)。");
    if (!settings.receiptPrinterIsDirect())
        return QStringLiteral(
            "钱箱由收银打印机打开:请在 photodesk.ini 中把 ReceiptPrinter 设为 "
            "tcp://打印机地址 或打印机的设备文件(如 /dev/usb/lp0)。");
    return QString();
}

QString openDrawer(const Settings& settings, QWidget* parent) {
    if (const QString why = drawerNotSetUp(settings); !why.isEmpty()) return why;
    const QString printer = quotedPrinter(settings);
    const printer::JobOutcome outcome = sendToReceiptPrinter(
        settings, {}, true, QStringLiteral("正在打开钱箱(%1)……").arg(printer), parent);
    // Judged by the drawer alone: a printer that cannot print but opened the drawer counts as
    // success. A failure is logged here, but showing the text is left to the caller.
    if (outcome.drawerOpened) return QString();
    log::write(QStringLiteral("打开钱箱"), printer + outcome.reason);
    return QStringLiteral("%1%2,钱箱没有打开。").arg(printer, outcome.reason);
}

}  // namespace pd::ui
