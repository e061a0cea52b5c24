#pragma once
// The money that went over the counter in one front-desk operation, and whether cash changed
// hands: the cash drawer opens after an operation in which it did, never after one that left the
// money owing or booked it to a monthly account. Each operation says what it took in one
// function beside it (intake::takingsOf, pickup::takingsOf, accounts::takingsOf); whether that
// moved cash is said here only.
//
// Every payment the desk takes today is cash. When a payment can be made by other means (card,
// WeChat ...), a Takings carries how much of it was cash, and cashMoved() looks at that part.
#include "data/Money.h"

namespace pd {

struct Takings {
    Money received;  // taken from the customer
    Money paidOut;   // handed back to the customer (a refund)

    bool cashMoved() const { return received > Money() || paidOut > Money(); }
};

}  // namespace pd
