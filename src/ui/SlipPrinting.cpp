#include "ui/SlipPrinting.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "data/Log.h"
#include "report/Document.h"
#include "ui/Interaction.h"
#include "ui/ReportPreviewDialog.h"

namespace pd::ui {

QString printOnPrinter(const pd::report::Document& document, const QString& printerName) {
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
    if (!printDocument(document, printer) || printer.printerState() == QPrinter::Error)
        return QStringLiteral("打印机“%1”没有接受打印任务").arg(printerName);
    return QString();
}

QString slipNotPrintedMessage(const QString& why) {
    return why + QStringLiteral(",单据没有打印出来。\n这笔业务已经保存,请在接着打开的预览窗口中"
                                "重新打印单据。");
}

void deliverSlip(const pd::report::Document& slip, const QString& printerName, QWidget* parent) {
    Interaction& ui = Interaction::instance();
    if (printerName.trimmed().isEmpty()) {
        ui.previewReport(slip, parent);
        return;
    }
    const QString why = ui.printReport(slip, printerName.trimmed());
    if (why.isEmpty()) return;
    log::write(QStringLiteral("打印%1").arg(slip.title), why);
    ui.warning(slipNotPrintedMessage(why), parent);
    ui.previewReport(slip, parent);
}

}  // namespace pd::ui
