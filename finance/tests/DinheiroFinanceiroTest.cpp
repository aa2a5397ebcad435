// The money formulas of the financial reports and the cheque, each run on
// many generated amounts and rates against an exact reference that rounds
// once: interest of late titles, shares of a group's total, the monthly
// average, stock at cost and the cheque's amount.
#include "finance/ChequeTexto.h"
#include "finance/JurosDespesasMensais.h"
#include "finance/PlanoContasRelatorio.h"
#include "finance/TitulosRelatorio.h"
#include "platform/testsupport/ReferenciaExata.h"

#include <gtest/gtest.h>

using namespace referencia;

namespace {

constexpr int kParesFin = 200000;

QString tracoFin(Currency a, Fator r)
{
    return QStringLiteral("valor %1 taxa %2").arg(a.toPlainString(4), digitado(r));
}

}

TEST(DinheiroFinanceiro, InterestOfALateTitleIsTheExactProductRoundedOnce)
{
    Gerador g(97001);
    for (int i = 0; i < kParesFin; ++i) {
        const Currency valor = g.valor();
        const Fator taxa = g.taxa(valor);
        const int atraso = 1 + int(g.rng() % 365);
        SCOPED_TRACE(tracoFin(valor, taxa).toStdString() + " atraso " + std::to_string(atraso));
        // Atraso × Taxa / 3000 × Valor: to cents where the list rounds, else
        // to the four places the sums keep; half away from zero.
        ASSERT_EQ(finance::titulos::Juros(atraso, armazenado(taxa), valor, true),
                  dinheiro({doValor(valor), {atraso, 0}, taxa}, 3000, 2, Rounding::HalfUp));
        ASSERT_EQ(finance::titulos::Juros(atraso, armazenado(taxa), valor, false),
                  dinheiro({doValor(valor), {atraso, 0}, taxa}, 3000, 4, Rounding::HalfUp));
    }
    // Not late: no interest, whatever the rate.
    EXPECT_EQ(finance::titulos::Juros(0, 3, Currency::fromInt(1000)), Currency());
    EXPECT_EQ(finance::titulos::Juros(-4, 3, Currency::fromInt(1000)), Currency());
}

TEST(DinheiroFinanceiro, ShareOfTheGroupTotalAsPrinted)
{
    Gerador g(97002);
    for (int i = 0; i < kParesFin; ++i) {
        // A row of a group and the group's total: the row is at most twice
        // the total either way (a reversal inside the group).
        Currency total = g.valor();
        if (total.isZero()) total = Currency::fromCents(1);
        const int64_t limite = total.raw() < 0 ? -total.raw() : total.raw();
        const Currency parte = Currency::fromRaw(int64_t(g.rng() % uint64_t(4 * limite + 1)) - 2 * limite);
        SCOPED_TRACE(QStringLiteral("parte %1 total %2").arg(parte.toPlainString(4), total.toPlainString(4)).toStdString());
        // parte / total × 100 = parte × 100 / total, in raw counts.
        const int64_t sinal = total.raw() < 0 ? -1 : 1;
        const uint64_t divisor = uint64_t(total.raw() * sinal);
        ASSERT_EQ(finance::titulos::Participacao(parte, total).toCurrency(2, Rounding::HalfUp),
                  dinheiro({{parte.raw() * sinal, 0}, {100, 0}}, divisor, 2, Rounding::HalfUp));
    }
    EXPECT_TRUE(finance::titulos::Participacao(Currency::fromInt(10), Currency()).isZero());
}

TEST(DinheiroFinanceiro, MonthlyAverageAndStockAtCostRoundOnceToCents)
{
    Gerador g(97003);
    for (int i = 0; i < kParesFin; ++i) {
        const Currency soma = g.valor();
        ASSERT_EQ(finance::despesasmensais::MediaMensal(soma), dinheiro({doValor(soma)}, 12, 2, Rounding::HalfUp))
            << soma.toPlainString(4).toStdString();
        // Custo × Quantidade of a product under an account, and of two
        // products under it: the account's sum is rounded once.
        const Currency custo = g.valor();
        const Fator quantidade = g.taxa(custo, 3);
        const Currency outro = Currency::fromCents(int64_t(g.rng() % 1000000));
        const Fator q2 = g.taxa(outro, 3);
        SCOPED_TRACE(tracoFin(custo, quantidade).toStdString());
        const QHash<QString, Exact> porConta{
            {QStringLiteral("1.1"), finance::planocontas::ValorEmEstoque(custo, armazenado(quantidade))},
            {QStringLiteral("1.2"), finance::planocontas::ValorEmEstoque(outro, armazenado(q2))}};
        ASSERT_EQ(finance::planocontas::SomaConta(porConta, QStringLiteral("1.1")),
                  dinheiro({doValor(custo), quantidade}, 1, 2, Rounding::HalfUp));
        // Both under "1": one rounding of the exact sum, not two.
        const Exact soma2 = exato(doValor(custo)) * exato(quantidade) + exato(doValor(outro)) * exato(q2);
        ASSERT_EQ(finance::planocontas::SomaConta(porConta, QStringLiteral("1")), soma2.toCurrency(2, Rounding::HalfUp));
    }
}

TEST(DinheiroFinanceiro, TheChequeCarriesItsAmountToTheCent)
{
    Gerador g(97004);
    for (int i = 0; i < kParesFin; ++i) {
        const Currency v = g.valor();
        ASSERT_EQ(finance::ValorCheque(v), dinheiro({doValor(v)}, 1, 2, Rounding::HalfUp)) << v.toPlainString(4).toStdString();
    }
    // The words are read from the amount's exact text: no binary noise.
    EXPECT_EQ(finance::ExtensoValor(Currency::fromCents(123456)),
              QStringLiteral("UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS"));
}

TEST(DinheiroFinanceiro, CasesOfThePartsAndOfUse)
{
    struct Caso {
        const char* onde;
        Currency obtido;
        Currency esperado;
    };
    const Caso casos[] = {
        // due yesterday, 3 % a month, 1000,00: 1,00 of interest
        {"juros 1 dia", finance::titulos::Juros(1, 3, Currency::fromInt(1000), true), Currency::fromInt(1)},
        // 7 days at 1 % on 10,01 is 0,023356...
        {"juros a 4 casas", finance::titulos::Juros(7, 1, Currency::fromCents(1001)), Currency::fromRaw(234)},
        {"juros a centavos", finance::titulos::Juros(7, 1, Currency::fromCents(1001), true), Currency::fromCents(2)},
        // a half cent goes up, as money is written on paper
        {"média de 0,06", finance::despesasmensais::MediaMensal(Currency::fromCents(6)), Currency::fromCents(1)},
        {"média de 140,00", finance::despesasmensais::MediaMensal(Currency::fromInt(140)), Currency::fromCents(1167)},
        {"cheque de 10,005", finance::ValorCheque(Currency::fromRaw(100050)), Currency::fromCents(1001)},
        // 80,00 of a group of 100,00 is 80 %; 1,00 of 3,00 is 33,33 %
        {"participação 80 %", finance::titulos::Participacao(Currency::fromInt(80), Currency::fromInt(100)).toCurrency(2, Rounding::HalfUp),
         Currency::fromInt(80)},
        {"participação 1/3", finance::titulos::Participacao(Currency::fromInt(1), Currency::fromInt(3)).toCurrency(2, Rounding::HalfUp),
         Currency::fromCents(3333)},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtido, c.esperado) << c.onde;
}
