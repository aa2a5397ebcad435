// The money formulas of sales and freight documents, each family run
// through its own routine on generated amounts and rates (halves,
// reversals, zero, the largest amount a money column holds, rates of 1 to 6
// decimals, and in at least a third of the cases an amount chosen so the
// exact result falls on a half of the last place kept) and compared with an
// exact reference that rounds by the system's rule; then the splits of a
// total into instalments and over the lines of a sale.
#include "platform/testsupport/ReferenciaExata.h"
#include "sales/Arredondamentos.h"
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
namespace arred = sales::arredondamento;

namespace {

constexpr int kCasos = 120000;

// A rate or quantity with its sign changed now and then.
Fator comSinal(Gerador& g, Fator f) { return g.rng() % 4 == 0 ? Fator{-f.mantissa, f.places} : f; }
// 100 + f, 100 - f: the factor of "plus / less a percentage".
Fator mais(Fator f) { return {f.mantissa + 100 * pot10(f.places), f.places}; }
Fator menos(Fator f) { return {100 * pot10(f.places) - f.mantissa, f.places}; }

Caso caso(const QList<Fator>& fatores, uint64_t divisor, Arredondamento r, Currency obtido, const QString& rotulo)
{
    return {fatores, divisor, r, unidades(obtido, r.casas), rotulo};
}

// The families of the sales formulas: what each routine computes and the
// exact factors of its formula.
QList<FamiliaNomeada> familiasVendas()
{
    static db::Database semBanco(QStringLiteral("DinheiroVendasSemBanco"));
    return {
        {"quantidade × preço de uma linha",
         [](Gerador& g, bool m) {
             const Currency p0 = cabendo(g.valor(), 1000);
             const Fator q = comSinal(g, g.taxa(p0, 3));
             const Currency preco = livre(g, m, p0, {q}, 1, arred::ValorDaLinha);
             return caso({doValor(preco), q}, 1, arred::ValorDaLinha, sales::ValorDaLinha(preco, armazenado(q)),
                         rotulo(preco, q));
         }},
        {"preço mais o percentual do cliente",
         [](Gerador& g, bool m) {
             const Fator p = g.taxa(Currency());
             const Currency base = livre(g, m, cabendo(g.valor(), 3), {mais(p)}, 100, arred::PrecoComPercentual);
             const Currency r = sales::PrecoComPercentual(base, armazenado(p));
             if (r != sales::PrecoLista(base, armazenado(p))) return Divergente(QStringLiteral("PrecoLista difere"));
             return caso({doValor(base), mais(p)}, 100, arred::PrecoComPercentual, r, rotulo(base, p));
         }},
        {"taxa do recebimento",
         [](Gerador& g, bool m) {
             const Fator t = g.taxa(Currency());
             const Currency v = livre(g, m, g.valor(), {t}, 100, arred::TaxaDoRecebimento);
             return caso({doValor(v), t}, 100, arred::TaxaDoRecebimento, sales::TaxaDoRecebimento(v, armazenado(t)),
                         rotulo(v, t));
         }},
        {"líquido da parcela e do recebimento",
         [](Gerador& g, bool m) {
             const Fator t = g.taxa(Currency());
             const Currency v = livre(g, m, g.valor(), {menos(t)}, 100, arred::LiquidoDoRecebimento);
             const Currency r = sales::ValorLiquidoParcela(v, armazenado(t));
             if (r != sales::LiquidoTotalRecebimento(v, armazenado(t)))
                 return Divergente(QStringLiteral("LiquidoTotalRecebimento difere"));
             return caso({doValor(v), menos(t)}, 100, arred::LiquidoDoRecebimento, r, rotulo(v, t));
         }},
        {"frete por peso",
         [](Gerador& g, bool m) {
             const Fator peso = g.taxa(Currency(), 4);
             const Currency unitario = livre(g, m, Currency::fromRaw(int64_t(g.rng() % 100000000)), {peso}, 1,
                                             arred::FretePorPeso);
             return caso({doValor(unitario), peso}, 1, arred::FretePorPeso,
                         sales::FretePesoCalculado(true, armazenado(peso), unitario, Currency()), rotulo(unitario, peso));
         }},
        {"ad valorem do frete",
         [](Gerador& g, bool m) {
             sales::EntradaFrete e;
             const Fator ad = g.taxa(Currency());
             e.valorNF = livre(g, m, Currency::fromCents(int64_t(g.rng() % 10000000000LL)), {ad}, 100,
                               arred::PercentualDoFrete);
             e.adValorem = armazenado(ad);
             return caso({doValor(e.valorNF), ad}, 100, arred::PercentualDoFrete, sales::CalcularFrete(e).adValoremValor,
                         rotulo(e.valorNF, ad));
         }},
        {"ICMS do frete",
         [](Gerador& g, bool m) {
             // The base is the sum of the ad valorem share and the freight;
             // the stored weight subtotal takes what makes it the base wanted.
             sales::EntradaFrete e;
             e.porPeso = true;
             e.valorNF = Currency::fromCents(int64_t(g.rng() % 10000000000LL));
             const Fator ad = g.taxa(e.valorNF), icms = g.taxa(e.valorNF);
             e.adValorem = armazenado(ad);
             e.icms = armazenado(icms);
             e.cCadastro = Currency::fromCents(int64_t(g.rng() % 1000000));
             e.pedagio = Currency::fromCents(int64_t(g.rng() % 100000));
             const Currency ad4 = dinheiro({doValor(e.valorNF), ad}, 100, arred::PercentualDoFrete);
             const Currency base = livre(g, m, Currency::fromRaw(int64_t(g.rng() % 10000000000LL)) + ad4 + e.cCadastro,
                                         {icms}, 100, arred::ICMSDoFrete);
             e.fretePeso = base - ad4 - e.cCadastro - e.pedagio;
             const sales::ResultadoFrete r = sales::CalcularFrete(e);
             if (r.base != base) return Divergente(QStringLiteral("base difere"));
             return caso({doValor(base), icms}, 100, arred::ICMSDoFrete, r.icmsValor, rotulo(base, icms));
         }},
        {"INSS do frete",
         [](Gerador& g, bool m) {
             sales::EntradaFrete e;
             e.porPeso = true;
             e.inss = true;
             const Fator inss{33, 1};
             e.fretePeso = livre(g, m, Currency::fromRaw(int64_t(g.rng() % 100000000000LL)), {inss}, 100, arred::INSS);
             return caso({doValor(e.fretePeso), inss}, 100, arred::INSS, sales::CalcularFrete(e).inssValor,
                         rotulo(e.fretePeso, inss));
         }},
        {"percentual sobre o total da venda (tipo 7)",
         [](Gerador& g, bool m) {
             static sales::CounterSale tipo7(semBanco, sales::VarianteDoTipo(7));
             const Fator p = g.taxa(Currency());
             const Currency total = livre(g, m, g.valor(), {menos(p)}, 100, arred::TotalMenosPercentual);
             tipo7.TotalCupom = total;
             tipo7.EntrarDescontoPercentual(0);
             tipo7.SairDescontoPercentual(exato(p), Currency());
             return caso({doValor(total), menos(p)}, 100, arred::TotalMenosPercentual, tipo7.TotalCupom, rotulo(total, p));
         }},
        {"percentual sobre o total em centavos (tipos 4 a 6)",
         [](Gerador& g, bool m) {
             static sales::CounterSale tipo5(semBanco, sales::VarianteDoTipo(5));
             const Fator p = g.taxa(Currency());
             // The total is whole cents: the amount found is a count of cents.
             Currency centavos = Currency::fromCents(int64_t(g.rng() % 10000000000LL) - 5000000000LL);
             if (m)
                 if (const auto c = g.metade({p, {100, 0}}, 100, 2, Currency::fromRaw(centavos.raw() / 100)))
                     centavos = Currency::fromCents(c->raw());
             tipo5.TotalCupom = centavos;
             tipo5.EntrarDescontoPercentual(0);
             tipo5.SairDescontoPercentual(exato(p), Currency());
             // The discount itself is the rounded figure: the total less it.
             return caso({doValor(centavos), p}, 100, arred::TotalEmCentavos, centavos - tipo5.TotalCupom,
                         rotulo(centavos, p));
         }},
        {"comissão do atacado (DC)",
         [](Gerador& g, bool m) {
             // A commission halved lands on a half of the hundredth when it
             // is an odd number of hundredths.
             Fator c = g.taxa(Currency());
             if (m) c = {2 * int64_t(g.rng() % 5000) + 1, 2};
             const bool metade = m || g.rng() % 2;
             const double r = sales::ComissaoDC(armazenado(c), metade);
             return Caso{metade ? QList<Fator>{c} : QList<Fator>{c, {2, 0}}, metade ? 2u : 1u, arred::ComissaoDC,
                         std::llround(r * 100), digitado(c)};
         }},
        {"total da pendência",
         [](Gerador& g, bool m) {
             // Σ −(quantity × price) over a few lines, exactly (seven places),
             // rounded once to the cent; for a half the last line, of one
             // thousandth, takes the price that puts the sum on one.
             const int n = 1 + int(g.rng() % 12);
             QList<std::pair<double, Currency>> linhas;
             __int128 soma = 0;   // in 10^-7
             for (int i = 0; i < n; ++i) {
                 const Currency preco = Currency::fromRaw(int64_t(g.rng() % 10000000000LL) - 1000000000LL);
                 const int64_t q = -int64_t(g.rng() % 1000000);
                 linhas.append({double(q) / 1000, preco});
                 soma -= __int128(q) * preco.raw();
             }
             if (m) {
                 int64_t resto = int64_t(soma % 100000);
                 if (resto < 0) resto += 100000;
                 const int64_t preco = (50000 - resto + 100000) % 100000 + 100000 * int64_t(g.rng() % 1000);
                 linhas.append({-0.001, Currency::fromRaw(preco)});
                 soma += preco;
             }
             return caso({{int64_t(soma), 7}}, 1, arred::TotalPendencia, sales::EstadoPendencia::Somar(linhas),
                         QStringLiteral("%1 linhas").arg(linhas.size()));
         }},
    };
}

}

// Every family against the reference; at least a third of the cases on a
// half of the last place, where the rounding rule alone decides.
TEST(DinheiroVendas, CadaFamiliaArredondaPelaRegra)
{
    uint64_t semente = 11;
    for (const FamiliaNomeada& f : familiasVendas()) EXPECT_TRUE(ConfereFamilia(f.gerar, kCasos, semente++)) << f.nome;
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

// The discount over the lines of a sale: every line takes the same fraction
// off its price at the price's four places, within one ten-thousandth of
// its exact new price and never of the other sign; the lines add up to what
// was charged exactly when each sells one unit, and short of the largest
// quantity's ten-thousandth otherwise.
TEST(DinheiroVendas, DescontoRepartidoNasLinhas)
{
    std::mt19937_64 rng(19);
    for (int i = 0; i < 100000; ++i) {
        const int n = 1 + int(rng() % 99);
        const int forma = i % 3;   // 0: one unit each; 1: whole quantities; 2: fractions
        QList<sales::PrecoLinha> linhas;
        __int128 bruto = 0;   // Σ preço × vendida, in 10^-7
        for (int k = 0; k < n; ++k) {
            const Currency preco = Currency::fromRaw(int64_t(rng() % 5000000) * (rng() % 4 ? 100 : 1));
            int64_t mil = 1000;   // the quantity sold, in thousandths
            if (forma == 1) mil = 1000 * (1 + int64_t(rng() % 20));
            if (forma == 2) mil = 1 + int64_t(rng() % 20000);
            if (rng() % 10 == 0) mil = -mil;   // a returned item
            linhas.append({preco, -double(mil) / 1000});
            bruto += __int128(preco.raw()) * mil;
        }
        if (bruto <= 0) continue;
        // What was charged: the gross (to the ten-thousandth) less up to a half.
        const int64_t brutoRaw = int64_t(bruto / 1000);
        const Currency cobrado = Currency::fromRaw(brutoRaw - int64_t(rng() % uint64_t(brutoRaw / 2 + 1)));
        const QList<Currency> precos = sales::RepartirNasLinhas(cobrado, linhas);
        ASSERT_EQ(precos.size(), n);
        __int128 soma = 0;   // in 10^-7
        int64_t maiorMil = 0;
        for (int k = 0; k < n; ++k) {
            const int64_t mil = -int64_t(std::llround(linhas[k].quantidade * 1000));
            maiorMil = std::max(maiorMil, mil < 0 ? -mil : mil);
            soma += __int128(precos[k].raw()) * mil;
            // Exact new price: preço × cobrado / bruto, in ten-thousandths;
            // the price stored within one of it and of its sign.
            const __int128 num = __int128(linhas[k].preco.raw()) * cobrado.raw() * 1000;   // × 10^-4 / bruto
            const __int128 diff = __int128(precos[k].raw()) * bruto - num;
            ASSERT_LT(diff < 0 ? -diff : diff, bruto) << "linha " << k << " de " << n;
            ASSERT_FALSE((precos[k].raw() < 0 && num > 0) || (precos[k].raw() > 0 && num < 0)) << "linha " << k;
        }
        const __int128 falta = soma - __int128(cobrado.raw()) * 1000;
        if (forma == 0) {
            ASSERT_EQ(int64_t(falta), 0) << "linhas " << n << " cobrado " << cobrado.toPlainString(4).toStdString();
        } else {
            ASSERT_LT(falta < 0 ? -falta : falta, __int128(maiorMil))
                << "linhas " << n << " cobrado " << cobrado.toPlainString(4).toStdString();
        }
    }
}

// The cases measured in use.
TEST(DinheiroVendas, CasosMedidos)
{
    const auto repetidas = [](int n, Currency preco) { return QList<sales::PrecoLinha>(n, {preco, -1}); };
    struct Caso {
        const char* onde;
        QList<Currency> obtido, esperado;
    };
    const Caso casos[] = {
        // A 3.000,00 line with 1.000,00 off: the line 2.000,00.
        {"uma linha", sales::RepartirNasLinhas(Currency::fromInt(2000), repetidas(1, Currency::fromInt(3000))),
         {Currency::fromInt(2000)}},
        // 100,00 less 10 % left pending: the line holds the 90,00 on the account.
        {"pendência", sales::RepartirNasLinhas(Currency::fromInt(90), repetidas(1, Currency::fromInt(100))),
         {Currency::fromInt(90)}},
        // 40 lines of 0,25 with 5,00 off: 0,1250 each (not 39 × 0,13 and -0,07).
        {"40 × 0,25", sales::RepartirNasLinhas(Currency::fromInt(5), repetidas(40, Currency::fromCents(25))),
         QList<Currency>(40, Currency::fromRaw(1250))},
        // 20 lines of 1,01 with 10,10 off: 0,5050 each (not 19 × 0,51 and 0,41).
        {"20 × 1,01", sales::RepartirNasLinhas(Currency::fromCents(1010), repetidas(20, Currency::fromCents(101))),
         QList<Currency>(20, Currency::fromRaw(5050))},
        // Three lines of 20,00 with 10,00 off: 16,6667 each would make 50,0001;
        // the ten-thousandth left over comes off the last.
        {"3 × 20,00", sales::RepartirNasLinhas(Currency::fromInt(50), repetidas(3, Currency::fromInt(20))),
         {Currency::fromRaw(166667), Currency::fromRaw(166667), Currency::fromRaw(166666)}},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtido, c.esperado) << c.onde;
    // The fraction shown for the closing, from the typed discount.
    EXPECT_NEAR(sales::FracaoDesconto(Currency::fromInt(2000), 0, Currency::fromInt(1000)), 1.0 / 3, 1e-15);
    EXPECT_NEAR(sales::FracaoDesconto(Currency::fromInt(90), 10, Currency()), 0.1, 1e-15);
    // A rate typed goes to the exact decimal typed, never through a double.
    EXPECT_EQ(sales::PercentualDigitado(u"8,569"_qs), Exact::ratio(8569, 1000));
    EXPECT_EQ(sales::PercentualDigitado(u"92,9116"_qs), Exact::ratio(929116, 10000));
    EXPECT_EQ(sales::PercentualDigitado(u"0,0000001"_qs), Exact::ratio(1, 10000000));
    EXPECT_EQ(sales::PercentualDigitado(u"x"_qs), Exact());
}
