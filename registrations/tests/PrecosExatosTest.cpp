// The price formulas of the registers against an exact reference on many
// generated (amount, rate) pairs, a third of them on a half of the place
// kept: markups and price tables, the bulk percentage increments, the
// foreign-currency price and the ideal price over a divisor. Each is worked
// out exactly and rounded once, by the rule its place asks for (halves to
// even; the price increments as the database's ROUND, halves away from
// zero); the cases measured in use close the file.
#include "platform/format/NumeroDigitado.h"
#include "platform/testsupport/ReferenciaExata.h"
#include "registrations/Arredondamentos.h"
#include "registrations/RegrasProdutos.h"
#include "registrations/RegrasTabelaPrecos.h"

#include <gtest/gtest.h>

using namespace referencia;
using namespace registrations;

namespace arred = registrations::arredondamento;

namespace {

// A price a real column holds, read back as its decimal: below a billion.
Currency cabeEmReal(Currency c) { return Currency::fromRaw(c.raw() % 10000000000000LL); }

// An amount a price's column holds with room for an increase of up to 100 %
// (a price past the column is refused, never rounded): below half the
// largest, and a half of the place kept sought within that too.
Currency naColuna(Gerador& g, bool metade, Currency a, const QList<Fator>& outros, uint64_t divisor, Arredondamento r)
{
    const int64_t limite = formato::LimiteDinheiro / 2;
    const Currency perto = Currency::fromRaw(a.raw() % limite);
    return metade ? g.metade(outros, divisor, r.casas, perto, limite - 1).value_or(perto) : perto;
}

}

TEST(PrecosExatos, CadaFamiliaArredondaPelaRegra)
{
    const auto mais = [](Fator r) { return Fator{r.mantissa + 100 * pot10(r.places), r.places}; };
    const QList<FamiliaNomeada> familias = {
        {"preço ideal: custo + custo × margem / 100",
         [mais](Gerador& g, bool m) {
             const Fator r = g.taxa(Currency());
             const Currency a = naColuna(g, m, g.valor(), {mais(r)}, 100, arred::PrecoIdeal);
             if (PrecoIdealTabela(a, exato(r), Currency(), false) != PrecoIdeal(a, exato(r)))
                 return Divergente(QStringLiteral("ideal da tabela"));
             return Caso{{doValor(a), mais(r)}, 100, arred::PrecoIdeal, unidades(PrecoIdeal(a, exato(r)), 2), rotulo(a, r)};
         }},
        {"preço da tabela: preço + preço × percentual / 100",
         [mais](Gerador& g, bool m) {
             const Fator r = g.taxa(Currency());
             const Currency a = naColuna(g, m, g.valor(), {mais(r)}, 100, arred::PrecoDaTabela);
             return Caso{{doValor(a), mais(r)}, 100, arred::PrecoDaTabela, unidades(PrecoComPercentual(a, exato(r)), 2),
                         rotulo(a, r)};
         }},
        {"aumento de preço em percentual (o ROUND do banco)",
         [](Gerador& g, bool m) {
             Fator r = g.taxa(Currency());
             if (g.rng() % 4 == 0) r.mantissa = -r.mantissa;
             const Currency a = naColuna(g, m, g.valor(), {r}, 100, arred::AumentoDePreco);
             return Caso{{doValor(a), r}, 100, arred::AumentoDePreco,
                         unidades(SomarPercentual(a, exato(r), arred::AumentoDePreco) - a, 2), rotulo(a, r)};
         }},
        {"custo com percentual: custo + custo × percentual / 100",
         [mais](Gerador& g, bool m) {
             const Fator r = g.taxa(Currency());
             const Currency a = naColuna(g, m, g.valor(), {mais(r)}, 100, arred::CustoComPercentual);
             return Caso{{doValor(a), mais(r)}, 100, arred::CustoComPercentual,
                         unidades(CustoComPercentual(a, exato(r)), 4), rotulo(a, r)};
         }},
        {"preço em moeda estrangeira",
         [](Gerador& g, bool m) {
             // The stored real price times the typed rate.
             const Fator cambio = g.taxa(Currency(), 1);
             const Currency moeda = livre(g, m, cabeEmReal(g.valor()), {cambio}, 1, arred::PrecoMoedaEstrangeira);
             return Caso{{doValor(moeda), cambio}, 1, arred::PrecoMoedaEstrangeira,
                         unidades(PrecoMoedaEstrangeira(moeda.toDouble(), exato(cambio)), 2), rotulo(moeda, cambio)};
         }},
        {"preço ideal do perfil 76: custo × 100 / (100 − rateio − margem)",
         [](Gerador& g, bool m) {
             // For a half, rates are drawn until the divisor allows one.
             Fator rateio{0, 4}, margem{0, 2}, margemUsada{0, 6};
             int64_t divisor = 1;
             bool semPreco = false;
             Currency custo = cabeEmReal(g.valor());
             for (int tentativa = 0; tentativa < 60; ++tentativa) {
                 rateio = {int64_t(g.rng() % 5000000), 4};   // up to 499,9999 %
                 margem = g.taxa(Currency(), 2);
                 divisor = 100000000 - rateio.mantissa * 100 - margem.mantissa * pot10(6 - margem.places);
                 if (m) {
                     // Custo × 10^6 / divisor on a half of the cent needs a
                     // divisor with 2^7 among its factors: the margin takes
                     // what such a divisor leaves, with no apportioned cost.
                     rateio = {0, 4};
                     divisor = 128 * (7813 + int64_t(g.rng() % 773437));
                 }
                 // A divisor of at least 1: the price stays an amount; below 0 there is none.
                 semPreco = divisor <= 0;
                 if (!semPreco && divisor < 1000000) divisor = 1000000;
                 margemUsada = semPreco ? margem : Fator{(100000000 - rateio.mantissa * 100 - divisor), 6};
                 if (!m) break;
                 if (semPreco) continue;
                 if (const auto h = g.metade({{100000000, 0}}, uint64_t(divisor), 2, custo, 10000000000000LL)) {
                     custo = *h;
                     break;
                 }
             }
             const std::optional<Currency> ideal =
                 PrecoIdealTabela(custo, exato(margemUsada), Currency::fromRaw(rateio.mantissa), true);
             if (semPreco) return ideal ? Divergente(QStringLiteral("preço sem divisor"))
                                        : Caso{{{0, 0}}, 1, arred::PrecoIdeal, 0, QString()};
             if (!ideal) return Divergente(QStringLiteral("sem preço"));
             return Caso{{doValor(custo), {100000000, 0}}, uint64_t(divisor), arred::PrecoIdeal, unidades(*ideal, 2),
                         rotulo(custo, margemUsada)};
         }},
    };
    uint64_t semente = 20261215;
    for (const FamiliaNomeada& f : familias) EXPECT_TRUE(ConfereFamilia(f.gerar, 120000, semente++)) << f.nome;

    // The rate typed in "Valor" is read as the decimal typed.
    Gerador g(20261216);
    for (int i = 0; i < 100000; ++i) {
        const Fator r = g.taxa(g.valor());
        const auto lido = LerValorDigitado(digitado(r));
        ASSERT_TRUE(lido.has_value());
        ASSERT_EQ(*lido, exato(r));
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
        {"acréscimo de 10 % em 19,99", SomarPercentual(Currency::fromCents(1999), 10, arred::AumentoDePreco), "21.99"},
        // The database's ROUND takes the half cent up: 0,05 + 10 % is 0,055 -> 0,06.
        {"acréscimo de 10 % em 0,05", SomarPercentual(Currency::fromCents(5), 10, arred::AumentoDePreco), "0.06"},
        // The ideal price of 0,10 at 25 % is 0,125: the half cent to the even cent.
        {"ideal 0,10 a 25 %", PrecoIdeal(Currency::fromCents(10), 25), "0.12"},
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
        if (lido) { EXPECT_EQ(lido->toString(0, 10), QString::fromLatin1(d.valor)) << d.texto; }
    }
}
