#pragma once
// The pickup receipt qrepGet: a 100 x 100 mm slip over the job's lines, handed to the customer
// who collects the job.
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

namespace pd::pickup {

struct GetReceiptValues {
    QString batchCode;
    QString customerCode;  // trimmed; empty for a walk-in job
    QString customerName;  // trimmed
    QString acceptDate;    // as the page shows them
    QString acceptTime;
    Money total;
    QString beforePayText;  // as the page shows it: "0" prints no prepayment line
    Money beforePay;
    Money amountDue;
    bool collectNow = false;
    Money received;
    Money change;
    QString operatorName;
};

class GetReceipt {
public:
    GetReceipt(TDM& dm, Query* jobLines);
    ~GetReceipt();
    GetReceipt(const GetReceipt&) = delete;
    GetReceipt& operator=(const GetReceipt&) = delete;

    // Fills the labels and lays the pages out from the job's lines as they stand now.
    report::Document layout(const GetReceiptValues& values);
    report::Report& report() { return *report_; }

private:
    TDM& dm_;
    std::unique_ptr<report::Report> report_;
};

}  // namespace pd::pickup
