// Check digits of the bank rules: the remainder classes of each routine, and
// digits that banks printed in real remittance and return files.
#include "bankcollection/DigitosBancarios.h"
#include "core/Rotinas.h"
#include "platform/testsupport/DadosTeste.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using Rotina = QString (*)(const QString&);

struct CasoRotina {
    const char* nome;
    Rotina rotina;
    // Results for "123456789", "31" (r 0), "6" (r 1), "19" (r 10) and "".
    const char* resultados[5];
};

const CasoRotina casosRotinas[] = {
    {"Modulo11", Modulo11, {"7", "0", "0", "1", "0"}},
    {"Modulo11CodigoBarras", Modulo11CodigoBarras, {"7", "1", "1", "1", "1"}},
    {"Modulo11Itau", Modulo11Itau, {"7", "1", "1", "1", "1"}},
    {"Modulo11BB", Modulo11BB, {"7", "1", "1", "1", "1"}},
    {"Modulo11Unibanco", Modulo11Unibanco, {"7", "1", "1", "1", "1"}},
    {"Modulo11Santander", Modulo11Santander, {"7", "0", "0", "1", "0"}},
    {"Modulo11UnibancoNossoNumero", Modulo11UnibancoNossoNumero, {"7", "0", "0", "1", "0"}},
    {"Modulo11HSBC", Modulo11HSBC, {"2", "0", "0", "1", "0"}},
    {"Modulo11Nordeste", Modulo11Nordeste, {"9", "0", "0", "1", "0"}},
    {"Modulo11Bradesco", Modulo11Bradesco, {"2", "0", "P", "1", "0"}},
    {"Modulo11Safra", Modulo11Safra, {"1234567890", "311", "60", "191", "1"}},
    {"Modulo10", Modulo10, {"7", "5", "7", "0", "0"}},
};

}

TEST(DigitosBancarios, ClassesDeResto)
{
    const QString entradas[5] = {u"123456789"_qs, u"31"_qs, u"6"_qs, u"19"_qs, QString()};
    for (const auto& c : casosRotinas) {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(c.rotina(entradas[i]), QString::fromLatin1(c.resultados[i]))
                << c.nome << "(\"" << entradas[i].toStdString() << "\")";
    }
}

TEST(DigitosBancarios, PesosDoNordesteEDoHSBCNaoPassamDoLimite)
{
    // Eight and seven digits: the weight comes back to 2 exactly at the cycle's end.
    EXPECT_EQ(SomaPonderadaModulo11(u"11111111"_qs, 8), 2 + 3 + 4 + 5 + 6 + 7 + 8 + 2);
    EXPECT_EQ(SomaPonderadaModulo11(u"1111111"_qs, 7), 2 + 3 + 4 + 5 + 6 + 7 + 2);
    // Safra's weights keep growing past 9.
    EXPECT_EQ(SomaPonderadaModulo11(u"1111111111"_qs, 0), 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11);
    for (int n = 0; n < 2000; ++n)
        EXPECT_EQ(Modulo11Nordeste(QString::number(n)).size(), 1);
}

struct CasoArquivo {
    const char* origem;
    const char* entrada;
    const char* digito;
};

TEST(DigitosBancarios, BradescoDosArquivos)
{
    // Carteira (2) + nosso número (11) -> the digit beside it in the file.
    const CasoArquivo casos[] = {
        {"ACBr RemessaBradesco400Valido", "1500000000001", "5"},
        {"ACBr RemessaBradesco400Valido", "1500000000002", "3"},
        {"brcobranca remessa-bradesco-cnab400", "0100000000123", "P"},
        {"brcobranca CNAB400BRADESCO.RET", "0951350000004", "P"},
        {"brcobranca CNAB400BRADESCO.RET", "0951350000007", "4"},
        {"brcobranca CNAB400BRADESCO.RET", "0951350000009", "0"},
        {"brcobranca CNAB400BRADESCO.RET", "0951350000011", "2"},
        {"brcobranca CNAB400BRADESCO.RET", "0950980000002", "8"},
        // The file's first row (nosso número 00000000030, digit "3") disagrees
        // with the bank's rule, which gives "5": a test row of the peer.
    };
    for (const auto& c : casos)
        EXPECT_EQ(Modulo11Bradesco(QString::fromLatin1(c.entrada)), QString::fromLatin1(c.digito)) << c.origem;
}

TEST(DigitosBancarios, SantanderNordesteSicoobDosArquivos)
{
    const struct { Rotina rotina; CasoArquivo caso; } casos[] = {
        {Modulo11Santander, {"ACBr RemessaSantander400Valido", "0000001", "9"}},
        {Modulo11Santander, {"ACBr RemessaSantander400Valido", "0000002", "7"}},
        {Modulo11Santander, {"ACBr RemessaSantander400Valido", "0000003", "5"}},
        {Modulo11Santander, {"ACBr RemessaSantander240Valido", "000000000001", "9"}},
        {Modulo11Santander, {"ACBr RemessaSantander240Valido", "000000000003", "5"}},
        {Modulo11Santander, {"brcobranca remessa-santander-cnab240", "000001234567", "9"}},
        {Modulo11Nordeste, {"brcobranca remessa-banco-nordeste-cnab400", "0000123", "6"}},
        {Modulo11Nordeste, {"brcobranca CNAB400BANCONORDESTE.RET", "0000011", "6"}},
        // Cooperative (4) + beneficiary code (10) + nosso número (7).
        {Modulo11Sicoob, {"brcobranca CNAB240SICOOB.RET", "303900000048980000008", "3"}},
        {Modulo11Sicoob, {"brcobranca CNAB240SICOOB.RET", "303900000048980000011", "6"}},
        {Modulo11Sicoob, {"brcobranca CNAB240SICOOB.RET", "303900000048980000012", "3"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.rotina(QString::fromLatin1(c.caso.entrada)), QString::fromLatin1(c.caso.digito))
            << c.caso.origem << " " << c.caso.entrada;
}

TEST(DigitosBancarios, SicoobRecusaADigitoDaRegraAntiga)
{
    // The old rule (Modulo11 over the same digits) gives another digit for a
    // title the bank numbered: the reason the weights 3, 1, 9, 7 are used.
    EXPECT_NE(Modulo11UnibancoNossoNumero(u"303900000048980000008"_qs), u"3"_qs);
}

TEST(DigitosBancarios, ItauRetornoTodasAsLinhas)
{
    // Every title of a real Itaú return: DAC = Modulo10 over agência (4),
    // conta (5), carteira (3) and nosso número (8), from the header and row.
    const QByteArray arquivo = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/CNAB400ITAU.RET"));
    ASSERT_FALSE(arquivo.isEmpty());
    const QList<QByteArray> linhas = arquivo.split('\n');
    ASSERT_GT(linhas.size(), 2);
    const QString header = QString::fromLatin1(linhas[0]);
    const QString agencia = header.mid(26, 4), conta = header.mid(32, 5);
    int titulos = 0;
    for (const QByteArray& l : linhas) {
        const QString r = QString::fromLatin1(l);
        if (!r.startsWith(u'1')) continue;
        const QString carteira = r.mid(82, 3), nn = r.mid(85, 8), dac = r.mid(93, 1);
        EXPECT_EQ(Modulo10(agencia + conta + carteira + nn), dac) << r.left(100).toStdString();
        ++titulos;
    }
    EXPECT_EQ(titulos, 52);
}

TEST(DigitosBancarios, RotinasNumericasDosDocumentosBancarios)
{
    // The field routines of core give the bank documents' results.
    EXPECT_EQ(ValorCentavos(5, Currency::parse(u"0,125"_qs).value()), u"00012"_qs);
    EXPECT_EQ(ValorCentavos(5, Currency::parse(u"0,375"_qs).value()), u"00038"_qs);
    EXPECT_EQ(ValorCentavos(13, Currency()), u"0000000000000"_qs);
    EXPECT_EQ(ValorCentavos(13, Currency::parse(u"21474836,48"_qs).value()), u"0002147483648"_qs);
    EXPECT_EQ(ZerosEsquerda(3, 12345), u"12345"_qs);
    EXPECT_EQ(ZerosEsquerdaTexto(20, u"12345678901234567890"_qs), u"12345678901234567890"_qs);
    EXPECT_EQ(ZerosEsquerdaTexto(22, u"12345678901234567890"_qs), u"0012345678901234567890"_qs);
    EXPECT_EQ(trataInteiro(5, 7, SinalInteiro::SemSinal32), u"0000005"_qs);
    EXPECT_EQ(trataInteiro(123, 2, SinalInteiro::SemSinal32), u"123"_qs);
    EXPECT_EQ(SomenteNumeros(u"12.345-6/7"_qs), u"1234567"_qs);
    EXPECT_EQ(RetiraTraco(u"123-4"_qs), u"1234"_qs);
    EXPECT_EQ(criaCaracteresSequenciais(u'0', 0), QString());
}
