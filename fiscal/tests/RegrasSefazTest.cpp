// The checker of the authority's rules that the fiscal tests run over the
// documents they write: every hand-written expected document keeps the
// rules, and each rule points at a document that breaks it (an expected
// document with one change, the change a fault of the writer would make).
#include "RegrasSefaz.h"
#include "platform/testsupport/DadosTeste.h"

#include <QDir>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Runs the checker over documents read from the test data folder and compares the lines it
// returns. Whole folders must first give an empty list. Single documents then go through Verificar
// with one text replaced, and a line must start with the rule that text breaks, so the unchanged
// documents are the baseline that gives a reported line its meaning. The receipt date and the
// unloading states come in through Contexto, and the check-digit functions are called directly
// with right and wrong numbers.
QByteArray ler(const QString& relativo) { return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/") + relativo); }

TEST(RegrasSefaz, DocumentosEsperadosCumpremAsRegras)
{
    for (const char* pasta : {"cte", "mdfe"}) {
        SCOPED_TRACE(pasta);
        const QString p = QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(pasta);
        // An empty or misplaced folder would also give an empty list of broken rules, so the count
        // proves that there was something to check. entryList looks at this folder alone, without
        // its subfolders.
        EXPECT_GE(QDir(p).entryList({QStringLiteral("*.xml")}).size(), 3);
        EXPECT_EQ(regrassefaz::VerificarPasta(p), QStringList());
    }
}

TEST(RegrasSefaz, CadaRegraApontaODocumentoQueAQuebra)
{
    // Opens with the closing tag it replaces, so the group lands right after it and the XML stays
    // well formed. The amounts agree among themselves, 17 % of 120.00 being 20.40: it is the
    // presence of the group that has to be reported.
    const QByteArray grupoAntigo =
        "</ICMS>\r\n<ICMSUFFim>\r\n<vBCUFFim>120.00</vBCUFFim>\r\n<pFCPUFFim>17.00</pFCPUFFim>\r\n<pICMSUFFim>17.00</pICMSUFFim>\r\n"
        "<pICMSInter>17.00</pICMSInter>\r\n<vFCPUFFim>20.40</vFCPUFFim>\r\n<vICMSUFFim>20.40</vICMSUFFim>\r\n"
        "<vICMSUFIni>0.00</vICMSUFIni>\r\n</ICMSUFFim>\r\n";
    // Removed whole by the G036 case. It must equal the document byte for byte, CRLF line ends
    // included, or the search finds nothing.
    const QByteArray infDoc =
        "<infDoc>\r\n<infNFe>\r\n<chave>35230611111111000111550010000000011000000019</chave>\r\n</infNFe>\r\n<infNFe>\r\n"
        "<chave>35230699999999000199550010000000121000000128</chave>\r\n</infNFe>\r\n</infDoc>\r\n";
    struct Caso {
        const char* arquivo;
        QByteArray de, para;
        const char* regra;   // the start of the line the checker writes
    };
    // A row changes one side of a relation and leaves the other, so the rule sees a disagreement.
    // Moving the issue from 2024-01-01 to 2023-12-31 leaves the key on 2401, and 6.51 for 6.50 is
    // a single centavo off, so the arithmetic rule can admit no tolerance that wide.
    const Caso casos[] = {
        {"cte/normal-duas-nfe.xml", "<indIEToma>1</indIEToma>", "<indIEToma>9</indIEToma>", "G022/G023"},
        {"cte/sem-opcionais.xml", "<indIEToma>2</indIEToma>", "<indIEToma>1</indIEToma>", "G022/G023"},
        {"cte/normal-duas-nfe.xml", "<toma>0</toma>", "<toma>2</toma>", "G020"},
        {"cte/normal-duas-nfe.xml", "<tpCTe>0</tpCTe>", "<tpCTe>1</tpCTe>", "G017"},
        {"cte/complemento.xml", "<tpCTe>1</tpCTe>", "<tpCTe>0</tpCTe>", "G016"},
        {"cte/normal-duas-nfe.xml", infDoc, "", "G036"},
        {"cte/normal-duas-nfe.xml", "<CFOP>5353</CFOP>", "<CFOP>6353</CFOP>", "G050"},
        {"cte/interestadual-partilha.xml", "<CFOP>6353</CFOP>", "<CFOP>5353</CFOP>", "G050"},
        {"cte/normal-duas-nfe.xml", "000000019</chave>", "000000018</chave>", "G040"},
        // The share as it used to be written: on an intrastate provision, 17 % over the freight alone.
        {"cte/normal-duas-nfe.xml", "</ICMS>\r\n", grupoAntigo, "EC 87/2015: ICMSUFFim presente"},
        {"cte/interestadual-partilha.xml", "<vBCUFFim>130.00</vBCUFFim>", "<vBCUFFim>120.00</vBCUFFim>", "EC 87/2015: vBCUFFim"},
        {"cte/interestadual-partilha.xml", "<pICMSInter>12.00</pICMSInter>", "<pICMSInter>17.00</pICMSInter>",
         "EC 87/2015: pICMSInter"},
        {"cte/interestadual-partilha.xml", "<vICMSUFFim>6.50</vICMSUFFim>", "<vICMSUFFim>6.51</vICMSUFFim>",
         "EC 87/2015: vICMSUFFim"},
        {"cte/interestadual-partilha.xml", "<indIEToma>9</indIEToma>", "<indIEToma>2</indIEToma>", "EC 87/2015: ICMSUFFim presente"},
        {"cte/interestadual-partilha.xml", "<tpAmb>1</tpAmb>", "<tpAmb>2</tpAmb>", "ambiente: tpAmb 2 e QR-code 1"},
        {"cte/normal-duas-nfe.xml", "<UFIni>SP</UFIni>", "<UFIni>T</UFIni>", "município: cMunIni"},
        {"cte/normal-duas-nfe.xml", "<CNPJ>98765432000198</CNPJ>", "<CNPJ>98765432000110</CNPJ>", "CNPJ: remetente"},
        {"cte/normal-duas-nfe.xml", "<IE>111222330446</IE>", "<IE>111222333444</IE>", "IE: remetente"},
        {"cte/redespacho-toma4.xml", "<IE>1234567850</IE>", "<IE>1234567851</IE>", "IE: tomador"},
        {"cte/normal-duas-nfe.xml", "<dhEmi>2023-06-15", "<dhEmi>2023-07-15", "chave: AAMM 2306"},
        {"mdfe/dois-documentos-percurso.xml", "<UFFim>RJ</UFFim>", "<UFFim>SP</UFFim>", "612"},
        {"mdfe/um-documento.xml", "<CPF>12345678909</CPF>", "<CPF>12345678900</CPF>", "CPF: condutor"},
        {"mdfe/um-documento.xml", "<dhEmi>2024-01-01", "<dhEmi>2023-12-31", "chave: AAMM 2401"},
        {"cte/cce_sequencia3.xml", "<campoAlterado>natOp</campoAlterado>", "<campoAlterado>dhEmi</campoAlterado>",
         "Art. 58-B"},
        {"cte/cce_sequencia3.xml", "<campoAlterado>natOp</campoAlterado>", "<campoAlterado>toma</campoAlterado>",
         "Art. 58-B"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.arquivo) + " " + c.para.toStdString());
        const QByteArray original = ler(QLatin1String(c.arquivo));
        // A text that is not in the document would make replace do nothing and leave the case
        // testing the unchanged file. The assertion ends the whole test, context checks below
        // included.
        ASSERT_TRUE(original.contains(c.de));
        // The replacement is made on a copy and reaches every occurrence of the text, not just the
        // first.
        const QStringList r = regrassefaz::Verificar(QByteArray(original).replace(c.de, c.para));
        // One change may break several rules, so one line with the expected start is enough and
        // the others are let through. The start is read as UTF-8 because of names such as
        // "município".
        EXPECT_TRUE(std::any_of(r.begin(), r.end(), [&](const QString& l) { return l.startsWith(QString::fromUtf8(c.regra)); }))
            << r.join(u'\n').toStdString();
    }

    // What the document alone does not say: when it is received, and where
    // the manifest's documents unload.
    const QTimeZone brasilia(-3 * 3600);
    const QByteArray normal = ler(QStringLiteral("cte/normal-duas-nfe.xml"));
    // The limit falls exactly seven days after the 15 June of the issue: 10:20:30 on the 22nd
    // still passes and 10:20:31 does not. The last row shows the other end, a receipt at 10:00 on
    // the day of issue being refused where 10:21 is accepted.
    const struct {
        QDateTime recebimento;
        bool aceito;
    } datas[] = {{QDateTime(QDate(2023, 6, 15), QTime(10, 21), brasilia), true},
                 {QDateTime(QDate(2023, 6, 22), QTime(10, 20, 30), brasilia), true},
                 {QDateTime(QDate(2023, 6, 22), QTime(10, 20, 31), brasilia), false},
                 {QDateTime(QDate(2023, 6, 15), QTime(10, 0), brasilia), false}};
    // The empty second member leaves the unloading states unchecked, so the date alone decides
    // whether the list is empty.
    for (const auto& d : datas)
        EXPECT_EQ(regrassefaz::VerificarCTe(normal, {d.recebimento, {}}).isEmpty(), d.aceito) << d.recebimento.toString().toStdString();
    const QByteArray manifesto = ler(QStringLiteral("mdfe/dois-documentos-percurso.xml"));
    // The empty first member is an invalid date, which turns the date rule off. Two documents for
    // the same state count as one unloading state.
    EXPECT_EQ(regrassefaz::VerificarMDFe(manifesto, {{}, {"RJ", "RJ"}}), QStringList());
    EXPECT_EQ(regrassefaz::VerificarMDFe(manifesto, {{}, {"RJ", "SP"}}),
              QStringList{"612: documento que descarrega em SP num MDF-e para RJ"});
}

TEST(RegrasSefaz, DigitosDeCNPJCPFEInscricao)
{
    EXPECT_TRUE(regrassefaz::CNPJValido(QStringLiteral("11222333000181")));
    EXPECT_FALSE(regrassefaz::CNPJValido(QStringLiteral("11222333000180")));
    // Thirteen digits: a number of the wrong length is refused.
    EXPECT_FALSE(regrassefaz::CNPJValido(QStringLiteral("1122233300018")));
    EXPECT_TRUE(regrassefaz::CPFValido(QStringLiteral("12345678909")));
    EXPECT_FALSE(regrassefaz::CPFValido(QStringLiteral("12345678900")));
    // The optional is compared as a whole, so nullopt for MG must differ from false: a state
    // without a known rule is not a wrong number.
    const struct {
        const char* uf;
        const char* ie;
        std::optional<bool> valida;
    } ies[] = {{"SP", "123456785119", true}, {"SP", "123456789110", false}, {"RJ", "12345674", true},
               {"RJ", "12345675", false},    {"PR", "1234567850", true},    {"PR", "1234567851", false},
               {"RS", "0960012346", true},   {"RS", "0960012345", false},   {"MG", "0623079040081", std::nullopt}};
    for (const auto& k : ies) EXPECT_EQ(regrassefaz::IEValida(QLatin1String(k.uf), QLatin1String(k.ie)), k.valida) << k.ie;
}

}
