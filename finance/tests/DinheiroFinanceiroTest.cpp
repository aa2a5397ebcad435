// The money formulas of the financial reports and the cheque, each run on
// many generated amounts and rates (a third of them on a half of the place
// kept) against an exact reference that rounds once by the system's rule:
// interest of late titles, shares of a group's total, the monthly average,
// stock at cost and the cheque's amount.
#include "finance/Arredondamentos.h"
#include "finance/ChequeTexto.h"
#include "finance/JurosDespesasMensais.h"
#include "finance/PlanoContasRelatorio.h"
#include "finance/TitulosRelatorio.h"
#include "platform/testsupport/ReferenciaExata.h"

#include <gtest/gtest.h>

using namespace referencia;
namespace arred = finance::arredondamento;

namespace {

constexpr int kCasosFin = 120000;

const QList<FamiliaNomeada> familiasFinanceiro = {
    {"juros de um título atrasado, a centavos e a quatro casas",
     [](Gerador& g, bool m) {
         const Currency v0 = g.valor();
         const Fator taxa = g.taxa(v0);
         const Fator atraso{1 + int64_t(g.rng() % 365), 0};
         const bool centavos = g.rng() % 2;
         const Arredondamento r = centavos ? arred::JurosImpresso : arred::JurosSomado;
         const Currency valor = livre(g, m, v0, {atraso, taxa}, 3000, r);
         return Caso{{doValor(valor), atraso, taxa}, 3000, r,
                     unidades(finance::titulos::Juros(int(atraso.mantissa), armazenado(taxa), valor, centavos), r.casas),
                     rotulo(valor, taxa)};
     }},
    {"participação no total do grupo",
     [](Gerador& g, bool m) {
         // A row of a group and the group's total: the row is at most twice
         // the total either way (a reversal inside the group).
         // For a half, totals are drawn until one allows it.
         Currency total, parte;
         uint64_t divisor = 1;
         int64_t sinal = 1;
         for (int tentativa = 0; tentativa < 40; ++tentativa) {
             total = Currency::fromRaw(g.valor().raw() % 100000000000000LL);
             if (total.isZero()) total = Currency::fromCents(1);
             const int64_t limite = total.raw() < 0 ? -total.raw() : total.raw();
             parte = Currency::fromRaw(int64_t(g.rng() % uint64_t(4 * limite + 1)) - 2 * limite);
             // parte / total × 100 = parte × 100 / total, in raw counts.
             sinal = total.raw() < 0 ? -1 : 1;
             divisor = uint64_t(total.raw() * sinal);
             if (!m) break;
             if (const auto h = g.metade({{100, 0}, {10000, 0}}, divisor, 2, parte, 2 * limite)) {
                 parte = *h;
                 break;
             }
         }
         const Exact p = finance::titulos::Participacao(parte, total);
         return Caso{{doValor(parte), {sinal * 100, 0}, {10000, 0}}, divisor, arred::ParticipacaoImpressa,
                     unidades(p.toCurrency(arred::ParticipacaoImpressa), 2),
                     QStringLiteral("parte %1 total %2").arg(parte.toPlainString(4), total.toPlainString(4))};
     }},
    {"média mensal",
     [](Gerador& g, bool m) {
         const Currency soma = livre(g, m, g.valor(), {}, 12, arred::MediaMensal);
         return Caso{{doValor(soma)}, 12, arred::MediaMensal, unidades(finance::despesasmensais::MediaMensal(soma), 2),
                     soma.toPlainString(4)};
     }},
    {"estoque ao custo de uma conta",
     [](Gerador& g, bool m) {
         // Custo × Quantidade of a product under an account.
         const Currency c0 = cabendo(g.valor(), 1000);
         const Fator quantidade = g.taxa(c0, 3);
         const Currency custo = livre(g, m, c0, {quantidade}, 1, arred::EstoqueDaConta);
         const QHash<QString, Exact> porConta{
             {QStringLiteral("1.1"), finance::planocontas::ValorEmEstoque(custo, armazenado(quantidade))},
             {QStringLiteral("2.1"), Exact(Currency::fromCents(1))}};
         return Caso{{doValor(custo), quantidade}, 1, arred::EstoqueDaConta,
                     unidades(finance::planocontas::SomaConta(porConta, QStringLiteral("1")), 2), rotulo(custo, quantidade)};
     }},
    {"valor do cheque",
     [](Gerador& g, bool m) {
         Currency v = cabendo(g.valor(), 2);
         if (m) v = Currency::fromRaw(v.raw() / 100 * 100 + 50);
         return Caso{{doValor(v)}, 1, arred::ValorDoCheque, unidades(finance::ValorCheque(v), 2), v.toPlainString(4)};
     }},
};

}

TEST(DinheiroFinanceiro, CadaFamiliaArredondaPelaRegra)
{
    uint64_t semente = 97001;
    for (const FamiliaNomeada& f : familiasFinanceiro) EXPECT_TRUE(ConfereFamilia(f.gerar, kCasosFin, semente++)) << f.nome;
    // Not late: no interest, whatever the rate.
    EXPECT_EQ(finance::titulos::Juros(0, 3, Currency::fromInt(1000)), Currency());
    EXPECT_EQ(finance::titulos::Juros(-4, 3, Currency::fromInt(1000)), Currency());
    EXPECT_TRUE(finance::titulos::Participacao(Currency::fromInt(10), Currency()).isZero());
}

// Two products under one account: the account's sum is rounded once, not
// each product.
TEST(DinheiroFinanceiro, TheAccountsStockIsRoundedOnce)
{
    Gerador g(97003);
    for (int i = 0; i < 100000; ++i) {
        const Currency custo = cabendo(g.valor(), 1000);
        const Fator quantidade = g.taxa(custo, 3);
        const Currency outro = Currency::fromCents(int64_t(g.rng() % 1000000));
        const Fator q2 = g.taxa(outro, 3);
        const QHash<QString, Exact> porConta{
            {QStringLiteral("1.1"), finance::planocontas::ValorEmEstoque(custo, armazenado(quantidade))},
            {QStringLiteral("1.2"), finance::planocontas::ValorEmEstoque(outro, armazenado(q2))}};
        // custo × q + outro × q2 as one factor of the larger places.
        const int casas = std::max(quantidade.places, q2.places);
        const __int128 n = __int128(custo.raw()) * quantidade.mantissa * pot10(casas - quantidade.places)
                           + __int128(outro.raw()) * q2.mantissa * pot10(casas - q2.places);
        if (n > INT64_MAX || n < INT64_MIN) continue;
        ASSERT_EQ(finance::planocontas::SomaConta(porConta, QStringLiteral("1")),
                  dinheiro({{int64_t(n), 4 + casas}}, 1, arred::EstoqueDaConta))
            << rotulo(custo, quantidade).toStdString();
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
        // a half cent to the even cent
        {"média de 0,06", finance::despesasmensais::MediaMensal(Currency::fromCents(6)), Currency()},
        {"média de 0,18", finance::despesasmensais::MediaMensal(Currency::fromCents(18)), Currency::fromCents(2)},
        {"média de 140,00", finance::despesasmensais::MediaMensal(Currency::fromInt(140)), Currency::fromCents(1167)},
        {"cheque de 10,005", finance::ValorCheque(Currency::fromRaw(100050)), Currency::fromCents(1000)},
        {"cheque de 10,015", finance::ValorCheque(Currency::fromRaw(100150)), Currency::fromCents(1002)},
        // 80,00 of a group of 100,00 is 80 %; 1,00 of 3,00 is 33,33 %
        {"participação 80 %",
         finance::titulos::Participacao(Currency::fromInt(80), Currency::fromInt(100)).toCurrency(arred::ParticipacaoImpressa),
         Currency::fromInt(80)},
        {"participação 1/3",
         finance::titulos::Participacao(Currency::fromInt(1), Currency::fromInt(3)).toCurrency(arred::ParticipacaoImpressa),
         Currency::fromCents(3333)},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtido, c.esperado) << c.onde;
}
