#pragma once
// Exact arithmetic for money formulas. A rate, a percentage, a quantity or
// an amount is held as an exact fraction: a typed "2,5" is 25/10, a rate
// stored as a double is the decimal it was written as, never the binary
// value nearest to it. Sums, products and quotients stay exact; the result
// becomes money once, rounded to the places and by the rule the caller
// names:
//
//   const Currency juros = (Exact(valor) * dias * Exact::fromDouble(taxa) / 3000)
//                              .toCurrency(arredondamento::JurosDoTitulo);
//   const Currency preco = custo.percentAdded(Exact::fromDouble(margem), arredondamento::PrecoIdeal);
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
    // The decimal a double stands for: the shortest decimal that reads back
    // as the same double (a rate typed "8,569" and stored as a real is
    // exactly 8.569; 0.1 + 0.2 is 0.30000000000000004). Not finite: zero.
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
    Currency toCurrency(Arredondamento a) const { return toCurrency(a.casas, a.regra); }
    // The value times 10^decimals rounded once by `rule` (decimals 0..18):
    // a whole count such as cents, or a rate's digits for a file.
    int64_t scaled(int decimals, Rounding rule) const;
    int64_t scaled(Arredondamento a) const { return scaled(a.casas, a.regra); }
    // The value rounded to `decimals` places (0..18), as an exact number.
    Exact rounded(int decimals, Rounding rule) const;
    Exact rounded(Arredondamento a) const { return rounded(a.casas, a.regra); }
    // "2.5", "-0.0375": the exact decimal with a point, when it has at most
    // `maxDecimals` places; otherwise rounded half to even to them. Trailing
    // zeros are dropped, down to `minDecimals`.
    QString toString(int minDecimals = 0, int maxDecimals = 10) const;
    // The double nearest to the value (a half between two doubles to the
    // even one): fromDouble gives the value back whenever it has at most 15
    // significant digits. For display, charts and real columns, never for
    // money.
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

// Largest remainder. Each exact value is rounded to `decimals` places
// (0..4), halves to even; what Σ value × step then still lacks of `alvo`
// is made up one unit of the last place at a time by the values whose
// rounding left the most in that direction (on equal remainders the later
// value first), each moving at most once to its other neighbour and only
// while its step still fits in what is left. So every value stays within
// one unit of its exact value and never takes the other sign, and the sum
// comes to `alvo` exactly whenever every step is one (a share of a total);
// with larger steps (a price times its quantity) it comes as near as a step
// allows.
QList<Currency> roundByLargestRemainder(const QList<Exact>& exatos, const QList<Exact>& passos, const Exact& alvo,
                                       int decimals);

// A total shared in proportion to `weights` (amounts of lines, say) by
// largest remainder: whole cents when the total is (ten-thousandths
// otherwise), each share within one unit of its exact share and of its
// sign, the shares adding up to the total exactly. All weights zero:
// everything on the last.
QList<Currency> splitByWeights(Currency total, const QList<Exact>& weights);
