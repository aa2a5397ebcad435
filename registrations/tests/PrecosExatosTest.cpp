// The price formulas of the registers against an exact reference on many
// generated (amount, rate) pairs: markups and price tables, the bulk
// percentage increments, the foreign-currency price and the ideal price
// over a divisor. Each is worked out exactly and rounded once, by the rule
// its place asks for; the cases measured in use close the file.
#include "platform/testsupport/ReferenciaExata.h"
#include "registrations/RegrasProdutos.h"
#include "registrations/RegrasTabelaPrecos.h"

#include <gtest/gtest.h>

using namespace referencia;
using namespace registrations;

namespace {

// A price a real column holds, read back as its decimal: below a billion.
Currency cabeEmReal(Currency c) { return Currency::fromRaw(c.raw() % 10000000000000LL); }

}

TEST(PrecosExatos, CadaFamiliaArredondaUmaVezComoAReferencia)
{
    Gerador g(20261215);
    for (int i = 0; i < 220000; ++i) {
        const Currency a = g.valor();
        const Fator r = g.taxa(a);
        const Exact taxa = exato(r);
        const Fator valor = doValor(a);
        const Fator mais{r.mantissa + 100 * pot10(r.places), r.places};
        SCOPED_TRACE(QStringLiteral("valor %1 taxa %2").arg(a.toPlainString(4), digitado(r)).toStdString());

        // cost + cost × margin / 100; list price + list price × surcharge / 100
        ASSERT_EQ(PrecoIdeal(a, taxa), dinheiro({valor, mais}, 100, 2, Rounding::HalfUp));
        ASSERT_EQ(PrecoComPercentual(a, taxa), dinheiro({valor, mais}, 100, 2, Rounding::HalfUp));
        ASSERT_EQ(PrecoIdealTabela(a, taxa, Currency(), false), dinheiro({valor, mais}, 100, 2, Rounding::HalfUp));
        // the bulk changes: the increment rounded (prices to cents, costs to four places)
        ASSERT_EQ(SomarPercentual(a, taxa, 2), a + dinheiro({valor, r}, 100, 2, Rounding::HalfUp));
        ASSERT_EQ(SomarPercentual(a, taxa, 4), a + dinheiro({valor, r}, 100, 4, Rounding::HalfUp));
        ASSERT_EQ(SomarPercentual(a, -taxa, 2), a + dinheiro({valor, {-r.mantissa, r.places}}, 100, 2, Rounding::HalfUp));

        // foreign currency: the stored real price times the typed rate, a half cent to the even cent
        const Currency moeda = cabeEmReal(a);
        const Fator cambio = g.taxa(moeda, 1);
        ASSERT_EQ(PrecoMoedaEstrangeira(moeda.toDouble(), exato(cambio)),
                  dinheiro({doValor(moeda), cambio}, 1, 2, Rounding::HalfEven));

        // the rate typed in "Valor" is read as the decimal typed
        const auto lido = LerValorDigitado(digitado(r));
        ASSERT_TRUE(lido.has_value());
        ASSERT_EQ(*lido, taxa);

        // profile 76: cost × 100 / (100 − apportioned − margin), when that is above 0
        const Fator rateio{int64_t(g.rng() % 5000000), 4};    // up to 499,9999 %
        const Fator margem = g.taxa(moeda, 2);
        const int64_t divisor = 100000000 - rateio.mantissa * 100 - margem.mantissa * pot10(6 - margem.places);
        const Currency custoRateiado = Currency::fromRaw(rateio.mantissa);
        const std::optional<Currency> ideal = PrecoIdealTabela(moeda, exato(margem), custoRateiado, true);
        if (divisor <= 0) {
            ASSERT_FALSE(ideal.has_value());
        } else if (divisor >= 1000000) {   // a divisor of at least 1: the price stays an amount
            ASSERT_TRUE(ideal.has_value());
            ASSERT_EQ(*ideal, dinheiro({doValor(moeda), {100000000, 0}}, uint64_t(divisor), 2, Rounding::HalfUp));
        }
    }
}

TEST(PrecosExatos, CasosMedidos)
{
    const Currency mil = Currency::fromInt(1000);
    const Exact cambio = *LerValorDigitado(QStringLiteral("5,1234"));
    const struct {
        const char* onde;
        Currency obtido;
        const char* esperado;
    } casos[] = {
        {"0,77 x 5,1234", PrecoMoedaEstrangeira(0.77, cambio), "3.95"},
        {"1,58 x 5,1234", PrecoMoedaEstrangeira(1.58, cambio), "8.09"},
        {"10 x 5,1234", PrecoMoedaEstrangeira(10, cambio), "51.23"},
        {"ideal 1000 a 12,345 %", PrecoIdeal(mil, Exact::fromDouble(12.345)), "1123.45"},
        {"ideal da tabela 1000 a 12,345 %", *PrecoIdealTabela(mil, Exact::fromDouble(12.345), Currency(), false), "1123.45"},
        {"tabela 1000 a 3,3333 %", PrecoComPercentual(mil, Exact::fromDouble(3.3333)), "1033.33"},
        {"perfil 76: 60 com 10 % e 30 %", *PrecoIdealTabela(Currency::fromInt(60), 30, Currency::fromInt(10), true), "100.00"},
        {"perfil 76: 100 com 0 % e 33 %", *PrecoIdealTabela(Currency::fromInt(100), 33, Currency(), true), "149.25"},
        {"acréscimo de 10 % em 19,99", SomarPercentual(Currency::fromCents(1999), 10, 2), "21.99"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.obtido.toPlainString(2), QString::fromLatin1(c.esperado)) << c.onde;
    EXPECT_FALSE(PrecoIdealTabela(Currency::fromInt(60), 95, Currency::fromInt(10), true).has_value());

    // What the clerk types: a comma for the decimals, points for thousands.
    const struct {
        const char* texto;
        const char* valor;   // nullptr: not a number
    } digitados[] = {{"5,1234", "5.1234"}, {"2,5", "2.5"}, {" 10 ", "10"}, {"-1,25", "-1.25"}, {"1.234,5", "1234.5"},
                     {"0,000001", "0.000001"}, {"", nullptr}, {"abc", nullptr}, {"1,2,3", nullptr}, {"12x", nullptr}};
    for (const auto& d : digitados) {
        const auto lido = LerValorDigitado(QString::fromLatin1(d.texto));
        ASSERT_EQ(lido.has_value(), d.valor != nullptr) << d.texto;
        if (lido) EXPECT_EQ(lido->toString(0, 10), QString::fromLatin1(d.valor)) << d.texto;
    }
}
