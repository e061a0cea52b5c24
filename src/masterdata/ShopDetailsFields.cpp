/*
 * Puts the shop's name, address, telephone and, if wanted, web address into a form supplied by the
 * caller, and moves them between the edits and a ShopDetails. A caller fills the edits with
 * setDetails(), asks refusal() whether the input will do, and reads it with details(). refusal()
 * checks the same trimmed values that details() returns.
 */
#include "masterdata/ShopDetailsFields.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QUrl>

namespace pd::masterdata {

namespace {

QLineEdit* field(QWidget* parent, QFormLayout* form, const char* name, const QString& label,
                 int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    edit->setMinimumWidth(320);
    form->addRow(label, edit);
    return edit;
}

}  // namespace

ShopDetailsFields::ShopDetailsFields(QWidget* parent, QFormLayout* form, bool withWebAddress)
    : QObject(parent) {
    setObjectName(QStringLiteral("ShopDetailsFields"));
    edtShopName =
        field(parent, form, "edtShopName", QStringLiteral("店名(&M):"), ShopDetails::kMaxName);
    edtShopAddress = field(parent, form, "edtShopAddress", QStringLiteral("地址(&D):"),
                           ShopDetails::kMaxAddress);
    edtShopTelephone = field(parent, form, "edtShopTelephone", QStringLiteral("电话(&T):"),
                             ShopDetails::kMaxTelephone);
    // Without this field edtWebAddress stays null, which is why setDetails() and details() test it
    // first.
    if (withWebAddress)
        edtWebAddress = field(parent, form, "edtWebAddress", QStringLiteral("网址(&W):"),
                              ShopDetails::kMaxWebAddress);
    edtShopName->setPlaceholderText(QStringLiteral("印在每张单据上"));
}

void ShopDetailsFields::setDetails(const ShopDetails& details) {
    edtShopName->setText(details.name);
    edtShopAddress->setText(details.address);
    edtShopTelephone->setText(details.telephone);
    if (edtWebAddress) edtWebAddress->setText(details.webAddress);
}

// Trimming here means that a name of blanks alone counts as empty in refusal().
ShopDetails ShopDetailsFields::details() const {
    ShopDetails d;
    d.name = edtShopName->text().trimmed();
    d.address = edtShopAddress->text().trimmed();
    d.telephone = edtShopTelephone->text().trimmed();
    if (edtWebAddress) d.webAddress = edtWebAddress->text().trimmed();
    return d;
}

// Returns the message for the first problem found, with the focus moved to its field, or an empty
// string when the details are acceptable.
QString ShopDetailsFields::refusal() {
    const ShopDetails d = details();
    if (d.name.isEmpty()) {
        edtShopName->setFocus();
        return QStringLiteral("请输入店名,它印在每张单据上!");
    }
    if (!d.webAddress.isEmpty()) {
        // fromUserInput() supplies a missing scheme: a bare host name becomes http and passes,
        // while one starting with "ftp." becomes ftp and is refused. The completed URL serves this
        // check alone; details() keeps the text as typed.
        const QUrl url = QUrl::fromUserInput(d.webAddress);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            edtWebAddress->setFocus();
            return QStringLiteral("网址“%1”不是一个网页地址(例如 https://www.example.com/)!")
                .arg(d.webAddress);
        }
    }
    return QString();
}

}  // namespace pd::masterdata
