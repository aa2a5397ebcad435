// The money formulas of the receivables, each run through its own routine
// on generated amounts and rates (halves, reversals, zero, the largest
// amount, rates of one to six places) and compared with an exact
// reference computed digit by digit: interest and fine, the discount a
// receipt type proposes, the gross values of a partial settlement and of
// instalments. Then the cases measured in use.
#include "platform/testsupport/ReferenciaExata.h"
#include "receivables/AjustesTitulo.h"
#include "receivables/AtualizacaoTitulo.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/Parcelamento.h"
#include "receivables/URel_CartaCobranca.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace referencia;
using namespace receivables;

namespace {

constexpr int kPares = 200000;

// a × b + c × d as one factor of `places` places, when it fits 64 bits: the
// reference of a product plus an amount, rounded once.
std::optional<Fator> somaDeProdutos(__int128 a, __int128 b, __int128 c, __int128 d, int places)
{
    const __int128 n = a * b + c * d;
    if (n > std::numeric_limits<int64_t>::max() || n < std::numeric_limits<int64_t>::min()) return std::nullopt;
    return Fator{int64_t(n), places};
}

// A rate as the dialogs read it: four places at most (a currency value).
Fator quatroCasas(Fator f)
{
    if (f.places <= 4) return f;
    return {f.mantissa / pot10(f.places - 4), 4};
}

Currency positivo(Gerador& g)
{
    for (;;) {
        const Currency c = g.valor();
        if (c > Currency()) return c;
        if (c < Currency()) return -c;
    }
}

}

TEST(ContasExatasReceber, InterestAndFineOfTheInterestTitleTheDialogAndTheLetter)
{
    Gerador g(9701);
    const QDate vencimento(2026, 6, 1);
    int comValor = 0;
    for (int i = 0; i < kPares; ++i) {
        const Currency valor = g.valor();
        const Fator multa = g.taxa(valor);
        const Fator taxa = g.taxa(valor);
        SCOPED_TRACE(QStringLiteral("valor %1 multa %2 taxa %3").arg(valor.toPlainString(4), digitado(multa), digitado(taxa)).toStdString());

        // The interest title: value × fine / 100 + amount, a half cent to the even cent.
        ASSERT_EQ(ValorJuros(valor, exato(multa), Currency()), dinheiro({doValor(valor), multa}, 100, 2, Rounding::HalfEven));
        const Currency juros = Currency::fromRaw(int64_t(g.rng() % 100000000000LL) - 50000000000LL);
        if (const auto n = somaDeProdutos(valor.raw(), multa.mantissa, juros.raw(), 100 * pot10(multa.places), 4 + multa.places)) {
            ++comValor;
            ASSERT_EQ(ValorJuros(valor, exato(multa), juros), dinheiro({*n}, 100, 2, Rounding::HalfEven));
        }

        // The interest dialog by a monthly rate: the period's interest (four
        // places) and the title it makes, from the numbers as typed.
        const Fator taxa4 = quatroCasas(taxa), multa4 = quatroCasas(multa);
        const int64_t dias = int64_t(g.rng() % 400);
        EntradaJuros e{digitado(taxa4), digitado(multa4), QString(), vencimento.addDays(dias), vencimento, valor};
        const ResultadoJuros r = CalcularJuros(ModoJuros::Taxa, e);
        ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        ASSERT_EQ(r.juros(), dinheiro({doValor(valor), taxa4, {dias, 0}}, 3000, 4, Rounding::HalfEven));
        ASSERT_EQ(r.total, ValorJuros(valor, exato(multa4), r.juros()));

        // The collection letter, rates stored as reals: fine and interest of
        // the days late, each in cents, and the line that adds up.
        const ContaCartaCobranca c = CalcularLinhaCarta(valor, vencimento, vencimento.addDays(dias), armazenado(multa),
                                                        armazenado(taxa));
        ASSERT_EQ(c.dias, dias);
        ASSERT_EQ(c.multa, dias > 0 ? dinheiro({doValor(valor), multa}, 100, 2, Rounding::HalfUp) : Currency());
        ASSERT_EQ(c.juros, dinheiro({doValor(valor), taxa, {dias, 0}}, 3000, 2, Rounding::HalfUp));
        ASSERT_EQ(c.aPagar, valor + c.multa + c.juros);
    }
    EXPECT_GT(comValor, kPares / 2);
}

TEST(ContasExatasReceber, DiscountProposedByAReceiptTypeWithANegativeFee)
{
    Gerador g(9702);
    for (int i = 0; i < kPares; ++i) {
        const Currency total = g.valor();
        const Fator taxa = g.taxa(total);
        SCOPED_TRACE(QStringLiteral("total %1 taxa -%2").arg(total.toPlainString(4), digitado(taxa)).toStdString());
        ASSERT_EQ(DescontoProposto(total, -armazenado(taxa)), dinheiro({doValor(total), taxa}, 100, 2, Rounding::HalfEven));
        // A fee of zero or more proposes nothing.
        ASSERT_EQ(DescontoProposto(total, armazenado(taxa)), Currency());
    }
}

TEST(ContasExatasReceber, GrossValuesOfAPartialSettlementAddUpToTheTitlesShare)
{
    Gerador g(9703);
    // Totals of a selection up to ten billion reais: the reference divides
    // by the total's ten-thousandths times 10^4, which must fit 64 bits.
    constexpr int64_t kMaiorTotal = 100000000000000LL;
    for (int i = 0; i < kPares; ++i) {
        Currency total = positivo(g);
        if (total.raw() > kMaiorTotal) total = Currency::fromRaw(kMaiorTotal - total.raw() % 1000);
        const Currency valor = Currency::fromRaw(1 + int64_t(g.rng() % uint64_t(total.raw())));
        const Currency pago = Currency::fromRaw(int64_t(g.rng() % uint64_t(valor.raw() + 1)));
        const Currency somaValor2 = g.valor();
        SCOPED_TRACE(QStringLiteral("total %1 valor %2 pago %3 valor2 %4")
                         .arg(total.toPlainString(4), valor.toPlainString(4), pago.toPlainString(4), somaValor2.toPlainString(4))
                         .toStdString());
        const Valor2Divisao d = Valor2BaixaParcial(valor, pago, somaValor2, total);
        const uint64_t divisor = uint64_t(total.raw());
        ASSERT_EQ(d.pago, dinheiro({doValor(pago), {somaValor2.raw(), 0}}, divisor, 2, Rounding::HalfUp));
        ASSERT_EQ(d.pago + d.restante, dinheiro({doValor(valor), {somaValor2.raw(), 0}}, divisor, 2, Rounding::HalfUp));
    }
    // A title settled alone: the two parts add up to its own gross value.
    const Valor2Divisao d = Valor2BaixaParcial(Currency::fromInt(100), Currency::fromCents(3333), Currency::fromCents(11111),
                                               Currency::fromInt(100));
    EXPECT_EQ(d.pago, Currency::fromCents(3703));   // 33,33 × 1,1111 = 37,033...
    EXPECT_EQ(d.pago + d.restante, Currency::fromCents(11111));
    EXPECT_EQ(Valor2BaixaParcial(Currency::fromInt(1), Currency(), Currency::fromInt(5), Currency()).restante, Currency());
}

TEST(ContasExatasReceber, GrossValuesOfInstalmentsAddUpToTheSplitTitle)
{
    std::mt19937_64 rng(9704);
    for (int i = 0; i < 100000; ++i) {
        const Currency valor = Currency::fromCents(1 + int64_t(rng() % 100000000));
        const Currency valor2 = Currency::fromCents(int64_t(rng() % 200000000));
        const int partes = 1 + int(rng() % 99);
        QList<Exact> pesos;
        for (int k = 0; k < partes; ++k) pesos << Exact(int(rng() % 1000));
        // Instalments typed as the clerk splits the title: whole cents that add up to it.
        const QList<Currency> parcelas = splitByWeights(valor, pesos);
        SCOPED_TRACE(QStringLiteral("valor %1 valor2 %2 em %3").arg(valor.toPlainString(2), valor2.toPlainString(2)).arg(partes).toStdString());
        const QList<Currency> brutos = Valor2Parcelas(valor, valor2, parcelas);
        ASSERT_EQ(brutos.size(), partes);
        Currency soma;
        for (Currency c : brutos) soma += c;
        ASSERT_EQ(soma, valor2);
        // Every instalment but the one that takes the rest is the formula
        // rounded once; two of them compared each time.
        int ultimo = partes - 1;
        while (ultimo > 0 && parcelas[ultimo].isZero()) --ultimo;
        for (int k : {int(rng() % uint64_t(partes)), int(rng() % uint64_t(partes))}) {
            if (k == ultimo) continue;
            ASSERT_EQ(brutos[k], dinheiro({doValor(parcelas[k]), {valor2.raw(), 0}}, uint64_t(valor.raw()), 2, Rounding::HalfUp)) << k;
        }
        // A plan that does not add up to the title (within the 0,009 the
        // plan allows): each instalment the formula rounded once.
        QList<Currency> fora = parcelas;
        fora.last() += Currency::fromRaw(50);
        const QList<Currency> brutosFora = Valor2Parcelas(valor, valor2, fora);
        ASSERT_EQ(brutosFora.last(), dinheiro({doValor(fora.last()), {valor2.raw(), 0}}, uint64_t(valor.raw()), 2, Rounding::HalfUp));
    }
    // A title of value zero: each instalment keeps its own value.
    EXPECT_EQ(Valor2Parcelas(Currency(), Currency::fromInt(3), {Currency::fromInt(1), Currency::fromInt(2)}),
              (QList<Currency>{Currency::fromInt(1), Currency::fromInt(2)}));
}

TEST(ContasExatasReceber, CasesMeasuredInUse)
{
    // The interest title of 82,33 with a fine of 1,5 %: 1,23495 -> 1,23.
    EXPECT_EQ(ValorJuros(Currency::fromCents(8233), *Exact::parse(u"1,5"_qs), Currency()), Currency::fromCents(123));
    // The same through the dialog, no interest for the day of the due date.
    EntradaJuros e{u"0"_qs, u"1,5"_qs, QString(), QDate(2026, 6, 1), QDate(2026, 6, 1), Currency::fromCents(8233)};
    EXPECT_EQ(CalcularJuros(ModoJuros::Taxa, e).total, Currency::fromCents(123));
    // 100,00 split into 33,33 33,33 33,34 with a gross of 110,00.
    EXPECT_EQ(Valor2Parcelas(Currency::fromInt(100), Currency::fromInt(110),
                             {Currency::fromCents(3333), Currency::fromCents(3333), Currency::fromCents(3334)}),
              (QList<Currency>{Currency::fromCents(3666), Currency::fromCents(3666), Currency::fromCents(3668)}));
    // The proposal of a receipt type with a fee of -2,5 % on 0,50: 0,0125 -> 0,01.
    EXPECT_EQ(DescontoProposto(Currency::fromCents(50), -2.5), Currency::fromCents(1));
}
