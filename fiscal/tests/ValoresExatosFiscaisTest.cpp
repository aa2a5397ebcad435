// The tax shares and quotients of the fiscal documents and reports against
// an exact reference on many generated (amount, rate) pairs, a third of them
// landing exactly on a half of the place kept: the ISS of an NFS-e and its
// rate, an amount's percentage as the reports print it, a unit price, the
// paper forms' tariff and the IPI rate of the register of entries. Each is
// worked out exactly and rounded once by the system's rule; the cases
// measured in use close the file.
#include "fiscal/Arredondamentos.h"
#include "fiscal/ConhecimentoPapel.h"
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/DocumentosNFSe.h"
#include "fiscal/RelatoriosFiscais.h"
#include "fiscal/URel_RegistroEntrada.h"
#include "platform/testsupport/ReferenciaExata.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace referencia;
namespace arred = fiscal::arredondamento;

namespace {

const QList<FamiliaNomeada> familiasFiscais = {
    {"ISS do serviço",
     [](Gerador& g, bool m) {
         const Fator r = g.taxa(Currency());
         fiscal::DadosNFSe d;
         d.valor = livre(g, m, g.valor(), {r}, 100, arred::ISSDoServico);
         d.iss = armazenado(r);   // a rate as a real column stores it
         return Caso{{doValor(d.valor), r}, 100, arred::ISSDoServico,
                     unidades(fiscal::ValoresServicoNFSe(d).valorIss, 2), rotulo(d.valor, r)};
     }},
    {"alíquota declarada da NFS-e",
     [](Gerador& g, bool m) {
         // The rate ÷ 100 to four places: a rate of four places lands on a
         // half when it ends in 50.
         Fator r = g.taxa(Currency());
         if (m) r = {int64_t(g.rng() % 100000) * 100 + 50, 4};
         fiscal::DadosNFSe d;
         d.valor = Currency::fromInt(1);
         d.iss = armazenado(r);
         return Caso{{r}, 100, arred::AliquotaNFSe,
                     fiscal::ValoresServicoNFSe(d).aliquota.scaled(arred::AliquotaNFSe.casas, Rounding::Down),
                     digitado(r)};
     }},
    {"percentual de um valor nos relatórios",
     [](Gerador& g, bool m) {
         const Fator r = g.taxa(Currency());
         const Currency a = livre(g, m, g.valor(), {r}, 100, arred::PercentualDoRelatorio);
         return Caso{{doValor(a), r}, 100, arred::PercentualDoRelatorio,
                     unidades(fiscal::relatorios::PercentualDe(a, armazenado(r)), 2), rotulo(a, r)};
     }},
    {"preço unitário",
     [](Gerador& g, bool m) {
         // total / quantity (three places, either sign); a quotient lands
         // on a half only for some quantities: for a half, quantities are
         // drawn until one allows it.
         Fator q{1, 3};
         uint64_t divisor = 1;
         Currency a = cabendo(g.valor(), 1000);   // over a quantity of one thousandth still an amount
         for (int tentativa = 0; tentativa < 40; ++tentativa) {
             q = {int64_t(g.rng() % 2000000) - 1000000, 3};
             if (q.mantissa == 0) q.mantissa = 1;
             divisor = uint64_t(q.mantissa < 0 ? -q.mantissa : q.mantissa);
             if (!m) break;
             if (const auto h = g.metade({{1000, 0}}, divisor, 2, a)) {
                 a = *h;
                 break;
             }
         }
         const Currency total = q.mantissa < 0 ? -a : a;   // the sign of the quantity moved onto the total
         const QVariant r = fiscal::relatorios::PrecoUnitario(QVariant::fromValue(a), armazenado(q));
         return Caso{{doValor(total), {1000, 0}}, divisor, arred::PrecoUnitarioRelatorio,
                     unidades(r.value<Currency>(), 2), rotulo(a, q)};
     }},
    {"tarifa dos conhecimentos em papel",
     [](Gerador& g, bool m) {
         // Base × 100 / (100 − ICMS), printed to the cent; for a half, rates
         // are drawn until one allows it.
         Fator icms{0, 2};
         uint64_t divisor = 10000;
         Currency base = Currency::fromRaw(g.valor().raw() % 10000000000000LL);
         for (int tentativa = 0; tentativa < 40; ++tentativa) {
             icms = {int64_t(g.rng() % 9000), 2};   // below 90 %
             divisor = uint64_t(10000 - icms.mantissa);
             if (!m) break;
             if (const auto h = g.metade({{10000, 0}}, divisor, 2, base, 10000000000000LL)) {
                 base = *h;
                 break;
             }
         }
         fiscal::Registro vendas;
         vendas.Definir(QStringLiteral("Base"), base.toDouble());
         vendas.Definir(QStringLiteral("ICMS"), armazenado(icms));
         const auto tarifa = fiscal::TarifaPapel(vendas);
         if (!tarifa) return Divergente(QStringLiteral("sem tarifa"));
         return Caso{{doValor(base), {10000, 0}}, divisor, arred::TarifaImpressa,
                     std::llround(fiscal::ValorImpressoPapel(*tarifa) * 100), rotulo(base, icms)};
     }},
    {"alíquota de IPI do registro de entradas",
     [](Gerador& g, bool m) {
         // IPI × 100 / (valor − IPI − ICMS subst.), printed with two places.
         const Currency subst = Currency::fromRaw(int64_t(g.rng() % 100000000));
         Currency base, ipi = Currency::fromRaw(int64_t(g.rng() % 1000000000));
         for (int tentativa = 0; tentativa < 40; ++tentativa) {
             // IPI × 10^4 / base on a half of the hundredth needs a base
             // with 2^5 among its factors.
             base = Currency::fromRaw(m ? 32 * (1 + int64_t(g.rng() % 30000000)) : 1 + int64_t(g.rng() % 1000000000));
             if (!m) break;
             if (const auto h = g.metade({{100, 0}, {10000, 0}}, uint64_t(base.raw()), 2, ipi)) {
                 ipi = *h;
                 break;
             }
         }
         const double r = fiscal::AliquotaIPI((base + ipi + subst).toDouble(), ipi.toDouble(), subst.toDouble());
         return Caso{{doValor(ipi), {100, 0}, {10000, 0}}, uint64_t(base.raw()), arred::AliquotaIPIImpressa,
                     std::llround(r * 100), QStringLiteral("ipi %1 base %2").arg(ipi.toPlainString(4), base.toPlainString(4))};
     }},
};

}

TEST(ValoresExatosFiscais, CadaFamiliaArredondaPelaRegra)
{
    uint64_t semente = 20261216;
    for (const FamiliaNomeada& f : familiasFiscais) EXPECT_TRUE(ConfereFamilia(f.gerar, 120000, semente++)) << f.nome;
}

TEST(ValoresExatosFiscais, CasosMedidos)
{
    fiscal::DadosNFSe d;
    d.valor = Currency::fromInt(1000);
    d.iss = 2.5;
    fiscal::ValoresNFSe v = fiscal::ValoresServicoNFSe(d);
    EXPECT_EQ(v.aliquota.toString(2, fiscal::CasasAliquotaNFSe), QStringLiteral("0.025"));   // was 0.02
    EXPECT_EQ(v.valorIss, Currency::fromInt(25));
    // ISS of 2,05 at 10 % is 0,205: the half cent goes to the even cent.
    d.valor = Currency::fromCents(205);
    d.iss = 10;
    EXPECT_EQ(fiscal::ValoresServicoNFSe(d).valorIss, Currency::fromCents(20));
    d.valor = Currency::fromCents(138264450);
    d.iss = 1;
    EXPECT_EQ(fiscal::ValoresServicoNFSe(d).valorIss, Currency::fromCents(1382644));
    // 17 % of 0,50 is 0,085: the half cent to the even cent, once.
    EXPECT_EQ(fiscal::relatorios::PercentualDe(Currency::fromCents(50), 17), Currency::fromCents(8));
    EXPECT_EQ(fiscal::relatorios::PercentualDe(Currency::fromCents(8233), 1.5), Currency::fromCents(123));
    EXPECT_EQ(fiscal::relatorios::PrecoUnitario(QVariant::fromValue(Currency::fromInt(10)), 3.0).value<Currency>(),
              Currency::fromCents(333));
    EXPECT_FALSE(fiscal::relatorios::PrecoUnitario(QVariant::fromValue(Currency::fromInt(10)), 0.0).isValid());
    fiscal::Registro vendas;
    vendas.Definir(QStringLiteral("Base"), 100.0);
    vendas.Definir(QStringLiteral("ICMS"), 12.0);
    EXPECT_EQ(fiscal::ValorImpressoPapel(*fiscal::TarifaPapel(vendas)), 113.64);   // 113,636...
    vendas.Definir(QStringLiteral("ICMS"), 100.0);
    EXPECT_FALSE(fiscal::TarifaPapel(vendas).has_value());
}
