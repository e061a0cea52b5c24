#pragma once
// Money as the shop counts it: a signed 64-bit count of 1/10000 yuan. There is no conversion
// from double; typed texts are read as exact decimals, and every rounding of a computed amount is
// to nearest with exact halves to even. What is shown to the fen ("￥0.00") rounds halves away from
// zero, as a clerk counts cash. An amount that does not fit in 64 bits is a ConversionError
// ("金额超出允许的范围"), never a wrapped value.
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace pd {

// An exact decimal as typed ("2.5", "-3", "0.0003"): mantissa * 10^-scale.
struct Decimal {
    int64_t mantissa = 0;
    int scale = 0;  // 0..18

    // Blanks around the number are allowed; an empty text is not a number here.
    static std::optional<Decimal> parse(QStringView text);
    double toDouble() const;
    bool isZero() const { return mantissa == 0; }
    // Rounded to a whole number, halves to even (stock moves by whole pieces).
    int64_t roundedToWhole() const;
    QString toString() const;  // shortest form: "2.5", "3", "-0.25"
    // Has no fraction: "3", "3.0"; not "2.6".
    bool isWhole() const;
    static Decimal whole(int64_t n) { return {n, 0}; }

    // Exact sums and comparisons of quantities (stock on the shelf, lines of one item). A sum
    // beyond what 64 bits hold at the finer of the two scales is a ConversionError.
    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return a + -b; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }
};

class Money {
public:
    static constexpr int64_t kUnitsPerYuan = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t units) { return Money(units); }
    static Money fromYuan(int64_t yuan);
    static constexpr Money zero() { return Money(); }

    // "12.5", " 35 ", "-0.00005" -> rounded to 1/10000, halves to even. nullopt when not a number.
    static std::optional<Money> parse(QStringView text);
    // The one explicit, rounded way in from a float (a value read back from a REAL column or a
    // spin box); rounds the shortest decimal text of the double, so 0.1 is exactly 0.1.
    static Money fromDoubleRounded(double value);

    constexpr int64_t units() const { return units_; }
    double toDouble() const { return double(units_) / kUnitsPerYuan; }
    constexpr bool isZero() const { return units_ == 0; }

    // Exact products, rounded once to 1/10000 with halves to even.
    Money times(const Decimal& quantity) const;
    Money timesInt(int64_t n) const;
    // price * quantity * (100 + percent) / 100, rounded once: the amount of an express line.
    Money timesWithSurcharge(const Decimal& quantity, int64_t percent) const;

    // The amount as shown and counted at the desk: rounded to the fen, halves away from zero
    // (0.025 is 0.03, -0.025 is -0.03). The stored amounts keep their ten-thousandths.
    Money roundedToFen() const;

    // Shortest plain text, as a number column reads as text: "0", "12.5", "35", "-3.0001".
    QString toPlainText() const;
    // The three displays show roundedToFen().
    // Mask "￥0.00": "￥35.00", "-￥3.50" for a negative amount ("￥-3.50" is avoided).
    QString toMask() const;
    // Display format "￥,0.00;-￥,0.00": "￥1,234.50", "-￥1,234.50".
    QString toCurrency() const;
    // Two decimals without a sign: "35.00", "1234.50" (and "-3.50").
    QString toFixed2() const;

    Money operator-() const;
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money&) const = default;

    // The sum of many amounts, checked like +.
    template <typename Range>
    static Money sum(const Range& amounts) {
        Money total;
        for (const Money& m : amounts) total += m;
        return total;
    }

private:
    constexpr explicit Money(int64_t units) : units_(units) {}
    int64_t units_ = 0;
};

// Division of a 128-bit numerator by a positive denominator, to nearest, halves to even. A
// quotient outside int64 is a ConversionError.
int64_t roundHalfEven(__int128 numerator, __int128 denominator);

// The error of an amount outside what a Money can hold.
[[noreturn]] void throwAmountOutOfRange();

}  // namespace pd
