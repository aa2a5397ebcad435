#pragma once
// An exact reference for money formulas, independent of the program's own
// arithmetic: factors written as decimal digit strings, multiplied digit by
// digit, divided by a whole divisor digit by digit, and rounded from the
// remainder. A routine that computes a product, a percentage or an interest
// is compared with it on many generated (amount, rate) pairs.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

namespace referencia {

// A signed whole number and its count of decimal places: 5,1234 is {51234, 4}.
struct Fator {
    int64_t mantissa;
    int places;
};

inline Fator doValor(Currency c) { return {c.raw(), 4}; }

// round(f1 × f2 × ... / divisor) to `decimals` places by `rule`, as a count
// of 10^-decimals.
int64_t arredondar(const QList<Fator>& fatores, uint64_t divisor, int decimals, Rounding rule);
inline int64_t arredondar(const QList<Fator>& fatores, uint64_t divisor, Arredondamento a)
{
    return arredondar(fatores, divisor, a.casas, a.regra);
}
// The same as money.
inline Currency dinheiro(const QList<Fator>& fatores, uint64_t divisor, int decimals, Rounding rule)
{
    int64_t escala = 1;
    for (int i = decimals; i < 4; ++i) escala *= 10;
    return Currency::fromRaw(arredondar(fatores, divisor, decimals, rule) * escala);
}
inline Currency dinheiro(const QList<Fator>& fatores, uint64_t divisor, Arredondamento a)
{
    return dinheiro(fatores, divisor, a.casas, a.regra);
}
// Does f1 × f2 × ... / divisor fall exactly halfway between two values of
// `decimals` places (where the rule alone decides)?
bool naMetade(const QList<Fator>& fatores, uint64_t divisor, int decimals);

int64_t pot10(int k);

constexpr int64_t kMaior = 999999999999999LL;   // 99.999.999.999,9999, the largest amount a money column holds

// Generated amounts and rates: halves, negatives (reversals), zero, the
// largest amount of whole cents a money column holds, rates with 1 to 6
// decimals.
struct Gerador {
    std::mt19937_64 rng;
    explicit Gerador(uint64_t semente = 20261214) : rng(semente) {}
    Currency valor();
    // Up to 10^inteiros (100 for a percentage), or below 1 for the largest
    // amount, whose product must still be an amount.
    Fator taxa(Currency valor, int inteiros = 2);
    Rounding regra() { return rng() % 2 ? Rounding::HalfEven : Rounding::HalfUp; }
    // An amount (ten-thousandths, the sign of `perto`, as near it as the
    // condition allows) that puts amount × f1 × f2 × ... / divisor exactly
    // halfway between two values of `decimals` places; nullopt when the
    // factors leave no such amount within `limite`.
    std::optional<Currency> metade(const QList<Fator>& outros, uint64_t divisor, int decimals, Currency perto,
                                   int64_t limite = kMaior);
};

// `a` brought within what an amount holds after being multiplied by up to
// `vezes` (a price times a quantity of three whole digits: 1000): the
// result of a formula stays an amount, as a column keeps it.
inline Currency cabendo(Currency a, int64_t vezes) { return Currency::fromRaw(a.raw() % ((kMaior + 1) / vezes)); }

// One generated case of a formula family: the exact factors the reference
// multiplies, its divisor, the rounding the rule gives, and what the
// program's routine gave, in units of the last place kept.
struct Caso {
    QList<Fator> fatores;
    uint64_t divisor = 1;
    Arredondamento regra{2, Rounding::HalfEven};
    int64_t obtido = 0;
    QString rotulo;
};
// A Currency in units of its `casas` last place (a value with more places
// than that gives a count no reference gives).
int64_t unidades(Currency c, int casas);
// A family makes one case; asked for a half, it takes its free amount from
// Gerador::metade (and may make another case when none exists).
using Familia = std::function<Caso(Gerador&, bool metade)>;
// The amount `a`, or, when a half is asked for, the amount near it that
// puts a × outros / divisor on a half of the place `r` keeps (`a` itself
// when no amount does).
Currency livre(Gerador& g, bool metade, Currency a, const QList<Fator>& outros, uint64_t divisor, Arredondamento r);
// A case's label: "valor 12.3456 taxa 1,5".
QString rotulo(Currency a, Fator r);

struct FamiliaNomeada {
    const char* nome;
    Familia gerar;
};
// A case that says the routine disagreed with itself (two routines that
// must give the same figure did not): it never matches the reference.
inline Caso Divergente(const QString& rotulo) { return {{{1, 0}}, 1, {0, Rounding::HalfEven}, INT64_MIN, rotulo}; }
// Runs `casos` cases of a family (every other one asked to land on a half) and
// compares each with the reference: success when none differs and at least
// a third of them landed exactly on a half of the last place kept.
::testing::AssertionResult ConfereFamilia(const Familia& familia, int casos, uint64_t semente);

inline Exact exato(Fator f) { return Exact::ratio(f.mantissa, pot10(f.places)); }
// The rate as a clerk types it ("5,1234") and as a real column stores it.
QString digitado(Fator f);
double armazenado(Fator f);

}
