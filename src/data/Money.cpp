/*
 * Does exact decimal arithmetic on 64-bit integers, with __int128 for the steps between. Text is
 * first cut into sign and digits by splitDecimal(); Money::parse() then rounds the digits to four
 * decimals, while Decimal::parse() keeps them exactly or refuses them. Products with a quantity
 * stay exact until roundHalfEven() divides once at the end. The displays to two decimals share
 * splitCents(), which rounds to the fen before any text is made. Parsing answers nullopt for
 * unusable text, whereas arithmetic that leaves the 64-bit range throws ConversionError.
 */
#include "data/Money.h"

#include "data/DbError.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace pd {
namespace {

// 10^18 is the largest power of ten an int64_t holds, which isWhole() needs when it narrows
// pow10i(scale).
constexpr int kMaxScale = 18;
// The largest __int128, spelled out: numeric_limits need not know the type in every dialect.
constexpr __int128 kInt128Max = ((__int128(1) << 126) - 1) + (__int128(1) << 126);

// No overflow check: n must stay at or below 38, the last power of ten that fits. A scale of at
// most 18 keeps well within that.
__int128 pow10i(int n) {
    __int128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A decimal text read digit by digit: sign, whole digits, fraction digits. No exponent, no
// thousands separators.
struct DecimalText {
    bool negative = false;
    QString whole;
    QString fraction;
};

// Digits may be absent on one side of the point but not on both: ".5" and "5." are numbers, "."
// and "-" are not. Only the ASCII digits count, so that subtracting '0' later gives their value.
std::optional<DecimalText> splitDecimal(QStringView text) {
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    if (b == e) return std::nullopt;
    DecimalText out;
    if (text[b] == u'-' || text[b] == u'+') {
        out.negative = text[b] == u'-';
        ++b;
    }
    bool point = false;
    for (qsizetype i = b; i < e; ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            if (point) return std::nullopt;
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            (point ? out.fraction : out.whole).append(c);
        } else {
            return std::nullopt;
        }
    }
    if (out.whole.isEmpty() && out.fraction.isEmpty()) return std::nullopt;
    return out;
}

// The value of `t` in units of 10^-scale, rounded once to nearest with exact halves to even.
std::optional<__int128> roundedUnits(const DecimalText& t, int scale) {
    __int128 v = 0;
    // Ten times the int64 range: enough to stop a long text before v could overflow 128 bits, yet
    // not the final check, which Money::parse() makes after the rounding.
    const __int128 limit = __int128(std::numeric_limits<int64_t>::max()) * 10;
    for (QChar c : t.whole) {
        v = v * 10 + (c.unicode() - u'0');
        if (v > limit) return std::nullopt;
    }
    for (int i = 0; i < scale; ++i) {
        // A short fraction is filled up with zeros: "12.5" at scale 4 gives 125000.
        v = v * 10 + (i < t.fraction.size() ? t.fraction[i].unicode() - u'0' : 0);
        if (v > limit) return std::nullopt;
    }
    // The digits beyond `scale` decide the rounding.
    if (t.fraction.size() > scale) {
        // With scale 4, "0.00005" is an exact half over an even 0 and stays 0, "0.00015" is a half
        // over an odd 1 and becomes 2, and "0.000051" is past the half and becomes 1.
        const int first = t.fraction[scale].unicode() - u'0';
        bool restNonZero = false;
        for (qsizetype i = scale + 1; i < t.fraction.size(); ++i)
            if (t.fraction[i] != u'0') restNonZero = true;
        if (first > 5 || (first == 5 && restNonZero) || (first == 5 && (v % 2) == 1)) ++v;
    }
    return t.negative ? -v : v;
}

QString groupThousands(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes where the digits left are a multiple of three: "1234567" gets one at i = 1
        // and i = 4, giving "1,234,567". The test on i keeps "123" from starting with one.
        if (i > 0 && (n - i) % 3 == 0) out.append(u',');
        out.append(digits[i]);
    }
    return out;
}

// Whole yuan and hundredths of the absolute amount as shown: rounded to the fen, halves away
// from zero.
void splitCents(int64_t units, bool& negative, QString& whole, QString& cents) {
    // The division is exact, since the rounded amount is a multiple of 100 units. The sign is
    // taken after rounding, so -20 units show as "0.00" without a minus, while -12345 units give
    // "1" and "23" with one.
    const int64_t c = Money::fromUnits(units).roundedToFen().units() / 100;
    negative = c < 0;
    const unsigned long long a = negative ? 0ULL - (unsigned long long)c : (unsigned long long)c;
    whole = QString::number(a / 100);
    cents = QString::number(a % 100).rightJustified(2, u'0');
}

}  // namespace

void throwAmountOutOfRange() { throw ConversionError(QStringLiteral("金额超出允许的范围")); }

int64_t roundHalfEven(__int128 numerator, __int128 denominator) {
    if (denominator <= 0) throw ConversionError(QStringLiteral("除数必须大于零"));
    const bool negative = numerator < 0;
    // |numerator| of the products made here stays far below 2^127; the sign is split off so the
    // remainder tells the half exactly.
    const __int128 a = negative ? -numerator : numerator;
    __int128 q = a / denominator;
    const __int128 r = a % denominator;
    // Comparing 2 * r with the denominator finds the half without fractions: 25 / 10 leaves 5 over
    // an even 2 and stays 2, 35 / 10 leaves 5 over an odd 3 and becomes 4.
    if (2 * r > denominator || (2 * r == denominator && (q % 2) == 1)) ++q;
    const __int128 signedQ = negative ? -q : q;
    if (signedQ > __int128(std::numeric_limits<int64_t>::max()) ||
        signedQ < __int128(std::numeric_limits<int64_t>::min()))
        throwAmountOutOfRange();
    return int64_t(signedQ);
}

// --- Decimal ---

std::optional<Decimal> Decimal::parse(QStringView text) {
    auto t = splitDecimal(text);
    if (!t) return std::nullopt;
    // Trailing zeros of the fraction carry no value.
    while (!t->fraction.isEmpty() && t->fraction.endsWith(u'0')) t->fraction.chop(1);
    // Counted after the trailing zeros are gone, so "1.500" is held as mantissa 15, scale 1, and
    // extra zeros alone never make a text too long.
    if (t->fraction.size() > kMaxScale) return std::nullopt;
    const int scale = int(t->fraction.size());
    __int128 v = 0;
    for (QChar c : t->whole + t->fraction) {
        v = v * 10 + (c.unicode() - u'0');
        // The magnitude is checked before the sign is applied, so a parsed mantissa can always be
        // negated.
        if (v > __int128(std::numeric_limits<int64_t>::max())) return std::nullopt;
    }
    Decimal d;
    d.mantissa = int64_t(t->negative ? -v : v);
    d.scale = scale;
    return d;
}

// Goes through the text so that the double is the one nearest to the decimal value, rounded once.
double Decimal::toDouble() const { return toString().toDouble(); }

int64_t Decimal::roundedToWhole() const { return roundHalfEven(mantissa, pow10i(scale)); }

QString Decimal::toString() const {
    const bool negative = mantissa < 0;
    // Negated as unsigned, because the smallest int64_t has no positive counterpart.
    const unsigned long long a =
        negative ? 0ULL - (unsigned long long)mantissa : (unsigned long long)mantissa;
    QString digits = QString::number(a);
    if (scale > 0) {
        // Zeros in front guarantee a digit before the point: mantissa 25 at scale 3 becomes
        // "0025", then "0.025".
        if (digits.size() <= scale) digits = QString(scale - digits.size() + 1, u'0') + digits;
        QString whole = digits.left(digits.size() - scale);
        QString frac = digits.mid(digits.size() - scale);
        while (frac.endsWith(u'0')) frac.chop(1);
        digits = frac.isEmpty() ? whole : whole + u'.' + frac;
    }
    if (negative && a != 0) digits.prepend(u'-');
    return digits;
}

bool Decimal::isWhole() const { return scale == 0 || mantissa % int64_t(pow10i(scale)) == 0; }

Decimal Decimal::operator-() const {
    if (mantissa == std::numeric_limits<int64_t>::min())
        throw ConversionError(QStringLiteral("数量超出允许的范围"));
    return {-mantissa, scale};
}

namespace {
// Both at the finer scale of the two.
std::pair<__int128, __int128> aligned(const Decimal& a, const Decimal& b, int& scale) {
    scale = std::max(a.scale, b.scale);
    // An int64 mantissa times at most 10^18 stays below 10^37, so neither the products nor their
    // sum can overflow. 2.5 and 0.25 become 250 and 25 at scale 2.
    return {__int128(a.mantissa) * pow10i(scale - a.scale),
            __int128(b.mantissa) * pow10i(scale - b.scale)};
}
}  // namespace

Decimal operator+(const Decimal& a, const Decimal& b) {
    int scale = 0;
    const auto [x, y] = aligned(a, b, scale);
    __int128 sum = x + y;
    // The fewest decimals that still say the sum exactly.
    while (scale > 0 && sum % 10 == 0) {
        sum /= 10;
        --scale;
    }
    // Checked after the shortening, so a sum is refused only if its shortest form does not fit.
    if (sum > __int128(std::numeric_limits<int64_t>::max()) ||
        sum < __int128(std::numeric_limits<int64_t>::min()))
        throw ConversionError(QStringLiteral("数量超出允许的范围"));
    return {int64_t(sum), scale};
}

// Compares values, not fields: 3 and 3.0 are equal whatever their scales.
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    int scale = 0;
    const auto [x, y] = aligned(a, b, scale);
    if (x < y) return std::strong_ordering::less;
    return x > y ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// --- Money ---

std::optional<Money> Money::parse(QStringView text) {
    const auto t = splitDecimal(text);
    if (!t) return std::nullopt;
    const auto v = roundedUnits(*t, 4);
    if (!v || *v > std::numeric_limits<int64_t>::max() || *v < std::numeric_limits<int64_t>::min())
        return std::nullopt;
    return Money(int64_t(*v));
}

Money Money::fromDoubleRounded(double value) {
    if (!std::isfinite(value)) throw ConversionError(QStringLiteral("金额不是有效的数字"));
    // The 'f' format avoids an exponent, which parse() would reject. As the value is finite, a
    // nullopt below can only mean that it is too large.
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const auto m = parse(text);
    if (!m) throwAmountOutOfRange();
    return *m;
}

Money Money::fromYuan(int64_t yuan) {
    int64_t units = 0;
    if (__builtin_mul_overflow(yuan, kUnitsPerYuan, &units)) throwAmountOutOfRange();
    return Money(units);
}

Money Money::timesInt(int64_t n) const {
    int64_t units = 0;
    if (__builtin_mul_overflow(units_, n, &units)) throwAmountOutOfRange();
    return Money(units);
}

Money Money::times(const Decimal& quantity) const {
    // 1.25 yuan times 2.5 is 12500 * 25 = 312500, divided by 10 to give 31250 units, or 3.125
    // yuan.
    return Money(roundHalfEven(__int128(units_) * quantity.mantissa, pow10i(quantity.scale)));
}

Money Money::timesWithSurcharge(const Decimal& quantity, int64_t percent) const {
    // units * mantissa (each below 2^63) fits in 127 bits; times the surcharge factor it may not.
    const __int128 product = __int128(units_) * quantity.mantissa;
    const __int128 factor = 100 + __int128(percent);
    const __int128 absProduct = product < 0 ? -product : product;
    const __int128 absFactor = factor < 0 ? -factor : factor;
    // Dividing the limit tests the product without forming it, and the zero test keeps that
    // division valid.
    if (absProduct != 0 && absFactor > kInt128Max / absProduct)
        throwAmountOutOfRange();
    return Money(roundHalfEven(product * factor, pow10i(quantity.scale) * 100));
}

Money Money::roundedToFen() const {
    // Away from zero at the half: 0.0050 is shown as 0.01, -0.0050 as -0.01.
    const int64_t rest = units_ % 100;  // same sign as units_
    int64_t down = units_ - rest;
    // 250 units leave 50 and go to 300; -250 leave -50 and go to -300. The checked operators throw
    // if the step passes the 64-bit range.
    if (rest >= 50) return Money(down) + Money(100);
    if (rest <= -50) return Money(down) - Money(100);
    return Money(down);
}

Money Money::operator-() const {
    if (units_ == std::numeric_limits<int64_t>::min()) throwAmountOutOfRange();
    return Money(-units_);
}

Money Money::operator+(Money o) const {
    int64_t units = 0;
    if (__builtin_add_overflow(units_, o.units_, &units)) throwAmountOutOfRange();
    return Money(units);
}

Money Money::operator-(Money o) const {
    int64_t units = 0;
    // Subtracts directly instead of adding -o, since the smallest amount cannot be negated.
    if (__builtin_sub_overflow(units_, o.units_, &units)) throwAmountOutOfRange();
    return Money(units);
}

// Unlike the displays, keeps all four decimals: 30001 units give "3.0001", where toFixed2() gives
// "3.00".
QString Money::toPlainText() const {
    Decimal d;
    d.mantissa = units_;
    d.scale = 4;
    return d.toString();
}

QString Money::toMask() const {
    bool negative;
    QString whole, cents;
    splitCents(units_, negative, whole, cents);
    return (negative ? QStringLiteral("-￥") : QStringLiteral("￥")) + whole + u'.' + cents;
}

QString Money::toCurrency() const {
    bool negative;
    QString whole, cents;
    splitCents(units_, negative, whole, cents);
    return (negative ? QStringLiteral("-￥") : QStringLiteral("￥")) + groupThousands(whole) + u'.' +
           cents;
}

// Without the currency sign and commas, the text can be read back by parse().
QString Money::toFixed2() const {
    bool negative;
    QString whole, cents;
    splitCents(units_, negative, whole, cents);
    return (negative ? QStringLiteral("-") : QString()) + whole + u'.' + cents;
}

}  // namespace pd
