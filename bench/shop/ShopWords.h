#pragma once
// The words a generated shop is written with: customers' names, employers and streets, and the
// catalogue's goods and services by category letter.
#include <span>

namespace pd::bench::words {

std::span<const char* const> familyNames();  // the most common ones first
std::span<const char* const> givenNames();   // one character each
std::span<const char* const> companies();    // "%s" takes a place name
std::span<const char* const> places();
std::span<const char* const> streets();
std::span<const char* const> staffNames();
std::span<const char* const> lineRemarks();  // what clerks type against a line
std::span<const char* const> jobRemarks();

// One kind of goods or service of a category: its name, unit, whether the quantity may carry a
// decimal point, and the walk-in price range in fen.
struct ItemKind {
    const char* name;
    const char* unit;
    bool decimal;
    int minFen;
    int maxFen;
};
std::span<const ItemKind> itemKinds(char letter);  // T, D, R, C, S
std::span<const char* const> itemVariants(char letter);
const char* categoryText(char letter);  // sType: 普通胶卷, 数码冲印, ...

}  // namespace pd::bench::words
