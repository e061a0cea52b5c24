#pragma once
// How a job handed out at the pickup page is paid, from what the page shows: the rule the
// settle button follows, kept apart from the widgets so that a table of cases can reach it.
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

}  // namespace pd::pickup
