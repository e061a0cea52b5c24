/*
 * Finds a character's initials by binary search in a sorted table, then combines them over a whole
 * name. initialsOf gathers the possible letters of each position, main one first, and Spellings
 * walks the combinations by how many positions depart from the main letter, changing one shared
 * working string in place.
 */
#include "data/pinyin/Pinyin.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/pinyin/Readings.h"

namespace pd::pinyin {

Letters lettersOf(char32_t character) {
    using namespace readings;
    // A code point over 22 bits would lose its top bits in the shift below and match another
    // character: 0x400041 would be looked up as 0x41.
    if (character >= (char32_t(1) << (32 - kKindBits))) return {};
    // The greatest word this character could have, all kind bits set: 0x5F20 gives 0x17C83FF.
    // upper_bound stops just past it, so the character's word, if there is one, is the one before.
    const uint32_t highest = uint32_t(character) << kKindBits | ((1u << kKindBits) - 1);
    const uint32_t* end = kCharacters + kCharacterCount;
    const uint32_t* it = std::upper_bound(kCharacters, end, highest);
    if (it == kCharacters || (*(it - 1) >> kKindBits) != character) return {};
    const uint32_t kind = kKinds[*(it - 1) & ((1u << kKindBits) - 1)];
    return {kind & ((1u << 26) - 1), char('A' + (kind >> 26))};
}

namespace {

// Every spelling that takes another reading at exactly `left` more of the characters that have
// several, chosen from `from` on, in order; stops once `limit` spellings are out.
struct Spellings {
    const std::vector<std::string>& choices;  // per position: its letters, the main one first
    std::vector<size_t> branching;            // the positions with more than one letter
    std::string current;
    QStringList out;
    int limit;

    void pick(size_t left, size_t from) {
        if (left == 0) {
            out << QString::fromLatin1(current.data(), qsizetype(current.size()));
            return;
        }
        // Stops while enough positions remain for the `left` changes still to make; written as a
        // sum because the sizes are unsigned and a difference could wrap.
        for (size_t k = from; k + left <= branching.size(); ++k) {
            const size_t at = branching[k];
            // Starts at 1: taking the main letter here would repeat a spelling already given with
            // fewer changes.
            for (size_t alt = 1; alt < choices[at].size(); ++alt) {
                // Leaves only the inner loop, so that the main letter is put back before
                // returning; the next pick relies on `current` holding main letters.
                if (out.size() >= limit) break;
                current[at] = choices[at][alt];
                pick(left - 1, k + 1);
            }
            current[at] = choices[at][0];
            if (out.size() >= limit) return;
        }
    }
};

}  // namespace

QStringList initialsOf(const QString& name, int limit) {
    std::vector<std::string> choices;
    // toUcs4 joins surrogate pairs, so a rare character outside the basic plane is looked up
    // whole.
    for (char32_t c : name.normalized(QString::NormalizationForm_KC).toUcs4()) {
        if (c < 0x80) {
            const char a = char(c);
            if (a >= 'a' && a <= 'z') choices.emplace_back(1, char(a - 'a' + 'A'));
            else if ((a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9')) choices.emplace_back(1, a);
            continue;
        }
        const Letters letters = lettersOf(c);
        if (!letters.set) continue;
        std::string alternatives(1, letters.main);
        for (int bit = 0; bit < 26; ++bit)
            if ((letters.set >> bit & 1) && char('A' + bit) != letters.main)
                alternatives += char('A' + bit);
        choices.push_back(std::move(alternatives));
    }
    if (choices.empty() || limit <= 0) return {};
    Spellings s{choices, {}, {}, {}, limit};
    for (size_t i = 0; i < choices.size(); ++i) {
        s.current += choices[i][0];
        if (choices[i].size() > 1) s.branching.push_back(i);
    }
    // With the letters ZC and XH at two positions the order is ZX, then CX and ZH, then CH; a
    // limit of 3 drops CH.
    for (size_t left = 0; left <= s.branching.size() && s.out.size() < limit; ++left)
        s.pick(left, 0);
    return s.out;
}

}  // namespace pd::pinyin
