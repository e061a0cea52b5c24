#pragma once
// The fields of the shop's details (店名, 地址, 电话 and, where the window offers it, 网址),
// shared by the settings window "本店信息" and the first-start window's new shop.
#include <QObject>
#include <QString>

#include "data/ShopDetails.h"

class QFormLayout;
class QLineEdit;
class QWidget;

namespace pd::masterdata {

class ShopDetailsFields : public QObject {
    Q_OBJECT
public:
    // Adds the fields' rows to `form` (of the window `parent`), so that they line up with the
    // window's other fields.
    ShopDetailsFields(QWidget* parent, QFormLayout* form, bool withWebAddress);

    QLineEdit* edtShopName = nullptr;
    QLineEdit* edtShopAddress = nullptr;
    QLineEdit* edtShopTelephone = nullptr;
    QLineEdit* edtWebAddress = nullptr;  // nullptr when not offered

    void setDetails(const ShopDetails& details);
    // What is typed, trimmed (the web address as the browser will be given it).
    ShopDetails details() const;
    // Why what is typed cannot be stored (the shop's name left empty, a web address that is
    // none), with the focus put on that field; empty when it can.
    QString refusal();
};

}  // namespace pd::masterdata
