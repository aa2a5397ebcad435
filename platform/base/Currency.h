#pragma once
// Exact money value: a signed 64-bit count of ten-thousandths, as the
// platform's "Currency" type. Arithmetic never goes through binary floating
// point except where a double is handed in or asked for explicitly.
//
// An amount holds what a money column keeps and gives back exactly, up to
// 99.999.999.999,9999 either way (Currency::Limite). Every operation that
// makes an amount (a sum, a difference, a product, a quotient, a rounding,
// a conversion) checks its result: one past that range is refused with
// ValorForaDoLimite, the clerk's message, never wrapped into another number.
#include "platform/base/Erro.h"

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

class Exact;

// Integer division of a by b rounded half to even (b != 0).
int64_t divRoundHalfEven(__int128 a, __int128 b);

// How a value is rounded to the places a caller names.
enum class Rounding {
    HalfEven,   // a half to the even digit ("a half cent to the even cent")
    HalfUp,     // a half away from zero, as the databases' ROUND does
    Down,       // toward zero (truncation)
};

// One formula's rounding: the places its result keeps and the rule for the
// digits dropped. Each subsystem names the rounding of each of its formulas
// once, in the table beside its rules (<subsystem>/Arredondamentos.h), and
// the formulas round by those names.
struct Arredondamento {
    int casas;
    Rounding regra;
};
// The rule of every formula that names no other: the nearest value at
// `casas` places, a half to the even neighbour.
constexpr Arredondamento AoPar(int casas) { return {casas, Rounding::HalfEven}; }
// A value that is only shown: rounded as the mask that prints it rounds
// (the number formats round a half to the even digit), to its places.
constexpr Arredondamento Impresso(int casas) { return AoPar(casas); }
// A value the original leaves to the database's ROUND(x, casas): a half
// away from zero, as SQLite, Firebird and SQL Server all round.
constexpr Arredondamento ComoRoundDoBanco(int casas) { return {casas, Rounding::HalfUp}; }
// Digits dropped (cut toward zero), where a rule says truncated.
constexpr Arredondamento Truncado(int casas) { return {casas, Rounding::Down}; }

// An amount past the range of amounts: «O valor 9.469.481.481.468.000,00
// passa do limite do campo Total.», naming the field where the caller knows
// it (ParaOCampo), the range otherwise.
class ValorForaDoLimite : public ErroComMensagem {
public:
    // `valor`: the figure as the clerk reads it ("9.469.481.481.468.000,00"),
    // empty when too large to tell; `campo`: the field's caption, or empty.
    explicit ValorForaDoLimite(const QString& valor, const QString& campo = {});
    const QString& valor() const { return m_valor; }
    const QString& campo() const { return m_campo; }

private:
    QString m_valor, m_campo;
};

// Runs `calculo`, which makes the value of the field the clerk knows as
// `campo`: a value past the range raised inside names that field.
//   const Currency total = ParaOCampo(QStringLiteral("Total"), [&] { return preco.times(quantidade, regra); });
template <class F>
decltype(auto) ParaOCampo(const QString& campo, F&& calculo)
{
    try {
        return calculo();
    } catch (const ValorForaDoLimite& e) {
        if (!e.campo().isEmpty()) throw;
        throw ValorForaDoLimite(e.valor(), campo);
    }
}

class Currency {
public:
    static constexpr int64_t Scale = 10000;
    // The first amount past the range, in ten-thousandths (exclusive, either
    // way): 100.000.000.000,0000, eleven whole digits, what a money column
    // keeps and gives back exactly on every back-end.
    static constexpr int64_t Limite = 1000000000000000LL;

    constexpr Currency() = default;
    // The stored form as it is (a column's value, read back): not checked.
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    static Currency fromCents(int64_t cents) { return checked(__int128(cents) * 100); }
    static Currency fromInt(int64_t units) { return checked(__int128(units) * Scale); }
    // Rounds a binary double to the nearest ten-thousandth, halves to even,
    // after removing binary noise (10.005 stored as 10.00499999... is 10.005).
    // Past the range: ValorForaDoLimite; not a number: zero.
    static Currency fromDouble(double v);
    // Parses "1234,56", "1.234,56", "1234.56", "-0,5", "R$ 10,00" into the
    // stored form (as fromRaw: a text read back, not checked against the
    // range). Empty or no number -> nullopt.
    static std::optional<Currency> parse(const QString& text);
    // `raw` ten-thousandths, when within the range; ValorForaDoLimite
    // otherwise.
    static Currency checked(__int128 raw)
    {
        if (raw >= Limite || raw <= -Limite) [[unlikely]]
            foraDoLimite(raw);
        return fromRaw(int64_t(raw));
    }

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    bool isZero() const { return m_raw == 0; }

    // Rounds to `decimals` places (0..4) with halves to even, as the platform does.
    Currency rounded(int decimals = 2) const;
    // Rounds to `decimals` places (0..4) by `rule`.
    Currency rounded(int decimals, Rounding rule) const;
    Currency rounded(Arredondamento a) const { return rounded(a.casas, a.regra); }
    // Whole cents after rounding half to even.
    int64_t cents() const { return divRoundHalfEven(m_raw, 100); }

    // Each checked: a result past the range is ValorForaDoLimite.
    Currency operator-() const { return checked(-__int128(m_raw)); }
    Currency operator+(Currency o) const { return checked(__int128(m_raw) + o.m_raw); }
    Currency operator-(Currency o) const { return checked(__int128(m_raw) - o.m_raw); }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // Times a whole count: exact.
    Currency operator*(int64_t n) const { return checked(__int128(m_raw) * n); }

    // Products and quotients of money are exact and rounded once, to the
    // places and by the rule the caller names (see Exact.h for longer
    // formulas): amount × factor, amount × pct / 100, amount + amount ×
    // pct / 100, amount / divisor.
    Currency times(const Exact& factor, int decimals, Rounding rule) const;
    Currency percent(const Exact& pct, int decimals, Rounding rule) const;
    Currency percentAdded(const Exact& pct, int decimals, Rounding rule) const;
    // Division by zero throws std::domain_error.
    Currency dividedBy(const Exact& divisor, int decimals, Rounding rule) const;
    // The same, rounded by a formula's named rounding.
    Currency times(const Exact& factor, Arredondamento a) const { return times(factor, a.casas, a.regra); }
    Currency percent(const Exact& pct, Arredondamento a) const { return percent(pct, a.casas, a.regra); }
    Currency percentAdded(const Exact& pct, Arredondamento a) const { return percentAdded(pct, a.casas, a.regra); }
    Currency dividedBy(const Exact& divisor, Arredondamento a) const { return dividedBy(divisor, a.casas, a.regra); }

    auto operator<=>(const Currency&) const = default;

    // "1234.5600" style plain text with point, for storage and debugging,
    // rounded half to even to `decimals` places (0..4); any stored value
    // has its text, the largest amount at two places "100000000000.00".
    QString toPlainString(int decimals = 4) const;

private:
    [[noreturn]] static void foraDoLimite(__int128 raw);
    int64_t m_raw = 0;
};

// Declared with the type: a file that puts a Currency in a QVariant has
// included this header, so no use of the type can come before its
// declaration, whatever else the file (or its unity batch) includes first.
Q_DECLARE_METATYPE(Currency)


