#pragma once
// How a job handed out at the pickup page is paid, from what the page shows: the rule the
// settle button follows, kept apart from the widgets so that a table of cases can reach it.
#include <QString>

#include "data/Money.h"

namespace pd::pickup {

enum class PaymentMode {
    Collect,          // the amount due is taken now
    OnAccount,        // a credit customer's job goes to the monthly account
    AskLeaveOwing,    // a non-credit customer handed over too little: ask whether to leave it owing
    ShortOnCredit,    // a credit customer chose to pay now but handed over too little
};

// `credit`: the job's customer settles monthly; `collectTicked`: 可以立即进行收银 is ticked;
// cash is counted as shown, to the fen.
PaymentMode paymentModeFor(bool credit, bool collectTicked, Money due, Money received);

// Where the money of the open job shown stands, in words and the colour they are shown in:
// paid in full beforehand (green), money still to take (red), or a credit customer's job that
// goes to the monthly account (blue).
enum class PayState { Paid, Owing, Monthly };
struct PayStateText {
    PayState state;
    QString words;  // "未付清:还应收￥30.00(已预付￥5.00)"
};
// `credit`: the job's customer settles monthly; the amounts as the job stores them.
PayStateText payStateOf(bool credit, Money total, Money beforePay);

// The job's discount as the clerk reads it: "9折", "8.5折", "无折扣" for the whole price (10);
// any other text as stored.
QString discountText(const QString& stored);

}  // namespace pd::pickup
