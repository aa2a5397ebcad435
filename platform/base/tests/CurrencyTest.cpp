/*
 * Checks that amounts held as a count of ten-thousandths come out of doubles, typed texts and
 * arithmetic with the expected count, and that text survives the trip to Windows-1252 bytes and
 * back. Fixed cases are compared through raw(), cents() or plain text. The last test instead sets
 * fromDouble against a slower reference computed in the test itself, over seeded random amounts
 * and a few chosen values.
 */
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/base/Cp1252.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <random>

TEST(Currency, FromDoubleRemovesBinaryNoiseAndRoundsHalfToEven)
{
    // 0.00005 is half a ten-thousandth and goes to the even 0; 0.00015 is one and a half and goes
    // to 2.
    struct Caso { double v; int64_t raw; } casos[] = {
        {10.005, 100050}, {0.125, 1250}, {0.00005, 0}, {0.00015, 2}, {-1.5, -15000}, {21474836.48, 214748364800},
    };
    for (auto c : casos) EXPECT_EQ(Currency::fromDouble(c.v).raw(), c.raw) << c.v;
}

TEST(Currency, CentsRoundHalfToEven)
{
    // 1000.5 cents go down to the even 1000, while 13.5 below go up to 14.
    EXPECT_EQ(Currency::fromDouble(10.005).cents(), 1000);
    EXPECT_EQ(Currency::fromDouble(0.125).cents(), 12);
    EXPECT_EQ(Currency::fromDouble(0.135).cents(), 14);
    EXPECT_EQ(Currency::fromDouble(-0.125).cents(), -12);
    EXPECT_EQ(Currency::fromDouble(21474836.48).cents(), 2147483648LL);   // no 32-bit overflow
}

TEST(Currency, ParseBrazilianAndPlainTexts)
{
    // A lone point groups thousands in "1.234" (1234 whole) but is the decimal sign in "1234.56".
    struct Caso { const char* t; int64_t raw; } casos[] = {
        {"1.234,56", 12345600}, {"1234,56", 12345600}, {"1234.56", 12345600}, {"R$ 10,00", 100000},
        {"-0,5", -5000}, {"1.234", 12340000}, {"0,00005", 0}, {"0,00015", 2},
    };
    for (auto c : casos) {
        auto v = Currency::parse(QString::fromUtf8(c.t));
        // Stops here on a refused text, since the next line dereferences the optional.
        ASSERT_TRUE(v.has_value()) << c.t;
        EXPECT_EQ(v->raw(), c.raw) << c.t;
    }
    EXPECT_FALSE(Currency::parse(QStringLiteral("abc")).has_value());
}

TEST(Currency, ArithmeticIsExact)
{
    // Ten additions of the double 0.1 would miss 1.
    Currency a = *Currency::parse(QStringLiteral("0,1"));
    Currency s;
    for (int i = 0; i < 10; ++i) s += a;
    EXPECT_EQ(s, Currency::fromInt(1));
    EXPECT_EQ(Currency::fromInt(100).dividedBy(3, 4, Rounding::HalfEven).raw(), 333333);
    EXPECT_EQ(Currency::fromInt(10).times(Exact(*Currency::parse(QStringLiteral("0,075"))), 2, Rounding::HalfUp).toPlainString(2),
              QStringLiteral("0.75"));
    EXPECT_THROW(Currency::fromInt(1).dividedBy(Exact(Currency()), 2, Rounding::HalfUp), std::domain_error);
    EXPECT_EQ(Currency::fromRaw(-15).toPlainString(4), QStringLiteral("-0.0015"));
}

TEST(Cp1252, RoundTripsAccentsAndEuro)
{
    QString t = QStringLiteral("Ação é € “x”");
    QByteArray b = cp1252::encode(t);
    // A hex escape runs on through every hex digit after it, so a letter from a to f right behind
    // one would change the byte.
    EXPECT_EQ(b, QByteArray("A\xE7\xE3o \xE9 \x80 \x93x\x94"));
    EXPECT_EQ(cp1252::decode(b), t);
    EXPECT_FALSE(cp1252::isValidUtf8(b));
    EXPECT_TRUE(cp1252::isValidUtf8(t.toUtf8()));
}

// Most values take a shortcut that skips the 15-digit text round trip; it
// must land on the same ten-thousandth as the round trip itself, which is
// written out here as it stood.
TEST(Currency, FromDoubleShortcutAgreesWithTheTextRoundTrip)
{
    const auto pelaTexto = [](double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", v);
        const long double escalado = (long double)std::strtod(buf, nullptr) * 10000;
        // The floor keeps the remainder in [0, 1) for negatives too: -12.5 gives -13 and 0.5, and
        // the odd base moves up to -12.
        const long double piso = std::floor(escalado);
        const long double resto = escalado - piso;
        int64_t base = int64_t(piso);
        if (resto > 0.5L + 1e-6L) base += 1;
        else if (std::fabs(resto - 0.5L) <= 1e-6L && base % 2 != 0) base += 1;
        return base;
    };
    std::mt19937_64 gerador(20261214);
    std::uniform_int_distribution<int64_t> centavos(-100000000000, 100000000000);
    std::uniform_real_distribution<double> fator(0.0, 3.0);
    for (int i = 0; i < 200000; ++i) {
        // Amounts as reports compute them: cents, products and quotients of them.
        const double a = double(centavos(gerador)) / 100.0;
        // The added offsets land on half a ten-thousandth or just to either side, where a shortcut
        // would most easily go wrong.
        for (double v : {a, a * fator(gerador), a / 3.0, a * 1.1, a + 0.00005, a - 0.000049999, a + 0.0000489, a + 0.0000511})
            ASSERT_EQ(Currency::fromDouble(v).raw(), pelaTexto(v)) << std::setprecision(17) << v;
    }
    for (double v : {0.29, 0.57, 1.005, 2.675, 10.00005, -10.00005, 999999999.99995, 123456.78905})
        EXPECT_EQ(Currency::fromDouble(v).raw(), pelaTexto(v)) << std::setprecision(17) << v;
}
