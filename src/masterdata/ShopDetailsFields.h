#pragma once
// The fields of the shop's details (店名, 地址, 电话 and, where the window offers it, 网址),
// shared by the settings window "本店信息" and the first-start window's new shop.
#include <QString>
#include <QWidget>

#include "data/ShopDetails.h"

class QLineEdit;

namespace pd::masterdata {

class ShopDetailsFields : public QWidget {
    Q_OBJECT
public:
    explicit ShopDetailsFields(bool withWebAddress, QWidget* parent = nullptr);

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
