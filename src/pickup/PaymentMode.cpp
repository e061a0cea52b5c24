/*
 * Decides how a pickup is paid and words the payment state and discount, from its arguments alone,
 * without widgets or database.
 */
#include "pickup/PaymentMode.h"

#include "ui/CurrencyEdit.h"

namespace pd::pickup {

PaymentMode paymentModeFor(bool credit, bool collectTicked, Money due, Money received)
{
    const bool short_ = ui::cashIsShort(due, received);
    // The tick counts for credit customers only. With 30 due and 20 received, a non-credit
    // customer gives AskLeaveOwing, a ticked credit job ShortOnCredit, an unticked one OnAccount.
    if (!credit) return short_ ? PaymentMode::AskLeaveOwing : PaymentMode::Collect;
    if (!collectTicked) return PaymentMode::OnAccount;
    return short_ ? PaymentMode::ShortOnCredit : PaymentMode::Collect;
}

PayStateText payStateOf(bool credit, Money total, Money beforePay)
{
    const Money due = ui::roundedToFen(total - beforePay);
    if (credit)
        return {PayState::Monthly,
                QStringLiteral("月结客户:记入月结帐(应付%1)").arg(due.toCurrency())};
    // Tested after rounding to the fen, so a remainder that rounds to zero counts as paid.
    if (due <= Money())
        return {PayState::Paid, QStringLiteral("已付清(预付%1)").arg(beforePay.toCurrency())};
    if (beforePay > Money())
        return {PayState::Owing, QStringLiteral("未付清:还应收%1(已预付%2)")
                                     .arg(due.toCurrency(), beforePay.toCurrency())};
    return {PayState::Owing, QStringLiteral("未付款:应收%1").arg(due.toCurrency())};
}

QString discountText(const QString& stored)
{
    const QString text = stored.trimmed();
    const std::optional<Decimal> tenths = Decimal::parse(text);
    if (!tenths) return text;
    const double d = tenths->toDouble();
    // Compared as a number, so "10.0" also means no discount; 0 or 12 falls through to the trimmed
    // text.
    if (d == 10) return QStringLiteral("无折扣");
    if (d > 0 && d < 10) return tenths->toString() + QStringLiteral("折");
    return text;
}

}  // namespace pd::pickup
