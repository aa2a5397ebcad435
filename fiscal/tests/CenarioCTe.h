/*
 * Holds a complete set of rows for one freight document as plain values, writes them to a test
 * database, and checks fiscal XML with the external xmllint program. A test builds a Cenario,
 * replaces the values it cares about and passes it to GravarCenario, which inserts the rows. The
 * rows refer to each other by short keys such as 00001, so a changed key has to be changed
 * wherever it is used. For the schema checks, comAssinatura first adds the signature block to an
 * unsigned document, and validar then returns an empty text or the reason for the failure.
 */
#pragma once
// One freight document with its company, parties and carried NF-e, as a
// clerk would have typed them, shared by the CT-e tests; and the checks of
// a fiscal XML against the schemas kept with the tests.
#include "platform/db/Database.h"
#include "platform/testsupport/BancoTeste.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace cteteste {

using bancoteste::Valores;

// Midnight in the machine's local time, for date columns where the hour plays no part.
inline QDateTime dia(int a, int m, int d) { return QDateTime(QDate(a, m, d), QTime(0, 0)); }

// The rows of one document and its registers, as a clerk would have typed them.
struct Cenario {
    QString tipoCTe = QStringLiteral("1");
    Valores empresa{{"RazaoSocial", "TRANSPORTES ÁGUIA & FILHOS LTDA"}, {"Fantasia", "ÁGUIA"},
                    {"Endereco", "RUA DA CONCEIÇÃO, 100"}, {"Bairro", "CENTRO"}, {"UF", "SP"},
                    {"IBGECidade", "3550308"}, {"Cidade", "SÃO PAULO"}, {"CEP", "01234-567"},
                    {"CGC", "12.345.678/0001-95"}, {"Inscricao", "123.456.785.119"}, {"RNTCR", "12345678"},
                    {"Fone", "(11)3333-4444"}, {"Simples", "F"}, {"SerieNF", "1"}};
    // The Cliente key is what ties a party to the document: vendas names 00002 as Remetente, 00001
    // as Cliente and 00003 as Cosignatario. Changing a key here without changing it there leaves
    // the document without that party.
    Valores remetente{{"Cliente", "00002"}, {"Nome", "INDÚSTRIA <ALFA> & CIA"}, {"Fantasia", "ALFA"},
                      {"CGC", "98.765.432/0001-98"}, {"Inscricao", "111.222.330.446"}, {"Fone", "(11) 4444-5555"},
                      {"Endereco", "AV. PAULISTA, 1000"}, {"Bairro", "BELA VISTA"}, {"Cidade", "SÃO PAULO"},
                      {"IBGECidade", "3550308"}, {"UF", "SP"}, {"CEP", "01310-100"}};
    Valores destinatario{{"Cliente", "00001"}, {"Nome", "COMÉRCIO ÇAPUCAÍ LTDA"}, {"CGC", "11.222.333/0001-81"},
                         {"Inscricao", "244.555.668.770"}, {"Fone", "(19) 3232-1010"}, {"Endereco", "RUA DAS FLORES, 50"},
                         {"Bairro", "JARDIM"}, {"Cidade", "CAMPINAS"}, {"IBGECidade", "3509502"}, {"UF", "SP"},
                         {"CEP", "13010-000"}};
    Valores consignatario{{"Cliente", "00003"}, {"Nome", "DISTRIBUIDORA ÔMEGA S/A"}, {"Fantasia", "ÔMEGA"},
                          {"CGC", "33.444.555/0001-81"}, {"Inscricao", "12.345.67-4"}, {"Fone", "(21) 2222-3333"},
                          {"Endereco", "RUA DO OUVIDOR, 10"}, {"Bairro", "CENTRO"}, {"Cidade", "RIO DE JANEIRO"},
                          {"IBGECidade", "3304557"}, {"UF", "RJ"}, {"CEP", "20040-030"}};
    // A party abroad, with state EX and city code 9999999. Neither this one nor the redespacho
    // below is named by the default document, so a test has to put key 00004 or 00005 into vendas
    // to bring them in.
    Valores exterior{{"Cliente", "00004"}, {"Nome", "EXPORTADORA PAMPA SA"}, {"Fantasia", "PAMPA"},
                     {"CGC", "07.526.557/0001-00"}, {"Inscricao", "ISENTO"}, {"Fone", "54 11 4444-5555"},
                     {"Endereco", "AV. CORRIENTES, 500"}, {"Bairro", "CENTRO"}, {"Cidade", "BUENOS AIRES"},
                     {"IBGECidade", "9999999"}, {"UF", "EX"}, {"CEP", "C1043"}};
    Valores redespacho{{"Cliente", "00005"}, {"Nome", "TRANSPORTADORA REDESPACHO LTDA"}, {"Fantasia", "REDESPACHO"},
                       {"CGC", "44.555.666/0001-81"}, {"Inscricao", "12345678-50"}, {"Fone", "(41) 3030-4040"},
                       {"Endereco", "RUA XV DE NOVEMBRO, 700"}, {"Bairro", "CENTRO"}, {"Cidade", "CURITIBA"},
                       {"IBGECidade", "4106902"}, {"UF", "PR"}, {"CEP", "80020-310"}};
    // CFOP holds the key of a register row and not the code itself: 01 leads to 5.353 in the rows
    // GravarCenario writes.
    Valores vendas{{"Chave", "00001"}, {"Documento", "001234"}, {"Emissao", dia(2023, 6, 15)}, {"Cliente", "00001"},
                   {"Remetente", "00002"}, {"Cosignatario", "00003"}, {"FretePorConta", "Remetente"}, {"CFOP", "01"},
                   {"ContigenciaNFe", "F"}, {"UF", "T"}, {"ICMS", 12.0}, {"FretePeso", 100.0}, {"FreteValor", 0.0},
                   {"SecCat", 5.0}, {"Despacho", 5.0}, {"Pedagio", 10.0}, {"Ademe", 0.0}, {"Awb", 0.0}, {"Outros", 0.0},
                   {"AdValorem", 0.5}, {"ValorNF", 2000.0}, {"ER", "T"}};
    // Goes with cCadastro into the Saída2 stock row, the one that describes the service.
    QString produto = QStringLiteral("FRETE");
    double cCadastro = 0;
    // Each key becomes one NFVenda row of the document, so an empty list gives a document that
    // carries no NF-e.
    QStringList nfe{QStringLiteral("35230611111111000111550010000000011000000019"),
                    QStringLiteral("35230699999999000199550010000000121000000128")};
};

// The stock and NF-e rows are written with the fixed key 00001. A test that changes Chave in
// vendas would leave them tied to a document that does not exist.
inline void GravarCenario(db::Database& d, const Cenario& c)
{
    bancoteste::Inserir(d, QStringLiteral("Cad_Empresa"), c.empresa);
    for (const Valores& cli : {c.remetente, c.destinatario, c.consignatario, c.exterior, c.redespacho})
        bancoteste::Inserir(d, QStringLiteral("Cad_Clientes"), cli);
    // The first digit of a CFOP tells where the service goes: 5 within the state, 6 to another
    // state and 7 abroad. With the three rows stored, a test can switch by putting 01, 02 or 03
    // into vendas.
    bancoteste::Inserir(d, QStringLiteral("CFOP"),
                        {{"Chave", "01"}, {"CFOP", "5.353"}, {"Natureza", "PRESTAÇÃO DE SERVIÇO DE TRANSPORTE"}});
    bancoteste::Inserir(d, QStringLiteral("CFOP"),
                        {{"Chave", "02"}, {"CFOP", "6.353"}, {"Natureza", "PRESTAÇÃO DE SERVIÇO DE TRANSPORTE"}});
    bancoteste::Inserir(d, QStringLiteral("CFOP"),
                        {{"Chave", "03"}, {"CFOP", "7.358"}, {"Natureza", "PRESTAÇÃO DE SERVIÇO DE TRANSPORTE"}});
    // The states' internal rates of the ICMS register.
    for (const auto& [uf, interna] : {std::pair{"SP", 18.0}, std::pair{"RJ", 20.0}, std::pair{"RS", 17.0}})
        bancoteste::Inserir(d, QStringLiteral("Cad_ICMS"), {{"UF", uf}, {"Aliquota1", 12.0}, {"AliquotaInterna1", interna}});
    bancoteste::Inserir(d, QStringLiteral("MunicipiosIBGE"),
                        {{"Cidade", "PORTO ALEGRE"}, {"IBGECidade", "4314902"}, {"UF", "RS"}, {"CodUF", "43"}});
    bancoteste::Inserir(d, QStringLiteral("MunicipiosIBGE"),
                        {{"Cidade", "SANTOS"}, {"IBGECidade", "3548500"}, {"UF", "SP"}, {"CodUF", "35"}});
    bancoteste::Inserir(d, QStringLiteral("Vendas"), c.vendas);
    // A cancelled-type row first in key order must not be taken for the service row.
    bancoteste::Inserir(d, QStringLiteral("Estoque"),
                        {{"Chave1", "00001"}, {"Tipo", "Saída3"}, {"Produto", "OUTRO"}});
    // Shares Chave1 with the row above and differs in Tipo, so a query has to filter on Tipo to
    // reach the right product.
    bancoteste::Inserir(d, QStringLiteral("Estoque"),
                        {{"Chave1", "00001"}, {"Tipo", "Saída2"}, {"Produto", c.produto}, {"CCadastro", c.cCadastro}});
    for (const QString& nf : c.nfe)
        bancoteste::Inserir(d, QStringLiteral("NFVenda"), {{"Chave", "00001"}, {"NF", nf}});
}


// What the library's signing adds: a signature block the schema accepts.
inline QByteArray comAssinatura(const QByteArray& xml, const QString& chave)
{
    // The reference has to name the signed element, whose Id is CTe followed by the key. Digest,
    // signature and certificate need only the form of base64 text here, because a schema check
    // does not compute them.
    const QByteArray assinatura =
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"#CTe" + chave.toLatin1() + "\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>AAAA</DigestValue>"
        "</Reference></SignedInfo><SignatureValue>AAAA</SignatureValue>"
        "<KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>\r\n";
    QByteArray r = xml;
    // The last closing tag is that of the document itself, so the signature becomes the final
    // child of CTe. The text given must contain that tag.
    const qsizetype fim = r.lastIndexOf("</CTe>");
    return r.insert(fim, assinatura);
}

// xmllint against the schema at `caminhoEsquema`; empty when valid, else its report.
inline QString validarNoArquivo(const QByteArray& xml, const QString& caminhoEsquema)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("doc.xml"));
    QFile f(arquivo);
    // A short write is reported as well, because a cut file would otherwise come back as a
    // confusing schema error.
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size()) return QStringLiteral("não gravou");
    // Flushes the buffered bytes to disk. Without it xmllint could open a file that is still empty
    // or incomplete.
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                        caminhoEsquema, arquivo});
    // Waits up to 60 seconds. The wait also fails when the program could not be started, so a
    // machine without xmllint gives this same text and the test fails instead of passing
    // unchecked.
    if (!p.waitForFinished(60000)) return QStringLiteral("xmllint não respondeu");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// xmllint against a schema kept with the tests; empty when valid, else its report.
inline QString validar(const QByteArray& xml, const QString& esquema)
{
    // The name may include a subfolder of the test data, as the manifest tests use it.
    return validarNoArquivo(xml, QStringLiteral(TEST_DATA_DIR "/") + esquema);
}

}
