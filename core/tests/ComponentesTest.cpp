/*
 * Feeds three small converters through their setters and compares what their getters return: a
 * zero-padded number, the digits and commas of a text, and an amount in Portuguese words.
 */
#include "core/Componentes.h"
#include "platform/testsupport/QStringTeste.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TContarRegistro, ZeroPaddedWithTheSignOutsideTheWidth)
{
    // The width counts digits only, so -42 at five places takes six characters. The smallest int32
    // has no positive counterpart in its type.
    struct Caso { int32_t casas; int32_t numero; const char* novo; } casos[] = {
        {5, 42, "00042"}, {5, -42, "-00042"}, {3, 123456, "123456"}, {0, 42, "42"}, {6, 0, "000000"},
        {0, std::numeric_limits<int32_t>::min(), "-2147483648"},
    };
    for (auto c : casos) {
        TContarRegistro r;
        r.setCasasDecimais(c.casas);
        r.setAnterior(c.numero);
        EXPECT_EQ(r.Novo(), QString::fromUtf8(c.novo)) << c.numero;
    }
    TContarRegistro novo;
    EXPECT_EQ(novo.Novo(), QString());
    novo.setAnterior(7);
    // The result is derived: a value written to it is dropped.
    novo.setNovo(u"x"_qs);
    EXPECT_EQ(novo.Novo(), u"7"_qs);
    novo.setCasasDecimais(3);   // either order recomputes
    EXPECT_EQ(novo.Novo(), u"007"_qs);
}

TEST(TSonumero, KeepsDigitsAndCommas)
{
    TSonumero s;
    s.setAnterior(u"R$ 1.234,56"_qs);
    EXPECT_EQ(s.Novo(), u"1234,56"_qs);
    s.setNovo(u"999"_qs);
    EXPECT_EQ(s.Novo(), u"1234,56"_qs);
    s.setAnterior(QString());
    EXPECT_EQ(s.Novo(), QString());
}

TEST(TExtenso, AmountInWords)
{
    // Cents are cut, not rounded: 1.999 reads as 1.99. Zero gives an empty text.
    struct Caso { double v; const char* extenso; } casos[] = {
        {1234.56, "um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {100, "Cem reais"}, {0.5, "cinquenta centavos"}, {0, ""},
        {10.5, "dez reais e cinquenta centavos"}, {1.999, "um real e noventa e nove centavos"},
    };
    for (auto c : casos) {
        TExtenso e;
        e.setValor(c.v);
        EXPECT_EQ(e.Extenso(), QString::fromUtf8(c.extenso)) << c.v;
        EXPECT_EQ(e.Valor(), c.v);
    }
}
