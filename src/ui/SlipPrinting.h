#pragma once
// Slips on their way to the customer once an operation is stored, and the cash drawer: the
// desk's receipt printer (setting ReceiptPrinter) is a system printer, a receipt printer spoken
// to directly (ESC/POS over its network port or its device file; printer/), or none, in which
// case each slip is shown in the preview first.
#include <QList>
#include <QString>

#include "books/Takings.h"
#include "data/Settings.h"
#include "report/Document.h"

class QWidget;

namespace pd::ui {

// What the clerk can do about a slip a receipt printer spoken to directly did not print.
enum class SlipRecovery {
    Reprint,  // a job's slip: printed again with "补打单据" of the query windows
    Preview,  // a slip nothing prints again (the day close): it opens in the preview
    Again,    // a reprint: asked for once more when the printer is seen to
};

// The slips an operation has just made, the operation already stored; `takings` is the money
// that went over the counter in it. To a system printer: each slip printed; when the printer is
// missing or refuses, the clerk is told so and the slip opens in the preview. Without a printer:
// each slip in the preview. To a receipt printer spoken to directly: its status asked first,
// then every slip, each cut off, and the drawer pulse after them when cash changed hands and a
// drawer is set; all of it off the window's thread, the window waiting in a box at most as long
// as the job's time limits allow. A printer out of paper, with its cover open, in error or
// silent is named in a message with what the clerk can do (`recovery`); the drawer opens all the
// same when the printer is only out of paper or open.
void deliverSlips(const QList<pd::report::Document>& slips, const pd::Takings& takings,
                  const pd::Settings& settings, SlipRecovery recovery, QWidget* parent = nullptr);

// An operation with no slip in which cash changed hands (a repayment, a monthly settlement, a
// refund): the drawer opens, when the receipt printer is spoken to directly and a drawer set.
void openDrawerFor(const pd::Takings& takings, const pd::Settings& settings,
                   QWidget* parent = nullptr);

// Why the settings give the desk no drawer to open (none set, or no receipt printer spoken to
// directly, which the drawer hangs on); empty when they do.
QString drawerNotSetUp(const pd::Settings& settings);
// The drawer opened without a sale. An empty text when it opened; otherwise why not, to be
// shown as it is (drawerNotSetUp(), the printer silent ...).
QString openDrawer(const pd::Settings& settings, QWidget* parent = nullptr);

// Prints every page of the document on the named system printer at the document's own paper
// size. An empty text when the printer took the job; otherwise why not, in the shop's words.
QString printOnPrinter(const pd::report::Document& document, const QString& printerName);

// The text of the message for a slip a system printer did not print (it opens in the preview).
QString slipNotPrintedMessage(const QString& why);

// The text of the message for slips a receipt printer spoken to directly did not print:
// `printer` as the setting names it, `why` what is wrong with it; `drawerShut` when the drawer
// should have opened and did not.
QString receiptPrinterFailedMessage(const QString& printer, const QString& why,
                                    SlipRecovery recovery, bool drawerShut);

}  // namespace pd::ui
