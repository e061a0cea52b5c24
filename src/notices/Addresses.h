#pragma once
// The addresses a ready notice goes to, checked before it is queued: an e-mail address that a
// mail header can carry as it is, and a mainland mobile number for the SMS gateway. What a
// customer's card holds is refused, with the reason in the shop's words, unless it is one of these.
#include <QString>
#include <optional>

namespace pd::notices {

// The address as it goes into the notice ("zhang.san@example.com"), or nothing and `why`. Only
// plain ASCII addresses of the usual shape (local part of letters, digits and . _ % + - ' and a few
// more, no quotes, no spaces, no line breaks, a domain of labels with a dot), at most 254
// characters: such an address is safe in a header as it stands.
std::optional<QString> checkedEmail(const QString& text, QString* why = nullptr);

// The eleven digits of a mobile number ("13800138000"), from what the card holds with blanks,
// dashes, brackets and a +86 / 0086 prefix left out; nothing and `why` for anything else (a
// landline, two numbers, letters).
std::optional<QString> checkedMobile(const QString& text, QString* why = nullptr);

}  // namespace pd::notices
