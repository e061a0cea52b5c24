#pragma once
// The intake receipt qrepAccept, handed to the customer when a job is taken in: a 100 x 100 mm
// sheet, or a strip of 58 or 80 mm roll paper as long as the job (setting ReceiptWidth).
#include <QDateTime>
#include <QImage>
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
    // Not known on a reprint (they are not stored): "收银:" and "找零:" then print without an
    // amount.
    std::optional<Money> cash;
    std::optional<Money> change;
    // Paid at once after a prepayment: what was left to pay ("应收:").
    std::optional<Money> due;
    // How the money taken was paid ("付款方式:微信", each part of a split with its amount); empty
    // when none was taken.
    QString means;
    QString operatorName;
    QString cjName, jfName, dnName, syName;
    // A reprint: the mark ("补打 2026-03-17 10:30") and the moment the job was taken in, which
    // the slip's date and time show in place of the moment of printing.
    QString reprintMark;
    QDateTime printedAt;
};

class AcceptReceipt {
public:
    // Reads the shop's name, address, telephone and paper width from the data module's settings.
    AcceptReceipt(TDM& dm, Query* lines);
    ~AcceptReceipt();
    AcceptReceipt(const AcceptReceipt&) = delete;
    AcceptReceipt& operator=(const AcceptReceipt&) = delete;

    // Fills the labels and lays the pages out from the lines as they stand now.
    report::Document layout(const AcceptReceiptValues& values);

    // The report as laid out for the paper of the current setting.
    report::Report& report();

private:
    void build(int paperWidth);

    TDM& dm_;
    Query* lines_;
    int builtFor_ = 0;
    std::unique_ptr<report::Report> report_;
    bool collectNow_ = false;  // read by the pickup-time label's print hook
};

}  // namespace pd::slips
