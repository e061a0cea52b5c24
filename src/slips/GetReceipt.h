#pragma once
// The pickup receipt qrepGet, handed to the customer who collects the job: a 100 x 100 mm sheet,
// or a strip of 58 or 80 mm roll paper (setting ReceiptWidth).
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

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
    // Not known on a reprint (they are not stored): the lines then print without an amount.
    std::optional<Money> received;
    std::optional<Money> change;
    // How the amount due was paid ("付款方式:微信", each part of a split with its amount); empty
    // when nothing was taken.
    QString means;
    QString operatorName;
    // A reprint: the mark ("补打 …") and the moment the job was handed out, which the slip's
    // date and time show in place of the moment of printing.
    QString reprintMark;
    QDateTime printedAt;
};

class GetReceipt {
public:
    GetReceipt(TDM& dm, Query* jobLines);
    ~GetReceipt();
    GetReceipt(const GetReceipt&) = delete;
    GetReceipt& operator=(const GetReceipt&) = delete;

    // Fills the labels and lays the pages out from the job's lines as they stand now.
    report::Document layout(const GetReceiptValues& values);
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
