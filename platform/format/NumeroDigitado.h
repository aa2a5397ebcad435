#pragma once
// Numbers a clerk types.
#include "platform/base/Exact.h"

#include <QString>

namespace formato {

// What a field takes: the kind of number it holds, the decimal places it
// keeps and whether a sign may stand in front. A column states it once
// where its table is declared (db::TableDef); a value that feeds no column
// (a percentage applied, a count of instalments) states it beside its rule.
//
// Each kind holds a range, the values its column keeps and gives back
// exactly on every back-end:
// - an amount (Dinheiro) up to 99.999.999.999,9999, either sign: the
//   database drivers carry amounts as binary reals, which keep fifteen
//   digits; past that, a value read back (or compared by the check of a
//   row before it is written) is no longer the one stored;
// - a real (Real) of up to fifteen significant digits, what a double holds
//   and shows again as typed;
// - a whole number (Inteiro) within 32 bits, its column's type.
struct CampoNumero {
    enum class Tipo { Dinheiro, Real, Inteiro };
    Tipo tipo = Tipo::Dinheiro;
    int casas = 2;           // places kept (an amount 0 to 4); -1: as many as typed
    bool comSinal = false;
    // The whole digits its meaning allows, where fewer than its kind holds
    // (a percentage three); -1: the kind's.
    int inteiros = -1;
    bool operator==(const CampoNumero&) const = default;
};

enum class Sinal { Sem, Com };
constexpr CampoNumero Dinheiro(int casas = 2, Sinal s = Sinal::Sem)
{
    return {CampoNumero::Tipo::Dinheiro, casas, s == Sinal::Com};
}
constexpr CampoNumero Real(int casas = -1, Sinal s = Sinal::Sem) { return {CampoNumero::Tipo::Real, casas, s == Sinal::Com}; }
constexpr CampoNumero Inteiro(Sinal s = Sinal::Sem) { return {CampoNumero::Tipo::Inteiro, 0, s == Sinal::Com}; }
// A percentage (of a discount, of a commission, a tax rate): a real of
// three whole digits at most, so that what it is applied to stays an
// amount, with the places its meaning gives (-1: as typed).
constexpr CampoNumero Percentual(Sinal s = Sinal::Sem) { return {CampoNumero::Tipo::Real, -1, s == Sinal::Com, 3}; }
constexpr CampoNumero Percentual(int casas, Sinal s = Sinal::Sem) { return {CampoNumero::Tipo::Real, casas, s == Sinal::Com, 3}; }
// A field's domain without its sign: an amount whose kind carries the sign
// (a discount, an instalment) typed for a column that holds either.
constexpr CampoNumero SemSinal(CampoNumero c)
{
    c.comSinal = false;
    return c;
}

// The largest amount a money field holds, in ten-thousandths (exclusive):
// 10^15, eleven whole digits.
constexpr qint64 LimiteDinheiro = 1000000000000000LL;
// The largest whole number an integer field holds.
constexpr qint64 LimiteInteiro = 2147483647LL;
// The significant digits a real field holds.
constexpr int DigitosReal = 15;

// A number typed into a box, a grid's cell or a dialog, read one way
// everywhere:
// - the comma is the decimal sign; points only group thousands, three
//   digits each ("1.234.567,89"); a point anywhere else makes the text no
//   number ("10.50" is refused, never read as 1050 or as 10,5);
// - "R$" may stand in front, as amounts are shown;
// - "-" (or "+") only where the field takes a sign;
// - more places than the field keeps are refused, never read as thousands
//   ("1,500" is 1,5 and a field of two places refuses it);
// - letters ("nan", "inf", "5,5a"), "%" or any other sign: refused;
// - a number past the range of the field's kind: refused, never cut.
// A number read always fits its field: converting it to the field's type
// cannot fail.
struct NumeroDigitado {
    enum class Leitura { Vazio, Numero, Recusado };
    Leitura leitura = Leitura::Vazio;
    Exact valor;   // the number, when read
    bool vazio() const { return leitura == Leitura::Vazio; }
    bool recusado() const { return leitura == Leitura::Recusado; }
};
NumeroDigitado LerNumeroDigitado(const QString& texto, CampoNumero campo);

// The refusal of a text typed for a field: "'1,500' não é um valor válido
// para Valor.", the same words in every box, cell and dialog.
QString MensagemValorInvalido(const QString& texto, const QString& campo);

// A value a field is given by the program (computed, copied, a default),
// against what the field takes: the same domain its boxes read by.
enum class Cabimento {
    Cabe,
    Sinal,    // negative, in a field without a sign
    Casas,    // more places than the field keeps
    Limite,   // past the range of the field's kind or of its whole digits
};
Cabimento CabeNoCampo(const Exact& valor, const CampoNumero& campo);
Cabimento CabeNoCampo(Currency valor, const CampoNumero& campo);
// A real as the decimal of fifteen significant digits it stands for (the
// digits a real column keeps): 0.1 + 0.2 is 0,3. Not finite: Limite.
Cabimento CabeNoCampo(double valor, const CampoNumero& campo);
// The refusal of a value a field does not hold: the limit message for a
// value past its range, MensagemValorInvalido otherwise, naming the value
// as the clerk reads it (TextoDoNumero) and the field.
QString MensagemDoCabimento(Cabimento c, const QString& valor, const QString& campo);
// "O valor 100.000.000.000,00 passa do limite do campo Valor."
QString MensagemForaDoLimite(const QString& valor, const QString& campo);

// A number as the clerk reads it: thousands points, a decimal comma, every
// place it has and at least `minCasas` ("-400,00", "0,555", "1.000").
QString TextoDoNumero(const Exact& v, int minCasas = 0);
// The decimal of fifteen significant digits a real stands for (exact for
// whatever was typed or read back; binary noise of a computation dropped).
Exact DecimalDoReal(double v);

// The largest value a field takes (its smallest is its negative, or zero
// without a sign): an amount of two places 99.999.999.999,99, a percentage
// of two 999,99, a whole number 2.147.483.647; a real of as many places as
// typed keeps fifteen significant digits.
Exact MaiorValor(const CampoNumero& campo);
// What a field takes, in words for a list people read: kind, places, sign
// and range, separated by tabs ("percentual\t2\tsem sinal\t0 a 999,99").
QString DescricaoDoCampo(const CampoNumero& campo);

}
