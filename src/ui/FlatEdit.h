#pragma once
// A flat edit that only shows a value (item name, unit, price, price type): read-only, no frame
// of its own, no tab stop.
#include <QLineEdit>

namespace pd::ui {

class FlatEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FlatEdit(QWidget* parent = nullptr);
};

}  // namespace pd::ui
