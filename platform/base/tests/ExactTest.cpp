#include "platform/base/Exact.h"
#include "platform/testsupport/ReferenciaExata.h"

#include <gtest/gtest.h>

#include <QList>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

using namespace referencia;

TEST(Exact, EachFormulaFamilyRoundsOnceAsAnExactReference)
{
    Gerador g;
    for (int i = 0; i < 200000; ++i) {
        const Currency a = g.valor();
        const Fator r = g.taxa(a);
        const Rounding rule = g.regra();
        const Exact rate = exato(r);
        const Fator amt = doValor(a);
        SCOPED_TRACE(QStringLiteral("valor %1 taxa %2").arg(a.toPlainString(4), digitado(r)).toStdString());

        // amount × rate (foreign currency, quantity × price)
        ASSERT_EQ(a.times(rate, 2, rule), dinheiro({amt, r}, 1, 2, rule));
        // amount × pct / 100 (shares, fines, discounts)
        ASSERT_EQ(a.percent(rate, 2, rule), dinheiro({amt, r}, 100, 2, rule));
        // amount + amount × pct / 100 (markups, price tables)
        const Fator mais{r.mantissa + 100 * pot10(r.places), r.places};
        ASSERT_EQ(a.percentAdded(rate, 2, rule), dinheiro({amt, mais}, 100, 2, rule));
        // amount × days × monthly rate / 3000 (interest per day), to 2 and to 4 places
        const int64_t dias = int64_t(g.rng() % 400);
        const Exact juros = Exact(a) * dias * rate / 3000;
        ASSERT_EQ(juros.toCurrency(2, rule), dinheiro({amt, {dias, 0}, r}, 3000, 2, rule));
        ASSERT_EQ(juros.toCurrency(4, rule), dinheiro({amt, {dias, 0}, r}, 3000, 4, rule));
        // The rate read from the text typed and from the real stored for it
        // is the same exact rate.
        const auto lido = Exact::parse(digitado(r));
        ASSERT_TRUE(lido.has_value());
        ASSERT_EQ(*lido, rate);
        ASSERT_EQ(Exact::fromDouble(armazenado(r)), rate);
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
        {"1000 a 12,345 %", c1000.percentAdded(Exact::fromDouble(12.345), 2, Rounding::HalfUp), "1123.45"},
        {"1000 a 3,3333 %", c1000.percentAdded(Exact::fromDouble(3.3333), 2, Rounding::HalfUp), "1033.33"},
        // overdue slip: 114,69 five days late, 1 %/month, 2 % fine
        {"boleto vencido",
         (Exact(Currency::fromCents(11469)) + Exact(Currency::fromCents(11469)) * 5 * Exact::fromDouble(1.0) / 3000 +
          Exact(Currency::fromCents(11469)) * Exact::fromDouble(2.0) / 100)
             .toCurrency(2, Rounding::HalfUp),
         "117.17"},
        // interest title: 82,33 × 1,5 %
        {"juros 1,5 %", Currency::fromCents(8233).percent(Exact::fromDouble(1.5), 2, Rounding::HalfUp), "1.23"},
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
    struct Caso {
        double v;
        const char* valor;
    };
    const Caso casos[] = {
        {0.1 + 0.2, "0.3"}, {12.345, "12.345"}, {1.0 / 3.0, "0.333333333333333"},
        {-2.675, "-2.675"}, {1e-7, "0.0000001"}, {123456789012.5, "123456789012.5"}, {0.0, "0"},
    };
    for (const Caso& c : casos) EXPECT_EQ(Exact::fromDouble(c.v).toString(0, 15), QString::fromLatin1(c.valor)) << c.v;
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

        QList<Exact> pesos;
        for (int k = 0; k < partes; ++k) pesos.append(Exact(Currency::fromCents(int64_t(rng() % 100000))));
        const QList<Currency> r = splitByWeights(total, pesos);
        Currency somaR;
        for (Currency c : r) somaR += c;
        ASSERT_EQ(somaR, total) << cents << " em " << partes;
    }
    // The remainder's place: 100,00 in 3 → 33,33 33,33 33,34, or first.
    EXPECT_EQ(splitEvenly(Currency::fromInt(100), 3).last(), Currency::fromCents(3334));
    EXPECT_EQ(splitEvenly(Currency::fromInt(100), 3, true).first(), Currency::fromCents(3334));
    EXPECT_TRUE(splitEvenly(Currency::fromInt(100), 0).isEmpty());
}
