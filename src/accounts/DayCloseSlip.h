#pragma once
// The day-close slip ("日结对账单"): on the desk's slip paper like the shop's other slips (100 mm
// sheets, or 80 or 58 mm rolls; the logo and the shop's name at the top), with the day's
// figures, the cash counted and the difference.
#include <QDateTime>
#include <QString>
#include <vector>

#include "accounts/DayClose.h"
#include "report/Document.h"

namespace pd::accounts {

struct DayCloseSlipValues {
    int paperWidth = 100;  // mm, the setting ReceiptWidth
    QString shopName;
    QDate day;
    QString operatorText;  // "01 店长", or "全部营业员"
    DayFigures figures;
    Money counted;
    QString closedBy;  // the operator's name
    QDateTime closedAt;
};

// "长款" for cash over, "短款" for cash short, "" when the drawer holds what it should.
QString differenceWord(Money difference);

// The lines of the means other than cash, as the window and the slip show them: each means'
// payments ("微信:"), then its refunds when it paid some back ("微信退款:", a negative amount),
// in the order of their names.
struct OtherMeansLine {
    QString caption;
    int records = 0;
    Money amount;
};
std::vector<OtherMeansLine> otherMeansLines(const DayFigures& figures);

report::Document dayCloseSlip(const DayCloseSlipValues& values);

}  // namespace pd::accounts
