#pragma once
// The unpaid-balance slip qrepLackOf (未付款单), 100 x 80 mm: printed when a job is handed out
// without its money, for the customer to sign.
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

struct LackOfReceiptValues {
    QString customerCode;  // as the page shows it (not trimmed)
    QString customerName;
    QString acceptDate;
    QString acceptTime;
    Money amountDue;  // what is owed: the job total less the prepayment
    QString operatorCode;
};

class LackOfReceipt {
public:
    LackOfReceipt(TDM& dm, Query* jobLines);
    ~LackOfReceipt();
    LackOfReceipt(const LackOfReceipt&) = delete;
    LackOfReceipt& operator=(const LackOfReceipt&) = delete;

    report::Document layout(const LackOfReceiptValues& values);
    report::Report& report() { return *report_; }

private:
    TDM& dm_;
    std::unique_ptr<report::Report> report_;
};

}  // namespace pd::pickup
