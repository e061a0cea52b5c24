#pragma once
// Colours of the shop's windows are written as Windows colour values, 0x00BBGGRR
// (16052972 is red 236, green 242, blue 244; 255 is pure red), not as QRgb.
#include <QColor>
#include <cstdint>

namespace pd::ui {

// Decodes a Windows colour value 0x00BBGGRR.
QColor windowsColor(uint32_t bgr);

// The two background colours of list grids: even rows (the first row has index 0) and odd rows.
inline constexpr uint32_t kEvenRowColor = 16052972;  // $F4F2EC
inline constexpr uint32_t kOddRowColor = 14479091;   // $DCEEF3

// The default background of a list grid's row by its position.
QColor alternatingRowColor(int row);

}  // namespace pd::ui
