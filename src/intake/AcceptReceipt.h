#pragma once
// The intake receipt qrepAccept: a 100 x 100 mm slip over the pending lines, handed to the
// customer when a job is taken in.
#include <QImage>
#include <QString>
#include <memory>

#include "data/Money.h"
#include "report/Document.h"

namespace pd {
class Query;
class TDM;
}  // namespace pd

namespace pd::report {
class Report;
}

namespace pd::intake {

// A quantity printed as "0" is printed as "X" (the slip of the pickup side uses the same rule).
void QRDBText4Print(QString& text);

// The film-yellow square at the top left of every slip the shop prints.
QImage shopLogoPicture();

// What the slip shows besides the lines.
struct AcceptReceiptValues {
    QString batchCode;
    QString customerCode;   // trimmed; empty for a walk-in customer
    QString customerName;   // trimmed
    QString pickupTime;     // the pickup-time text
    Money total;
    Money beforePay;
    bool collectNow = false;
    Money cash;
    Money change;
    QString operatorName;
    QString cjName, jfName, dnName, syName;
};

class AcceptReceipt {
public:
    // Reads the shop's name, address and telephone from the data module's settings.
    AcceptReceipt(TDM& dm, Query* pendingLines);
    ~AcceptReceipt();
    AcceptReceipt(const AcceptReceipt&) = delete;
    AcceptReceipt& operator=(const AcceptReceipt&) = delete;

    // Fills the labels and lays the pages out from the pending lines as they stand now.
    report::Document layout(const AcceptReceiptValues& values);

    report::Report& report() { return *report_; }

private:
    TDM& dm_;
    std::unique_ptr<report::Report> report_;
    bool collectNow_ = false;  // read by the pickup-time label's print hook
};

}  // namespace pd::intake
