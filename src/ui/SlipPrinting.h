#pragma once
// Slips printed straight on the desk's receipt printer (setting ReceiptPrinter), without the
// preview, and what happens when that printer is missing or refuses.
#include <QString>

class QWidget;

namespace pd::report {
class Document;
}

namespace pd::ui {

// Prints every page of the document on the named printer at the document's own paper size.
// An empty text when the printer took the job; otherwise why not, in the shop's words.
QString printOnPrinter(const pd::report::Document& document, const QString& printerName);

// A slip an operation has just made, the operation already stored: straight to the printer when
// one is named, else shown in the preview. When the printer fails the clerk is told so, and the
// slip opens in the preview, from which it can be printed again (on another printer if need be).
void deliverSlip(const pd::report::Document& slip, const QString& printerName,
                 QWidget* parent = nullptr);

// The text of the message for a slip the printer did not print.
QString slipNotPrintedMessage(const QString& why);

}  // namespace pd::ui
