#pragma once
// Pinyin initials, the way a clerk types a name without switching the input method: ZS for
// 张三, HXCY for 花香冲印. Every Chinese character with a Mandarin reading gives the first letter
// of its reading (zh, ch and sh give Z, C and S); ASCII letters (as capitals) and digits stay as
// they are; everything else (spaces, punctuation, characters without a reading) gives nothing.
// A character with several readings (重 zhòng/chóng, 行 xíng/háng) gives each reading's letter,
// so a name has as many spellings of initials as its readings combine to.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace pd::pinyin {

// The letters one character's readings begin with: bit 0 is A ... bit 25 is Z; 0 for a character
// without a reading. `main` is the letter of its main reading ('\0' without one).
struct Letters {
    uint32_t set = 0;
    char main = '\0';
};
Letters lettersOf(char32_t character);

// The spellings of a name's initials, the one of every main reading first, then those that
// take another reading at one character, at two, ...; at most `limit` of them (a long name of
// many characters with several readings each would have thousands). Full-width letters and
// digits count as ASCII ones (the text is read in compatibility form first). An empty list
// when the name gives no initial at all.
QStringList initialsOf(const QString& name, int limit = 32);

}  // namespace pd::pinyin
