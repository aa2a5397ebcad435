#include "platform/testsupport/ReferenciaExata.h"

#include <vector>

namespace referencia {

namespace {

std::string digitsOf(uint64_t v) { return std::to_string(v); }

std::string mulDigits(const std::string& a, const std::string& b)
{
    std::vector<int> r(a.size() + b.size(), 0);
    for (int i = int(a.size()) - 1; i >= 0; --i)
        for (int j = int(b.size()) - 1; j >= 0; --j) {
            const int p = (a[size_t(i)] - '0') * (b[size_t(j)] - '0') + r[size_t(i + j + 1)];
            r[size_t(i + j + 1)] = p % 10;
            r[size_t(i + j)] += p / 10;
        }
    std::string s;
    for (int d : r)
        if (!(s.empty() && d == 0)) s += char('0' + d);
    return s.empty() ? "0" : s;
}

// round(n / d) by `rule`, n a digit string, d > 0.
int64_t divRoundDigits(const std::string& n, uint64_t d, Rounding rule, bool negative)
{
    unsigned __int128 rem = 0;
    std::string q;
    for (char c : n) {
        rem = rem * 10 + unsigned(c - '0');
        q += char('0' + int(rem / d));
        rem %= d;
    }
    int64_t quotient = 0;
    for (char c : q) quotient = quotient * 10 + (c - '0');
    bool up = false;
    if (rem != 0) {
        const unsigned __int128 twice = rem * 2;
        if (rule == Rounding::HalfUp) up = twice >= d;
        else if (rule == Rounding::HalfEven) up = twice > d || (twice == d && (quotient % 2) != 0);
    }
    if (up) ++quotient;
    return negative ? -quotient : quotient;
}

}

int64_t pot10(int k)
{
    int64_t p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

int64_t arredondar(const QList<Fator>& fatores, uint64_t divisor, int decimals, Rounding rule)
{
    std::string p = "1";
    int places = 0;
    bool neg = false;
    for (const Fator& f : fatores) {
        neg ^= f.mantissa < 0;
        const uint64_t m = f.mantissa < 0 ? uint64_t(0) - uint64_t(f.mantissa) : uint64_t(f.mantissa);
        p = mulDigits(p, digitsOf(m));
        places += f.places;
    }
    if (p == "0") return 0;
    // value × 10^decimals = p × 10^decimals / (divisor × 10^places)
    for (int i = 0; i < decimals; ++i) p += '0';
    std::string den = digitsOf(divisor);
    for (int i = 0; i < places; ++i) den += '0';
    // Shorten the divisor's trailing zeros against the numerator's, so the
    // divisor fits 64 bits.
    while (den.size() > 1 && den.back() == '0' && p.size() > 1 && p.back() == '0') {
        den.pop_back();
        p.pop_back();
    }
    return divRoundDigits(p, std::stoull(den), rule, neg);
}

Currency Gerador::valor()
{
    switch (rng() % 10) {
    case 0: return Currency();
    case 1: return Currency::fromRaw(int64_t(rng() % 2000001) * 50 - 50000000);   // halves of a cent
    case 2: return Currency::fromRaw(kMaior);
    case 3: return Currency::fromRaw(-int64_t(rng() % 100000000000LL) * 100);      // reversals
    case 4: return Currency::fromRaw(int64_t(rng() % 100000000000000LL));          // four places
    default: return Currency::fromCents(int64_t(rng() % 100000000));               // up to 1.000.000,00
    }
}

Fator Gerador::taxa(Currency valor, int inteiros)
{
    const int places = 1 + int(rng() % 6);
    if (valor.raw() == kMaior || -valor.raw() == kMaior) inteiros = 0;
    int64_t m = int64_t(rng() % uint64_t(pot10(places + inteiros)));
    if (rng() % 8 == 0) m = m / 10 * 10 + 5;   // ends in a half
    return {m, places};
}

QString digitado(Fator f)
{
    const int64_t p = pot10(f.places);
    const int64_t a = f.mantissa < 0 ? -f.mantissa : f.mantissa;
    return QStringLiteral("%1%2,%3").arg(f.mantissa < 0 ? QStringLiteral("-") : QString()).arg(a / p).arg(a % p, f.places, 10, QLatin1Char('0'));
}

double armazenado(Fator f) { return std::stod(digitado(f).replace(u',', u'.').toStdString()); }

}
