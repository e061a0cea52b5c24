/*
 * Builds the lookup windows' search boxes and turns what is typed or chosen in them into values
 * for a query. A type box goes through chosenItem to an index, and the index to a price type or a
 * code pattern; text from the other boxes is wrapped by containing.
 */
#include "queries/SearchBoxes.h"

#include <QComboBox>
#include <QLineEdit>

#include "ui/KeyFilters.h"

namespace pd::queries {

QComboBox* makeSearchBox(QWidget* parent, const char* objectName, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    // Filling an empty combo box selects its first item, so the selection is cleared again.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    box->setToolTip(QStringLiteral("选择或输入后按回车键刷新"));
    box->setMinimumWidth(110);
    ui::UpperCaseFilter::install(box);
    ui::UpperCaseFilter::install(box->lineEdit());
    return box;
}

int chosenItem(const QComboBox& box) {
    const QString text = box.currentText();
    if (text.isEmpty()) return -1;
    // MatchFixedString compares the whole text without regard to case: "会员vip" gives 4, "会员V"
    // gives -1.
    return box.findText(text, Qt::MatchFixedString);
}

QStringList customerTypeItems() {
    return {QStringLiteral("门市"),    QStringLiteral("会员"),    QStringLiteral("行业"),
            QStringLiteral("门市VIP"), QStringLiteral("会员VIP"), QStringLiteral("行业VIP")};
}

QString priceTypeOfItem(int item) {
    const QStringList items = customerTypeItems();
    if (item < 0 || item >= items.size()) return QString();
    return items[item] + QStringLiteral("价");
}

QStringList itemCategoryItems() {
    return {QStringLiteral("普通胶卷"), QStringLiteral("数码冲印"), QStringLiteral("反转片"),
            QStringLiteral("商品零售"), QStringLiteral("制作服务")};
}

QString codePatternOfItem(int item) {
    // Same order as itemCategoryItems: item 1, "数码冲印", gives "D%". Change both lists together.
    static const char letters[] = {'T', 'D', 'R', 'C', 'S'};
    if (item < 0 || item >= int(sizeof letters)) return QStringLiteral("%%");
    return QChar::fromLatin1(letters[item]) + QStringLiteral("%");
}

QString containing(const QString& text) { return QStringLiteral("%") + text + QStringLiteral("%"); }

}  // namespace pd::queries
