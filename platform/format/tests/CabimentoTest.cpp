// A value a field is given by the program, against the field's domain: the
// same sign, places and range its boxes read by, and the words the clerk
// reads it in.
#include "platform/format/NumeroDigitado.h"

#include <gtest/gtest.h>

using namespace formato;

namespace {

// The parsed value is taken without a check, so each text given here must be a number Exact reads.
Exact n(const char* t) { return *Exact::parse(QString::fromLatin1(t)); }

}

// Rows sit on both sides of each limit: the last value that fits, the first that does not, one
// with a wrong sign and one with a place too many, where the kind has such a case.
TEST(Cabimento, EachKindAtTheEdgeOfItsDomain)
{
    const struct {
        const char* nome;
        CampoNumero campo;
        const char* valor;
        Cabimento esperado;
    } casos[] = {
        {"valor", Dinheiro(2, Sinal::Com), "99999999999,99", Cabimento::Cabe},
        {"valor", Dinheiro(2, Sinal::Com), "100000000000", Cabimento::Limite},
        {"valor", Dinheiro(2, Sinal::Com), "-99999999999,99", Cabimento::Cabe},
        {"valor", Dinheiro(2, Sinal::Com), "0,005", Cabimento::Casas},
        {"preço", Dinheiro(4), "99999999999,9999", Cabimento::Cabe},
        {"preço", Dinheiro(4), "-2,5", Cabimento::Sinal},
        {"preço", Dinheiro(4), "0,00001", Cabimento::Casas},
        {"alíquota", Percentual(2), "999,99", Cabimento::Cabe},
        {"alíquota", Percentual(2), "1000", Cabimento::Limite},
        {"alíquota", Percentual(2), "-5", Cabimento::Sinal},
        {"alíquota", Percentual(2), "12,345", Cabimento::Casas},
        {"percentual", Percentual(), "12,3456789", Cabimento::Cabe},
        {"peso", Real(-1), "999999999999999", Cabimento::Cabe},
        {"peso", Real(-1), "1000000000000000", Cabimento::Limite},
        {"peso", Real(-1), "-500", Cabimento::Sinal},
        {"quantidade", Real(3), "0,0005", Cabimento::Casas},
        {"volumes", Inteiro(Sinal::Com), "2147483647", Cabimento::Cabe},
        {"volumes", Inteiro(Sinal::Com), "-2147483648", Cabimento::Cabe},
        {"volumes", Inteiro(Sinal::Com), "2147483648", Cabimento::Limite},
        {"volumes", Inteiro(Sinal::Com), "-2147483649", Cabimento::Limite},
        {"volumes", Inteiro(Sinal::Com), "1,5", Cabimento::Casas},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(CabeNoCampo(n(c.valor), c.campo), c.esperado) << c.nome << " " << c.valor;
        // An amount made money is judged alike (one past the range is no amount).
        if (c.campo.tipo == CampoNumero::Tipo::Dinheiro && n(c.valor).rounded(4, Rounding::HalfEven) == n(c.valor)
            && c.esperado != Cabimento::Limite) {
            // The same row goes through the Currency form, which counts in ten-thousandths. Values
            // with more than four places are left out because the conversion would change them:
            // 0,00001 would become zero and fit.
            EXPECT_EQ(CabeNoCampo(n(c.valor).toCurrency(4, Rounding::HalfEven), c.campo), c.esperado) << c.nome << " " << c.valor;
        }
    }
    // A real as the decimal of fifteen digits it stands for: binary noise
    // is no place too many, what is none no number.
    EXPECT_EQ(CabeNoCampo(0.1 + 0.2, Percentual(2)), Cabimento::Cabe);
    // The product is 3.3000000000000003 as a double. Fifteen digits bring it back to 3,3, which
    // three places hold.
    EXPECT_EQ(CabeNoCampo(1.1 * 3, Real(3)), Cabimento::Cabe);
    // Here the third place is real and not noise, so dropping noise must not hide it.
    EXPECT_EQ(CabeNoCampo(12.345, Percentual(2)), Cabimento::Casas);
    // DecimalDoReal turns NaN into zero, which would fit; the answer depends on the finite test
    // that comes before it.
    EXPECT_EQ(CabeNoCampo(std::nan(""), Real()), Cabimento::Limite);
}

TEST(Cabimento, TheWordsOfTheValueAndOfTheDomain)
{
    // Sign, grouping and filling up to two places meet in one value; the next two lines leave the
    // minimum at zero, so nothing is filled up.
    EXPECT_EQ(TextoDoNumero(n("-1234567,5"), 2), QStringLiteral("-1.234.567,50"));
    EXPECT_EQ(TextoDoNumero(n("0,555")), QStringLiteral("0,555"));
    EXPECT_EQ(TextoDoNumero(n("1000")), QStringLiteral("1.000"));
    EXPECT_EQ(MensagemDoCabimento(Cabimento::Sinal, QStringLiteral("-500"), QStringLiteral("Peso")),
              QStringLiteral("'-500' não é um valor válido para Peso."));
    // The two points at the end are right: one belongs to the field's name, the other closes the
    // sentence.
    EXPECT_EQ(MensagemDoCabimento(Cabimento::Limite, QStringLiteral("1.000"), QStringLiteral("Alíq.")),
              QStringLiteral("O valor 1.000 passa do limite do campo Alíq.."));
    EXPECT_EQ(DescricaoDoCampo(Dinheiro(2, Sinal::Com)), QStringLiteral("dinheiro\t2\tcom sinal\t-99.999.999.999,99 a 99.999.999.999,99"));
    // Without a sign the range starts at a plain "0", while the upper end shows all four places.
    EXPECT_EQ(DescricaoDoCampo(Dinheiro(4)), QStringLiteral("dinheiro\t4\tsem sinal\t0 a 99.999.999.999,9999"));
    EXPECT_EQ(DescricaoDoCampo(Percentual(2)), QStringLiteral("percentual\t2\tsem sinal\t0 a 999,99"));
    // Fifteen whole digits use up all a real holds, so the largest value is 10^15 - 1. The three
    // zeros after the comma are there because the field shows three places.
    EXPECT_EQ(DescricaoDoCampo(Real(3)), QStringLiteral("real\t3\tsem sinal\t0 a 999.999.999.999.999,000"));
    // The two ends differ by one, so the smallest value cannot be had by negating the largest.
    EXPECT_EQ(DescricaoDoCampo(Inteiro(Sinal::Com)), QStringLiteral("inteiro\t0\tcom sinal\t-2.147.483.648 a 2.147.483.647"));
}
