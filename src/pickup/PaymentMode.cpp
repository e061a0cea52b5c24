#include "pickup/PaymentMode.h"

#include "ui/CurrencyEdit.h"

namespace pd::pickup {

PaymentMode paymentModeFor(bool credit, bool collectTicked, Money due, Money received)
{
    const bool short_ = ui::cashIsShort(due, received);
    if (!credit) return short_ ? PaymentMode::AskLeaveOwing : PaymentMode::Collect;
    if (!collectTicked) return PaymentMode::OnAccount;
    return short_ ? PaymentMode::ShortOnCredit : PaymentMode::Collect;
}

}  // namespace pd::pickup
