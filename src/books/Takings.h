#pragma once
// The money that went over the counter in one front-desk operation, and whether cash changed
// hands: the cash drawer opens after an operation in which it did, never after one that left the
// money owing or booked it to a monthly account, nor after one paid (or paid back) wholly by
// WeChat, Alipay, a bank card or another means that is no cash. Each operation says what it took
// in one function beside it (intake::takingsOf, pickup::takingsOf, accounts::takingsOf); whether
// that moved cash is said here only.
#include "data/Money.h"

namespace pd {

struct Takings {
    Money received;  // taken from the customer, by every means
    Money paidOut;   // handed back to the customer (a refund), by every means
    // Of those, what went by a means other than cash (see books/Payment.h).
    Money receivedOtherwise;
    Money paidOutOtherwise;

    Money cashReceived() const { return received - receivedOtherwise; }
    Money cashPaidOut() const { return paidOut - paidOutOtherwise; }
    bool cashMoved() const { return cashReceived() > Money() || cashPaidOut() > Money(); }
};

}  // namespace pd
