#include "platform/base/Exact.h"
#include "platform/testsupport/ReferenciaExata.h"

#include <gtest/gtest.h>

#include <QList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace referencia;

// The platform's products, percentages and quotients by either rule,
// against the reference, with a third of the cases on a half of the place
// kept.
TEST(Exact, EachFormulaFamilyRoundsOnceAsAnExactReference)
{
    // The amount is drawn first and the rate by it (the largest amount
    // takes a rate below 1, so the product is still an amount).
    const auto regra = [](Gerador& g, int casas) { return Arredondamento{casas, g.regra()}; };
    const QList<FamiliaNomeada> familias = {
        {"valor × taxa",
         [&](Gerador& g, bool m) {
             const Currency v0 = g.valor();
             const Fator r = g.taxa(v0);
             const Arredondamento a = regra(g, 2);
             const Currency v = livre(g, m, v0, {r}, 1, a);
             return Caso{{doValor(v), r}, 1, a, unidades(v.times(exato(r), a), 2), digitado(r)};
         }},
        {"valor × pct / 100",
         [&](Gerador& g, bool m) {
             const Currency v0 = g.valor();
             const Fator r = g.taxa(v0);
             const Arredondamento a = regra(g, 2);
             const Currency v = livre(g, m, v0, {r}, 100, a);
             return Caso{{doValor(v), r}, 100, a, unidades(v.percent(exato(r), a), 2), digitado(r)};
         }},
        {"valor + valor × pct / 100",
         [&](Gerador& g, bool m) {
             const Currency v1 = g.valor();
             const Fator r = g.taxa(v1);
             // The largest amount plus a part of itself is past the range:
             // half of it.
             const Currency v0 = v1.raw() >= kMaior - 99 || -v1.raw() >= kMaior - 99 ? Currency::fromRaw(v1.raw() / 2) : v1;
             const Fator mais{r.mantissa + 100 * pot10(r.places), r.places};
             const Arredondamento a = regra(g, 2);
             const Currency v = livre(g, m, v0, {mais}, 100, a);
             return Caso{{doValor(v), mais}, 100, a, unidades(v.percentAdded(exato(r), a), 2), digitado(r)};
         }},
        {"valor × dias × taxa / 3000, a 2 e a 4 casas",
         [&](Gerador& g, bool m) {
             const Currency v0 = g.valor();
             const Fator r = g.taxa(v0);
             const Fator dias{int64_t(g.rng() % 400), 0};
             const Arredondamento a = regra(g, g.rng() % 2 ? 2 : 4);
             const Currency v = livre(g, m, v0, {dias, r}, 3000, a);
             const Exact juros = Exact(v) * dias.mantissa * exato(r) / 3000;
             return Caso{{doValor(v), dias, r}, 3000, a, unidades(juros.toCurrency(a), a.casas), digitado(r)};
         }},
        {"valor / divisor",
         [&](Gerador& g, bool m) {
             // A divisor of more places than the quotient keeps leaves no
             // half to land on: for a half, one of none or one place.
             const Fator d{1 + int64_t(g.rng() % 999999), int(g.rng() % (m ? 2 : 4))};
             const Arredondamento a = regra(g, 2);
             const Currency v0 = Currency::fromRaw(g.valor().raw() % 1000000000000LL);   // × 1000 still an amount
             const Currency v = livre(g, m, v0, {{pot10(d.places), 0}}, uint64_t(d.mantissa), a);
             return Caso{{doValor(v), {pot10(d.places), 0}}, uint64_t(d.mantissa), a,
                         unidades(v.dividedBy(exato(d), a), 2), digitado(d)};
         }},
    };
    uint64_t semente = 20261214;
    for (const FamiliaNomeada& f : familias) EXPECT_TRUE(ConfereFamilia(f.gerar, 100000, semente++)) << f.nome;

    // The rate read from the text typed and from the real stored for it is
    // the same exact rate.
    Gerador g;
    for (int i = 0; i < 100000; ++i) {
        const Fator r = g.taxa(g.valor());
        const auto lido = Exact::parse(digitado(r));
        ASSERT_TRUE(lido.has_value());
        ASSERT_EQ(*lido, exato(r));
        ASSERT_EQ(Exact::fromDouble(armazenado(r)), exato(r)) << digitado(r).toStdString();
    }
}

TEST(Exact, CasesMeasuredInUse)
{
    struct Caso {
        const char* onde;
        Currency obtido;
        const char* esperado;
    };
    const Currency c1000 = Currency::fromInt(1000);
    const Caso casos[] = {
        // foreign-currency price, a half cent to the even cent
        {"0,77 x 5,1234", Currency::fromCents(77).times(*Exact::parse(u"5,1234"_qs), 2, Rounding::HalfEven), "3.95"},
        {"1,58 x 5,1234", Currency::fromCents(158).times(*Exact::parse(u"5,1234"_qs), 2, Rounding::HalfEven), "8.09"},
        // cost + cost × margin / 100
        {"1000 a 12,345 %", c1000.percentAdded(Exact::fromDouble(12.345), AoPar(2)), "1123.45"},
        {"1000 a 3,3333 %", c1000.percentAdded(Exact::fromDouble(3.3333), AoPar(2)), "1033.33"},
        // overdue slip: 114,69 five days late, 1 %/month, 2 % fine
        {"boleto vencido",
         (Exact(Currency::fromCents(11469)) + Exact(Currency::fromCents(11469)) * 5 * Exact::fromDouble(1.0) / 3000 +
          Exact(Currency::fromCents(11469)) * Exact::fromDouble(2.0) / 100)
             .toCurrency(AoPar(2)),
         "117.17"},
        // interest title: 82,33 × 1,5 %
        {"juros 1,5 %", Currency::fromCents(8233).percent(Exact::fromDouble(1.5), AoPar(2)), "1.23"},
        // ISS of 2,05 at 10 %, and of 1.382.644,50 at 1 %: a half cent to the even cent
        {"ISS 2,05 a 10 %", Currency::fromCents(205).percent(Exact::fromDouble(10), AoPar(2)), "0.20"},
        {"ISS 1.382.644,50 a 1 %", Currency::fromCents(138264450).percent(Exact::fromDouble(1), AoPar(2)), "13826.44"},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtido.toPlainString(2), QString::fromLatin1(c.esperado)) << c.onde;
}

TEST(Exact, RoundingRulesOnHalvesAndNegatives)
{
    struct Caso {
        const char* valor;
        Rounding regra;
        const char* esperado;
    };
    const Caso casos[] = {
        {"0,125", Rounding::HalfEven, "0.12"},  {"0,135", Rounding::HalfEven, "0.14"},
        {"0,125", Rounding::HalfUp, "0.13"},    {"-0,125", Rounding::HalfUp, "-0.13"},
        {"-0,125", Rounding::HalfEven, "-0.12"}, {"0,129", Rounding::Down, "0.12"},
        {"-0,129", Rounding::Down, "-0.12"},    {"0,1249999", Rounding::HalfUp, "0.12"},
        {"0", Rounding::HalfUp, "0.00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Exact::parse(QString::fromLatin1(c.valor))->toCurrency(2, c.regra).toPlainString(2),
                  QString::fromLatin1(c.esperado))
            << c.valor;
}

TEST(Exact, ParsesTypedRatesAndRefusesWhatIsNotANumber)
{
    struct Caso {
        const char* texto;
        const char* valor;   // nullptr: refused
    };
    const Caso casos[] = {
        {"2,5", "2.5"},        {"12,345", "12.345"},  {"1.234,56", "1234.56"}, {"-0,75", "-0.75"},
        {"5 %", "5"},          {"1.5", "1.5"},        {",5", "0.5"},           {"3,", "3"},
        {"0,000001", "0.000001"}, {"", nullptr},      {"abc", nullptr},        {"1,2,3", nullptr},
        {"1,2.3", nullptr},    {"-", nullptr},        {"1-2", nullptr},
    };
    for (const Caso& c : casos) {
        const auto v = Exact::parse(QString::fromUtf8(c.texto));
        if (!c.valor) {
            EXPECT_FALSE(v.has_value()) << c.texto;
            continue;
        }
        ASSERT_TRUE(v.has_value()) << c.texto;
        EXPECT_EQ(v->toString(0, 10), QString::fromLatin1(c.valor)) << c.texto;
    }
}

TEST(Exact, DoublesAreTheDecimalTheyWereWrittenAs)
{
    // The shortest decimal that reads back as the same double.
    struct Caso {
        double v;
        const char* valor;
    };
    const Caso casos[] = {
        {0.1 + 0.2, "0.30000000000000004"}, {12.345, "12.345"},  {1.0 / 3.0, "0.3333333333333333"},
        {-2.675, "-2.675"},                 {1e-7, "0.0000001"},  {123456789012.5, "123456789012.5"},
        {0.0, "0"},                         {8.569, "8.569"},     {92.9116, "92.9116"},
        {5e-324, nullptr},
    };
    for (const Caso& c : casos) {
        if (!c.valor) {
            // Far below anything a rate or an amount holds: refused, not guessed.
            EXPECT_THROW(Exact::fromDouble(c.v), ValorForaDoLimite);
            continue;
        }
        EXPECT_EQ(Exact::fromDouble(c.v).toString(0, 18), QString::fromLatin1(c.valor)) << c.v;
    }
}

// A decimal of one to six places goes to the nearest double (as the C
// library reads its text) and comes back from it unchanged, a million
// times; a rate typed 8,569 stays 8.569.
TEST(Exact, DecimalsSurviveTheTripThroughADouble)
{
    std::mt19937_64 rng(112);
    for (int i = 0; i < 1000000; ++i) {
        const int casas = 1 + int(rng() % 6);
        // At most 15 significant digits: what a double keeps of any decimal.
        const int64_t limite = pot10(15 - int(rng() % 12));
        int64_t m = int64_t(rng() % uint64_t(limite));
        if (rng() % 4 == 0) m = -m;
        const Exact e = Exact::ratio(m, pot10(casas));
        const double d = e.toDouble();
        const QString texto = QStringLiteral("%1%2.%3")
                                  .arg(m < 0 ? QStringLiteral("-") : QString())
                                  .arg((m < 0 ? -m : m) / pot10(casas))
                                  .arg((m < 0 ? -m : m) % pot10(casas), casas, 10, QLatin1Char('0'));
        ASSERT_EQ(d, std::strtod(texto.toLatin1().constData(), nullptr)) << texto.toStdString();
        ASSERT_EQ(Exact::fromDouble(d), e) << texto.toStdString();
    }
    const Exact digitado = *Exact::parse(u"8,569"_qs);
    EXPECT_EQ(Exact::fromDouble(digitado.toDouble()), Exact::ratio(8569, 1000));
    EXPECT_EQ(Exact::fromDouble(digitado.toDouble()).toString(), u"8.569");
    EXPECT_EQ(Exact::fromDouble(Exact::ratio(929116, 10000).toDouble()).toString(), u"92.9116");
    // Quotients go to the nearest double too: 1/3, 2/3, and a value with
    // terms too long for a double of its own.
    EXPECT_EQ(Exact::ratio(1, 3).toDouble(), 1.0 / 3.0);
    EXPECT_EQ(Exact::ratio(2, 3).toDouble(), 2.0 / 3.0);
    EXPECT_EQ((Exact::ratio(999999999999999989, 3) * Exact::ratio(1, 999999999999999989)).toDouble(), 1.0 / 3.0);
    EXPECT_EQ(Exact::ratio(-7, 2).toDouble(), -3.5);
}

// Values whose terms are long still compare, though their cross products
// need more than 128 bits.
TEST(Exact, ComparesLongTerms)
{
    const Exact a = Exact::ratio(999999999999999989, 999999999999999877) * Exact::ratio(999999999999999967, 999999999999999863);
    const Exact b = Exact::ratio(999999999999999989, 999999999999999877) * Exact::ratio(999999999999999968, 999999999999999863);
    EXPECT_LT(a, b);
    EXPECT_GT(b, a);
    EXPECT_EQ(a, a * 1);
    EXPECT_LT(-b, -a);
}

TEST(Exact, DivisionByZeroIsRefused)
{
    EXPECT_THROW(Exact(1) / Exact(), std::domain_error);
    EXPECT_THROW(Currency::fromInt(1).dividedBy(Exact(), 2, Rounding::HalfUp), std::domain_error);
}

TEST(Exact, SplitsAddUpToTheTotal)
{
    std::mt19937_64 rng(7);
    for (int i = 0; i < 100000; ++i) {
        const int64_t cents = int64_t(rng() % 200000000) - 100000000;
        const Currency total = Currency::fromCents(cents);
        const int partes = 1 + int(rng() % 99);
        const QList<Currency> p = splitEvenly(total, partes, rng() % 2);
        ASSERT_EQ(p.size(), partes);
        Currency soma, menor = p[0], maior = p[0];
        for (Currency c : p) {
            soma += c;
            ASSERT_EQ(c.raw() % 100, 0) << "parte com fração de centavo";
            menor = std::min(menor, c);
            maior = std::max(maior, c);
        }
        ASSERT_EQ(soma, total) << cents << " em " << partes;
        ASSERT_LE((maior - menor).raw(), 100);
    }
    // The remainder's place: 100,00 in 3 → 33,33 33,33 33,34, or first.
    EXPECT_EQ(splitEvenly(Currency::fromInt(100), 3).last(), Currency::fromCents(3334));
    EXPECT_EQ(splitEvenly(Currency::fromInt(100), 3, true).first(), Currency::fromCents(3334));
    EXPECT_TRUE(splitEvenly(Currency::fromInt(100), 0).isEmpty());
}

// A total shared by weights: the shares add up to it, each within one unit
// of the last place of its exact share, none of the other sign. The exact
// share is worked out here in whole numbers: total × w / W.
TEST(Exact, SharesByWeightsByLargestRemainder)
{
    std::mt19937_64 rng(8);
    for (int i = 0; i < 100000; ++i) {
        // Whole cents, or with a fraction of a cent now and then (then the
        // shares are ten-thousandths).
        int64_t total = (int64_t(rng() % 2000000000) - 1000000000) * (i % 7 ? 100 : 1);
        const int partes = 1 + int(rng() % 40);
        QList<Exact> pesos;
        QList<int64_t> w;
        __int128 soma = 0;
        for (int k = 0; k < partes; ++k) {
            int64_t p = int64_t(rng() % 10000000);
            if (i % 5 == 0 && rng() % 4 == 0) p = -p / 3;   // a reversal among the weights
            if (rng() % 8 == 0) p = 0;
            w << p;
            pesos << Exact(Currency::fromRaw(p));
            soma += p;
        }
        if (soma == 0) continue;
        const QList<Currency> r = splitByWeights(Currency::fromRaw(total), pesos);
        ASSERT_EQ(r.size(), partes);
        const int64_t unidade = total % 100 == 0 ? 100 : 1;
        int64_t somaR = 0;
        for (int k = 0; k < partes; ++k) {
            somaR += r[k].raw();
            ASSERT_EQ(r[k].raw() % unidade, 0);
            // |share × W − total × w| < unit × |W|, and the share's sign is
            // the exact share's or zero.
            const __int128 exato = __int128(total) * w[k];
            const __int128 diff = __int128(r[k].raw()) * soma - exato;
            const __int128 absW = soma < 0 ? -soma : soma;
            ASSERT_LT(diff < 0 ? -diff : diff, __int128(unidade) * absW) << "parte " << k << " de " << partes;
            const int sinalExato = (exato > 0 ? 1 : exato < 0 ? -1 : 0) * (soma > 0 ? 1 : -1);
            ASSERT_TRUE(r[k].raw() == 0 || (r[k].raw() > 0 ? 1 : -1) == sinalExato) << "parte " << k << " de " << partes;
        }
        ASSERT_EQ(somaR, total) << total << " em " << partes;
    }
    // Equal remainders: the later shares take the cents left.
    EXPECT_EQ(splitByWeights(Currency::fromInt(100), {Exact(1), Exact(1), Exact(1)}),
              (QList<Currency>{Currency::fromCents(3333), Currency::fromCents(3333), Currency::fromCents(3334)}));
    // All weights zero: everything on the last.
    EXPECT_EQ(splitByWeights(Currency::fromInt(5), {Exact(), Exact()}), (QList<Currency>{Currency(), Currency::fromInt(5)}));
}
