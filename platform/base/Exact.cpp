#include "platform/base/Exact.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <charconv>
#include <stdexcept>

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

i128 absolute(i128 v) { return v < 0 ? -v : v; }

i128 gcd(i128 a, i128 b)
{
    u128 x = u128(absolute(a));
    u128 y = u128(absolute(b));
    // A 128-bit remainder is a library call many times slower than the
    // processor's own 64-bit one: the steps go on in 64 bits as soon as both
    // terms fit, which is after the first step or two.
    while (y != 0 && ((x | y) >> 64) != 0) {
        const u128 t = x % y;
        x = y;
        y = t;
    }
    if (y == 0) return i128(x);
    uint64_t x64 = uint64_t(x), y64 = uint64_t(y);
    while (y64 != 0) {
        const uint64_t t = x64 % y64;
        x64 = y64;
        y64 = t;
    }
    return i128(x64);
}

int bitLength(u128 v)
{
    const uint64_t alto = uint64_t(v >> 64);
    if (alto != 0) return 128 - __builtin_clzll(alto);
    const uint64_t baixo = uint64_t(v);
    return baixo != 0 ? 64 - __builtin_clzll(baixo) : 0;
}

// a × b as a 256-bit number (high, low halves).
struct U256 {
    u128 alto, baixo;
};
U256 mul256(u128 a, u128 b)
{
    const u128 m = ~uint64_t(0);
    const u128 a0 = a & m, a1 = a >> 64, b0 = b & m, b1 = b >> 64;
    const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const u128 meio = (p00 >> 64) + (p01 & m) + (p10 & m);
    return {p11 + (p01 >> 64) + (p10 >> 64) + (meio >> 64), (meio << 64) | (p00 & m)};
}

// Past 128 bits: far past any amount, rate or quantity, and too large to
// tell in the message.
[[noreturn]] void overflow() { throw ValorForaDoLimite(QString()); }

i128 mul(i128 a, i128 b)
{
    i128 r;
    if (__builtin_mul_overflow(a, b, &r)) overflow();
    return r;
}

i128 add(i128 a, i128 b)
{
    i128 r;
    if (__builtin_add_overflow(a, b, &r)) overflow();
    return r;
}

constexpr int64_t kPot10[19] = {1,
                                10,
                                100,
                                1000,
                                10000,
                                100000,
                                1000000,
                                10000000,
                                100000000,
                                1000000000,
                                10000000000LL,
                                100000000000LL,
                                1000000000000LL,
                                10000000000000LL,
                                100000000000000LL,
                                1000000000000000LL,
                                10000000000000000LL,
                                100000000000000000LL,
                                1000000000000000000LL};

// Values whose numerator and denominator stay this small need no reduction:
// every product of two of them fits.
constexpr i128 kSmall = i128(1) << 62;

}

__int128 divRound(__int128 num, __int128 den, Rounding rule)
{
    if (den == 0) throw std::domain_error("divisão por zero");
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool neg = num < 0;
    const i128 a = neg ? -num : num;
    // In 64 bits when both fit: the processor divides, not a library call.
    i128 q, r;
    if (((u128(a) | u128(den)) >> 64) == 0) {
        q = i128(uint64_t(a) / uint64_t(den));
        r = i128(uint64_t(a) % uint64_t(den));
    } else {
        q = a / den;
        r = a % den;
    }
    if (r != 0) {
        switch (rule) {
        case Rounding::Down: break;
        case Rounding::HalfUp:
            if (r >= den - r) ++q;
            break;
        case Rounding::HalfEven:
            if (r > den - r || (r == den - r && (q % 2) != 0)) ++q;
            break;
        }
    }
    return neg ? -q : q;
}

Exact Exact::make(__int128 num, __int128 den)
{
    if (den == 0) throw std::domain_error("divisão por zero");
    if (den < 0) {
        num = -num;
        den = -den;
    }
    Exact e;
    if (num == 0) return e;
    if (absolute(num) >= kSmall || den >= kSmall) {
        const i128 g = gcd(num, den);
        num /= g;
        den /= g;
    }
    e.m_num = num;
    e.m_den = den;
    return e;
}

Exact::Exact(Currency c) : m_num(c.raw()), m_den(Currency::Scale) {}

Exact Exact::ratio(int64_t num, int64_t den) { return make(num, den); }

Exact Exact::fromDouble(double v)
{
    if (!std::isfinite(v) || v == 0) return Exact();
    // The shortest decimal that reads back as the same double: what a rate
    // typed "8,569" and stored as a real was written as, digit for digit.
    char buf[64];
    const std::to_chars_result fim = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    // [-]d[.ddd]e±x
    const char* p = buf;
    bool neg = false;
    if (*p == '-') {
        neg = true;
        ++p;
    }
    i128 mant = 0;
    int digits = 0;
    for (; p < fim.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') {
            mant = mant * 10 + (*p - '0');
            ++digits;
        }
    int exp10 = 0;
    if (p < fim.ptr && *p == 'e') std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), fim.ptr, exp10);
    // value = mant × 10^(exp10 - (digits - 1))
    int e = exp10 - (digits - 1);
    i128 den = 1;
    for (; e > 0; --e) mant = mul(mant, 10);
    for (; e < 0; ++e) den = mul(den, 10);
    return make(neg ? -mant : mant, den);
}

std::optional<Exact> Exact::parse(const QString& typed)
{
    QString t;
    for (QChar ch : typed)
        if (ch.isDigit() || ch == u',' || ch == u'.' || ch == u'-') t += ch;
    if (t.isEmpty()) return std::nullopt;
    bool neg = false;
    if (t.startsWith(u'-')) {
        neg = true;
        t.remove(0, 1);
    }
    if (t.contains(u'-')) return std::nullopt;
    int dec = t.lastIndexOf(u',');
    if (dec >= 0) {
        if (t.indexOf(u',') != dec || t.indexOf(u'.', dec) >= 0) return std::nullopt;
    } else if (t.count(u'.') == 1) {
        dec = t.indexOf(u'.');
    }
    QString whole = dec >= 0 ? t.left(dec) : t;
    const QString frac = dec >= 0 ? t.mid(dec + 1) : QString();
    whole.remove(u'.');
    if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;
    if (whole.size() + frac.size() > 30 || frac.size() > 18) return std::nullopt;
    i128 num = 0;
    for (QChar ch : whole + frac) num = num * 10 + (ch.unicode() - u'0');
    i128 den = 1;
    for (int i = 0; i < frac.size(); ++i) den *= 10;
    return make(neg ? -num : num, den);
}

Exact Exact::operator-() const
{
    Exact e = *this;
    e.m_num = -e.m_num;
    return e;
}

Exact Exact::operator+(const Exact& o) const
{
    if (m_den == o.m_den) return make(add(m_num, o.m_num), m_den);
    return make(add(mul(m_num, o.m_den), mul(o.m_num, m_den)), mul(m_den, o.m_den));
}

Exact Exact::operator-(const Exact& o) const { return *this + (-o); }

Exact Exact::operator*(const Exact& o) const
{
    i128 a = m_num, b = o.m_num, c = m_den, d = o.m_den;
    // Cross-reduce first when the terms are large, so products that would
    // overflow only through a common factor still fit.
    if (absolute(a) >= kSmall || absolute(b) >= kSmall || c >= kSmall || d >= kSmall) {
        const i128 g1 = gcd(a, d);
        if (g1 > 1) {
            a /= g1;
            d /= g1;
        }
        const i128 g2 = gcd(b, c);
        if (g2 > 1) {
            b /= g2;
            c /= g2;
        }
    }
    return make(mul(a, b), mul(c, d));
}

Exact Exact::operator/(const Exact& o) const
{
    if (o.m_num == 0) throw std::domain_error("divisão por zero");
    Exact inv;
    inv.m_num = o.m_num < 0 ? -o.m_den : o.m_den;
    inv.m_den = absolute(o.m_num);
    return *this * inv;
}

bool Exact::operator==(const Exact& o) const { return (*this <=> o) == std::strong_ordering::equal; }

std::strong_ordering Exact::operator<=>(const Exact& o) const
{
    // Signs first, then num × o.den against o.num × den in 256 bits: two
    // values compare whatever the size of their terms.
    if (sign() != o.sign()) return sign() < o.sign() ? std::strong_ordering::less : std::strong_ordering::greater;
    if (sign() == 0) return std::strong_ordering::equal;
    const U256 l = mul256(u128(absolute(m_num)), u128(o.m_den));
    const U256 r = mul256(u128(absolute(o.m_num)), u128(m_den));
    const std::strong_ordering mag = l.alto != r.alto ? l.alto <=> r.alto : l.baixo <=> r.baixo;
    return sign() > 0 ? mag : 0 <=> mag;
}

int64_t Exact::scaled(int decimals, Rounding rule) const
{
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    const i128 q = divRound(mul(m_num, kPot10[decimals]), m_den, rule);
    if (q > INT64_MAX || q < INT64_MIN) overflow();
    return int64_t(q);
}

Exact Exact::rounded(int decimals, Rounding rule) const
{
    if (decimals > 18) decimals = 18;
    if (decimals < 0) decimals = 0;
    return make(scaled(decimals, rule), kPot10[decimals]);
}

Currency Exact::toCurrency(int decimals, Rounding rule) const
{
    if (decimals > 4) decimals = 4;
    if (decimals < 0) decimals = 0;
    // The value rounded once, then made ten-thousandths, each step in 128
    // bits: a result past the range of amounts is refused, never wrapped.
    const i128 q = divRound(mul(m_num, kPot10[decimals]), m_den, rule);
    // |q| < 2^127 / 10^4 here whenever the product below could matter: past
    // the range long before.
    if (q >= Currency::Limite || q <= -Currency::Limite) {
        const i128 escala = kPot10[4 - decimals];
        const i128 teto = (i128(1) << 120) / escala;
        if (q > teto || q < -teto) throw ValorForaDoLimite(QString());
        return Currency::checked(q * escala);
    }
    return Currency::checked(q * kPot10[4 - decimals]);
}

QString Exact::toString(int minDecimals, int maxDecimals) const
{
    if (maxDecimals > 18) maxDecimals = 18;
    if (maxDecimals < 0) maxDecimals = 0;
    if (minDecimals > maxDecimals) minDecimals = maxDecimals;
    const i128 v = divRound(mul(m_num, kPot10[maxDecimals]), m_den, Rounding::HalfEven);
    const bool neg = v < 0;
    i128 a = neg ? -v : v;
    const i128 p = kPot10[maxDecimals];
    i128 inteiro = a / p;
    QString s;
    do {
        s.prepend(QChar(u'0' + int(inteiro % 10)));
        inteiro /= 10;
    } while (inteiro > 0);
    if (maxDecimals > 0) {
        QString frac = QString::number(qulonglong(a % p)).rightJustified(maxDecimals, u'0');
        int keep = int(frac.size());
        while (keep > minDecimals && frac[keep - 1] == u'0') --keep;
        frac.truncate(keep);
        if (!frac.isEmpty()) s += u'.' + frac;
    }
    return neg && a != 0 ? u'-' + s : s;
}

double Exact::toDouble() const
{
    // The double nearest to num / den: 64 significant bits of the quotient
    // and whether anything is left below them, then rounded once to the 53
    // bits of a double, halves to even.
    if (m_num == 0) return 0.0;
    const bool neg = m_num < 0;
    const u128 n = neg ? u128(0) - u128(m_num) : u128(m_num);
    const u128 d = u128(m_den);
    u128 q = n / d;
    u128 r = n % d;
    int exp2 = 0;
    bool sticky = false;
    const int bits = bitLength(q);
    if (bits > 64) {
        const int shift = bits - 64;
        sticky = r != 0 || (q & ((u128(1) << shift) - 1)) != 0;
        q >>= shift;
        exp2 = shift;
    } else {
        // r < d <= 2^127: doubling it stays inside 128 bits.
        while (bitLength(q) < 64) {
            r <<= 1;
            q <<= 1;
            if (r >= d) {
                r -= d;
                q |= 1;
            }
            --exp2;
        }
        sticky = r != 0;
    }
    uint64_t m = uint64_t(q);
    const uint64_t abaixo = m & 0x7FF;
    m >>= 11;
    exp2 += 11;
    if (abaixo > 0x400 || (abaixo == 0x400 && (sticky || (m & 1) != 0))) ++m;
    const double r2 = std::ldexp(double(m), exp2);   // m <= 2^53: exact
    return neg ? -r2 : r2;
}

// --- Currency's exact products -------------------------------------------

Currency Currency::rounded(int decimals, Rounding rule) const { return Exact(*this).toCurrency(decimals, rule); }

Currency Currency::times(const Exact& factor, int decimals, Rounding rule) const
{
    return (Exact(*this) * factor).toCurrency(decimals, rule);
}

Currency Currency::percent(const Exact& pct, int decimals, Rounding rule) const
{
    return (Exact(*this) * pct / 100).toCurrency(decimals, rule);
}

Currency Currency::percentAdded(const Exact& pct, int decimals, Rounding rule) const
{
    return (Exact(*this) * (pct + 100) / 100).toCurrency(decimals, rule);
}

Currency Currency::dividedBy(const Exact& divisor, int decimals, Rounding rule) const
{
    return (Exact(*this) / divisor).toCurrency(decimals, rule);
}

// --- Splits ----------------------------------------------------------------

QList<Currency> splitEvenly(Currency total, int parts, bool remainderFirst)
{
    QList<Currency> r;
    if (parts < 1) return r;
    const bool neg = total.raw() < 0;
    const int64_t a = neg ? -total.raw() : total.raw();
    // Whole cents per part; what is left (whole cents, then any fraction of
    // a cent) is spread one cent at a time.
    const int64_t cent = Currency::Scale / 100;
    const int64_t base = a / (cent * parts) * cent;
    int64_t left = a - base * parts;
    r.reserve(parts);
    for (int i = 0; i < parts; ++i) r.append(Currency::fromRaw(base));
    for (int k = 0; left > 0; ++k) {
        const int i = remainderFirst ? k % parts : parts - 1 - (k % parts);
        const int64_t step = left >= cent ? cent : left;
        r[i] = Currency::fromRaw(r[i].raw() + step);
        left -= step;
    }
    if (neg)
        for (Currency& c : r) c = -c;
    return r;
}

QList<Currency> roundByLargestRemainder(const QList<Exact>& exatos, const QList<Exact>& passos, const Exact& alvo,
                                       int decimals)
{
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    const int n = int(exatos.size());
    const Exact unidade = Exact::ratio(1, kPot10[decimals]);
    // Each value to its place, halves to even; e is what that rounding
    // left, in units of the last place (between -1/2 and 1/2).
    QList<int64_t> r(n);
    QList<Exact> e(n);
    Exact falta = alvo;
    for (int i = 0; i < n; ++i) {
        const Exact x = exatos[i] * kPot10[decimals];
        r[i] = x.scaled(0, Rounding::HalfEven);
        e[i] = x - Exact(r[i]);
        falta -= Exact(r[i]) * unidade * passos[i];
    }
    // What is still left goes, one unit each, to the values whose rounding
    // left the most in its direction: each moves to its other neighbour, so
    // it stays within one unit of its exact value and of its sign.
    QList<int> candidatos;
    for (int i = 0; i < n; ++i)
        if (e[i].sign() * passos[i].sign() == falta.sign() && falta.sign() != 0) candidatos << i;
    const auto absoluto = [](const Exact& v) { return v.sign() < 0 ? -v : v; };
    std::stable_sort(candidatos.begin(), candidatos.end(), [&](int a, int b) {
        const std::strong_ordering c = absoluto(e[a]) <=> absoluto(e[b]);
        return c != 0 ? c > 0 : a > b;   // equal remainders: the later value first
    });
    for (int i : candidatos) {
        if (falta.isZero()) break;
        const Exact passo = unidade * passos[i] * e[i].sign();
        if (absoluto(passo) > absoluto(falta)) continue;
        r[i] += e[i].sign();
        falta -= passo;
    }
    QList<Currency> c;
    c.reserve(n);
    for (int64_t v : r) c << Currency::fromRaw(v * kPot10[4 - decimals]);
    return c;
}

QList<Currency> splitByWeights(Currency total, const QList<Exact>& weights)
{
    QList<Currency> r;
    if (weights.isEmpty()) return r;
    Exact soma;
    for (const Exact& w : weights) soma += w;
    if (soma.isZero()) {
        r.fill(Currency(), weights.size());
        r.last() = total;
        return r;
    }
    // Shares of whole cents of a total in whole cents; a total with a
    // fraction of a cent is shared to the ten-thousandth, so the shares
    // still add up to it.
    const int casas = total.raw() % 100 == 0 ? 2 : 4;
    QList<Exact> exatos, passos;
    exatos.reserve(weights.size());
    passos.reserve(weights.size());
    for (const Exact& w : weights) {
        exatos << Exact(total) * w / soma;
        passos << Exact(1);
    }
    return roundByLargestRemainder(exatos, passos, Exact(total), casas);
}
