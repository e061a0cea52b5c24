/*
 * Turns Windows colour values into QColor, red from the lowest byte, and picks row backgrounds by
 * parity.
 */
#include "ui/Colors.h"

namespace pd::ui {

QColor windowsColor(uint32_t bgr) {
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

QColor alternatingRowColor(int row) {
    return windowsColor(row % 2 == 0 ? kEvenRowColor : kOddRowColor);
}

}  // namespace pd::ui
