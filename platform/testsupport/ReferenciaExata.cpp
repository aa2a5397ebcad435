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
int64_t divRoundDigits(const std::string& n, uint64_t d, Rounding rule, bool negative, bool* metade = nullptr)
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
    if (metade) *metade = rem != 0 && rem * 2 == d;
    if (rem != 0) {
        const unsigned __int128 twice = rem * 2;
        if (rule == Rounding::HalfUp) up = twice >= d;
        else if (rule == Rounding::HalfEven) up = twice > d || (twice == d && (quotient % 2) != 0);
    }
    if (up) ++quotient;
    return negative ? -quotient : quotient;
}

using u128 = unsigned __int128;

u128 mdc(u128 a, u128 b)
{
    while (b != 0) {
        const u128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// a × b mod m without overflow (m < 2^127).
u128 mulMod(u128 a, u128 b, u128 m)
{
    a %= m;
    u128 r = 0;
    while (b != 0) {
        if (b & 1) r = (r + a) % m;
        a = (a * 2) % m;
        b >>= 1;
    }
    return r;
}

// The inverse of a modulo m (a and m coprime, m > 1).
u128 inverso(u128 a, u128 m)
{
    // Extended Euclid on signed values kept below m.
    __int128 t = 0, novoT = 1;
    __int128 r = __int128(m), novoR = __int128(a % m);
    while (novoR != 0) {
        const __int128 q = r / novoR;
        const __int128 tt = t - q * novoT;
        t = novoT;
        novoT = tt;
        const __int128 rr = r - q * novoR;
        r = novoR;
        novoR = rr;
    }
    if (t < 0) t += __int128(m);
    return u128(t);
}

}

int64_t pot10(int k)
{
    int64_t p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

namespace {

// The digits of the product and of the divisor behind round(f1 × ... / divisor).
std::pair<std::string, std::string> fracao(const QList<Fator>& fatores, uint64_t divisor, int decimals, bool& neg)
{
    std::string p = "1";
    int places = 0;
    neg = false;
    for (const Fator& f : fatores) {
        neg ^= f.mantissa < 0;
        const uint64_t m = f.mantissa < 0 ? uint64_t(0) - uint64_t(f.mantissa) : uint64_t(f.mantissa);
        p = mulDigits(p, digitsOf(m));
        places += f.places;
    }
    if (p == "0") return {p, "1"};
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
    return {p, den};
}

}

namespace {
// round(f1 × ... / divisor) by `rule`, and whether it fell exactly on a
// half of the last place kept.
int64_t arredondarNaMetade(const QList<Fator>& fatores, uint64_t divisor, int decimals, Rounding rule, bool* metade)
{
    bool neg = false;
    const auto [p, den] = fracao(fatores, divisor, decimals, neg);
    *metade = false;
    if (p == "0") return 0;
    return divRoundDigits(p, std::stoull(den), rule, neg, metade);
}
}

int64_t arredondar(const QList<Fator>& fatores, uint64_t divisor, int decimals, Rounding rule)
{
    bool metade = false;
    return arredondarNaMetade(fatores, divisor, decimals, rule, &metade);
}

bool naMetade(const QList<Fator>& fatores, uint64_t divisor, int decimals)
{
    bool metade = false;
    arredondarNaMetade(fatores, divisor, decimals, Rounding::Down, &metade);
    return metade;
}

int64_t unidades(Currency c, int casas)
{
    const int64_t escala = pot10(4 - casas);
    return c.raw() % escala == 0 ? c.raw() / escala : INT64_MIN;
}

std::optional<Currency> Gerador::metade(const QList<Fator>& outros, uint64_t divisor, int decimals, Currency perto,
                                        int64_t limite)
{
    // amount × C / (divisor × 10^(4 + P - decimals)) = k + 1/2, C the product
    // of the other mantissas and P their places: amount × C ≡ D/2 (mod D).
    u128 c = 1;
    int places = 4;
    for (const Fator& f : outros) {
        c *= u128(f.mantissa < 0 ? -f.mantissa : f.mantissa);
        places += f.places;
    }
    if (c == 0) return std::nullopt;
    u128 d = divisor;
    for (int i = decimals; i < places; ++i) d *= 10;
    for (int i = places; i < decimals; ++i) c *= 10;
    if (d % 2 != 0) return std::nullopt;
    const u128 g = mdc(c, d);
    if ((d / 2) % g != 0) return std::nullopt;
    const u128 modulo = d / g;
    const u128 h = (d / 2) / g;
    const u128 a0 = modulo == 1 ? 0 : mulMod(h, inverso((c / g) % modulo, modulo), modulo);
    // a0 + k × modulo, the k that brings it nearest |perto|.
    const u128 alvo = u128(perto.raw() < 0 ? -perto.raw() : perto.raw());
    u128 a = alvo > a0 ? a0 + (alvo - a0) / modulo * modulo : a0;
    if (a == 0) a = modulo;
    if (a > u128(limite)) a = a0 != 0 ? a0 : modulo;
    if (a > u128(limite)) return std::nullopt;
    return Currency::fromRaw(perto.raw() < 0 ? -int64_t(a) : int64_t(a));
}

Currency livre(Gerador& g, bool metade, Currency a, const QList<Fator>& outros, uint64_t divisor, Arredondamento r)
{
    return metade ? g.metade(outros, divisor, r.casas, a).value_or(a) : a;
}

QString rotulo(Currency a, Fator r) { return QStringLiteral("valor %1 taxa %2").arg(a.toPlainString(4), digitado(r)); }

::testing::AssertionResult ConfereFamilia(const Familia& familia, int casos, uint64_t semente)
{
    Gerador g(semente);
    int metades = 0;
    for (int i = 0; i < casos; ++i) {
        Caso c;
        try {
            c = familia(g, i % 2 == 0);
        } catch (const std::exception& e) {
            // A routine that refuses its case (a value past its range) is
            // named with the case, not left to end the whole test.
            return ::testing::AssertionFailure() << "caso " << i << ": " << e.what();
        }
        // The rounding and the half come from one pass over the product.
        bool metade = false;
        const int64_t esperado = arredondarNaMetade(c.fatores, c.divisor, c.regra.casas, c.regra.regra, &metade);
        if (c.obtido != esperado)
            return ::testing::AssertionFailure()
                   << "caso " << i << " (" << c.rotulo.toStdString() << "): obtido " << c.obtido << ", esperado "
                   << esperado << " (unidades da casa " << c.regra.casas << ")";
        if (metade) ++metades;
    }
    if (metades * 3 < casos)
        return ::testing::AssertionFailure() << "só " << metades << " de " << casos << " casos caíram na metade";
    return ::testing::AssertionSuccess() << casos << " casos, " << metades << " na metade";
}

Currency Gerador::valor()
{
    switch (rng() % 10) {
    case 0: return Currency();
    case 1: return Currency::fromRaw(int64_t(rng() % 2000001) * 50 - 50000000);   // halves of a cent
    // The largest amount of whole cents: rounded to the cent it stays an
    // amount (the largest of four places would round past the range).
    case 2: return Currency::fromRaw(kMaior - 99);
    case 3: return Currency::fromRaw(-int64_t(rng() % 100000000000LL) * 100);      // reversals
    case 4: return Currency::fromRaw(int64_t(rng() % 1000000000000LL));            // four places, up to 100.000.000
    default: return Currency::fromCents(int64_t(rng() % 100000000));               // up to 1.000.000,00
    }
}

Fator Gerador::taxa(Currency valor, int inteiros)
{
    const int places = 1 + int(rng() % 6);
    if (valor.raw() >= kMaior - 99 || -valor.raw() >= kMaior - 99) inteiros = 0;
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
