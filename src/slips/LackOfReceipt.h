#pragma once
// The unpaid-balance slip qrepLackOf (未付款单), printed when a job is handed out without its
// money, for the customer to sign: a 100 x 80 mm sheet, or 58 or 80 mm roll paper.
#include <QDateTime>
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

namespace pd::slips {

struct LackOfReceiptValues {
    QString batchCode;     // printed as "NO.…" with its barcode, for the repayment desk
    QString customerCode;  // as the page shows it (not trimmed)
    QString customerName;
    QString acceptDate;
    QString acceptTime;
    Money amountDue;  // what is owed: the job total less the prepayment
    QString operatorCode;
    // A reprint: the mark ("补打 …") and the moment the job was handed out.
    QString reprintMark;
    QDateTime printedAt;
};

class LackOfReceipt {
public:
    LackOfReceipt(TDM& dm, Query* jobLines);
    ~LackOfReceipt();
    LackOfReceipt(const LackOfReceipt&) = delete;
    LackOfReceipt& operator=(const LackOfReceipt&) = delete;

    report::Document layout(const LackOfReceiptValues& values);
    // The report as laid out for the paper of the current setting.
    report::Report& report();

private:
    void build(int paperWidth);

    TDM& dm_;
    Query* lines_;
    int builtFor_ = 0;
    std::unique_ptr<report::Report> report_;
};

}  // namespace pd::slips
