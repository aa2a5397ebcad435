/*
 * Writes fixed-width records field by field and checks the finished text, the refusals and the
 * range of the amounts. A RegistroFixo is given its length, and each field call names a start
 * position counted from 1 that must be the one right after the previous field. Texto() without
 * arguments ends the chain and returns the record once its whole length is filled.
 */
#include "core/RegistroFixo.h"
#include "platform/testsupport/QStringTeste.h"

#include <gtest/gtest.h>

#include <functional>

TEST(RegistroFixo, FieldsOfEveryKindMakeTheWholeRecord)
{
    RegistroFixo r(60, u"detalhe"_qs);
    r.Fixo(1, u"10"_qs)
        .Numero(3, 5, 42)
        .Digitos(8, 6, u"123"_qs)
        .Texto(14, 8, u"José\r\nSilva"_qs)                       // line break inside a stored name
        .Texto(22, 4, u"ABCDEFG"_qs)                             // cut to its first characters
        .Texto(26, 9, u"1234.50"_qs, {RegistroFixo::Alinhamento::Direita, QLatin1Char(' ')})
        .Valor(35, 8, Currency::parse(u"1234,565"_qs).value())   // half a cent goes to the even cent
        .Data(43, QDate(2024, 3, 5), u"ddMMyy"_qs)
        .Data(49, QDate(), u"ddMMyy"_qs)
        .Brancos(55, 2)
        .Zeros(57, 1)
        .Texto(58, 3, u"X"_qs, {RegistroFixo::Alinhamento::Direita, QLatin1Char('0')});
    // The position is the next free one, so a full record of 60 stands at 61.
    EXPECT_EQ(r.Posicao(), 61);
    // The two characters of the line break each become a blank, so width 8 keeps "José", two
    // blanks and "Si". The amount lies halfway between 1234,56 and 1234,57 and takes the even 56.
    // The invalid date fills its six positions with zeros.
    const QString esperado = u"10" "00042" "000123" "José  Si" "ABCD" "  1234.50" "00123456" "050324" "000000" "  " "0" "00X"_qs;
    ASSERT_EQ(esperado.size(), 60);
    EXPECT_EQ(r.Texto(), esperado);
}

TEST(RegistroFixo, WhatDoesNotFitOrLeavesAGapIsRefusedWithItsPositions)
{
    struct Caso {
        const char* nome;
        std::function<void(RegistroFixo&)> montar;
        const char* trecho;
    };
    // Two blanks end at position 2, so a field at 4 leaves 3 empty; five blanks end at 5, so zeros
    // at 5 overlap. The 64-bit case has eleven digits for ten places: cut to 32 bits it would be
    // 1410065408, which fits and would be accepted.
    const Caso casos[] = {
        {"número largo", [](RegistroFixo& r) { r.Numero(1, 3, 1000); }, "posições 1 a 3: o número 1000 não cabe em 3 dígitos."},
        {"número negativo", [](RegistroFixo& r) { r.Numero(1, 3, -1); }, "negativo"},
        {"valor largo", [](RegistroFixo& r) { r.Valor(1, 5, Currency::parse(u"1000,00"_qs).value()); },
         "o valor 1000,00 não cabe em 5 dígitos."},
        {"valor negativo", [](RegistroFixo& r) { r.Centavos(1, 5, -7); }, "o valor -0,07 é negativo."},
        {"centavos de 64 bits", [](RegistroFixo& r) { r.Centavos(1, 10, 10'000'000'000LL); }, "100000000,00 não cabe em 10"},
        {"dígitos com letra", [](RegistroFixo& r) { r.Digitos(1, 5, u"12-3"_qs); }, "somente dígitos"},
        {"lacuna", [](RegistroFixo& r) { r.Brancos(1, 2).Brancos(4, 2); }, "posições 4 a 5: o campo deveria começar na posição 3."},
        {"sobreposição", [](RegistroFixo& r) { r.Brancos(1, 5).Zeros(5, 2); }, "começar na posição 6"},
        {"além do fim", [](RegistroFixo& r) { r.Brancos(1, 8).Fixo(9, u"XYZ"_qs); }, "passa do fim do registro (10 posições)"},
        {"incompleto", [](RegistroFixo& r) { r.Brancos(1, 8); (void)r.Texto(); }, "faltam campos: o registro tem 8 de 10 posições."},
    };
    for (const Caso& c : casos) {
        RegistroFixo r(10, u"header"_qs);
        try {
            c.montar(r);
            // Reached when nothing was thrown. The failure is recorded without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << c.nome << ": aceito";
        } catch (const RegistroFixo::Erro& e) {
            EXPECT_TRUE(e.mensagem().startsWith(u"Registro header, posições"_qs)) << c.nome << ": " << e.what();
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << e.what();
        }
    }
}

TEST(RegistroFixo, AmountsUseTheWholeSixtyFourBitRange)
{
    RegistroFixo r(18);
    r.Centavos(1, 18, 123456789012345678LL);
    EXPECT_EQ(r.Texto(), u"123456789012345678"_qs);
    RegistroFixo z(13);
    z.Valor(1, 13, Currency());
    EXPECT_EQ(z.Texto(), u"0000000000000"_qs);
    RegistroFixo vazio(4);
    // A null text counts as no digits and gives zeros, not a refusal.
    vazio.Digitos(1, 4, QString());
    EXPECT_EQ(vazio.Texto(), u"0000"_qs);
}
