/*
 * Stores the company, consignees, freight documents and header that a manifest test starts from,
 * and prepares MDF-e text for the schema checks. The registers go in first through
 * GravarEmpresaEClientes, then each GravarVenda ties a document to one of the consignees by key,
 * and GravarCabecalho gives back the key of the manifest header. The XML helpers build on those of
 * the CT-e tests, with the tags and the schema folder changed for the manifest.
 */
#pragma once
// The company, consignees and freight documents the manifest tests share,
// and the checks of an MDF-e document against the schemas kept with them.
#include "CenarioCTe.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/BancoTeste.h"

namespace mdfeteste {

using bancoteste::Valores;
using cteteste::dia;

// The consignees are spread so that tests can group documents by place: 00001 and 00004 in SP,
// 00002 and 00003 in RJ, and 00005 to 00007 in PR. The tests pick them by these keys, so moving
// one to another town or state changes what those tests mean.
inline void GravarEmpresaEClientes(db::Database& d)
{
    bancoteste::Inserir(d, QStringLiteral("Cad_Empresa"),
                        {{"RazaoSocial", "TRANSPORTES ÁGUIA & FILHOS LTDA"}, {"Fantasia", "ÁGUIA"},
                         {"Endereco", "RUA DA CONCEIÇÃO"}, {"Numero", 100}, {"Bairro", "CENTRO"}, {"UF", "SP"},
                         {"IBGECidade", "3550308"}, {"Cidade", "SÃO PAULO"}, {"CEP", "01234-567"},
                         {"CGC", "12.345.678/0001-95"}, {"Inscricao", "123.456.785.119"}, {"RNTCR", "12345678"},
                         {"Fone", "(11)3333-4444"}, {"Email", "fiscal@aguia.com.br"}, {"SerieNF", "1"}});
    bancoteste::Inserir(d, QStringLiteral("Cad_Clientes"),
                        {{"Cliente", "00001"}, {"Nome", "COMÉRCIO ÇAPUCAÍ LTDA"}, {"Cidade", "CAMPINAS"},
                         {"IBGECidade", "3509502"}, {"UF", "SP"}, {"CEP", "13010-000"}});
    bancoteste::Inserir(d, QStringLiteral("Cad_Clientes"),
                        {{"Cliente", "00002"}, {"Nome", "DISTRIBUIDORA ÔMEGA S/A"}, {"Cidade", "RIO DE JANEIRO"},
                         {"IBGECidade", "3304557"}, {"UF", "RJ"}, {"CEP", "20040-030"}});
    // A second consignee in each of those states.
    bancoteste::Inserir(d, QStringLiteral("Cad_Clientes"),
                        {{"Cliente", "00003"}, {"Nome", "ATACADO FLUMINENSE LTDA"}, {"Cidade", "NITEROI"},
                         {"IBGECidade", "3303302"}, {"UF", "RJ"}, {"CEP", "24020-000"}});
    bancoteste::Inserir(d, QStringLiteral("Cad_Clientes"),
                        {{"Cliente", "00004"}, {"Nome", "ARMAZÉNS DO PORTO LTDA"}, {"Cidade", "SANTOS"},
                         {"IBGECidade", "3548500"}, {"UF", "SP"}, {"CEP", "11010-000"}});
    // Three towns of one state.
    bancoteste::Inserir(d, QStringLiteral("Cad_Clientes"),
                        {{"Cliente", "00005"}, {"Nome", "MERCADO CURITIBANO LTDA"}, {"Cidade", "CURITIBA"},
                         {"IBGECidade", "4106902"}, {"UF", "PR"}, {"CEP", "80020-310"}});
    bancoteste::Inserir(d, QStringLiteral("Cad_Clientes"),
                        {{"Cliente", "00006"}, {"Nome", "LONDRINA ATACADO LTDA"}, {"Cidade", "LONDRINA"},
                         {"IBGECidade", "4113700"}, {"UF", "PR"}, {"CEP", "86010-000"}});
    bancoteste::Inserir(d, QStringLiteral("Cad_Clientes"),
                        {{"Cliente", "00007"}, {"Nome", "MARINGÁ DISTRIBUIÇÃO LTDA"}, {"Cidade", "MARINGÁ"},
                         {"IBGECidade", "4115200"}, {"UF", "PR"}, {"CEP", "87013-000"}});
    // Only Santos, Campinas and Curitiba get a row in this register. The other towns used above
    // exist just in the client rows.
    bancoteste::Inserir(d, QStringLiteral("MunicipiosIBGE"),
                        {{"Cidade", "SANTOS"}, {"IBGECidade", "3548500"}, {"UF", "SP"}, {"CodUF", "35"}});
    bancoteste::Inserir(d, QStringLiteral("MunicipiosIBGE"),
                        {{"Cidade", "CAMPINAS"}, {"IBGECidade", "3509502"}, {"UF", "SP"}, {"CodUF", "35"}});
    bancoteste::Inserir(d, QStringLiteral("MunicipiosIBGE"),
                        {{"Cidade", "CURITIBA"}, {"IBGECidade", "4106902"}, {"UF", "PR"}, {"CodUF", "41"}});
}

// A printed fiscal freight document priced by weight (a subtotal of 100.00,
// components of 6.00, ad valorem 0.25 % of goods of no stated value: its
// CT-e's amount is 106.00), with its service stock row.
inline void GravarVenda(db::Database& d, const QString& chave, const QString& documento, const QDateTime& emissao,
                        const QString& cliente, Valores extra = {})
{
    Valores v{{"Chave", chave}, {"Documento", documento}, {"Emissao", emissao}, {"Cliente", cliente},
              {"ER", "T"}, {"Impresso", "T"}, {"UF", "T"}, {"FretePeso", 100.0}, {"SecCat", 1.0},
              {"Despacho", 2.0}, {"Pedagio", 3.0}, {"Awb", 0.0}, {"Outros", 0.0}, {"AdValorem", 0.25}};
    // Inserted last, so a value in extra replaces the default of the same name: passing FretePeso
    // 200.0 gives a sale with 200.0 and not 100.0. The stock row below uses the chave parameter,
    // so Chave should not be replaced through extra.
    v.insert(extra);
    bancoteste::Inserir(d, QStringLiteral("Vendas"), v);
    bancoteste::Inserir(d, QStringLiteral("Estoque"),
                        {{"Chave1", chave}, {"Tipo", "Saída2"}, {"Produto", "FRETE"}, {"Semana", 150.5}});
}

// A header row; returns its key.
inline qlonglong GravarCabecalho(db::Database& d, Valores v)
{
    bancoteste::Inserir(d, QStringLiteral("MDFeCabecalho"), v);
    // The highest key is the row just inserted as long as keys grow with each insert and no other
    // connection adds a header in between.
    db::sql::Statement st = db::sql::exec(d, QStringLiteral("SELECT MAX(MDfe) FROM MDFeCabecalho"));
    // An aggregate query gives one row, and the statement has to be moved onto it before its value
    // can be read.
    st->next();
    return st->value(0).toLongLong();
}

inline QByteArray comAssinaturaMDFe(const QByteArray& xml, const QString& chave)
{
    // The CT-e helper looks for the closing CTe tag, so the manifest's own closing tag is swapped
    // for that one first. Whatever followed the closing tag is dropped here.
    QByteArray r = cteteste::comAssinatura(xml.left(xml.lastIndexOf("</MDFe>")) + "</CTe>", chave);
    // The helper wrote a reference to CTe plus the key, while the manifest's element is identified
    // by MDFe plus the same key.
    r.replace("#CTe" + chave.toLatin1(), "#MDFe" + chave.toLatin1());
    // Puts the manifest's closing tag back after the signature and ends the document with a line
    // break.
    return r.left(r.lastIndexOf("</CTe>")) + "</MDFe>\r\n";
}

inline QByteArray grupoRodoMDFe(const QByteArray& xml)
{
    // Cuts out the road group as a document of its own and declares the namespace on its root,
    // which the schema check needs. The 6 is the length of the opening tag: with the tag at 10 and
    // the closing one at 30, the content is the 14 bytes from 16. Both tags must be present, the
    // first without attributes.
    const qsizetype i = xml.indexOf("<rodo>"), f = xml.indexOf("</rodo>");
    return "<rodo xmlns=\"http://www.portalfiscal.inf.br/mdfe\">" + xml.mid(i + 6, f - i - 6) + "</rodo>\r\n";
}

inline QString validarMDFe(const QByteArray& xml, const QString& esquema)
{
    // The manifest schemas have their own subfolder, so callers pass just the file name.
    return cteteste::validar(xml, QStringLiteral("mdfe-esquemas/") + esquema);
}

}
