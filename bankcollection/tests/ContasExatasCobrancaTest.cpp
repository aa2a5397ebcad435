// The money formulas of bank collection, each run through its own routine
// on generated amounts and rates (halves, reversals, zero, the largest
// amount, rates of one to six places, stored as reals; a third of the
// cases on a half of the place kept) and compared with an exact reference
// computed digit by digit: the overdue slip's amount, the interest and fine
// of the instruction lines, the pre-printed slip's daily interest, and the
// remittance files' interest per day and percentages.
#include "bankcollection/Arredondamentos.h"
#include "bankcollection/BoletoPreImpresso.h"
#include "bankcollection/EmissaoBoleto.h"
#include "bankcollection/Remessa.h"
#include "platform/testsupport/ReferenciaExata.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace referencia;
using namespace emissaoboleto;
namespace arred = bankcollection::arredondamento;

namespace {

constexpr int kCasosCobranca = 120000;

// 1 + d × taxa / 3000 + multa / 100 as one factor over 3000: the overdue
// slip's amount is the value times it, rounded once.
Fator fatorVencido(int64_t dias, Fator taxa, Fator multa)
{
    const int casas = std::max(taxa.places, multa.places);
    return {3000 * pot10(casas) + dias * taxa.mantissa * pot10(casas - taxa.places)
                + 30 * multa.mantissa * pot10(casas - multa.places),
            casas};
}

const QList<FamiliaNomeada> familiasCobranca = {
    {"valor do boleto vencido",
     [](Gerador& g, bool m) {
         const QDate terca(2026, 12, 15);
         // The largest amount takes rates below 1: the updated amount is
         // still an amount.
         const Currency v0 = cabendo(g.valor(), 16);
         const Fator taxa = g.taxa(v0), multa = g.taxa(v0);
         // Three days or more: updated on any weekday.
         const int64_t dias = 3 + int64_t(g.rng() % 400);
         const Fator f = fatorVencido(dias, taxa, multa);
         const Currency valor = livre(g, m, v0, {f}, 3000, arred::ValorDoBoletoVencido);
         const ValorVencimento v =
             ValorDoBoleto(VarianteReceber(), valor, terca.addDays(-dias), armazenado(taxa), armazenado(multa), terca);
         if (!v.atualizado) return Divergente(QStringLiteral("não atualizado"));
         return Caso{{doValor(valor), f}, 3000, arred::ValorDoBoletoVencido, unidades(v.valor, 2), rotulo(valor, taxa)};
     }},
    {"juros ao dia da instrução",
     [](Gerador& g, bool m) {
         const Fator taxa = g.taxa(Currency());
         const Currency valor = livre(g, m, g.valor(), {taxa}, 3000, arred::JurosAoDiaImpresso);
         return Caso{{doValor(valor), taxa}, 3000, arred::JurosAoDiaImpresso,
                     unidades(JurosAoDia(valor, armazenado(taxa)), 2), rotulo(valor, taxa)};
     }},
    {"multa da instrução",
     [](Gerador& g, bool m) {
         const Fator multa = g.taxa(Currency());
         const Currency valor = livre(g, m, g.valor(), {multa}, 100, arred::MultaImpressa);
         return Caso{{doValor(valor), multa}, 100, arred::MultaImpressa,
                     unidades(MultaDoBoleto(valor, armazenado(multa)), 2), rotulo(valor, multa)};
     }},
    {"taxa diária do pré-impresso",
     [](Gerador& g, bool m) {
         // Taxa / 30 × 100 to a whole number: a rate of 0,15 is 0,5.
         Fator taxa = g.taxa(Currency());
         if (m) taxa = {15 * (2 * int64_t(g.rng() % 3000) + 1), 2};
         // On 100,00 the day's interest in cents is the daily rate itself.
         const Currency dia = JurosDiariosPreImpresso(armazenado(taxa), Currency::fromInt(100));
         return Caso{{taxa, {100, 0}}, 30, arred::TaxaDiariaCentesimos, unidades(dia, 2), digitado(taxa)};
     }},
    {"juros diários do pré-impresso",
     [](Gerador& g, bool m) {
         const Fator taxa = g.taxa(Currency());
         const int64_t r = arredondar({taxa, {100, 0}}, 30, arred::TaxaDiariaCentesimos);
         const Currency valor = livre(g, m, g.valor(), {{r, 0}}, 10000, arred::JurosPreImpresso);
         return Caso{{doValor(valor), {r, 0}}, 10000, arred::JurosPreImpresso,
                     unidades(JurosDiariosPreImpresso(armazenado(taxa), valor), 2), rotulo(valor, taxa)};
     }},
    {"juros por dia da remessa",
     [](Gerador& g, bool m) {
         const Fator taxa = g.taxa(Currency());
         const Currency valor = livre(g, m, g.valor(), {taxa}, 3000, arred::JurosDiaRemessa);
         return Caso{{doValor(valor), taxa}, 3000, arred::JurosDiaRemessa,
                     remessa::JurosDiaCentavos(valor, armazenado(taxa)), rotulo(valor, taxa)};
     }},
    {"juros por dia truncados (contratos)",
     [](Gerador& g, bool m) {
         const Fator taxa = g.taxa(Currency());
         const Currency valor = livre(g, m, g.valor(), {taxa}, 3000, arred::JurosDiaRemessa);
         return Caso{{doValor(valor), taxa}, 3000, arred::JurosDiaRemessaTruncado,
                     remessa::JurosDiaCentavos(valor, armazenado(taxa), arred::JurosDiaRemessaTruncado),
                     rotulo(valor, taxa)};
     }},
    {"percentual em centésimos",
     [](Gerador& g, bool m) {
         // A rate of three places ending in 5 lands on a half of the hundredth.
         Fator taxa = g.taxa(Currency());
         if (m) taxa = {int64_t(g.rng() % 100000) * 10 + 5, 3};
         const bool arredondar = g.rng() % 2;
         return Caso{{taxa}, 1, arredondar ? arred::PercentualCentesimosRemessa : arred::PercentualCentesimosTruncado,
                     remessa::PercentualCentesimos(armazenado(taxa), arredondar), digitado(taxa)};
     }},
    {"percentual inteiro",
     [](Gerador& g, bool m) {
         Fator taxa = g.taxa(Currency());
         if (m) taxa = {int64_t(g.rng() % 100) * 10 + 5, 1};
         return Caso{{taxa}, 1, arred::PercentualInteiroRemessa,
                     remessa::PercentualInteiro(armazenado(taxa), arred::PercentualInteiroRemessa), digitado(taxa)};
     }},
};

}

TEST(ContasExatasCobranca, CadaFamiliaArredondaPelaRegra)
{
    uint64_t semente = 9801;
    for (const FamiliaNomeada& f : familiasCobranca) EXPECT_TRUE(ConfereFamilia(f.gerar, kCasosCobranca, semente++)) << f.nome;
}

TEST(ContasExatasCobranca, CasesMeasuredInUse)
{
    // 114,69 five days late, 1 % a month and a 2 % fine: 117,17495 -> 117,17.
    const QDate hoje(2026, 12, 15);
    const ValorVencimento v = ValorDoBoleto(VarianteReceber(), Currency::fromCents(11469), hoje.addDays(-5), 1, 2, hoje);
    EXPECT_EQ(v.valor, Currency::fromCents(11717));
    // A fine of 2,675 % is 267,5 hundredths: 268, not the 267 a binary
    // double gives; 375,00 at 1 % a month is 12,5 cents a day: 12.
    EXPECT_EQ(remessa::PercentualCentesimos(2.675, true), 268);
    EXPECT_EQ(remessa::JurosDiaCentavos(Currency::fromInt(375), 1), 12);
    EXPECT_EQ(remessa::JurosDiaCentavos(Currency::fromCents(123450), 2), 82);
    // The instruction lines: 3,75 at 1 % a month is 0,00125 a day; 0,25 at a
    // 2 % fine is 0,005: printed 0,00 (a half cent to the even cent).
    EXPECT_EQ(JurosAoDia(Currency::fromInt(375), 1), Currency::fromCents(12));
    EXPECT_EQ(MultaDoBoleto(Currency::fromCents(25), 2), Currency());
    // Pre-printed with Taxa 2 on 1000,00: 6,67 -> 7 hundredths, 0,70 a day.
    EXPECT_EQ(JurosDiariosPreImpresso(2, Currency::fromInt(1000)), Currency::fromCents(70));
}
