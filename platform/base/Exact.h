#pragma once
// Exact arithmetic for money formulas. A rate, a percentage, a quantity or
// an amount is held as an exact fraction: a typed "2,5" is 25/10, a rate
// stored as a double is the decimal it was written as, never the binary
// value nearest to it. Sums, products and quotients stay exact; the result
// becomes money once, rounded to the places and by the rule the caller
// names:
//
//   const Currency juros = (Exact(valor) * dias * Exact::fromDouble(taxa) / 3000)
//                              .toCurrency(2, Rounding::HalfUp);
//   const Currency preco = custo.percentAdded(Exact::fromDouble(margem), 2, Rounding::HalfUp);
#include "platform/base/Currency.h"

#include <QList>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class Exact {
public:
    constexpr Exact() = default;
    // A whole number (a count of days, a divisor such as 100 or 3000).
    constexpr Exact(int v) : m_num(v) {}
    constexpr Exact(long v) : m_num(v) {}
    constexpr Exact(long long v) : m_num(v) {}
    // An amount, exactly (ten-thousandths).
    explicit Exact(Currency c);
    // num / den; den must not be zero.
    static Exact ratio(int64_t num, int64_t den);
    // The decimal a double stands for: the shortest text of at most 15
    // significant digits that reads back as the same double (a rate typed
    // "12,345" and stored as a real is exactly 12.345). Not finite: zero.
    static Exact fromDouble(double v);
    // What a clerk typed: "2,5", "12,345", "1.234,56", "-0,75", "5 %".
    // A comma is the decimal sign and points before it group thousands; a
    // text without a comma and with one point takes it as the decimal sign.
    // Empty or not a number: nullopt.
    static std::optional<Exact> parse(const QString& typed);

    Exact operator-() const;
    Exact operator+(const Exact& o) const;
    Exact operator-(const Exact& o) const;
    Exact operator*(const Exact& o) const;
    // Division by zero throws std::domain_error: a caller divides by a
    // value it has checked.
    Exact operator/(const Exact& o) const;
    Exact& operator+=(const Exact& o) { return *this = *this + o; }
    Exact& operator-=(const Exact& o) { return *this = *this - o; }
    Exact& operator*=(const Exact& o) { return *this = *this * o; }
    Exact& operator/=(const Exact& o) { return *this = *this / o; }
    bool operator==(const Exact& o) const;
    std::strong_ordering operator<=>(const Exact& o) const;

    bool isZero() const { return m_num == 0; }
    int sign() const { return m_num < 0 ? -1 : (m_num > 0 ? 1 : 0); }

    // The value rounded once to `decimals` places (0..4) by `rule`.
    Currency toCurrency(int decimals, Rounding rule) const;
    // The value times 10^decimals rounded once by `rule` (decimals 0..18):
    // a whole count such as cents, or a rate's digits for a file.
    int64_t scaled(int decimals, Rounding rule) const;
    // The value rounded to `decimals` places (0..18), as an exact number.
    Exact rounded(int decimals, Rounding rule) const;
    // "2.5", "-0.0375": the exact decimal with a point, when it has at most
    // `maxDecimals` places; otherwise rounded half to even to them. Trailing
    // zeros are dropped, down to `minDecimals`.
    QString toString(int minDecimals = 0, int maxDecimals = 10) const;
    // For display and charts only, never for money.
    double toDouble() const;

    __int128 numerator() const { return m_num; }
    __int128 denominator() const { return m_den; }

private:
    static Exact make(__int128 num, __int128 den);
    __int128 m_num = 0;
    __int128 m_den = 1;   // > 0
};

// num / den rounded to a whole number by `rule` (den != 0).
__int128 divRound(__int128 num, __int128 den, Rounding rule);

// A total cut into `parts` parts of whole cents that add up to it exactly;
// the parts differ by one cent at most, and the cents left over go to the
// last parts (or to the first ones when `remainderFirst`). parts < 1: empty.
QList<Currency> splitEvenly(Currency total, int parts, bool remainderFirst = false);
// A total shared in proportion to `weights` (amounts of lines, say), each
// share rounded once to cents half away from zero; the difference left by
// the rounding goes to the last share with a non-zero weight, so the shares
// add up to the total exactly. All weights zero: everything on the last.
QList<Currency> splitByWeights(Currency total, const QList<Exact>& weights);
