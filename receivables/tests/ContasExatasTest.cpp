// The money formulas of the receivables, each run through its own routine
// on generated amounts and rates (halves, reversals, zero, the largest
// amount, rates of one to six places; a third of the cases on a half of the
// place kept) and compared with an exact reference computed digit by digit:
// interest and fine, the discount a receipt type proposes, the gross values
// of a partial settlement and of instalments, shared by largest remainder.
// Then the cases measured in use.
#include "platform/testsupport/ReferenciaExata.h"
#include "receivables/AjustesTitulo.h"
#include "receivables/Arredondamentos.h"
#include "receivables/AtualizacaoTitulo.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/Parcelamento.h"
#include "receivables/URel_CartaCobranca.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace referencia;
using namespace receivables;

namespace arred = receivables::arredondamento;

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

// Every family against the reference, a third of the cases on a half of
// the place kept.
TEST(ContasExatasReceber, CadaFamiliaArredondaPelaRegra)
{
    const QDate vencimento(2026, 6, 1);
    const QList<FamiliaNomeada> familias = {
        {"título de juros: valor × multa / 100 + juros",
         [](Gerador& g, bool m) {
             const Fator multa = g.taxa(Currency());
             const Currency valor = livre(g, m, g.valor(), {multa}, 100, arred::TituloDeJuros);
             // With an interest amount: a product plus an amount, as one
             // factor (whole cents when the product is to land on a half).
             Currency juros = g.rng() % 2 ? Currency::fromRaw(int64_t(g.rng() % 100000000000LL) - 50000000000LL) : Currency();
             if (m) juros = Currency::fromCents(juros.raw() / 100);
             const auto n = somaDeProdutos(valor.raw(), multa.mantissa, juros.raw(), 100 * pot10(multa.places), 4 + multa.places);
             if (!n) return Caso{{doValor(valor), multa}, 100, arred::TituloDeJuros,
                                 unidades(ValorJuros(valor, exato(multa), Currency()), 2), rotulo(valor, multa)};
             return Caso{{*n}, 100, arred::TituloDeJuros, unidades(ValorJuros(valor, exato(multa), juros), 2),
                         rotulo(valor, multa)};
         }},
        {"juros do período no diálogo",
         [vencimento](Gerador& g, bool m) {
             // From the numbers as typed: four places at most.
             const Currency v0 = g.valor();
             const Fator taxa4 = quatroCasas(g.taxa(v0));
             const Fator dias{int64_t(g.rng() % 400), 0};
             const Currency valor = livre(g, m, v0, {taxa4, dias}, 3000, arred::JurosDoDialogo);
             EntradaJuros e{digitado(taxa4), u"0"_qs, QString(), vencimento.addDays(dias.mantissa), vencimento, valor};
             const ResultadoJuros r = CalcularJuros(ModoJuros::Taxa, e);
             if (!r.erro.isEmpty()) return Divergente(r.erro);
             return Caso{{doValor(valor), taxa4, dias}, 3000, arred::JurosDoDialogo, unidades(r.juros(), 4),
                         rotulo(valor, taxa4)};
         }},
        {"multa da carta de cobrança",
         [vencimento](Gerador& g, bool m) {
             const Fator multa = g.taxa(Currency());
             const Currency valor = livre(g, m, cabendo(g.valor(), 3), {multa}, 100, arred::MultaDaCarta);
             const ContaCartaCobranca c =
                 CalcularLinhaCarta(valor, vencimento, vencimento.addDays(1 + int64_t(g.rng() % 400)), armazenado(multa), 0);
             if (c.aPagar != valor + c.multa + c.juros) return Divergente(QStringLiteral("a linha não soma"));
             return Caso{{doValor(valor), multa}, 100, arred::MultaDaCarta, unidades(c.multa, 2), rotulo(valor, multa)};
         }},
        {"juros da carta de cobrança",
         [vencimento](Gerador& g, bool m) {
             const Currency v0 = cabendo(g.valor(), 16);   // with 400 days of 100 % a month
             const Fator taxa = g.taxa(v0);
             const Fator dias{int64_t(g.rng() % 400), 0};
             const Currency valor = livre(g, m, v0, {taxa, dias}, 3000, arred::JurosDaCarta);
             const ContaCartaCobranca c =
                 CalcularLinhaCarta(valor, vencimento, vencimento.addDays(dias.mantissa), 0, armazenado(taxa));
             if (c.dias != dias.mantissa) return Divergente(QStringLiteral("dias"));
             return Caso{{doValor(valor), taxa, dias}, 3000, arred::JurosDaCarta, unidades(c.juros, 2), rotulo(valor, taxa)};
         }},
        {"desconto proposto por um recebimento de taxa negativa",
         [](Gerador& g, bool m) {
             const Fator taxa = g.taxa(Currency());
             const Currency total = livre(g, m, g.valor(), {taxa}, 100, arred::DescontoProposto);
             // A fee of zero or more proposes nothing.
             if (!DescontoProposto(total, armazenado(taxa)).isZero()) return Divergente(QStringLiteral("taxa positiva"));
             return Caso{{doValor(total), taxa}, 100, arred::DescontoProposto,
                         unidades(DescontoProposto(total, -armazenado(taxa)), 2), rotulo(total, taxa)};
         }},
    };
    uint64_t semente = 9701;
    for (const FamiliaNomeada& f : familias) EXPECT_TRUE(ConfereFamilia(f.gerar, 120000, semente++)) << f.nome;
}

// A partial settlement shares the title's gross value (its share of the
// selection's, to the cent) between the part paid and the part left open:
// both add up to it, each within a cent of its exact share.
TEST(ContasExatasReceber, GrossValuesOfAPartialSettlementAddUpToTheTitlesShare)
{
    Gerador g(9703);
    // Totals of a selection up to ten billion reais: the reference divides
    // by the total's ten-thousandths times 10^4, which must fit 64 bits.
    constexpr int64_t kMaiorTotal = 100000000000000LL;
    int metades = 0;
    for (int i = 0; i < kPares; ++i) {
        // For a half, selections are drawn until one allows it.
        Currency total, valor, somaValor2;
        uint64_t divisor = 1;
        for (int tentativa = 0; tentativa < 40; ++tentativa) {
            total = positivo(g);
            if (total.raw() > kMaiorTotal) total = Currency::fromRaw(kMaiorTotal - total.raw() % 1000);
            valor = Currency::fromRaw(1 + int64_t(g.rng() % uint64_t(total.raw())));
            somaValor2 = g.valor();
            divisor = uint64_t(total.raw());
            if (i % 2 == 0 || somaValor2.isZero()) break;
            if (const auto v = g.metade({{somaValor2.raw(), 0}}, divisor, 2, valor, total.raw())) {
                valor = *v;
                break;
            }
        }
        const Currency pago = Currency::fromRaw(int64_t(g.rng() % uint64_t(valor.raw() + 1)));
        SCOPED_TRACE(QStringLiteral("total %1 valor %2 pago %3 valor2 %4")
                         .arg(total.toPlainString(4), valor.toPlainString(4), pago.toPlainString(4), somaValor2.toPlainString(4))
                         .toStdString());
        const Valor2Divisao d = Valor2BaixaParcial(valor, pago, somaValor2, total);
        const Currency bruto = dinheiro({doValor(valor), {somaValor2.raw(), 0}}, divisor, arred::Valor2DaParte);
        if (naMetade({doValor(valor), {somaValor2.raw(), 0}}, divisor, 2)) ++metades;
        ASSERT_EQ(d.pago + d.restante, bruto);
        // |pago share − bruto × pago / valor| < 1 cent, the same sign.
        const __int128 diff = __int128(d.pago.raw()) * valor.raw() - __int128(bruto.raw()) * pago.raw();
        ASSERT_LT(diff < 0 ? -diff : diff, __int128(100) * valor.raw());
        ASSERT_TRUE(d.pago.isZero() || (d.pago.raw() > 0) == (bruto.raw() > 0));
        ASSERT_TRUE(d.restante.isZero() || (d.restante.raw() > 0) == (bruto.raw() > 0));
    }
    EXPECT_GE(metades * 3, kPares);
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
        // Every instalment's share by largest remainder.
        for (int k = 0; k < partes; ++k) {
            // Within a cent of its exact share, of its sign.
            const __int128 diff = __int128(brutos[k].raw()) * valor.raw() - __int128(parcelas[k].raw()) * valor2.raw();
            ASSERT_LT(diff < 0 ? -diff : diff, __int128(100) * valor.raw()) << k;
        }
        // A plan that does not add up to the title (within the 0,009 the
        // plan allows): each instalment the formula rounded once.
        QList<Currency> fora = parcelas;
        fora.last() += Currency::fromRaw(50);
        const QList<Currency> brutosFora = Valor2Parcelas(valor, valor2, fora);
        ASSERT_EQ(brutosFora.last(), dinheiro({doValor(fora.last()), {valor2.raw(), 0}}, uint64_t(valor.raw()), arred::Valor2DaParte));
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
