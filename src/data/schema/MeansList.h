#pragma once
// The means of payment as the store holds them: the list in the shop's settings (系统配置 →
// 付款方式), one Config row each, and 现金, the means every money record without one was taken
// by. A new shop, and one older than the means, gets the list seeded here; what a payment does
// with the means is the books' (books/Payment.h).
#include <QString>
#include <QStringList>

namespace pd {
class Database;
}

namespace pd::payment {

// "现金". A record with no means (older than the column, or written by another program) is cash.
QString cash();

// The list's rows are Config rows of this key.
inline constexpr const char* kMeansListKey = "pay_means";
inline constexpr const char* kMeansListCaption = "付款方式";
// The means a new shop offers besides cash: 微信, 支付宝, 银行卡.
QStringList defaultOtherMeans();
// Writes those rows into a shop that has no list yet (a new one, or one older than the means).
void seedMeansList(Database& db);

}  // namespace pd::payment
