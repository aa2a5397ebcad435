/*
 * Pins the exact results of the routines that filter, pad, round and spell out values, and of
 * those that check digits and codes. Many tests are tables of input and expected text run through
 * one loop, so a new case is usually one more row. The generated test works differently: it
 * compares the rounding of real amounts with a reference worked out in whole numbers. The tests
 * share no state and can run in any order.
 */
#include "core/Arredondamentos.h"
#include "core/Rotinas.h"
#include "platform/testsupport/ReferenciaExata.h"
#include "platform/testsupport/QStringTeste.h"

#include <gtest/gtest.h>

namespace {
// The literals hold accented letters, so they are decoded as UTF-8 before anything is compared.
QString t(const char* s) { return QString::fromUtf8(s); }
}

TEST(Rotinas, Filtros)
{
    EXPECT_EQ(SomenteNumeros(t("A1.2-3/4 5")), t("12345"));
    EXPECT_EQ(SomenteNumeros(t("+5")), t("5"));
    EXPECT_EQ(SomenteNumeros(t("")), t(""));
    EXPECT_EQ(SomenteNumeros(t("١٢ ²3")), t("3"));   // only ASCII digits count
    // Sonumero keeps digits and the comma and drops the thousands point; the next routine keeps
    // both marks.
    EXPECT_EQ(Sonumero(t("R$ 1.234,56")), t("1234,56"));
    EXPECT_EQ(SomenteNumerosVirgulaPonto(t("R$ 1.234,56")), t("1.234,56"));
    EXPECT_EQ(RetiraTraco(t("12.345-6")), t("12.3456"));
    EXPECT_EQ(RetiraPontos(t("12.345-6")), t("12345-6"));
    EXPECT_EQ(RetirarBarras(t("a|b||c")), t("abc"));
    EXPECT_EQ(EntreAspas(t("x y")), t("\"x y\""));
    EXPECT_EQ(FloatComPonto(1234.5), t("1234.5"));
    EXPECT_EQ(FloatComPonto(-0.25), t("-0.25"));
}

TEST(Rotinas, ZerosAEsquerda)
{
    // The routines part ways when the number is wider than the field: the ZerosEsquerda family
    // returns it whole, while PreencheZeros gives "99", as for 1234 in width 3. The decimal comma
    // takes up a place, so 12.5 in width 6 is "0012,5". The absolute form drops the sign. With
    // SemSinal32, -1 is read as an unsigned 32-bit number, 4294967295, and then padded to 12.
    struct Caso { QString obtido; const char* esperado; } casos[] = {
        {ZerosEsquerda(6, 42), "000042"},
        {ZerosEsquerda(3, 12345), "12345"},
        {ZerosEsquerda(6, 12.5), "0012,5"},
        {ZerosEsquerdaTexto(25, t("12345678901234567890")), "0000012345678901234567890"},
        {ZerosEsquerdaTexto(2, t("123")), "123"},
        {ZerosEsquerdaCurto(42, 5), "00042"},
        {ZerosEsquerdaCurto(123456, 3), "123456"},
        {ZerosEsquerdaCurto(5, 12), "000000000005"},      // wide forms keep the number
        {ZerosEsquerdaCurto(5, 14), "00000000000005"},
        {PreencheZeros(3, 1234), "99"},
        {PreencheZeros(6, 12.5), "0012,5"},
        {PreencheZeros(4, 1234), "1234"},
        {PreencheZeros(22, t("12345678901234567890")), "0012345678901234567890"},
        {PreencheZeros(3, t("1234")), "99"},
        {PreencheZerosAbsoluto(6, -12.5), "0012,5"},
        {PreencheZerosAbsoluto(6, Currency::fromCents(-1250)), "0012,5"},
        {trataInteiro(42, 6), "000042"},
        {trataInteiro(-12, 3), "-12"},
        {trataInteiro(-1, 12, SinalInteiro::SemSinal32), "004294967295"},
        {trataInteiro(1234567, 3, SinalInteiro::SemSinal32), "1234567"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.obtido, t(c.esperado));
}

TEST(Rotinas, ValorCentavosRoundsHalfToEvenWithoutOverflow)
{
    // The amount becomes whole cents before it is padded: 0.125 is 12.5 cents and goes to 12,
    // while 0.135 is 13.5 and goes to 14. Zeros are put before the minus sign, so -1.5 in width 6
    // is "00-150". The amount 21474836.48 is 2147483648 cents, one more than a signed 32-bit
    // number can hold. In width 3, the 1234 cents of 12.34 do not fit and PreencheZeros answers
    // "99".
    struct Caso { QString obtido; const char* esperado; } casos[] = {
        {ValorCentavos(10, 10.005), "0000001000"},       // binary 10,00499.. and half: 1000
        {ValorCentavos(10, 0.125), "0000000012"},        // halfway goes to the even cent
        {ValorCentavos(10, 0.135), "0000000014"},
        {ValorCentavos(10, 0.12505), "0000000013"},      // above the half: rounded once, not to 0,1250 first
        {ValorCentavos(10, -0.12505), "0000000-13"},
        {ValorCentavos(13, 21474836.48), "0002147483648"},   // beyond 32 bits
        {ValorCentavos(16, 123456789012.34), "0012345678901234"},
        {ValorCentavos(10, Currency::fromCents(150)), "0000000150"},
        {ValorCentavos(6, -1.5), "00-150"},
        {ValorCentavos(3, 12.34, PreenchimentoCentavos::PreencheZeros), "99"},
        {ValorCentavos(6, 12.34, PreenchimentoCentavos::PreencheZeros), "001234"},
        {ValorCentavos(6, -12.34, PreenchimentoCentavos::PreencheZerosAbsoluto), "001234"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.obtido, t(c.esperado));
}

TEST(Rotinas, NumeroInteiro)
{
    EXPECT_EQ(NumeroInteiro(8, 12.345), t("00001234"));    // half to even
    // Here the sign stands before the zeros and is not counted in the width, so width 8 gives nine
    // characters, unlike ValorCentavos, which pads in front of the sign.
    EXPECT_EQ(NumeroInteiro(8, -12.34), t("-00001234"));
    // With this scale the value is rounded to whole units instead of cents: 12.5 goes down to 12
    // and 13.5 up to 14, both even.
    EXPECT_EQ(NumeroInteiro(4, 12.5, EscalaNumeroInteiro::Unidades), t("0012"));
    EXPECT_EQ(NumeroInteiro(4, 13.5, EscalaNumeroInteiro::Unidades), t("0014"));
    // Rounded once: 12,50005 is above the half, 0,12505 too.
    EXPECT_EQ(NumeroInteiro(4, 12.50005, EscalaNumeroInteiro::Unidades), t("0013"));
    EXPECT_EQ(NumeroInteiro(8, 0.12505), t("00000013"));
    // Width 0 adds no zeros and cuts nothing: one real is its 100 cents.
    EXPECT_EQ(NumeroInteiro(0, Currency::fromCents(100)), t("100"));
}

// A real amount (a rate, a sum read from a real column) to cents and to
// whole units: the decimal it stands for, rounded once with halves to even,
// on many generated amounts of one to six decimals and either sign, a third
// of them on a half of the place kept.
TEST(Rotinas, CentavosDeUmRealArredondadosUmaVez)
{
    using namespace referencia;
    // A decimal of one to six places below 10^8, or one whose last place
    // is a 5 right after the place kept.
    const auto real = [](Gerador& g, bool metade, int casasMantidas) {
        // A half needs exactly one place more than is kept: three places when rounding to cents,
        // one when rounding to units.
        const int casas = metade ? casasMantidas + 1 : 1 + int(g.rng() % 6);
        // The remainder is taken by ten to the number of places plus eight, which keeps the amount
        // below 10^8 whatever its places.
        int64_t m = int64_t(g.rng() % uint64_t(pot10(casas + 8)));
        // Replaces the last digit by 5: 1237 with three places becomes 1235, that is 1,235,
        // halfway between two cents.
        if (metade) m = m / 10 * 10 + 5;
        if (g.rng() % 2) m = -m;
        return Fator{m, casas};
    };
    const QList<FamiliaNomeada> familias = {
        {"ValorCentavos e NumeroInteiro: centavos",
         [real](Gerador& g, bool m) {
             const Fator f = real(g, m, 2);
             const double v = armazenado(f);
             // The expected cents, computed from the whole number and its count of places, not
             // from the binary value that the routines receive.
             const int64_t c = arredondar({f}, 1, core::arredondamento::Centavos);
             // Both routines write the same cents, or the case cannot match.
             const bool iguais = ValorCentavos(20, v) == ValorCentavos(20, Currency::fromCents(c))
                                 && NumeroInteiro(20, v) == ContarRegistroTexto(c, 20);
             // A case carries a single result, so both texts are first compared with the expected
             // cents, and a difference in either one gives Divergente instead of a case.
             return iguais ? Caso{{f}, 1, core::arredondamento::Centavos, c, digitado(f)} : Divergente(digitado(f));
         }},
        {"NumeroInteiro2: unidades",
         [real](Gerador& g, bool m) {
             const Fator f = real(g, m, 0);
             // Twenty places leave room for any amount below 10^8, and the leading zeros vanish
             // when the text is read back as a number.
             const QString texto = NumeroInteiro(20, armazenado(f), EscalaNumeroInteiro::Unidades);
             return Caso{{f}, 1, core::arredondamento::Inteiro, int64_t(texto.toLongLong()), digitado(f)};
         }},
    };
    // A fixed seed makes each run test the same amounts, so a failure can be repeated; it goes up
    // by one per family, which gives each a seed of its own.
    uint64_t semente = 20261218;
    for (const FamiliaNomeada& f : familias) EXPECT_TRUE(ConfereFamilia(f.gerar, 120000, semente++)) << f.nome;
}

TEST(Rotinas, LargurasERepeticoes)
{
    EXPECT_EQ(criaCaracteresSequenciais(u'*', 3), t("***"));
    // A negative count gives an empty text, just as repeating a text zero times does.
    EXPECT_EQ(criaCaracteresSequenciais(u'*', -1), t(""));
    EXPECT_EQ(RepeteTexto(t("ab"), 3), t("ababab"));
    EXPECT_EQ(RepeteTexto(t("ab"), 0), t(""));
    // The text is trimmed before it is measured. The flag false pads on the left and true on the
    // right, and a text that is too long loses its end in width 2.
    EXPECT_EQ(AjustaTamanho(t("  ABC "), false, 5, t("0")), t("00ABC"));
    EXPECT_EQ(AjustaTamanho(t("  ABC "), false, 2, t("0")), t("AB"));
    EXPECT_EQ(AjustaTamanho(t("ABC"), true, 5, t(" ")), t("ABC  "));
    // The fill is repeated once for each missing place, not cut to fit: two places are missing, so
    // "xy" goes in twice and the result has seven characters.
    EXPECT_EQ(AjustaTamanho(t("ABC"), true, 5, t("xy")), t("ABCxyxy"));   // longer with a 2-char fill
    EXPECT_EQ(AjustaTamanho(t("ABC"), true, 3, t(" ")), t("ABC"));
    // A short text comes out one character longer than the width given, here five for 4, while a
    // longer one is trimmed and cut to exactly 4. Callers that count columns depend on this
    // difference.
    EXPECT_EQ(CompletaBrancos(t("AB"), 4), t("AB   "));
    EXPECT_EQ(CompletaBrancos(t(" ABCDEF "), 4), t("ABCD"));
    // Mode 1 pads on the left and mode 2 on the right; a width smaller than the text cuts nothing.
    // Completar also pads on the left with 1, but on the right with 0.
    EXPECT_EQ(CompletarEspacos(5, 1, t("ab")), t("   ab"));
    EXPECT_EQ(CompletarEspacos(5, 2, t("ab")), t("ab   "));
    EXPECT_EQ(CompletarEspacos(1, 2, t("ab")), t("ab"));
    EXPECT_EQ(Completar(5, 1, t("0"), t("12")), t("00012"));
    EXPECT_EQ(Completar(5, 0, t("-"), t("12")), t("12---"));
    EXPECT_EQ(Completar(4, 0, t("ab"), t("12")), t("12abab"));
}

TEST(Rotinas, AcentuacaoPorTabela)
{
    // Rows mix characters that a table replaces with others it must leave alone, so adding a pair
    // to the wrong table shows up here. The same sign can differ by table: "°" becomes a blank in
    // Pares24 and Pares26 but a point in Pares28. One character replaces one character, so the
    // text keeps its length.
    struct Caso { TabelaAcentos tab; const char* de; const char* para; } casos[] = {
        {TabelaAcentos::Pares16, "Ação Êxito âncora à", "Acao Êxito âncora à"},
        {TabelaAcentos::Pares18CircunflexoA, "âncora Âncora você", "ancora Ancora você"},
        {TabelaAcentos::Pares18CircunflexoE, "âncora você VOCÊ", "âncora voce VOCE"},
        {TabelaAcentos::Pares22, "Ação À VISTA, à vista", "Acao A VISTA, a vista"},
        {TabelaAcentos::Pares22, "ôº&", "ôº&"},
        {TabelaAcentos::Pares23, "Nº 5 ô", "N. 5 ô"},
        {TabelaAcentos::Pares24, "A & B 20° ô", "A E B 20  ô"},
        {TabelaAcentos::Pares26, "A & B 20° ÔNIBUS ônibus ª", "A E B 20  ONIBUS onibus ª"},
        {TabelaAcentos::Pares28, "20° 1ª Nº & Ô", "20. 1. N. E O"},
        {TabelaAcentos::Pares16, "ÇçÁáÃãÉéÍíÓóÕõÚú", "CcAaAaEeIiOoOoUu"},
    };
    for (const auto& c : casos) EXPECT_EQ(Acentuacao(t(c.de), c.tab), t(c.para)) << c.de;
}

TEST(Rotinas, CentenaExtenso)
{
    // The group has three digits, with zeros in front where needed. Exactly 100 is "Cem", with a
    // capital even in the lower-case table, while 101 starts with "cento"; "000" gives no words.
    struct Caso { const char* g; const char* palavras; } casos[] = {
        {"100", "Cem"}, {"101", "cento e um"}, {"215", "duzentos e quinze"}, {"070", "setenta"},
        {"999", "novecentos e noventa e nove"}, {"001", "um"}, {"010", "dez"}, {"019", "dezenove"},
        {"020", "vinte"}, {"055", "cinquenta e cinco"}, {"500", "quinhentos"}, {"000", ""},
    };
    for (auto c : casos) EXPECT_EQ(CentenaExtenso(t(c.g)), t(c.palavras)) << c.g;
    // The table chooses the spelling of fifty as well as the capitals: two of them write
    // "cincoenta", the others "cinquenta".
    EXPECT_EQ(CentenaExtenso(t("155"), TabelaExtenso::MinusculasCincoenta), t("cento e cincoenta e cinco"));
    EXPECT_EQ(CentenaExtenso(t("350"), TabelaExtenso::Capitalizadas), t("Trezentos e Cincoenta"));
    EXPECT_EQ(CentenaExtenso(t("353"), TabelaExtenso::Maiusculas), t("TREZENTOS E CINQUENTA E TRÊS"));
    EXPECT_EQ(CentenaExtenso(t("100"), TabelaExtenso::Maiusculas), t("CEM"));
}

TEST(Rotinas, ValorExtenso)
{
    // Text amounts are cut to two places, not rounded: "1,999" gives ninety-nine centavos, and
    // "-0,001" leaves nothing, not even "menos". Points only separate thousands. A round million
    // takes "de reais", also with centavos after it, but 1001000 does not. The tables join groups
    // differently: 1001 is "um mil e um" in lower case, while the upper-case one puts a comma
    // there.
    struct Caso { const char* v; TabelaExtenso tab; const char* palavras; } casos[] = {
        {"1234,56", TabelaExtenso::Minusculas, "um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {"1000", TabelaExtenso::Minusculas, "um mil reais"},
        {"1001", TabelaExtenso::Minusculas, "um mil e um reais"},
        {"2000000", TabelaExtenso::Minusculas, "dois milhões de reais"},
        {"1", TabelaExtenso::Minusculas, "um real"},
        {"0,5", TabelaExtenso::Minusculas, "cinquenta centavos"},
        {"0", TabelaExtenso::Minusculas, ""},
        {"100", TabelaExtenso::Minusculas, "Cem reais"},
        {"1,01", TabelaExtenso::Minusculas, "um real e um centavo"},
        {"1,999", TabelaExtenso::Minusculas, "um real e noventa e nove centavos"},
        {"1000000,01", TabelaExtenso::Minusculas, "um milhão de reais e um centavo"},
        {"1001000", TabelaExtenso::Minusculas, "um milhão e um mil reais"},
        {"2001001", TabelaExtenso::Minusculas, "dois milhões, um mil e um reais"},
        {"3000000000000", TabelaExtenso::Minusculas, "três trilhões de reais"},
        {"50,5", TabelaExtenso::MinusculasCincoenta, "cincoenta reais e cincoenta centavos"},
        {"1250,5", TabelaExtenso::Capitalizadas, "Um Mil, Duzentos e Cincoenta Reais e Cincoenta Centavos"},
        {"2000000", TabelaExtenso::Capitalizadas, "Dois Milhões de reais"},
        {"1001,01", TabelaExtenso::Maiusculas, "UM MIL, UM REAIS E UM CENTAVO"},
        {"2000", TabelaExtenso::Maiusculas, "DOIS MIL REAIS"},
        {"-5", TabelaExtenso::Minusculas, "menos cinco reais"},
        {"-0,5", TabelaExtenso::Maiusculas, "MENOS CINQUENTA CENTAVOS"},
        {"-0,001", TabelaExtenso::Minusculas, ""},
        {"1.234,56", TabelaExtenso::Minusculas, "um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {"10,", TabelaExtenso::Minusculas, "dez reais"},
    };
    for (auto c : casos) EXPECT_EQ(ValorExtenso(t(c.v), c.tab), t(c.palavras)) << c.v;
    EXPECT_EQ(ValorExtenso(10.5), t("dez reais e cinquenta centavos"));
    // The nearest binary number lies just below 1234.56, so cutting it directly would give
    // fifty-five centavos; the overload for reals has to recover the typed decimal first.
    EXPECT_EQ(ValorExtenso(1234.56), t("um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"));
}

TEST(Rotinas, BuscaXML)
{
    // With the tag repeated, the first value is taken. An end tag missing altogether is no error:
    // the rest of the text is returned, as the last case shows.
    EXPECT_EQ(BuscaXML(t("<cStat>"), t("<a><cStat>100</cStat><cStat>200</cStat></a>"), t("</cStat>")), t("100"));
    EXPECT_EQ(BuscaXML(t("<x>"), t("</x><x>1</x>"), t("</x>")), t(""));     // end tag first
    EXPECT_EQ(BuscaXML(t("<y>"), t("<x>1</x>"), t("</y>")), t(""));         // start tag missing
    EXPECT_EQ(BuscaXML(t("<x>"), t("<x>sem fim"), t("</x>")), t("sem fim"));
}

TEST(Rotinas, DigitosVerificadores)
{
    // For "123", modulo 10 weighs the digits from the right by 2, 1, 2: 6 + 2 + 2 = 10, so the
    // digit is 0. Modulo 11 uses 2, 3, 4: 6 + 6 + 4 = 16, remainder 5, and 11 - 5 = 6. In "5" the
    // product 10 counts as 1 + 0 for modulo 10, which gives 9.
    struct Caso { const char* digitos; const char* m10; const char* m11; } casos[] = {
        {"4", "2", "3"}, {"0", "0", "0"}, {"00000000001", "8", "9"}, {"123", "0", "6"}, {"5", "9", "1"},
        // A published NF-e access key (check digit 5) and the three fields of a
        // published boleto digitable line 00190.50095 40144.816069 06809.350314.
        {"5206043300991100250655012000000780026730161", "9", "5"},
        {"001905009", "5", "7"}, {"4014481606", "9", "6"}, {"0680935031", "4", "8"},
    };
    for (auto c : casos) {
        EXPECT_EQ(Modulo10(t(c.digitos)), t(c.m10)) << c.digitos;
        EXPECT_EQ(Modulo11(t(c.digitos)), t(c.m11)) << c.digitos;
    }
}

// A typed NF-e key: taken only when it is the 44 digits of a key of model
// 55 whose check digit matches; a paper invoice's number, an NFC-e's key
// (model 65) and an empty text are refused, each saying why.
TEST(Rotinas, ChaveNFeDigitada)
{
    // The two spaced keys show the difference between the routines: ChaveAcessoConfere takes the
    // text as it stands and refuses the spaces, while RecusaChaveNFeDigitada ignores them and
    // still checks the digit. Keys with a matching check digit can be refused too, for their
    // model, state or month.
    const struct {
        const char* texto;
        bool confere;      // ChaveAcessoConfere of the text itself
        const char* recusa;   // part of the message; empty: taken
    } casos[] = {
        {"52060433009911002506550120000007800267301615", true, ""},
        {"52060433009911002506550120000007800267301614", false, "dígito verificador"},
        {"5206 0433 0099 1100 2506 5501 2000 0007 8002 6730 1614", false, "dígito verificador"},
        {"5206 0433 0099 1100 2506 5501 2000 0007 8002 6730 1615", false, ""},
        // The same invoice as an NFC-e: model 65, its check digit right.
        {"52060433009911002506650120000007800267301618", true, "modelo 65"},
        // A key no authority issued: state 99, month 13 (their check digits right).
        {"99060433009911002506550120000007800267301611", true, "código de estado 99"},
        {"52061333009911002506550120000007800267301614", true, "mês 13"},
        {"12345", false, "44 dígitos"},
        {"", false, "Informe a chave"},
        {"   ", false, "Informe a chave"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ChaveAcessoConfere(t(c.texto)), c.confere) << c.texto;
        const QString recusa = RecusaChaveNFeDigitada(t(c.texto));
        // An empty expected text stands for an accepted key. Then the check below it passes by
        // itself, as every text contains the empty one, so this line is what proves acceptance.
        EXPECT_EQ(recusa.isEmpty(), !*c.recusa) << c.texto << ": " << recusa.toStdString();
        EXPECT_TRUE(recusa.contains(t(c.recusa))) << recusa.toStdString();
        // The refusal must quote what was typed, exactly and with its spaces, unless the text is
        // blank and there is nothing to quote.
        if (*c.recusa && QString::fromUtf8(c.texto).trimmed().size()) {
            EXPECT_TRUE(recusa.contains(t(c.texto))) << recusa.toStdString();
        }
    }
}

TEST(Rotinas, CodigoUF)
{
    EXPECT_EQ(CodigoUF(t("MT")), t("51"));
    // The lookup tells upper from lower case, so callers must pass capitals; an unknown or empty
    // state gives an empty code, not an error.
    EXPECT_EQ(CodigoUF(t("mt")), t(""));
    EXPECT_EQ(CodigoUF(t("SP")), t("35"));
    EXPECT_EQ(CodigoUF(t("DF")), t("53"));
    EXPECT_EQ(CodigoUF(t("XX")), t(""));
    EXPECT_EQ(CodigoUF(t("")), t(""));
}
