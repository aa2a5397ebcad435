// The money formulas of bank collection, each run through its own routine
// on generated amounts and rates (halves, reversals, zero, the largest
// amount, rates of one to six places, stored as reals) and compared with an
// exact reference computed digit by digit: the overdue slip's amount, the
// interest and fine of the instruction lines, the pre-printed slip's daily
// interest, and the remittance files' interest per day and percentages.
#include "bankcollection/BoletoPreImpresso.h"
#include "bankcollection/EmissaoBoleto.h"
#include "bankcollection/Remessa.h"
#include "platform/testsupport/ReferenciaExata.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace referencia;
using namespace emissaoboleto;

namespace {

constexpr int kParesCobranca = 200000;

// 1 + d × taxa / 3000 + multa / 100 as one factor over 3000: the overdue
// slip's amount is the value times it, rounded once.
Fator fatorVencido(int64_t dias, Fator taxa, Fator multa)
{
    const int casas = std::max(taxa.places, multa.places);
    return {3000 * pot10(casas) + dias * taxa.mantissa * pot10(casas - taxa.places)
                + 30 * multa.mantissa * pot10(casas - multa.places),
            casas};
}

}

TEST(ContasExatasCobranca, OverdueSlipAmountInterestAndFineLines)
{
    Gerador g(9801);
    const QDate terca(2026, 12, 15);
    for (int i = 0; i < kParesCobranca; ++i) {
        const Currency valor = g.valor();
        const Fator taxa = g.taxa(valor);
        const Fator multa = g.taxa(valor);
        // Three days or more: updated on any weekday.
        const int64_t dias = 3 + int64_t(g.rng() % 400);
        SCOPED_TRACE(QStringLiteral("valor %1 taxa %2 multa %3 dias %4")
                         .arg(valor.toPlainString(4), digitado(taxa), digitado(multa))
                         .arg(dias)
                         .toStdString());
        const ValorVencimento v = ValorDoBoleto(VarianteReceber(), valor, terca.addDays(-dias), armazenado(taxa),
                                                armazenado(multa), terca);
        ASSERT_TRUE(v.atualizado);
        ASSERT_EQ(v.valor, dinheiro({doValor(valor), fatorVencido(dias, taxa, multa)}, 3000, 2, Rounding::HalfEven));
        ASSERT_EQ(JurosAoDia(valor, armazenado(taxa)), dinheiro({doValor(valor), taxa}, 3000, 2, Rounding::HalfUp));
        ASSERT_EQ(MultaDoBoleto(valor, armazenado(multa)), dinheiro({doValor(valor), multa}, 100, 2, Rounding::HalfUp));
        // Pre-printed: the daily rate in hundredths of a percent (half to
        // even), then that rate of the amount in cents.
        const int64_t r = arredondar({taxa, {100, 0}}, 30, 0, Rounding::HalfEven);
        ASSERT_EQ(JurosDiariosPreImpresso(armazenado(taxa), valor), dinheiro({doValor(valor), {r, 0}}, 10000, 2, Rounding::HalfUp));
    }
}

TEST(ContasExatasCobranca, RemittanceInterestPerDayAndPercentages)
{
    Gerador g(9802);
    for (int i = 0; i < kParesCobranca; ++i) {
        const Currency valor = g.valor();
        const Fator taxa = g.taxa(valor);
        SCOPED_TRACE(QStringLiteral("valor %1 taxa %2").arg(valor.toPlainString(4), digitado(taxa)).toStdString());
        ASSERT_EQ(remessa::JurosDiaCentavos(valor, armazenado(taxa)),
                  arredondar({doValor(valor), taxa}, 3000, 2, Rounding::HalfEven));
        // The contract copy of one bank drops the fraction of a cent.
        ASSERT_EQ(remessa::JurosDiaCentavos(valor, armazenado(taxa), Rounding::Down),
                  arredondar({doValor(valor), taxa}, 3000, 2, Rounding::Down));
        ASSERT_EQ(remessa::PercentualCentesimos(armazenado(taxa), true), arredondar({taxa}, 1, 2, Rounding::HalfEven));
        ASSERT_EQ(remessa::PercentualCentesimos(armazenado(taxa), false), arredondar({taxa}, 1, 2, Rounding::Down));
        ASSERT_EQ(remessa::PercentualInteiro(armazenado(taxa), 0, Rounding::HalfEven), arredondar({taxa}, 1, 0, Rounding::HalfEven));
    }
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
    // Pre-printed with Taxa 2 on 1000,00: 6,67 -> 7 hundredths, 0,70 a day.
    EXPECT_EQ(JurosDiariosPreImpresso(2, Currency::fromInt(1000)), Currency::fromCents(70));
}
