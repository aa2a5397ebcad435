// The money formulas of sales and freight documents, each routine against an
// exact reference on generated amounts and rates (halves, reversals, zero,
// the largest amount a money column holds, rates of 1 to 6 decimals), and
// the splits of a total into instalments and over the lines of a sale.
#include "platform/testsupport/ReferenciaExata.h"
#include "sales/CalculoFrete.h"
#include "sales/CounterSale.h"
#include "sales/Parcelas.h"
#include "sales/Pendencias.h"
#include "sales/VendaBalcao5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace referencia;

namespace {

constexpr int kPares = 200000;

// A rate or quantity with its sign changed now and then.
Fator comSinal(Gerador& g, Fator f) { return g.rng() % 4 == 0 ? Fator{-f.mantissa, f.places} : f; }
// 100 + f, 100 - f: the factor of "plus / less a percentage".
Fator mais(Fator f) { return {f.mantissa + 100 * pot10(f.places), f.places}; }
Fator menos(Fator f) { return {100 * pot10(f.places) - f.mantissa, f.places}; }

std::string rotulo(Currency a, Fator r)
{
    return QStringLiteral("valor %1 fator %2").arg(a.toPlainString(4), digitado(r)).toStdString();
}

}

// Quantity × unit price: the amount of a counter-sale line, of a receipt's
// line, of a line of the panel window (to the cent, halves to even).
TEST(DinheiroVendas, QuantidadeVezesPreco)
{
    Gerador g(11);
    for (int i = 0; i < kPares; ++i) {
        const Currency preco = g.valor();
        const Fator q = comSinal(g, g.taxa(preco));
        ASSERT_EQ(sales::ValorDaLinha(preco, armazenado(q)), dinheiro({doValor(preco), q}, 1, 2, Rounding::HalfEven))
            << rotulo(preco, q);
    }
}

// A price plus a percentage of it (the client's class): to the
// ten-thousandth, halves to even, the counter windows and the change window
// alike.
TEST(DinheiroVendas, PrecoMaisPercentual)
{
    Gerador g(12);
    for (int i = 0; i < kPares; ++i) {
        const Currency base = g.valor();
        const Fator p = g.taxa(base);
        const Currency esperado = dinheiro({doValor(base), mais(p)}, 100, 4, Rounding::HalfEven);
        ASSERT_EQ(sales::PrecoComPercentual(base, armazenado(p)), esperado) << rotulo(base, p);
        ASSERT_EQ(sales::PrecoLista(base, armazenado(p)), esperado) << rotulo(base, p);
    }
}

// The fee of a receipt type and the net value of an instalment or of the
// whole receipt: (100 - fee) × value / 100 to the cent, halves to even; the
// fee itself half away from zero.
TEST(DinheiroVendas, TaxaELiquidoDoRecebimento)
{
    Gerador g(13);
    for (int i = 0; i < kPares; ++i) {
        const Currency v = g.valor();
        const Fator t = g.taxa(v);
        const double taxa = armazenado(t);
        const Currency liquido = dinheiro({doValor(v), menos(t)}, 100, 2, Rounding::HalfEven);
        ASSERT_EQ(sales::ValorLiquidoParcela(v, taxa), liquido) << rotulo(v, t);
        ASSERT_EQ(sales::LiquidoTotalRecebimento(v, taxa), liquido) << rotulo(v, t);
        ASSERT_EQ(sales::TaxaDoRecebimento(v, taxa), dinheiro({doValor(v), t}, 100, 2, Rounding::HalfUp)) << rotulo(v, t);
    }
}

// The freight: weight × value per unit, the ad valorem share of the goods,
// the ICMS of the total (unrounded amounts, to the ten-thousandth) and the
// INSS (3.3 % of the total, to the cent).
TEST(DinheiroVendas, Frete)
{
    Gerador g(14);
    for (int i = 0; i < kPares; ++i) {
        const Currency unitario = Currency::fromRaw(int64_t(g.rng() % 100000000));   // up to 10.000,0000
        const Fator peso = g.taxa(unitario, 4);
        ASSERT_EQ(sales::FretePesoCalculado(true, armazenado(peso), unitario, Currency()),
                  dinheiro({doValor(unitario), peso}, 1, 4, Rounding::HalfEven))
            << rotulo(unitario, peso);

        sales::EntradaFrete e;
        e.porPeso = true;   // the stored weight subtotal and the "F. Valor" both count
        e.valorNF = Currency::fromCents(int64_t(g.rng() % 10000000000LL));
        const Fator ad = g.taxa(e.valorNF);
        const Fator icms = g.taxa(e.valorNF);
        e.adValorem = armazenado(ad);
        e.icms = armazenado(icms);
        e.fretePeso = Currency::fromRaw(int64_t(g.rng() % 10000000000LL));
        e.cCadastro = Currency::fromCents(int64_t(g.rng() % 1000000));
        e.pedagio = Currency::fromCents(int64_t(g.rng() % 100000));
        e.inss = true;
        const sales::ResultadoFrete r = sales::CalcularFrete(e);
        ASSERT_EQ(r.adValoremValor, dinheiro({doValor(e.valorNF), ad}, 100, 4, Rounding::HalfEven)) << rotulo(e.valorNF, ad);
        ASSERT_EQ(r.base, r.adValoremValor + e.fretePeso + e.cCadastro + e.pedagio);
        ASSERT_EQ(r.icmsValor, dinheiro({doValor(r.base), icms}, 100, 4, Rounding::HalfEven)) << rotulo(r.base, icms);
        ASSERT_EQ(r.inssValor, dinheiro({doValor(r.base), {33, 1}}, 100, 2, Rounding::HalfEven)) << rotulo(r.base, {33, 1});
    }
}

// A percentage off the total of a counter sale: in the window of type 7 the
// exact formula to the ten-thousandth; in the panel window (types 4 to 6),
// whose total is in cents, the discount to the cent, halves to even.
TEST(DinheiroVendas, PercentualSobreOTotalDaVenda)
{
    db::Database semBanco(QStringLiteral("DinheiroVendasSemBanco"));
    sales::CounterSale tipo7(semBanco, sales::VarianteDoTipo(7));
    sales::CounterSale tipo5(semBanco, sales::VarianteDoTipo(5));
    Gerador g(15);
    for (int i = 0; i < kPares; ++i) {
        const Currency total = g.valor();
        const Fator p = g.taxa(total);
        tipo7.TotalCupom = total;
        tipo7.EntrarDescontoPercentual(0);
        tipo7.SairDescontoPercentual(armazenado(p), Currency());
        ASSERT_EQ(tipo7.TotalCupom, dinheiro({doValor(total), menos(p)}, 100, 4, Rounding::HalfUp)) << rotulo(total, p);

        const Currency centavos = total.rounded(2, Rounding::HalfEven);
        tipo5.TotalCupom = centavos;
        tipo5.EntrarDescontoPercentual(0);
        tipo5.SairDescontoPercentual(armazenado(p), Currency());
        ASSERT_EQ(tipo5.TotalCupom, centavos - dinheiro({doValor(centavos), p}, 100, 2, Rounding::HalfEven))
            << rotulo(centavos, p);
    }
}

// "DC" halves the commission rate to the hundredth and clearing it doubles it.
TEST(DinheiroVendas, ComissaoDoAtacado)
{
    Gerador g(16);
    for (int i = 0; i < kPares; ++i) {
        const Fator c = g.taxa(Currency());
        const double taxa = armazenado(c);
        ASSERT_EQ(std::llround(sales::ComissaoDC(taxa, true) * 100), arredondar({c}, 2, 2, Rounding::HalfEven)) << digitado(c).toStdString();
        ASSERT_EQ(std::llround(sales::ComissaoDC(taxa, false) * 100), arredondar({c, {2, 0}}, 1, 2, Rounding::HalfEven))
            << digitado(c).toStdString();
    }
}

// The pending order's total: -(Quantidade × Preco) over its lines, summed
// exactly and rounded once to the cent, halves to even.
TEST(DinheiroVendas, TotalDaPendencia)
{
    std::mt19937_64 rng(17);
    int pares = 0;
    while (pares < kPares) {
        const int n = 1 + int(rng() % 12);
        QList<std::pair<double, Currency>> linhas;
        __int128 soma = 0;   // in 10^-7
        for (int i = 0; i < n; ++i, ++pares) {
            const Currency preco = Currency::fromRaw(int64_t(rng() % 10000000000LL) - 1000000000LL);
            const Fator q{-int64_t(rng() % 1000000), 3};   // exits, up to 1.000 units in thousandths
            linhas.append({double(q.mantissa) / 1000, preco});
            soma -= arredondar({doValor(preco), q}, 1, 7, Rounding::HalfEven);   // exact at 7 places
        }
        // The reference sum rounded to the cent by hand.
        const bool negativo = soma < 0;
        __int128 a = negativo ? -soma : soma;
        __int128 centavos = a / 100000;
        const __int128 resto = a % 100000;
        if (resto * 2 > 100000 || (resto * 2 == 100000 && centavos % 2 != 0)) ++centavos;
        const Currency esperado = Currency::fromCents(int64_t(negativo ? -centavos : centavos));
        ASSERT_EQ(sales::EstadoPendencia::Somar(linhas), esperado);
    }
}

// Instalments: the first n - 1 take total / n to the cent (halves to even),
// the last the rest; they always add up to the total.
TEST(DinheiroVendas, ParcelasSomamOTotal)
{
    std::mt19937_64 rng(18);
    for (int i = 0; i < 100000; ++i) {
        const Currency total = Currency::fromCents(int64_t(rng() % 2000000000) - 1000000000);
        const int n = 1 + int(rng() % 99);
        const QList<sales::Parcela> porContagem = sales::DividirEmParcelas(total, n);
        ASSERT_EQ(porContagem.size(), n);
        const Currency cada = dinheiro({doValor(total)}, uint64_t(n), 2, Rounding::HalfEven);
        Currency soma;
        for (int k = 0; k < n; ++k) {
            if (k < n - 1) {
                ASSERT_EQ(porContagem[k].valor, cada) << total.toPlainString(2).toStdString() << " / " << n;
            }
            soma += porContagem[k].valor;
        }
        ASSERT_EQ(soma, total) << total.toPlainString(2).toStdString() << " / " << n;

        // By the terms of a payment method: instalments of 0,00 left out, the sum whole.
        soma = Currency();
        for (const sales::Parcela& p : sales::DividirParcelas(total, {}, n)) soma += p.valor;
        ASSERT_EQ(soma, total) << total.toPlainString(2).toStdString() << " / " << n;
    }
}

// The discount over the lines of a sale: the repriced lines add up to what
// was charged, exactly when the quantities are whole and one line sells one
// unit, and within half a ten-thousandth of a unit otherwise.
TEST(DinheiroVendas, DescontoRepartidoNasLinhas)
{
    std::mt19937_64 rng(19);
    for (int i = 0; i < 100000; ++i) {
        const int n = 1 + int(rng() % 99);
        const bool fracionadas = i % 5 == 0;
        QList<sales::PrecoLinha> linhas;
        Exact bruto;
        Exact menor;
        for (int k = 0; k < n; ++k) {
            const Currency preco = Currency::fromCents(int64_t(rng() % 500000) + 1);
            double q = -double(1 + rng() % 20);
            if (k == int(rng() % n) || n == 1) q = -1;
            if (fracionadas) q = -double(1 + rng() % 20000) / 1000;
            if (rng() % 10 == 0) q = -q;   // a returned item
            linhas.append({preco, q});
            bruto += Exact(preco) * -Exact::fromDouble(q);
            const Exact aq = Exact::fromDouble(std::abs(q));
            if (k == 0 || aq < menor) menor = aq;
        }
        // What was charged: the gross less a discount of up to a half.
        const Currency brutoC = bruto.toCurrency(2, Rounding::HalfUp);
        const Currency cobrado = brutoC - brutoC.percent(Exact::ratio(int64_t(rng() % 5000), 100), 2, Rounding::HalfUp);
        const QList<Currency> precos = sales::RepartirNasLinhas(cobrado, linhas);
        ASSERT_EQ(precos.size(), n);
        Exact soma;
        for (int k = 0; k < n; ++k) soma += Exact(precos[k]) * -Exact::fromDouble(linhas[k].quantidade);
        const Exact diferenca = soma - Exact(cobrado);
        const bool umaUnidade =
            std::any_of(linhas.begin(), linhas.end(), [](const sales::PrecoLinha& l) { return std::abs(l.quantidade) == 1; });
        if (!fracionadas && umaUnidade) {
            ASSERT_TRUE(diferenca.isZero()) << "linhas " << n << " cobrado " << cobrado.toPlainString(2).toStdString();
        } else {
            ASSERT_LE(diferenca.sign() < 0 ? -diferenca : diferenca, menor * Exact::ratio(1, 20000))
                << "linhas " << n << " cobrado " << cobrado.toPlainString(2).toStdString();
        }
        ASSERT_EQ(soma.toCurrency(2, Rounding::HalfEven), cobrado);
    }
}

// The cases measured in use.
TEST(DinheiroVendas, CasosMedidos)
{
    // A 3.000,00 line with 1.000,00 off: charged 2.000,00, the line 2.000,00.
    EXPECT_EQ(sales::RepartirNasLinhas(Currency::fromInt(2000), {{Currency::fromInt(3000), -1}}),
              QList<Currency>{Currency::fromInt(2000)});
    // 100,00 less 10 % left pending: the line holds the 90,00 on the account.
    EXPECT_EQ(sales::RepartirNasLinhas(Currency::fromInt(90), {{Currency::fromInt(100), -1}}),
              QList<Currency>{Currency::fromInt(90)});
    // Three lines of 20,00 with 10,00 off: 16,67 + 16,67 + 16,66.
    EXPECT_EQ(sales::RepartirNasLinhas(Currency::fromInt(50), {{Currency::fromInt(20), -1},
                                                               {Currency::fromInt(20), -1},
                                                               {Currency::fromInt(20), -1}}),
              (QList<Currency>{Currency::fromCents(1667), Currency::fromCents(1667), Currency::fromCents(1666)}));
    // The fraction shown for the closing, from the typed discount.
    EXPECT_NEAR(sales::FracaoDesconto(Currency::fromInt(2000), 0, Currency::fromInt(1000)), 1.0 / 3, 1e-15);
    EXPECT_NEAR(sales::FracaoDesconto(Currency::fromInt(90), 10, Currency()), 0.1, 1e-15);
}
