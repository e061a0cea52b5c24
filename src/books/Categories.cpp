/*
 * Turns a position in a type box into a price type or a code pattern. The position is the only
 * link between them, so the order of the lists carries meaning.
 */
#include "books/Categories.h"

namespace pd::books {

QStringList customerTypeItems() {
    return {QStringLiteral("门市"),    QStringLiteral("会员"),    QStringLiteral("行业"),
            QStringLiteral("门市VIP"), QStringLiteral("会员VIP"), QStringLiteral("行业VIP")};
}

QString priceTypeOfItem(int item) {
    const QStringList items = customerTypeItems();
    if (item < 0 || item >= items.size()) return QString();
    return items[item] + QStringLiteral("价");
}

QStringList priceTypes() {
    QStringList types;
    for (int item = 0; item < customerTypeItems().size(); ++item) types << priceTypeOfItem(item);
    return types;
}

QStringList itemCategoryItems() {
    return {QStringLiteral("普通胶卷"), QStringLiteral("数码冲印"), QStringLiteral("反转片"),
            QStringLiteral("商品零售"), QStringLiteral("制作服务")};
}

QString codePatternOfItem(int item) {
    // One letter for each entry of itemCategoryItems, in the same order: item 1, "数码冲印", gives
    // "D%". Reordering one list alone would pair categories with wrong patterns.
    static const char letters[] = {'T', 'D', 'R', 'C', 'S'};
    if (item < 0 || item >= int(sizeof letters)) return QStringLiteral("%%");
    return QChar::fromLatin1(letters[item]) + QStringLiteral("%");
}

}  // namespace pd::books
