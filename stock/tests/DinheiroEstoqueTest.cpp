// The money formulas of stock, warehouse and production, each run on many
// generated amounts, rates and quantities (a third of them on a half of the
// place kept) against an exact reference that rounds once by the system's
// rule (the stock at cost as the database's ROUND does): labour, machine
// and unit costs; prices with a margin or a table percentage; quantity
// times price or cost; the loan receipt's sum of unit costs; the ICMS of an entry rate; an entry line's new cost;
// the instalments of an entry or an order, which add up to the total.
#include "platform/testsupport/ReferenciaExata.h"
#include "stock/Almoxarifado.h"
#include "stock/Arredondamentos.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/CustosProducao.h"
#include "stock/Emprestimos.h"
#include "stock/Transferencias.h"
#include "stock/EstoqueFiscal.h"
#include "stock/RegrasProducao.h"
#include "stock/VendasEstoque.h"

#include <gtest/gtest.h>

using namespace referencia;
namespace arred = stock::arredondamento;

namespace {

// An amount a cost or a price can be, with its multiplier still an amount.
Currency valorAte(Gerador& g, int64_t limite)
{
    Currency v = g.valor();
    while (v.raw() > limite || v.raw() < -limite) v = g.valor();
    return v;
}

}

// Every family against the reference, a third of the cases on a half of
// the place kept.
TEST(DinheiroEstoque, CadaFamiliaArredondaPelaRegra)
{
    const auto mais = [](Fator r) { return Fator{r.mantissa + 100 * pot10(r.places), r.places}; };
    const QList<FamiliaNomeada> familias = {
        {"mão de obra: Salario / 190 / 60 × Minutos",
         [](Gerador& g, bool m) {
             const Fator minutos = g.taxa(Currency());
             const Currency salario = livre(g, m, g.valor(), {minutos}, 11400, arred::CustoDeProducao);
             return Caso{{doValor(salario), minutos}, 11400, arred::CustoDeProducao,
                         unidades(producao::CustoMaoDeObra(salario, armazenado(minutos)), 4), rotulo(salario, minutos)};
         }},
        {"máquina: Tempo × 24 × Valor",
         [](Gerador& g, bool m) {
             // A half needs a time of many places: six when one is asked for.
             Fator tempo = g.taxa(Currency(), 0);
             if (m) tempo = {int64_t(g.rng() % 1000000), 6};
             const Currency valorHora = livre(g, m, valorAte(g, kMaior / 24), {tempo, {24, 0}}, 1, arred::CustoDeProducao);
             return Caso{{doValor(valorHora), tempo, {24, 0}}, 1, arred::CustoDeProducao,
                         unidades(producao::CustoMaquina(valorHora, armazenado(tempo)), 4), rotulo(valorHora, tempo)};
         }},
        {"custo unitário: total / quantidade feita",
         [](Gerador& g, bool m) {
             // For a half, quantities are drawn until one allows it.
             Fator feito{1, 0};
             Currency total = g.valor();
             for (int tentativa = 0; tentativa < 40; ++tentativa) {
                 feito = g.taxa(Currency(), 3);
                 if (feito.mantissa < pot10(feito.places)) feito.mantissa += pot10(feito.places);   // at least one unit made
                 if (!m) break;
                 if (const auto h = g.metade({{pot10(feito.places), 0}}, uint64_t(feito.mantissa), 4, total)) {
                     total = *h;
                     break;
                 }
             }
             return Caso{{doValor(total), {pot10(feito.places), 0}}, uint64_t(feito.mantissa), arred::CustoDeProducao,
                         unidades(producao::CustoUnitario(Exact(total), Exact::fromDouble(armazenado(feito))), 4),
                         rotulo(total, feito)};
         }},
        {"preço com margem sobre o custo",
         [mais](Gerador& g, bool m) {
             vendasestoque::Produto p;
             const Fator margem = g.taxa(Currency());
             p.custo = livre(g, m, cabendo(g.valor(), 3), {mais(margem)}, 100, arred::PrecoConsultado);
             p.margens[1] = armazenado(margem);
             return Caso{{doValor(p.custo), mais(margem)}, 100, arred::PrecoConsultado, unidades(p.precoMargem(1), 2),
                         rotulo(p.custo, margem)};
         }},
        {"preço da tabela",
         [mais](Gerador& g, bool m) {
             vendasestoque::Produto p;
             const Fator percentual = g.taxa(Currency());
             p.precoTabela = livre(g, m, cabendo(g.valor(), 3), {mais(percentual)}, 100, arred::PrecoConsultado);
             vendasestoque::TabelaPrecos t;
             t.percentuais[4] = armazenado(percentual);
             return Caso{{doValor(p.precoTabela), mais(percentual)}, 100, arred::PrecoConsultado, unidades(t.preco(p, 4), 2),
                         rotulo(p.precoTabela, percentual)};
         }},
        {"preço no cartão: Preco_Tabela × 1,08",
         [](Gerador& g, bool m) {
             vendasestoque::Produto p;
             p.precoTabela = livre(g, m, cabendo(g.valor(), 2), {{108, 2}}, 1, arred::PrecoConsultado);
             return Caso{{doValor(p.precoTabela), {108, 2}}, 1, arred::PrecoConsultado, unidades(p.cartao(), 2),
                         p.precoTabela.toPlainString(4)};
         }},
        {"quantidade × preço impressos (entrada, transferência)",
         [](Gerador& g, bool m) {
             const Currency p0 = cabendo(g.valor(), 1000);
             const Fator quantidade = g.taxa(p0, 3);
             const Currency preco = livre(g, m, p0, {quantidade}, 1, arred::ValorImpresso);
             almoxarifado::LinhaEntrada l;
             l.quantidade = armazenado(quantidade);
             l.preco = preco;
             const Currency r = almoxarifado::ValorMostrado(l.total());
             if (r != transferencia::TotalComprovante({{{}, {}, {}, armazenado(quantidade), preco}}))
                 return Divergente(QStringLiteral("comprovante de transferência"));
             return Caso{{doValor(preco), quantidade}, 1, arred::ValorImpresso, unidades(r, 2), rotulo(preco, quantidade)};
         }},
        {"estoque ao custo (o ROUND da consulta)",
         [](Gerador& g, bool m) {
             const Currency p0 = cabendo(g.valor(), 1000);
             const Fator quantidade = g.taxa(p0, 3);
             const Currency preco = livre(g, m, p0, {quantidade}, 1, arred::CustoTotalDoEstoque);
             return Caso{{doValor(preco), quantidade}, 1, arred::CustoTotalDoEstoque,
                         unidades(estoquefiscal::CustoTotal(preco, armazenado(quantidade)), 2), rotulo(preco, quantidade)};
         }},
        {"ICMS da entrada: Estoque × Custo × ICMS / 100",
         [](Gerador& g, bool m) {
             const Currency p0 = cabendo(g.valor(), 1000);
             const Fator quantidade = g.taxa(p0, 3), icms = g.taxa(p0);
             // A half sought among the amounts a thousand times the stock still holds.
             const Currency preco =
                 m ? g.metade({quantidade, icms}, 100, arred::ICMSDoEstoque.casas, p0, (kMaior + 1) / 1000 - 1).value_or(p0) : p0;
             return Caso{{doValor(preco), quantidade, icms}, 100, arred::ICMSDoEstoque,
                         unidades(estoquefiscal::ValorICMSEntrada(preco, armazenado(quantidade), armazenado(icms)), 2),
                         rotulo(preco, quantidade)};
         }},
        {"total de custo do empréstimo: custos unitários somados antes",
         [](Gerador& g, bool m) {
             // The second cost in whole cents, so the first alone decides
             // the half; the quantities take no part in the total.
             const Currency preco = livre(g, m, Currency::fromRaw(g.valor().raw() % 1000000000), {{1, 0}}, 1,
                                          arred::ValorImpresso);
             const Currency custo2 = Currency::fromCents(int64_t(g.rng() % 10000000));
             const QList<emprestimo::LinhaComprovante> linhas{
                 {{}, {}, {}, {}, double(1 + g.rng() % 1000) / 8, preco}, {{}, {}, {}, {}, double(g.rng() % 1000), custo2}};
             return Caso{{{preco.raw() + custo2.raw(), 4}}, 1, arred::ValorImpresso,
                         unidades(emprestimo::TotalCusto(linhas), 2), rotulo(preco, {1, 0})};
         }},
        {"novo custo da linha de entrada",
         [](Gerador& g, bool m) {
             // Preco + Preco × IPI / 100 + share(A) for each head amount,
             // share(A) = (Total × A / V) / Quantidade = Preco × A / V: one
             // fraction, Preco × ((100 + IPI) × V + 100 × ΣA) / (100 × V).
             almoxarifado::LinhaEntrada l;
             const Fator ipi{int64_t(g.rng() % 3001), int(g.rng() % 3)};
             l.ipi = armazenado(ipi);
             l.quantidade = double(1 + g.rng() % 100000) / 1000.0;
             almoxarifado::Entrada e;
             e.descontoValor = Currency::fromCents(int64_t(g.rng() % 1000000));
             e.despesasAcessorias = Currency::fromCents(int64_t(g.rng() % 1000000));
             e.icmSubs = Currency::fromCents(int64_t(g.rng() % 1000000));
             e.frete = Currency::fromCents(int64_t(g.rng() % 1000000));
             const int64_t v = 1 + int64_t(g.rng() % 10000000000LL);
             const int64_t somaA = -e.descontoValor.raw() + e.despesasAcessorias.raw() + e.icmSubs.raw() + e.frete.raw();
             const Fator x{(100 * pot10(ipi.places) + ipi.mantissa) * v + 100 * somaA * pot10(ipi.places), ipi.places + 4};
             l.preco = livre(g, m, Currency::fromRaw(int64_t(g.rng() % 10000000)), {x, {10000, 0}}, uint64_t(100 * v),
                             arred::CustoDaEntrada);
             const std::optional<Currency> c = almoxarifado::CustoDaLinha(l, e, Exact(Currency::fromRaw(v)));
             if (!c) return Divergente(QStringLiteral("sem custo"));
             return Caso{{doValor(l.preco), x, {10000, 0}}, uint64_t(100 * v), arred::CustoDaEntrada, unidades(*c, 4),
                         QStringLiteral("preco %1 ipi %2 V %3").arg(l.preco.toPlainString(4), digitado(ipi)).arg(v)};
         }},
    };
    uint64_t semente = 97101;
    for (const FamiliaNomeada& f : familias) EXPECT_TRUE(ConfereFamilia(f.gerar, 120000, semente++)) << f.nome;
    EXPECT_EQ(producao::CustoUnitario(Exact(100), Exact()), Currency());
    almoxarifado::LinhaEntrada vazia;
    EXPECT_FALSE(almoxarifado::CustoDaLinha(vazia, {}, Exact(1)).has_value());
}

TEST(DinheiroEstoque, InstalmentsRoundHalvesToEvenAndAddUpToTheTotal)
{
    std::mt19937_64 rng(97105);
    for (int i = 0; i < 100000; ++i) {
        almoxarifado::ParametrosDivisao p;
        const Currency total = Currency::fromRaw(int64_t(rng() % 20000000000LL) - 10000000000LL);
        p.total = Exact(total);
        p.freteSeparado = rng() % 2;
        p.frete = p.freteSeparado ? Currency::fromCents(int64_t(rng() % 100000)) : Currency();
        p.emissao = QDate(2026, 1, 1);
        QList<double> prazos;
        const int n = 1 + int(rng() % 12);
        for (int k = 1; k <= n; ++k) prazos << 30.0 * k;
        p.prazos = prazos;
        p.documento = QStringLiteral("123");
        SCOPED_TRACE(QStringLiteral("total %1 frete %2 em %3").arg(total.toPlainString(4), p.frete.toPlainString(2)).arg(n).toStdString());
        const QList<almoxarifado::PrevisaoCalculada> r = almoxarifado::CalcularPrevisoes(p);
        // Each of the first n − 1: Round((T − Frete) / n × 100), halves to
        // the even cent; the last what is left of T − Frete in cents.
        const Currency base = total - (p.freteSeparado && p.frete > Currency() ? p.frete : Currency());
        const Currency parcela = dinheiro({doValor(base)}, uint64_t(n), 2, Rounding::HalfEven);
        const Currency ultima = dinheiro({doValor(base)}, 1, 2, Rounding::HalfEven) - parcela * int64_t(n - 1);
        Currency soma, freteEscrito;
        int parcelas = 0;
        for (const almoxarifado::PrevisaoCalculada& pc : r) {
            if (pc.frete) {
                freteEscrito += pc.valor;
                continue;
            }
            ++parcelas;
            soma += pc.valor;
            ASSERT_EQ(pc.valor.toPlainString(4), (pc.documento.endsWith(QStringLiteral(" %1/%1").arg(n)) ? ultima : parcela).toPlainString(4))
                << pc.documento.toStdString();
        }
        ASSERT_EQ(soma + freteEscrito, dinheiro({doValor(base)}, 1, 2, Rounding::HalfEven) + freteEscrito);
        ASSERT_LE(parcelas, n);
    }
}

TEST(DinheiroEstoque, CasesOfTheParts)
{
    // T = 100,00, terms of 30, 60 and 90 days: 33,33, 33,33 and 33,34.
    almoxarifado::ParametrosDivisao p;
    p.total = Exact(100);
    p.emissao = QDate(2026, 1, 1);
    p.prazos = QList<double>{30, 60, 90};
    p.documento = QStringLiteral("123");
    QStringList r;
    for (const auto& pc : almoxarifado::CalcularPrevisoes(p)) r << pc.documento + u'=' + pc.valor.toPlainString(2);
    EXPECT_EQ(r, (QStringList{"123 1/3=33.33", "123 2/3=33.33", "123 3/3=33.34"}));
    // Freight 10,00 with T = 110,00: the freight due with the last term, then the same three.
    p.total = Exact(110);
    p.frete = Currency::fromInt(10);
    r.clear();
    for (const auto& pc : almoxarifado::CalcularPrevisoes(p)) r << pc.valor.toPlainString(2);
    EXPECT_EQ(r, (QStringList{"10.00", "33.33", "33.33", "33.34"}));
    // 60 minutes at a salary of 1.900,00 cost 10,00; half a day of a machine at 10,00 an hour, 120,00.
    EXPECT_EQ(producao::CustoMaoDeObra(Currency::fromInt(1900), 60), Currency::fromInt(10));
    EXPECT_EQ(producao::CustoMaquina(Currency::fromInt(10), 0.5), Currency::fromInt(120));
    // Raw rows −5 at 2,00 and −1 at 10,00 and 10,00 of labour over 4 made: 7,50.
    EXPECT_EQ(producao::CustoUnitario(Exact(30), Exact(4)), Currency::fromCents(750));
    // An exit of 3 at 2,50: 7,50 (negative on the receipt).
    almoxarifado::LinhaEntrada l;
    l.quantidade = 3;
    l.preco = Currency::fromCents(250);
    EXPECT_EQ(almoxarifado::ValorMostrado(l.total()), Currency::fromCents(750));
    // The formula's percentages, × 10000 rounded at each addition, from the
    // decimals typed: 33,33325 is 333332,5 -> 333332 (to even), so two of
    // them and 33,3336 make exactly 100 %.
    EXPECT_TRUE(producao::PercentualCorreto({33.33325, 33.33325, 33.3336}));
    EXPECT_TRUE(producao::PercentualCorreto({50, 50}));
    EXPECT_FALSE(producao::PercentualCorreto({33.33, 33.33, 33.33}));
}
