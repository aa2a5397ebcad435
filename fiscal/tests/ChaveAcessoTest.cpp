// The access key of a freight document: layout, series and number rules,
// the numeric code, the check digit, widths refused, and the stored key.
#include "fiscal/ChaveAcesso.h"
#include "fiscal/ErroFiscal.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/QStringTeste.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace fiscal;

namespace {

struct CasoChave {
    const char* nome;
    const char* uf;
    const char* cgc;
    const char* serieNF;
    bool contingencia;
    const char* documento;
    const char* esperado;   // the key, or a piece of the refusal's message
    bool recusa = false;
};

// ChaveCTe is left empty so that the key is built from the rows and not taken from storage. The
// fixed date, 15 June 2023, puts 2306 after the state code and 1506 at the start of the numeric
// code.
DocumentoFiscal documentoDaChave(const CasoChave& c)
{
    DocumentoFiscal d;
    d.vendas.Definir(QStringLiteral("ChaveCTe"), QString());
    d.vendas.Definir(QStringLiteral("Emissao"), QDateTime(QDate(2023, 6, 15), QTime(0, 0)));
    d.vendas.Definir(QStringLiteral("ContigenciaNFe"), c.contingencia ? QStringLiteral("T") : QStringLiteral("F"));
    d.vendas.Definir(QStringLiteral("Documento"), QString::fromUtf8(c.documento));
    d.empresa.Definir(QStringLiteral("UF"), QString::fromUtf8(c.uf));
    d.empresa.Definir(QStringLiteral("CGC"), QString::fromUtf8(c.cgc));
    d.empresa.Definir(QStringLiteral("SerieNF"), QString::fromUtf8(c.serieNF));
    return d;
}

}

TEST(ChaveAcesso, TabelaDeCasos)
{
    // The first key splits as 35 (SP), 2306, the 14-digit CNPJ, 57 (model), 001 (series),
    // 000001234 (number), 1, 15062341 (numeric code) and the check digit 0. That digit weighs the
    // other 43 from the right by 2 to 9 in turn and is 11 minus the sum modulo 11, or 0 for
    // remainders 0 and 1: number 10 sums to 572, remainder 0; number 7 to 606, remainder 1; series
    // 999 to 769, remainder 10, digit 1.
    const CasoChave casos[] = {
        {"normal", "SP", "12.345.678/0001-95", "1", false, "001234", "35230612345678000195570010000012341150623410"},
        {"CNPJ sem pontuação dá a mesma chave", "SP", "12345678000195", "1", false, "001234",
         "35230612345678000195570010000012341150623410"},
        {"contingência: série 999, tipo 1", "SP", "12.345.678/0001-95", "1", true, "001234",
         "35230612345678000195579990000012341150623411"},
        {"série vazia", "SP", "12.345.678/0001-95", "", false, "001234", "35230612345678000195570000000012341150623414"},
        {"série que não é número", "SP", "12.345.678/0001-95", "A1", false, "001234",
         "35230612345678000195570000000012341150623414"},
        {"CNPJ curto preenchido à esquerda", "SP", "1234567000", "1", false, "1234",
         "35230600001234567000570010000012341150623411"},
        {"número vazio", "SP", "12.345.678/0001-95", "1", false, "", "35230612345678000195570010000000001150600042"},
        {"resto 0 dá dígito 0", "SP", "12.345.678/0001-95", "1", false, "10", "35230612345678000195570010000000101150601010"},
        {"resto 1 dá dígito 0", "SP", "12.345.678/0001-95", "1", false, "7", "35230612345678000195570010000000071150600710"},
        {"CNPJ com mais de 14 dígitos", "SP", "123.456.789/0001-951", "1", false, "1", "CNPJ da empresa", true},
        {"número com mais de 9 dígitos", "SP", "12345678000195", "1", false, "1234567890", "número do documento", true},
        {"estado desconhecido", "XX", "12345678000195", "1", false, "1", "\"XX\"", true},
    };
    for (const CasoChave& c : casos) {
        SCOPED_TRACE(c.nome);
        const DocumentoFiscal d = documentoDaChave(c);
        // A refused row must throw, so reaching ADD_FAILURE means that the key was accepted. Only
        // a fragment of the message is compared; the wording around it may change.
        if (c.recusa) {
            try {
                ChaveCTe(d);
                ADD_FAILURE() << "aceitou";
            } catch (const ErroFiscal& e) {
                EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.esperado))) << e.mensagem().toStdString();
            }
            continue;
        }
        const ChaveAcesso k = ChaveCTe(d);
        EXPECT_EQ(k.chave, QString::fromLatin1(c.esperado));
        EXPECT_EQ(k.semDigito(), k.chave.left(43));
        // 35 digits come before the numeric code: 2 + 4 + 14 + 2 + 3 + 9 + 1.
        EXPECT_EQ(k.codigoNumerico, k.chave.mid(35, 8));
        EXPECT_TRUE(ChaveValida(k.chave));
    }
}

TEST(ChaveAcesso, SerieAcimaDeTresDigitosEDataVaziaRecusadas)
{
    // Series 1000 is the only bad value at first; it is then mended and the date emptied, so each
    // throw has a single cause. The last call proves that the rest of the data was good.
    DadosChave d{QStringLiteral("SP"), QDate(2023, 6, 15), QStringLiteral("12345678000195"), ModeloMDFe, 1000, 1};
    EXPECT_THROW(MontarChave(d), ErroFiscal);
    d.serie = 1;
    d.emissao = QDate();
    EXPECT_THROW(MontarChave(d), ErroFiscal);
    d.emissao = QDate(2023, 6, 15);
    EXPECT_EQ(MontarChave(d).chave.mid(20, 2), QStringLiteral("58"));
}

TEST(ChaveAcesso, CodigoNumericoDeDataENumero)
{
    // 15 and 06 are day and month, 234 the last three digits of the number, and the final 1 a
    // modulo 11 digit over those seven: 4*2 + 3*3 + 2*4 + 6*5 + 0*6 + 5*7 + 1*8 = 98, remainder
    // 10, 11 - 10 = 1.
    EXPECT_EQ(CodigoNumerico(QDate(2023, 6, 15), 1234), QStringLiteral("15062341"));
    // An empty number gives "000" in the three positions taken from it.
    EXPECT_EQ(CodigoNumerico(QDate(2023, 6, 15), 0).left(7), QStringLiteral("1506000"));
}

// A stored key wins over the rows: a later change of the company's series
// or number must not change the key that events and printouts use.
TEST(ChaveAcesso, ChaveGravadaPrevalece)
{
    // Series 2 and number 999 disagree with the stored key, which holds 001 and 1234, so the check
    // on numero shows that the fields come from the stored key too.
    CasoChave c{"", "SP", "12345678000195", "2", false, "999", ""};
    DocumentoFiscal d = documentoDaChave(c);
    d.vendas.Definir(QStringLiteral("ChaveCTe"), QStringLiteral("35230612345678000195570010000012341150623410"));
    EXPECT_EQ(ChaveCTe(d).chave, QStringLiteral("35230612345678000195570010000012341150623410"));
    EXPECT_EQ(ChaveCTe(d).numero, 1234);
    // The same key with check digit 9 where 0 belongs: a damaged stored key is refused, not
    // replaced by one built from the rows.
    d.vendas.Definir(QStringLiteral("ChaveCTe"), QStringLiteral("35230612345678000195570010000012341150623419"));
    EXPECT_THROW(ChaveCTe(d), ErroFiscal);
}

// Every access key in the real documents kept as test data has a valid check digit.
TEST(ChaveAcesso, ChavesDosDocumentosReaisVerificam)
{
    const char* arquivos[] = {"24210231626841000132570010000007811746401259.xml",
                              "41200679549135000160570260000000141828508111-procCancCTe.xml", "cte_hom_com_prot.xml",
                              "cte_hom_sem_prot.xml", "proccce.xml"};
    // Takes 44 digits after the CTe prefix of an Id attribute or at the start of a chCTe element,
    // so one file can yield several keys.
    static const QRegularExpression chaves(QStringLiteral("(?:Id=\"CTe|<chCTe>)\\s*([0-9]{44})"));
    int lidas = 0;
    for (const char* a : arquivos) {
        const QString texto = QString::fromUtf8(dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(a)));
        ASSERT_FALSE(texto.isEmpty()) << a;
        auto it = chaves.globalMatch(texto);
        bool achou = false;
        while (it.hasNext()) {
            const QString k = it.next().captured(1);
            EXPECT_TRUE(ChaveValida(k)) << a << ": " << k.toStdString();
            achou = true;
            ++lidas;
        }
        // Catches a file in which the pattern finds nothing, which would otherwise pass without a
        // single key being checked.
        EXPECT_TRUE(achou) << a;
    }
    EXPECT_GE(lidas, 5);
}
