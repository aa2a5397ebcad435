#include "platform/base/Currency.h"
#include "platform/base/Cp1252.h"

#include <gtest/gtest.h>

TEST(Currency, FromDoubleRemovesBinaryNoiseAndRoundsHalfToEven)
{
    struct Caso { double v; int64_t raw; } casos[] = {
        {10.005, 100050}, {0.125, 1250}, {0.00005, 0}, {0.00015, 2}, {-1.5, -15000}, {21474836.48, 214748364800},
    };
    for (auto c : casos) EXPECT_EQ(Currency::fromDouble(c.v).raw(), c.raw) << c.v;
}

TEST(Currency, CentsRoundHalfToEven)
{
    EXPECT_EQ(Currency::fromDouble(10.005).cents(), 1000);
    EXPECT_EQ(Currency::fromDouble(0.125).cents(), 12);
    EXPECT_EQ(Currency::fromDouble(0.135).cents(), 14);
    EXPECT_EQ(Currency::fromDouble(-0.125).cents(), -12);
    EXPECT_EQ(Currency::fromDouble(21474836.48).cents(), 2147483648LL);   // no 32-bit overflow
}

TEST(Currency, ParseBrazilianAndPlainTexts)
{
    struct Caso { const char* t; int64_t raw; } casos[] = {
        {"1.234,56", 12345600}, {"1234,56", 12345600}, {"1234.56", 12345600}, {"R$ 10,00", 100000},
        {"-0,5", -5000}, {"1.234", 12340000}, {"0,00005", 0}, {"0,00015", 2},
    };
    for (auto c : casos) {
        auto v = Currency::parse(QString::fromUtf8(c.t));
        ASSERT_TRUE(v.has_value()) << c.t;
        EXPECT_EQ(v->raw(), c.raw) << c.t;
    }
    EXPECT_FALSE(Currency::parse(QStringLiteral("abc")).has_value());
}

TEST(Currency, ArithmeticIsExact)
{
    Currency a = *Currency::parse(QStringLiteral("0,1"));
    Currency s;
    for (int i = 0; i < 10; ++i) s += a;
    EXPECT_EQ(s, Currency::fromInt(1));
    EXPECT_EQ((Currency::fromInt(100) / 3).raw(), 333333);
    EXPECT_EQ((Currency::fromInt(10) * *Currency::parse(QStringLiteral("0,075"))).toPlainString(2), QStringLiteral("0.75"));
    EXPECT_EQ(Currency::fromInt(1) / Currency(), Currency());
    EXPECT_EQ(Currency::fromRaw(-15).toPlainString(4), QStringLiteral("-0.0015"));
}

TEST(Cp1252, RoundTripsAccentsAndEuro)
{
    QString t = QStringLiteral("Ação é € “x”");
    QByteArray b = cp1252::encode(t);
    EXPECT_EQ(b, QByteArray("A\xE7\xE3o \xE9 \x80 \x93x\x94"));
    EXPECT_EQ(cp1252::decode(b), t);
    EXPECT_FALSE(cp1252::isValidUtf8(b));
    EXPECT_TRUE(cp1252::isValidUtf8(t.toUtf8()));
}
