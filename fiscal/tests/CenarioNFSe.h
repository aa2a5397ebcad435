/*
 * Sets up one service-invoice scenario in two matching forms: Dados() as a filled struct, and
 * GravarCenario() as database rows built from that same struct, so a test can compare what is read
 * back with what was written. Callers of GravarCenario() change single columns through its
 * override maps and use the returned key to reach the title. ValidarLote() stands apart: it checks
 * a finished batch against a schema copy edited in a temporary folder.
 */
#pragma once
// The company, client, service and contract title the NFS-e tests share:
// a company in Curitiba (general form) that is not an optante pelo Simples,
// a legal-person client with a municipal registration whose billing address
// carries accents, "&", "<" and a degree sign, and a 5 % service.
#include "CenarioCTe.h"
#include "fiscal/DocumentosNFSe.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/BancoTeste.h"

namespace nfseteste {

using bancoteste::Valores;

inline fiscal::DadosNFSe Dados()
{
    fiscal::DadosNFSe d;
    d.documento = QStringLiteral("000100");
    d.nfse = QStringLiteral("000124");
    d.valor = Currency::fromInt(1000);
    d.cliente = QStringLiteral("00001");
    d.nome = QStringLiteral("AÇÃO & CIA <MATRIZ>  ");
    d.cgc = QStringLiteral("98.765.432/0001-10");
    d.inscricao = QStringLiteral("123.456.789.110");
    d.dsp = QStringLiteral("123.45-6");
    d.tipoCliente = QStringLiteral("J");
    d.ibgeCidade = QStringLiteral("4106902");
    d.email = QStringLiteral("financeiro@acao.com.br");
    d.endereco = QStringLiteral("AV. BRASÍLIA 1° ANDAR");
    d.bairro = QStringLiteral("VILA & JARDIM");
    d.cidade = QStringLiteral("CURITIBA");
    d.uf = QStringLiteral("PR");
    d.cep = QStringLiteral("80010-000");
    d.descricaoServico = QStringLiteral("Manutenção de frota & logística");
    // A percentage, not a fraction: 5 on the value of 1000 means a tax of 50.
    d.iss = 5;
    d.imEmpresa = QStringLiteral("1.234.567-8");
    d.serieNF = QStringLiteral("1");
    d.simples = QStringLiteral("F");
    d.cnae = QStringLiteral("010701");
    d.cgcEmpresa = QStringLiteral("12.345.678/0001-95");
    d.cidadeEmpresa = QStringLiteral("Curitiba");
    d.ibgeEmpresa = QStringLiteral("4106902");
    d.ufEmpresa = QStringLiteral("PR");
    d.emailEmpresa = QStringLiteral("fiscal@aguia.com.br");
    d.fantasia = QStringLiteral("ÁGUIA");
    return d;
}

// A batch against the ABRASF 1.00 schema kept with the tests, that copy
// declaring `ns` as its namespace (none when empty) instead of the
// municipality's one-slash form; the batch itself is not touched.
inline QString ValidarLote(const QByteArray& lote, const QString& ns)
{
    QTemporaryDir pasta;
    QByteArray esquema = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/nfse/nfse_v100.xsd"));
    const QByteArray original = "http:/www.abrasf.org.br/nfse.xsd";
    // With no namespace both attributes go entirely, because XML Schema does not allow an empty
    // targetNamespace; the other branch swaps the address wherever it occurs.
    if (ns.isEmpty()) {
        esquema.replace("targetNamespace=\"" + original + "\"", "").replace("xmlns=\"" + original + "\"", "");
    } else {
        esquema.replace(original, ns.toUtf8());
    }
    for (const auto& [nome, conteudo] :
         {std::pair{QStringLiteral("nfse_v100.xsd"), esquema},
          std::pair{QStringLiteral("xmldsig-core-schema20020212.xsd"),
                    dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/nfse/xmldsig-core-schema20020212.xsd"))}}) {
        // Declared inside the loop so that each file is flushed and closed before the validator
        // opens it. A short write ends the function with a text of its own, not a validation
        // result.
        QFile f(pasta.filePath(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size()) return QStringLiteral("não gravou");
    }
    return cteteste::validarNoArquivo(lote, pasta.filePath(QStringLiteral("nfse_v100.xsd")));
}

// The same rows in a database; returns the title's Chave2.
inline qint64 GravarCenario(db::Database& d, Valores empresa = {}, Valores cliente = {}, Valores servico = {},
                            Valores titulo = {})
{
    const fiscal::DadosNFSe x = Dados();
    Valores e{{"RazaoSocial", "TRANSPORTES ÁGUIA LTDA"}, {"Fantasia", x.fantasia}, {"Endereco", "RUA XV"},
              {"Bairro", "CENTRO"}, {"CEP", "80020-000"}, {"UF", x.ufEmpresa}, {"Cidade", x.cidadeEmpresa},
              {"IBGECidade", x.ibgeEmpresa}, {"CGC", x.cgcEmpresa}, {"InscricaoMunicipal", x.imEmpresa},
              {"SerieNF", x.serieNF}, {"Simples", x.simples}, {"CNAE", x.cnae}, {"Email", x.emailEmpresa},
              {"NFServico", 123}};
    // Inserting a map replaces the values of columns already there, so the caller's entries win
    // over the defaults and the other columns stay as they are.
    e.insert(empresa);
    bancoteste::Inserir(d, QStringLiteral("Cad_Empresa"), e);
    // The billing address sits in columns with unrelated names: street in Banco2, district in
    // RefPessoal1, city in RefPessoal2, state in AG2 and postcode in CC2.
    Valores c{{"Cliente", x.cliente}, {"Nome", x.nome}, {"CGC", x.cgc}, {"Inscricao", x.inscricao}, {"DSP", x.dsp},
              {"Tipo", x.tipoCliente}, {"IBGECidade", x.ibgeCidade}, {"EMail", x.email}, {"Banco2", x.endereco},
              {"RefPessoal1", x.bairro}, {"RefPessoal2", x.cidade}, {"AG2", x.uf}, {"CC2", x.cep}};
    c.insert(cliente);
    bancoteste::Inserir(d, QStringLiteral("Cad_Clientes"), c);
    Valores s{{"Produto", "SERV01"}, {"Descricao", x.descricaoServico}, {"Servico", "T"}, {"ISS", x.iss}};
    s.insert(servico);
    bancoteste::Inserir(d, QStringLiteral("Cad_Produtos"), s);
    // Cliente and Servico tie the title to the two rows above, so a test that overrides either
    // code there must override it here too.
    Valores t{{"Chave", "00001"}, {"Documento", x.documento}, {"Cliente", x.cliente}, {"Servico", "SERV01"},
              {"Valor", 1000.0}, {"Emissao", QDate(2026, 12, 1)}, {"Vencimento", QDate(2026, 12, 20)}};
    t.insert(titulo);
    bancoteste::Inserir(d, QStringLiteral("Contratos"), t);
    // The default values name no Chave2, so the highest one is read back; that is the new title as
    // long as Chave2 grows with each insert.
    db::sql::Statement st = db::sql::exec(d, QStringLiteral("SELECT MAX(Chave2) FROM Contratos"));
    st->next();
    return st->value(0).toLongLong();
}

}
