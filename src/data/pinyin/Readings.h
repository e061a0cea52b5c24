#pragma once
// The table of pinyin initials made at build time from the Unicode Han database
// (generate_readings.py, run by CMake on Debian's unicode-data). Read through Pinyin.h.
#include <cstddef>
#include <cstdint>

namespace pd::pinyin::readings {

// One kind per distinct set of initials: bits 0-25 are the letters A-Z a reading begins with,
// bits 26-30 the number (0 for A) of the main reading's letter.
extern const uint32_t kKinds[];
extern const size_t kKindCount;
// One word per character that has a reading, sorted: its code point in the upper 22 bits, the
// number of its kind in the lower 10.
extern const uint32_t kCharacters[];
extern const size_t kCharacterCount;
constexpr int kKindBits = 10;

}  // namespace pd::pinyin::readings
