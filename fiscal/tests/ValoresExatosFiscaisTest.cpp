// The tax shares and quotients of the fiscal documents and reports against
// an exact reference on many generated (amount, rate) pairs: the ISS of an
// NFS-e and its rate, an amount's percentage as the reports print it, a
// unit price and the paper forms' tariff. Each is worked out exactly and
// rounded once; the cases measured in use close the file.
#include "fiscal/ConhecimentoPapel.h"
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/DocumentosNFSe.h"
#include "fiscal/RelatoriosFiscais.h"
#include "platform/testsupport/ReferenciaExata.h"

#include <gtest/gtest.h>

using namespace referencia;

TEST(ValoresExatosFiscais, CadaFamiliaArredondaUmaVezComoAReferencia)
{
    Gerador g(20261216);
    for (int i = 0; i < 220000; ++i) {
        const Currency a = g.valor();
        const Fator r = g.taxa(a);
        const double taxa = armazenado(r);   // a rate as a real column stores it
        SCOPED_TRACE(QStringLiteral("valor %1 taxa %2").arg(a.toPlainString(4), digitado(r)).toStdString());

        // the ISS of the service and the rate the documents declare
        fiscal::DadosNFSe d;
        d.valor = a;
        d.iss = taxa;
        const fiscal::ValoresNFSe v = fiscal::ValoresServicoNFSe(d);
        ASSERT_EQ(v.valorIss, dinheiro({doValor(a), r}, 100, 2, Rounding::HalfUp));
        if (!a.isZero())
            ASSERT_EQ(v.aliquota.scaled(fiscal::CasasAliquotaNFSe, Rounding::HalfUp),
                      arredondar({r}, 100, fiscal::CasasAliquotaNFSe, Rounding::HalfUp));

        // ICMS, IPI, CSLL of a report row: amount × rate / 100
        ASSERT_EQ(fiscal::relatorios::PercentualDe(a, taxa), dinheiro({doValor(a), r}, 100, 2, Rounding::HalfUp));

        // a unit price: total / quantity (three places, either sign)
        const Fator q{int64_t(g.rng() % 2000000) - 1000000, 3};
        if (q.mantissa != 0 && a.raw() % 1000000000000000LL == a.raw()) {
            const bool neg = q.mantissa < 0;
            const Fator total = doValor(neg ? -a : a);
            ASSERT_EQ(fiscal::relatorios::PrecoUnitario(QVariant::fromValue(a), armazenado(q)).value<Currency>(),
                      dinheiro({total, {1000, 0}}, uint64_t(neg ? -q.mantissa : q.mantissa), 2, Rounding::HalfUp));
        }

        // the paper forms' tariff: Base × 100 / (100 − ICMS), printed to the cent
        const Currency base = Currency::fromRaw(a.raw() % 10000000000000LL);   // a real holds it
        const Fator icms{int64_t(g.rng() % 9000), 2};                          // below 90 %
        fiscal::Registro vendas;
        vendas.Definir(QStringLiteral("Base"), base.toDouble());
        vendas.Definir(QStringLiteral("ICMS"), armazenado(icms));
        const auto tarifa = fiscal::TarifaPapel(vendas);
        ASSERT_TRUE(tarifa.has_value());
        ASSERT_EQ(tarifa->scaled(2, Rounding::HalfUp),
                  arredondar({doValor(base), {10000, 0}}, uint64_t(10000 - icms.mantissa), 2, Rounding::HalfUp));
    }
}

TEST(ValoresExatosFiscais, CasosMedidos)
{
    fiscal::DadosNFSe d;
    d.valor = Currency::fromInt(1000);
    d.iss = 2.5;
    const fiscal::ValoresNFSe v = fiscal::ValoresServicoNFSe(d);
    EXPECT_EQ(v.aliquota.toString(2, fiscal::CasasAliquotaNFSe), QStringLiteral("0.025"));   // was 0.02
    EXPECT_EQ(v.valorIss, Currency::fromInt(25));
    // 17 % of 0,50 is 0,085: the half cent goes up, once.
    EXPECT_EQ(fiscal::relatorios::PercentualDe(Currency::fromCents(50), 17), Currency::fromCents(9));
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
