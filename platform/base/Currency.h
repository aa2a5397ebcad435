#pragma once
// Exact money value: a signed 64-bit count of ten-thousandths, as the
// platform's "Currency" type. Arithmetic never goes through binary floating
// point except where a double is handed in or asked for explicitly.
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

class Exact;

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

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    static constexpr Currency fromCents(int64_t cents) { return fromRaw(cents * 100); }
    static constexpr Currency fromInt(int64_t units) { return fromRaw(units * Scale); }
    // Rounds a binary double to the nearest ten-thousandth, halves to even,
    // after removing binary noise (10.005 stored as 10.00499999... is 10.005).
    static Currency fromDouble(double v);
    // Parses "1234,56", "1.234,56", "1234.56", "-0,5", "R$ 10,00". Empty -> nullopt.
    static std::optional<Currency> parse(const QString& text);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    bool isZero() const { return m_raw == 0; }

    // Rounds to `decimals` places (0..4) with halves to even, as the platform does.
    Currency rounded(int decimals = 2) const;
    // Rounds to `decimals` places (0..4) by `rule`.
    Currency rounded(int decimals, Rounding rule) const;
    Currency rounded(Arredondamento a) const { return rounded(a.casas, a.regra); }
    // Whole cents after rounding half to even.
    int64_t cents() const { return rounded(2).m_raw / 100; }

    Currency operator-() const { return fromRaw(-m_raw); }
    Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency& operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency& operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    // Times a whole count: exact.
    Currency operator*(int64_t n) const { return fromRaw(m_raw * n); }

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

    // "1234.5600" style plain text with point, for storage and debugging.
    QString toPlainString(int decimals = 4) const;

private:
    int64_t m_raw = 0;
};

// Declared with the type: a file that puts a Currency in a QVariant has
// included this header, so no use of the type can come before its
// declaration, whatever else the file (or its unity batch) includes first.
Q_DECLARE_METATYPE(Currency)

// Integer division of a by b rounded half to even (b != 0).
int64_t divRoundHalfEven(__int128 a, __int128 b);
