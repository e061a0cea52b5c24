/*
 * Puts a button inside the trailing end of a code field; a mouse click and a call to clickButton()
 * take the same guarded path to buttonClicked.
 */
#include "ui/ButtonEdit.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>

#include "ui/Interaction.h"

namespace pd::ui {

namespace {

QIcon ellipsisIcon() {
    QPixmap pixmap(16, 16);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    // Centres fall at x 3.5, 8 and 12.5.
    for (int i = 0; i < 3; ++i) painter.drawEllipse(QPointF(3.5 + i * 4.5, 11), 1.3, 1.3);
    return QIcon(pixmap);
}

}  // namespace

ButtonEdit::ButtonEdit(QWidget* parent) : CodeEdit(parent) {
    button_ = addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
    connect(button_, &QAction::triggered, this, [this] { clickButton(); });
}

void ButtonEdit::clickButton() {
    guard([this] { emit buttonClicked(); });
}

}  // namespace pd::ui
