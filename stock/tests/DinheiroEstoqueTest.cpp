// The money formulas of stock, warehouse and production, each run on many
// generated amounts, rates and quantities against an exact reference that
// rounds once: labour, machine and unit costs; prices with a margin or a
// table percentage; quantity times price or cost; the ICMS of an entry
// rate; an entry line's new cost; the instalments of an entry or an order,
// which add up to the total.
#include "platform/testsupport/ReferenciaExata.h"
#include "stock/Almoxarifado.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/CustosProducao.h"
#include "stock/Emprestimos.h"
#include "stock/EstoqueFiscal.h"
#include "stock/RegrasProducao.h"
#include "stock/VendasEstoque.h"

#include <gtest/gtest.h>

using namespace referencia;

namespace {

constexpr int kParesEst = 200000;

std::string tracoEst(Currency a, Fator r)
{
    return QStringLiteral("valor %1 fator %2").arg(a.toPlainString(4), digitado(r)).toStdString();
}

// An amount a cost or a price can be, with its multiplier still an amount.
Currency valorAte(Gerador& g, int64_t limite)
{
    Currency v = g.valor();
    while (v.raw() > limite || v.raw() < -limite) v = g.valor();
    return v;
}

}

TEST(DinheiroEstoque, LabourMachineAndUnitCostsKeepFourPlacesRoundedOnce)
{
    Gerador g(97101);
    for (int i = 0; i < kParesEst; ++i) {
        // Salario / 190 / 60 × Minutos.
        const Currency salario = g.valor();
        const Fator minutos = g.taxa(salario);
        SCOPED_TRACE(tracoEst(salario, minutos));
        ASSERT_EQ(producao::CustoMaoDeObra(salario, armazenado(minutos)),
                  dinheiro({doValor(salario), minutos}, 11400, 4, Rounding::HalfUp));
        // Tempo (a fraction of a day) × 24 × Valor.
        const Currency valorHora = valorAte(g, kMaior / 24);
        const Fator tempo = g.taxa(valorHora, 0);
        ASSERT_EQ(producao::CustoMaquina(valorHora, armazenado(tempo)),
                  dinheiro({doValor(valorHora), tempo, {24, 0}}, 1, 4, Rounding::HalfUp))
            << tracoEst(valorHora, tempo);
        // Total / quantity made (at least one unit made).
        const Currency total = g.valor();
        Fator feito = g.taxa(total, 3);
        if (feito.mantissa < pot10(feito.places)) feito.mantissa += pot10(feito.places);
        ASSERT_EQ(producao::CustoUnitario(Exact(total), Exact::fromDouble(armazenado(feito))),
                  dinheiro({doValor(total), {pot10(feito.places), 0}}, uint64_t(feito.mantissa), 4, Rounding::HalfUp))
            << tracoEst(total, feito);
    }
    EXPECT_EQ(producao::CustoUnitario(Exact(100), Exact()), Currency());
}

TEST(DinheiroEstoque, PricesWithAMarginOrATablePercentageToTheCent)
{
    Gerador g(97102);
    for (int i = 0; i < kParesEst; ++i) {
        vendasestoque::Produto p;
        p.custo = g.valor();
        p.precoTabela = g.valor();
        const Fator margem = g.taxa(p.custo);
        const Fator percentual = g.taxa(p.precoTabela);
        p.margens[1] = armazenado(margem);
        vendasestoque::TabelaPrecos t;
        t.percentuais[4] = armazenado(percentual);
        SCOPED_TRACE(tracoEst(p.custo, margem) + " / " + tracoEst(p.precoTabela, percentual));
        // Custo + Custo × margin / 100 = Custo × (100 + margin) / 100.
        ASSERT_EQ(p.precoMargem(1),
                  dinheiro({doValor(p.custo), {margem.mantissa + 100 * pot10(margem.places), margem.places}}, 100, 2,
                           Rounding::HalfUp));
        ASSERT_EQ(t.preco(p, 4),
                  dinheiro({doValor(p.precoTabela), {percentual.mantissa + 100 * pot10(percentual.places), percentual.places}},
                           100, 2, Rounding::HalfUp));
        // The card price: Preco_Tabela × 1.08.
        ASSERT_EQ(p.cartao(), dinheiro({doValor(p.precoTabela), {108, 2}}, 1, 2, Rounding::HalfUp));
    }
}

TEST(DinheiroEstoque, QuantityTimesPriceOrCostAndTheICMSOfTheEntryRate)
{
    Gerador g(97103);
    for (int i = 0; i < kParesEst; ++i) {
        const Currency preco = g.valor();
        const Fator quantidade = g.taxa(preco, 3);
        SCOPED_TRACE(tracoEst(preco, quantidade));
        const Currency esperado = dinheiro({doValor(preco), quantidade}, 1, 2, Rounding::HalfUp);
        // A warehouse entry line's total as the window shows it.
        almoxarifado::LinhaEntrada l;
        l.quantidade = armazenado(quantidade);
        l.preco = preco;
        ASSERT_EQ(almoxarifado::ValorMostrado(l.total()), esperado);
        // A transfer receipt line; the stock at cost of the fiscal report.
        ASSERT_EQ(transferencia::TotalComprovante({{{}, {}, {}, armazenado(quantidade), preco}}), esperado);
        ASSERT_EQ(estoquefiscal::CustoTotal(preco, armazenado(quantidade)), esperado);
        // Two loan lines: the receipt's total is their exact sum rounded once.
        const Currency custo2 = Currency::fromCents(int64_t(g.rng() % 10000000));
        const Fator q2 = g.taxa(custo2, 3);
        const QList<emprestimo::LinhaComprovante> emprestimos{{{}, {}, {}, {}, armazenado(quantidade), preco},
                                                               {{}, {}, {}, {}, armazenado(q2), custo2}};
        ASSERT_EQ(emprestimo::TotalCusto(emprestimos),
                  (exato(doValor(preco)) * exato(quantidade) + exato(doValor(custo2)) * exato(q2)).toCurrency(2, Rounding::HalfUp));
        // Estoque × Custo × ICMSEntrada / 100.
        const Fator icms = g.taxa(preco);
        ASSERT_EQ(estoquefiscal::ValorICMSEntrada(preco, armazenado(quantidade), armazenado(icms)),
                  dinheiro({doValor(preco), quantidade, icms}, 100, 2, Rounding::HalfUp));
    }
}

TEST(DinheiroEstoque, AnEntryLinesNewCostSharesTheHeadAmountsExactly)
{
    // Preco + Preco × IPI / 100 + share(A) for each head amount, share(A) =
    // (Total × A / V) / Quantidade = Preco × A / V: one fraction,
    // Preco × ((100 + IPI) × V + 100 × ΣA) / (100 × V), rounded to four places.
    std::mt19937_64 rng(97104);
    for (int i = 0; i < kParesEst; ++i) {
        almoxarifado::LinhaEntrada l;
        l.preco = Currency::fromRaw(int64_t(rng() % 10000000));
        const Fator ipi{int64_t(rng() % 3001), int(rng() % 3)};
        l.ipi = armazenado(ipi);
        l.quantidade = double(1 + rng() % 100000) / 1000.0;
        almoxarifado::Entrada e;
        e.descontoValor = Currency::fromCents(int64_t(rng() % 1000000));
        e.despesasAcessorias = Currency::fromCents(int64_t(rng() % 1000000));
        e.icmSubs = Currency::fromCents(int64_t(rng() % 1000000));
        e.frete = Currency::fromCents(int64_t(rng() % 1000000));
        const int64_t v = 1 + int64_t(rng() % 10000000000LL);
        const int64_t somaA = -e.descontoValor.raw() + e.despesasAcessorias.raw() + e.icmSubs.raw() + e.frete.raw();
        const int64_t x = (100 * pot10(ipi.places) + ipi.mantissa) * v + 100 * somaA * pot10(ipi.places);
        SCOPED_TRACE(QStringLiteral("preco %1 ipi %2 V %3").arg(l.preco.toPlainString(4), digitado(ipi)).arg(v).toStdString());
        ASSERT_EQ(almoxarifado::CustoDaLinha(l, e, Exact(Currency::fromRaw(v))).value(),
                  dinheiro({doValor(l.preco), {x, ipi.places + 4}, {10000, 0}}, uint64_t(100 * v), 4, Rounding::HalfUp));
    }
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
}
