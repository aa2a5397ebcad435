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
// The same as money.
inline Currency dinheiro(const QList<Fator>& fatores, uint64_t divisor, int decimals, Rounding rule)
{
    int64_t escala = 1;
    for (int i = decimals; i < 4; ++i) escala *= 10;
    return Currency::fromRaw(arredondar(fatores, divisor, decimals, rule) * escala);
}

int64_t pot10(int k);

constexpr int64_t kMaior = 999999999999999999LL;   // 99.999.999.999.999,9999, NUMERIC(18,4)'s largest

// Generated amounts and rates: halves, negatives (reversals), zero, the
// largest amount a money column holds, rates with 1 to 6 decimals.
struct Gerador {
    std::mt19937_64 rng;
    explicit Gerador(uint64_t semente = 20261214) : rng(semente) {}
    Currency valor();
    // Up to 10^inteiros (100 for a percentage), or below 1 for the largest
    // amount, whose product must still be an amount.
    Fator taxa(Currency valor, int inteiros = 2);
    Rounding regra() { return rng() % 2 ? Rounding::HalfEven : Rounding::HalfUp; }
};

inline Exact exato(Fator f) { return Exact::ratio(f.mantissa, pot10(f.places)); }
// The rate as a clerk types it ("5,1234") and as a real column stores it.
QString digitado(Fator f);
double armazenado(Fator f);

}
