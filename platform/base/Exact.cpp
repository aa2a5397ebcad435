#include "platform/base/Exact.h"

#include <QList>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

using i128 = __int128;

i128 absolute(i128 v) { return v < 0 ? -v : v; }

i128 gcd(i128 a, i128 b)
{
    a = absolute(a);
    b = absolute(b);
    while (b != 0) {
        const i128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

[[noreturn]] void overflow() { throw std::overflow_error("valor fora do limite do cálculo exato"); }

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
    i128 q = a / den;
    const i128 r = a % den;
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
    // Nearly every rate has a few decimals: the smallest power of ten that
    // reads back as the same double is the decimal it was written as (and
    // the same one 15 significant digits give).
    const double a = std::fabs(v);
    if (a < 1e9) {
        for (int k = 0; k <= 9; ++k) {
            const double s = v * double(kPot10[k]);
            if (std::fabs(s) >= 1e15) break;
            const double m = std::nearbyint(s);
            if (m / double(kPot10[k]) == v) return make(i128(int64_t(m)), kPot10[k]);
        }
    }
    // Binary noise of a computation (0.1 + 0.2): 15 significant digits are
    // what the value meant.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15e", v);
    // d.dddddddddddddddde±x: 15 digits of mantissa, a decimal exponent.
    const char* p = buf;
    bool neg = false;
    if (*p == '-') {
        neg = true;
        ++p;
    }
    i128 mant = 0;
    int digits = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && digits < 15) {
            mant = mant * 10 + (*p - '0');
            ++digits;
        }
    }
    int exp10 = 0;
    if (*p == 'e') exp10 = std::atoi(p + 1);
    // value = mant × 10^(exp10 - 14)
    int e = exp10 - (digits - 1);
    i128 den = 1;
    while (e > 0) {
        mant = mul(mant, 10);
        --e;
    }
    while (e < 0) {
        den = mul(den, 10);
        ++e;
    }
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
    const i128 l = mul(m_num, o.m_den);
    const i128 r = mul(o.m_num, m_den);
    return l < r ? std::strong_ordering::less : (l > r ? std::strong_ordering::greater : std::strong_ordering::equal);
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
    return Currency::fromRaw(scaled(decimals, rule) * kPot10[4 - decimals]);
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
    // Whole part and remainder apart, so large numerators keep their digits.
    const i128 q = m_num / m_den;
    const i128 r = m_num % m_den;
    return double(q) + double(r) / double(m_den);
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

QList<Currency> splitByWeights(Currency total, const QList<Exact>& weights)
{
    QList<Currency> r;
    if (weights.isEmpty()) return r;
    Exact soma;
    int ultimo = -1;
    for (int i = 0; i < weights.size(); ++i) {
        soma += weights[i];
        if (!weights[i].isZero()) ultimo = i;
    }
    r.reserve(weights.size());
    Currency usado;
    for (int i = 0; i < weights.size(); ++i) {
        Currency parte;
        if (!soma.isZero() && !weights[i].isZero())
            parte = (Exact(total) * weights[i] / soma).toCurrency(2, Rounding::HalfUp);
        r.append(parte);
        usado += parte;
    }
    r[ultimo >= 0 ? ultimo : weights.size() - 1] += total - usado;
    return r;
}
