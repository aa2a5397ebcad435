// The CT-e XML of stored freight documents, read from the database as the
// issue reads them, compared byte for byte with documents written by hand
// and validated against the published schema, on SQLite and Firebird.
#include "core/AjustesInstalacao.h"
#include "CenarioCTe.h"
#include "RegrasSefaz.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/ConfiguracaoCTe.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/UCTEletronico.h"
#include "core/Rotinas.h"
#include "sales/EmissaoCTe.h"
#include "fiscal/XmlCTe.h"
#include "platform/fiscal/BibliotecaCTeRoteirizada.h"
#include "platform/testsupport/DadosTeste.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

using bancoteste::Valores;
using namespace cteteste;

namespace {

const QString EnderecoQR = QStringLiteral("https://cte.exemplo.gov.br/CTeConsulta/qrCode");
const QString ChaveNormal = QStringLiteral("35230612345678000195570010000012341150623410");

// The recipient moved to Porto Alegre: a provision from São Paulo to Rio
// Grande do Sul, with the interstate CFOP.
void paraPortoAlegre(Cenario& c)
{
    c.destinatario["Cidade"] = "PORTO ALEGRE";
    c.destinatario["IBGECidade"] = "4314902";
    c.destinatario["UF"] = "RS";
    c.destinatario["CEP"] = "90010-000";
    c.destinatario["Inscricao"] = "096/0012346";
    c.vendas["CFOP"] = "02";
}

// A person without registration: not an ICMS contributor.
void pessoaSemInscricao(Valores& parte)
{
    parte["CGC"] = "123.456.789-09";
    parte["Inscricao"] = "";
}

struct CasoOuro {
    const char* arquivo;
    std::function<void(Cenario&)> ajustar;
};

const CasoOuro CasosOuro[] = {
    // Two carried NF-e; names with "&", "<", accents and a character outside the accent table.
    {"normal-duas-nfe.xml", [](Cenario& c) { c.destinatario["Bairro"] = "JARDIM 1º DE MAIO"; }},
    // A complement of values: its key of the complemented document makes
    // it one (tpCTe 1); the recipient pays; natural persons as sender and
    // recipient, both "ISENTO"; a company in the simplified regime.
    {"complemento.xml",
     [](Cenario& c) {
         c.vendas["Documento"] = "001235";
         c.vendas["Emissao"] = dia(2023, 6, 16);
         c.vendas["NFeReferenciada"] = ChaveNormal;
         c.vendas["FretePorConta"] = "Destinatário";
         c.empresa["Simples"] = "T";
         c.remetente["Nome"] = "JOSÉ DA SILVA";
         c.remetente["Fantasia"] = "JOSÉ";
         c.remetente["CGC"] = "987.654.321-00";
         c.remetente["Inscricao"] = "ISENTO";
         c.destinatario["Nome"] = "MARIA CONCEIÇÃO";
         c.destinatario["CGC"] = "123.456.789-09";
         c.destinatario["Inscricao"] = "ISENTO";
     }},
    // Homologation, the consignee pays: its registration gives indIEToma,
    // whatever the recipient (without registration) has.
    {"homologacao-toma4.xml",
     [](Cenario& c) {
         c.tipoCTe = QStringLiteral("2");
         c.vendas["Documento"] = "000777";
         c.vendas["Emissao"] = dia(2023, 7, 3);
         c.vendas["FretePorConta"] = "Cosignatário";
         c.vendas["FretePeso"] = 200.0;
         c.vendas["FreteValor"] = 50.0;
         c.vendas["SecCat"] = 1.5;
         c.vendas["Despacho"] = 2.5;
         c.vendas["Pedagio"] = 3.0;
         c.vendas["Ademe"] = 4.0;
         c.vendas["Awb"] = 5.0;
         c.vendas["Outros"] = 6.0;
         c.vendas["AdValorem"] = 0.0;
         c.vendas["ValorNF"] = 500.0;
         c.destinatario["Inscricao"] = "";
         c.cCadastro = 50;
         c.nfe.removeLast();
     }},
    // A sender abroad: the service starts at the collection city, no CEP for
    // the sender nor the consignee's address; in production `toma4` keeps `xFant`.
    {"exterior-toma4.xml",
     [](Cenario& c) {
         c.vendas["Documento"] = "42";
         c.vendas["Emissao"] = dia(2023, 8, 20);
         c.vendas["Remetente"] = "00004";
         c.vendas["Coleta"] = "3548500";
         c.vendas["UF"] = "SP";
         // Not by weight: the freight is the service line's value, stored
         // as the document's subtotal too.
         c.cCadastro = 100.0;
         c.vendas["FretePorConta"] = "Cosignatário";
         c.nfe.removeLast();
     }},
    // Parties registered without fantasy name, phone or CEP (empty or never
    // typed): the optional elements are left out, not written empty; the
    // recipient and the consignee "ISENTO" and a sender without registration
    // are written alike, whatever their role.
    {"sem-opcionais.xml",
     [](Cenario& c) {
         c.vendas["FretePorConta"] = "Cosignatário";
         c.empresa["Fantasia"] = "";
         c.empresa["Fone"] = QVariant();
         c.empresa["CEP"] = "";
         c.remetente["Fantasia"] = QVariant();
         c.remetente["Fone"] = "";
         c.remetente["Inscricao"] = "";
         c.destinatario["Fone"] = QVariant();
         c.destinatario["CEP"] = "";
         c.destinatario["Inscricao"] = "isento";
         c.consignatario["Fantasia"] = "";
         c.consignatario["Fone"] = "";
         c.consignatario["CEP"] = QVariant();
         c.consignatario["Inscricao"] = "ISENTO";
     }},
    // São Paulo to Rio Grande do Sul, paid by a recipient without
    // registration: the destination state's share of the ICMS.
    {"interestadual-partilha.xml",
     [](Cenario& c) {
         paraPortoAlegre(c);
         pessoaSemInscricao(c.destinatario);
         c.vendas["FretePorConta"] = "Destinatário";
     }},
    // The redispatcher pays: its register data in toma4.
    {"redespacho-toma4.xml",
     [](Cenario& c) {
         c.vendas["Redespacho"] = "00005";
         c.vendas["FretePorConta"] = "Redespacho";
     }},
};

QByteArray grupoRodo(const QByteArray& xml)
{
    const qsizetype i = xml.indexOf("<rodo>"), f = xml.indexOf("</rodo>");
    return "<rodo xmlns=\"http://www.portalfiscal.inf.br/cte\">" + xml.mid(i + 6, f - i - 6) + "</rodo>\r\n";
}

// The document's day at 10:20:30, three hours west of Greenwich: what the
// clock says when the clerk issues it.
QDateTime noDia(const QDate& d) { return QDateTime(d, QTime(10, 20, 30), QTimeZone(-3 * 3600)); }

template <class B>
class XmlCTe : public coreteste::BancoAplicacao<B> {
protected:
    XmlCTe() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas}) {}

    void gravar(const Cenario& c) { GravarCenario(this->d, c); }
    void limpar()
    {
        for (const char* t : {"Vendas", "Cad_Empresa", "Cad_Clientes", "CFOP", "MunicipiosIBGE", "Estoque", "NFVenda", "Cad_ICMS"})
            this->exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }

    fiscal::OpcoesXmlCTe opcoes(const QString& tipo, const QDate& dia)
    {
        fiscal::OpcoesXmlCTe o;
        o.tipoCTe = tipo;
        o.relogio = [dia] { return noDia(dia); };
        return o;
    }

    // The document issued on its own day; every one written passes the
    // authority's rules.
    fiscal::XmlCTe gerar(const QString& tipo, bibliotecacte::ICteLibrary* biblioteca = nullptr)
    {
        bibliotecacte::BibliotecaCTeLocal local;
        const fiscal::DocumentoFiscal doc = fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001"));
        const QDate dia = doc.vendas.Data(QStringLiteral("Emissao"));
        const fiscal::XmlCTe x =
            fiscal::GerarXmlCTe(doc, opcoes(tipo, dia), biblioteca ? *biblioteca : local, EnderecoQR, QStringLiteral("Inválido"));
        if (x.completo) {
            EXPECT_EQ(regrassefaz::VerificarCTe(x.bytes, {noDia(dia).addSecs(5), {}}), QStringList());
            EXPECT_EQ(validar(comAssinatura(x.bytes, x.corpo.chave.chave), QStringLiteral("cte_v3.00.xsd")), QString());
        }
        return x;
    }
    QStringList faltam()
    {
        const fiscal::DocumentoFiscal doc = fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001"));
        return fiscal::CamposFaltandoCTe(doc, doc.vendas.Data(QStringLiteral("Emissao")));
    }
};

TYPED_TEST_SUITE(XmlCTe, bancoteste::Todos);

TYPED_TEST(XmlCTe, DocumentosEscritosAMaoByteAByteEValidosNoEsquema)
{
    // Amounts keep their point whatever the workstation's locale says.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    for (const CasoOuro& caso : CasosOuro) {
        SCOPED_TRACE(caso.arquivo);
        this->limpar();
        Cenario c;
        caso.ajustar(c);
        this->gravar(c);
        const fiscal::XmlCTe x = this->gerar(c.tipoCTe);
        ASSERT_TRUE(x.completo) << x.mensagem.toStdString();
        const QByteArray esperado =
            dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/cte/") + QLatin1String(caso.arquivo));
        EXPECT_EQ(QString::fromUtf8(x.bytes), QString::fromUtf8(esperado));
        EXPECT_EQ(x.bytes, esperado);
        EXPECT_EQ(x.corpo.nomeArquivo(), x.corpo.chave.chave.left(43) + QStringLiteral("-cte.xml"));
        if (x.bytes.contains("<rodo>")) {
            EXPECT_EQ(validar(grupoRodo(x.bytes), QStringLiteral("cteModalRodoviario_v3.00.xsd")), QString());
        }
    }
    QLocale::setDefault(antes);
}

// The taker is the party who pays, named by its own group; its registration
// gives indIEToma; the destination state's share goes only with an
// interstate provision whose taker is not a contributor.
TYPED_TEST(XmlCTe, TomadorIndicadorEPartilha)
{
    struct Caso {
        const char* nome;
        std::function<void(Cenario&)> ajustar;
        QByteArray linhas;   // indIEToma and the taker's group
        bool partilha;
    };
    const char* toma0 = "<toma3>\r\n<toma>0</toma>\r\n</toma3>\r\n";
    const char* toma3 = "<toma3>\r\n<toma>3</toma>\r\n</toma3>\r\n";
    const auto com = [](const char* ind, const char* grupo) { return QByteArray("<indIEToma>") + ind + "</indIEToma>\r\n" + grupo; };
    const QList<Caso> casos = {
        // The sender, a contributor, pays a recipient without registration: no share, indicator 1.
        {"remetente paga, destinatário pessoa",
         [](Cenario& c) { pessoaSemInscricao(c.destinatario); }, com("1", toma0), false},
        {"remetente paga, interestadual, destinatário pessoa",
         [](Cenario& c) { paraPortoAlegre(c); pessoaSemInscricao(c.destinatario); }, com("1", toma0), false},
        {"remetente isento paga", [](Cenario& c) { c.remetente["Inscricao"] = "ISENTO"; }, com("2", toma0), false},
        {"destinatário contribuinte paga, interestadual",
         [](Cenario& c) { paraPortoAlegre(c); c.destinatario["Inscricao"] = "096/0012346"; c.vendas["FretePorConta"] = "Destinatário"; },
         com("1", toma3), false},
        {"destinatário isento paga, interestadual",
         [](Cenario& c) { paraPortoAlegre(c); c.destinatario["Inscricao"] = "ISENTO"; c.vendas["FretePorConta"] = "Destinatário"; },
         com("2", toma3), false},
        {"destinatário pessoa paga, no estado",
         [](Cenario& c) { pessoaSemInscricao(c.destinatario); c.vendas["FretePorConta"] = "Destinatário"; }, com("9", toma3), false},
        {"destinatário pessoa paga, interestadual",
         [](Cenario& c) { paraPortoAlegre(c); pessoaSemInscricao(c.destinatario); c.vendas["FretePorConta"] = "Destinatário"; },
         com("9", toma3), true},
        // A registration without digits is none: not a contributor.
        {"destinatário \"ISENTA\" paga, interestadual",
         [](Cenario& c) { paraPortoAlegre(c); c.destinatario["Inscricao"] = "ISENTA"; c.vendas["FretePorConta"] = "Destinatário"; },
         com("9", toma3), true},
        // A payer the list does not name bills the recipient, as the instalments do.
        {"pagador vazio", [](Cenario& c) { c.vendas["FretePorConta"] = ""; }, com("1", toma3), false},
        {"consignatário pessoa paga, interestadual",
         [](Cenario& c) { paraPortoAlegre(c); pessoaSemInscricao(c.consignatario); c.vendas["FretePorConta"] = "Cosignatário"; },
         com("9", "<toma4>\r\n<toma>4</toma>\r\n<CPF>12345678909</CPF>\r\n<xNome>DISTRIBUIDORA OMEGA S/A</xNome>\r\n"), true},
        {"redespachante paga",
         [](Cenario& c) { c.vendas["Redespacho"] = "00005"; c.vendas["FretePorConta"] = "Redespacho"; },
         com("1", "<toma4>\r\n<toma>4</toma>\r\n<CNPJ>44555666000181</CNPJ>\r\n<IE>1234567850</IE>\r\n"), false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        this->limpar();
        Cenario c;
        k.ajustar(c);
        this->gravar(c);
        const fiscal::XmlCTe x = this->gerar(QStringLiteral("1"));
        ASSERT_TRUE(x.completo);
        EXPECT_TRUE(x.bytes.contains(k.linhas)) << x.bytes.toStdString();
        EXPECT_EQ(x.bytes.contains("<ICMSUFFim>"), k.partilha);
    }
}

// EC 87/2015: the destination state's share is the provision's value times
// the difference between the destination's internal rate (the ICMS
// register's) and the document's interstate rate, rounded once to the cent,
// a half cent to the even cent; no poverty-fund rate is registered, so none
// is charged. A destination rate not above the interstate one leaves
// nothing to share; a destination without a rate is refused before numbering.
TYPED_TEST(XmlCTe, PartilhaInterestadualArredondadaUmaVez)
{
    const auto partilha = [](const QByteArray& x) {
        const qsizetype i = x.indexOf("<ICMSUFFim>"), f = x.indexOf("</ICMSUFFim>");
        return i < 0 ? QByteArray() : x.mid(i, f - i + 12);
    };
    const auto grupo = [](const char* base, const char* interna, const char* inter, const char* valor) {
        return QByteArray("<ICMSUFFim>\r\n<vBCUFFim>") + base + "</vBCUFFim>\r\n<pFCPUFFim>0.00</pFCPUFFim>\r\n<pICMSUFFim>"
               + interna + "</pICMSUFFim>\r\n<pICMSInter>" + inter + "</pICMSInter>\r\n<vFCPUFFim>0.00</vFCPUFFim>\r\n<vICMSUFFim>"
               + valor + "</vICMSUFFim>\r\n<vICMSUFIni>0.00</vICMSUFIni>\r\n</ICMSUFFim>";
    };
    struct Caso {
        double fretePeso;
        double interna;     // Rio Grande do Sul's in the register
        double icms;        // the document's interstate rate
        QByteArray esperado;
    };
    const Caso casos[] = {
        // 130.00 × (17 − 12) % = 6.50.
        {100.0, 17.0, 12.0, grupo("130.00", "17.00", "12.00", "6.50")},
        // 130.10 × 5 % = 6.505 and 130.30 × 5 % = 6.515: the half cent to the even cent.
        {100.1, 17.0, 12.0, grupo("130.10", "17.00", "12.00", "6.50")},
        {100.3, 17.0, 12.0, grupo("130.30", "17.00", "12.00", "6.52")},
        // 130.00 × (17.5 − 7) % = 13.65.
        {100.0, 17.5, 7.0, grupo("130.00", "17.50", "7.00", "13.65")},
        {100.0, 12.0, 12.0, grupo("130.00", "12.00", "12.00", "0.00")},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.esperado.toStdString());
        this->limpar();
        Cenario c;
        paraPortoAlegre(c);
        pessoaSemInscricao(c.destinatario);
        c.vendas["FretePorConta"] = "Destinatário";
        c.vendas["FretePeso"] = k.fretePeso;
        c.vendas["ICMS"] = k.icms;
        this->gravar(c);
        this->exec(QStringLiteral("UPDATE Cad_ICMS SET AliquotaInterna1 = ? WHERE UF = 'RS'"), {k.interna});
        const fiscal::XmlCTe x = this->gerar(QStringLiteral("1"));
        ASSERT_TRUE(x.completo);
        EXPECT_EQ(partilha(x.bytes), k.esperado) << x.bytes.toStdString();
    }

    this->exec(QStringLiteral("DELETE FROM Cad_ICMS WHERE UF = 'RS'"));
    EXPECT_EQ(this->faltam(),
              QStringList{"Alíquota interna de RS no cadastro de ICMS (partilha do ICMS com o estado de destino)"});
}

// What the authority would refuse, and what a register leaves empty or too
// long for its element, is named for the clerk in one message before the
// document is numbered; the writer refuses it again.
TYPED_TEST(XmlCTe, CamposObrigatoriosERegrasAntesDeNumerar)
{
    struct Caso {
        const char* nome;
        QStringList sql;
        QStringList faltam;
    };
    const QList<Caso> casos = {
        {"completo", {}, {}},
        {"sem CFOP", {"UPDATE Vendas SET CFOP = NULL"}, {"CFOP do conhecimento", "Natureza da operação do CFOP"}},
        {"CFOP sem natureza", {"UPDATE CFOP SET Natureza = ''"}, {"Natureza da operação do CFOP"}},
        {"CFOP interestadual numa prestação no estado", {"UPDATE Vendas SET CFOP = '02'"},
         {"CFOP do conhecimento (6.353): uma prestação de SP para SP pede um CFOP iniciado por 5"}},
        {"CFOP do estado numa prestação para o RJ", {"UPDATE Cad_Clientes SET UF = 'RJ', IBGECidade = '3304557' WHERE Cliente = '00001'"},
         {"CFOP do conhecimento (5.353): uma prestação de SP para RJ pede um CFOP iniciado por 6"}},
        {"CFOP interestadual para o exterior",
         {"UPDATE Cad_Clientes SET UF = 'EX', IBGECidade = '9999999' WHERE Cliente = '00001'", "UPDATE Vendas SET CFOP = '02'"},
         {"CFOP do conhecimento (6.353): uma prestação de SP para EX pede um CFOP iniciado por 7"}},
        // A service begun outside the company's state takes 5.932 or 6.932.
        {"prestação iniciada no PR por empresa de SP, CFOP 6.353",
         {"UPDATE Cad_Clientes SET UF = 'PR', Cidade = 'CURITIBA', IBGECidade = '4106902', Inscricao = '12345678-50' "
          "WHERE Cliente = '00002'",
          "UPDATE Vendas SET CFOP = '02'"},
         {"CFOP do conhecimento (6.353): uma prestação iniciada em PR, fora do estado da empresa (SP), para SP pede o "
          "CFOP 6.932"}},
        {"prestação iniciada no PR por empresa de SP, CFOP 6.932",
         {"UPDATE Cad_Clientes SET UF = 'PR', Cidade = 'CURITIBA', IBGECidade = '4106902', Inscricao = '12345678-50' "
          "WHERE Cliente = '00002'",
          "INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES ('05', '6.932', 'PRESTACAO INICIADA EM OUTRA UF')",
          "UPDATE Vendas SET CFOP = '05'"},
         {}},
        // And only such a service: one begun in the company's own state is refused 5.932 and 6.932.
        {"prestação no estado da empresa, CFOP 5.932",
         {"INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES ('05', '5.932', 'PRESTACAO INICIADA EM OUTRA UF')",
          "UPDATE Vendas SET CFOP = '05'"},
         {"CFOP do conhecimento (5.932): o CFOP 5.932 é de uma prestação iniciada fora do estado da empresa; esta "
          "começa em SP, o estado da empresa"}},
        {"prestação do estado da empresa para o RJ, CFOP 6.932",
         {"UPDATE Cad_Clientes SET UF = 'RJ', IBGECidade = '3304557' WHERE Cliente = '00001'",
          "INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES ('05', '6.932', 'PRESTACAO INICIADA EM OUTRA UF')",
          "UPDATE Vendas SET CFOP = '05'"},
         {"CFOP do conhecimento (6.932): o CFOP 6.932 é de uma prestação iniciada fora do estado da empresa; esta "
          "começa em SP, o estado da empresa"}},
        {"prestação dentro do PR por empresa de SP, CFOP 5.353",
         {"UPDATE Cad_Clientes SET UF = 'PR', Cidade = 'CURITIBA', IBGECidade = '4106902', Inscricao = '12345678-50' "
          "WHERE Cliente = '00002'",
          "UPDATE Cad_Clientes SET UF = 'PR', Cidade = 'LONDRINA', IBGECidade = '4113700' WHERE Cliente = '00001'"},
         {"CFOP do conhecimento (5.353): uma prestação iniciada em PR, fora do estado da empresa (SP), para PR pede o "
          "CFOP 5.932"}},
        {"empresa sem cidade", {"UPDATE Cad_Empresa SET IBGECidade = '', Cidade = ''"}, {"Cidade da empresa"}},
        // Every city code lies in its party's state (the company's gives the sending city).
        {"empresa do PR com cidade de SP", {"UPDATE Cad_Empresa SET UF = 'PR'"},
         {"CFOP do conhecimento (5.353): uma prestação iniciada em SP, fora do estado da empresa (PR), para SP pede o "
          "CFOP 5.932",
          "Cidade da empresa (3550308): o código do IBGE não é de uma cidade de PR"}},
        {"destinatário de SP com cidade do PR", {"UPDATE Cad_Clientes SET IBGECidade = '4106902' WHERE Cliente = '00001'"},
         {"Cidade do destinatário (4106902): o código do IBGE não é de uma cidade de SP"}},
        {"empresa sem nome de cidade, código desconhecido", {"UPDATE Cad_Empresa SET IBGECidade = '1234567', Cidade = NULL"},
         {"Cidade da empresa"}},
        {"empresa isenta, sem RNTRC e sem CNPJ",
         {"UPDATE Cad_Empresa SET Inscricao = 'ISENTO', RNTCR = '', CGC = ''"},
         {"CNPJ da empresa", "Inscrição estadual da empresa", "RNTRC da empresa"}},
        {"destinatário sem endereço nem UF", {"UPDATE Cad_Clientes SET Endereco = NULL, Bairro = '', UF = '' WHERE Cliente = '00001'"},
         {"Endereço do destinatário", "Bairro do destinatário", "UF do destinatário"}},
        {"remetente sem CNPJ nem nome", {"UPDATE Cad_Clientes SET CGC = '', Nome = '' WHERE Cliente = '00002'"},
         {"CNPJ/CPF do remetente", "Nome do remetente"}},
        // The consignee counts only when it pays.
        {"consignatário incompleto sem pagar", {"UPDATE Cad_Clientes SET Cidade = '' WHERE Cliente = '00003'"}, {}},
        {"consignatário incompleto pagando",
         {"UPDATE Cad_Clientes SET Cidade = '' WHERE Cliente = '00003'", "UPDATE Vendas SET FretePorConta = 'Cosignatário'"},
         {"Cidade do consignatário"}},
        {"redespacho pago sem redespachante", {"UPDATE Vendas SET FretePorConta = 'Redespacho'"},
         {"CNPJ/CPF do redespachante", "Nome do redespachante", "Endereço do redespachante", "Bairro do redespachante",
          "Cidade do redespachante", "UF do redespachante"}},
        {"remetente no exterior sem cidade de coleta", {"UPDATE Vendas SET Remetente = '00004', Coleta = NULL"},
         {"Cidade de coleta (remetente no exterior)"}},
        {"sem notas fiscais", {"DELETE FROM NFVenda"}, {"Informe as notas fiscais transportadas"}},
        {"chave de NF-e com dígito errado",
         {"UPDATE NFVenda SET NF = '35230611111111000111550010000000011000000018' WHERE NF LIKE '%19'"},
         {"Chave da NF-e 35230611111111000111550010000000011000000018: não confere com o seu dígito verificador"}},
        {"complemento de valores sem a chave complementada", {"UPDATE Estoque SET Produto = '0000' WHERE Tipo = 'Saída2'"},
         {"Chave do CT-e complementado: o conhecimento é um complemento de valores; informe-a em \"CTE referenciado\""}},
        {"chave complementada inválida",
         {"UPDATE Vendas SET NFeReferenciada = '35230612345678000195570010000012341150623419'"},
         {"Chave do CT-e complementado (35230612345678000195570010000012341150623419): não é uma chave de acesso válida"}},
        // Register texts that cannot be fitted to a required element.
        {"nome de uma letra e registro de 15 dígitos",
         {"UPDATE Cad_Clientes SET Nome = ' J ', Inscricao = '123456789012345' WHERE Cliente = '00001'"},
         {"Inscrição estadual do destinatário", "Nome do destinatário"}},
        {"CNPJ de 13 dígitos", {"UPDATE Cad_Clientes SET CGC = '1234567800019' WHERE Cliente = '00002'"},
         {"CNPJ/CPF do remetente"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        this->limpar();
        this->gravar(Cenario());
        for (const QString& sql : c.sql) this->exec(sql);
        EXPECT_EQ(this->faltam(), c.faltam);
        if (c.faltam.isEmpty()) {
            EXPECT_TRUE(this->gerar(QStringLiteral("1")).completo);
            continue;
        }
        try {
            this->gerar(QStringLiteral("1"));
            ADD_FAILURE() << "escreveu sem os campos";
        } catch (const fiscal::ErroFiscal& e) {
            EXPECT_EQ(e.mensagem(), fiscal::MensagemCamposFaltandoCTe(c.faltam));
            for (const QString& campo : c.faltam) EXPECT_TRUE(e.mensagem().contains(QStringLiteral("- ") + campo));
        }
    }

    // Saved before the company window kept the name: the code's municipality
    // names the city of the issuer and of the sending.
    this->limpar();
    this->gravar(Cenario());
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET IBGECidade = '3548500', Cidade = NULL"));
    EXPECT_EQ(fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001")).empresa.Texto(QStringLiteral("Cidade")), u"SANTOS");
    const fiscal::XmlCTe x = this->gerar(QStringLiteral("1"));
    ASSERT_TRUE(x.completo);
    EXPECT_TRUE(x.bytes.contains("<cMunEnv>3548500</cMunEnv>\r\n<xMunEnv>SANTOS</xMunEnv>")) << x.bytes.toStdString();
    EXPECT_TRUE(x.bytes.contains("<cMun>3548500</cMun>\r\n<xMun>SANTOS</xMun>"));
}

// The keys a CT-e carries are checked where the document is written, not
// only where they are typed: NF-e rows stored earlier with a key repeated,
// of another model (NFC-e 65, CT-e 57), of a state that does not exist or
// a month 13; a complemented CT-e's key of model 55, 58 or 65, or of state
// 99. Each is named for the clerk, nothing is written, and the typing of
// the same key is refused as well. One table, on SQLite and Firebird.
TYPED_TEST(XmlCTe, ChavesDasNotasEDoComplementadoConferidasNaEscrita)
{
    const auto chave = [](const char* uf, const char* aamm, const char* cnpj, const char* modelo, const char* numero) {
        const QString corpo = QString::fromLatin1(uf) + QLatin1String(aamm) + QLatin1String(cnpj) + QLatin1String(modelo)
                              + QStringLiteral("001") + QLatin1String(numero) + QStringLiteral("1") + QStringLiteral("00000001");
        return corpo + Modulo11(corpo);
    };
    const auto nfe = [&](const char* uf, const char* aamm, const char* modelo, const char* numero = "000000001") {
        return chave(uf, aamm, "11111111000111", modelo, numero);
    };
    const auto cte = [&](const char* uf, const char* aamm, const char* modelo) {
        return chave(uf, aamm, "12345678000195", modelo, "000001234");
    };
    const QString boa = nfe("35", "2306", "55"), outra = nfe("35", "2306", "55", "000000012");
    struct Caso {
        const char* nome;
        QStringList notas;       // the NF-e rows as stored
        QString referenciada;    // "CTE referenciado" (empty: a normal document)
        QStringList faltam;
    };
    const QList<Caso> casos = {
        {"duas NF-e", {boa, outra}, {}, {}},
        {"NF-e repetida", {boa, outra, boa}, {}, {QStringLiteral("Chave da NF-e %1: informada 2 vezes no conhecimento").arg(boa)}},
        {"chave de NFC-e (modelo 65)", {boa, nfe("35", "2306", "65")}, {},
         {QStringLiteral("Chave da NF-e %1: é de um documento modelo 65; o conhecimento transporta NF-e, modelo 55")
              .arg(nfe("35", "2306", "65"))}},
        {"chave de CT-e (modelo 57) como NF-e", {nfe("35", "2306", "57")}, {},
         {QStringLiteral("Chave da NF-e %1: é de um documento modelo 57; o conhecimento transporta NF-e, modelo 55")
              .arg(nfe("35", "2306", "57"))}},
        {"NF-e do estado 99", {nfe("99", "2306", "55")}, {},
         {QStringLiteral("Chave da NF-e %1: o código de estado 99 não é de nenhum estado").arg(nfe("99", "2306", "55"))}},
        {"NF-e do mês 13", {nfe("35", "2313", "55")}, {},
         {QStringLiteral("Chave da NF-e %1: o mês 13 da emissão não existe").arg(nfe("35", "2313", "55"))}},
        {"NF-e do mês 00", {nfe("35", "2300", "55")}, {},
         {QStringLiteral("Chave da NF-e %1: o mês 00 da emissão não existe").arg(nfe("35", "2300", "55"))}},
        {"complemento de um CT-e", {boa}, cte("35", "2306", "57"), {}},
        {"complemento com chave de NF-e (modelo 55)", {boa}, cte("35", "2306", "55"),
         {QStringLiteral("Chave do CT-e complementado (%1): é de um documento modelo 55; um complemento de valores "
                         "complementa um CT-e, modelo 57")
              .arg(cte("35", "2306", "55"))}},
        {"complemento com chave de MDF-e (modelo 58)", {boa}, cte("35", "2306", "58"),
         {QStringLiteral("Chave do CT-e complementado (%1): é de um documento modelo 58; um complemento de valores "
                         "complementa um CT-e, modelo 57")
              .arg(cte("35", "2306", "58"))}},
        {"complemento com chave de NFC-e (modelo 65)", {boa}, cte("35", "2306", "65"),
         {QStringLiteral("Chave do CT-e complementado (%1): é de um documento modelo 65; um complemento de valores "
                         "complementa um CT-e, modelo 57")
              .arg(cte("35", "2306", "65"))}},
        {"complemento de um CT-e do estado 99", {boa}, cte("99", "2306", "57"),
         {QStringLiteral("Chave do CT-e complementado (%1): o código de estado 99 não é de nenhum estado")
              .arg(cte("99", "2306", "57"))}},
        {"complemento de um CT-e do mês 13", {boa}, cte("35", "2313", "57"),
         {QStringLiteral("Chave do CT-e complementado (%1): o mês 13 da emissão não existe").arg(cte("35", "2313", "57"))}},
    };
    fiscal::RegistrarEmissaoCTe();
    QStringList tabela;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        this->limpar();
        Cenario cenario;
        cenario.nfe = c.notas;
        if (!c.referenciada.isEmpty()) cenario.vendas["NFeReferenciada"] = c.referenciada;
        this->gravar(cenario);
        const QStringList faltam = this->faltam();
        QString escrita;
        try {
            escrita = this->gerar(QStringLiteral("1")).completo ? QStringLiteral("escrito") : QStringLiteral("incompleto");
        } catch (const fiscal::ErroFiscal& e) {
            escrita = QStringLiteral("recusado");
            EXPECT_EQ(e.mensagem(), fiscal::MensagemCamposFaltandoCTe(c.faltam));
        }
        // The same keys typed: the NF-e grid's check and "CTE referenciado"'s.
        QStringList digitadas;
        for (const QString& k : c.notas) digitadas << (RecusaChaveNFeDigitada(k).isEmpty() ? QStringLiteral("aceita") : QStringLiteral("recusada"));
        if (!c.referenciada.isEmpty())
            digitadas << (sales::EmissaoCTe()->ChaveCTeValida(c.referenciada) ? QStringLiteral("ref. aceita")
                                                                            : QStringLiteral("ref. recusada"));
        tabela << QStringLiteral("%1 | %2 | %3 | %4")
                      .arg(QString::fromUtf8(c.nome), escrita, digitadas.join(u' '),
                           faltam.isEmpty() ? QStringLiteral("-") : faltam.join(QStringLiteral(" / ")));
        EXPECT_EQ(faltam, c.faltam);
        EXPECT_EQ(escrita, c.faltam.isEmpty() ? u"escrito" : u"recusado");
        // A key the writer refuses is refused when typed too (a repeated
        // key is the grid's own refusal, on the row typed second).
        if (c.faltam.isEmpty() || QString::fromUtf8(c.nome) == u"NF-e repetida") {
            EXPECT_FALSE(digitadas.join(u' ').contains(u"recusada"));
        } else {
            EXPECT_TRUE(digitadas.join(u' ').contains(u"recusada"));
        }
    }
    sales::DefinirEmissaoCTe(nullptr);
    if (qEnvironmentVariableIsSet("PRADOMERIS_TABELAS")) std::cout << tabela.join(u'\n').toStdString() << std::endl;
}

// The document's date against the day it is issued: today and up to six
// days back go out; seven days back or a day ahead are refused; a batch
// already sent is queried again whatever the date.
TYPED_TEST(XmlCTe, DataDeEmissaoDentroDoPrazo)
{
    this->gravar(Cenario());
    const fiscal::DocumentoFiscal doc = fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001"));
    const QDate emissao(2023, 6, 15);
    const struct {
        QDate hoje;
        QStringList faltam;
    } casos[] = {
        {emissao, {}},
        {emissao.addDays(6), {}},
        {emissao.addDays(7),
         {"Data de emissão (15/06/2023): a SEFAZ recusa o CT-e emitido 7 dias ou mais depois da data do conhecimento"}},
        {emissao.addDays(-1), {"Data de emissão (15/06/2023): posterior a hoje"}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.hoje.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(fiscal::CamposFaltandoCTe(doc, k.hoje), k.faltam);
    }
    this->exec(QStringLiteral("UPDATE Vendas SET ReciboNfe = '351000000001234'"));
    EXPECT_EQ(fiscal::CamposFaltandoCTe(fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001")), emissao.addDays(30)),
              QStringList());
}

// Register texts that do not fit the CT-e's elements: each either fitted
// (trimmed, cut, or an optional element left out) so the document is valid
// as written, or named in the refusal before numbering.
TYPED_TEST(XmlCTe, TextosDoCadastroAjustadosAosElementos)
{
    struct Caso {
        const char* nome;
        std::function<void(Cenario&)> ajustar;
        QList<QByteArray> contem;
        QList<QByteArray> naoContem;
    };
    const QString sessenta = QStringLiteral("TRANSPORTADORA E DISTRIBUIDORA DE CARGAS PESADAS DO INTERIOR");
    const QList<Caso> casos = {
        {"telefones curtos e dois números num campo",
         [](Cenario& c) {
             c.remetente["Fone"] = "4444-5";
             c.destinatario["Fone"] = "19 3232-1010 / 19 3232-2020";
             c.empresa["Fone"] = "3333";
         },
         {"<UF>SP</UF>\r\n</enderEmit>", "<xFant>ALFA</xFant>\r\n<enderReme>"},
         {"<fone>"}},
        {"fantasia de uma letra", [](Cenario& c) { c.remetente["Fantasia"] = "A"; }, {"<xNome>INDUSTRIA &lt;ALFA&gt; E CIA</xNome>\r\n<fone>"}, {}},
        {"razão social da empresa de mais de 60 caracteres",
         [&](Cenario& c) { c.empresa["RazaoSocial"] = sessenta + QStringLiteral(" LTDA EPP"); },
         {"<emit>\r\n<CNPJ>12345678000195</CNPJ>\r\n<IE>123456785119</IE>\r\n<xNome>" + sessenta.toLatin1() + "</xNome>"}, {}},
        {"brancos no começo e no fim",
         [](Cenario& c) {
             c.destinatario["Nome"] = "  COMÉRCIO ÇAPUCAÍ LTDA ";
             c.destinatario["Endereco"] = " RUA DAS FLORES, 50\t";
             c.remetente["Bairro"] = "BELA VISTA  ";
         },
         {"<xNome>COMERCIO CAPUCAI LTDA</xNome>", "<xLgr>RUA DAS FLORES, 50</xLgr>", "<xBairro>BELA VISTA</xBairro>"}, {}},
        {"CEP estrangeiro do destinatário",
         [](Cenario& c) {
             c.destinatario["CEP"] = "C1043";
             c.destinatario["UF"] = "EX";
             c.destinatario["IBGECidade"] = "9999999";
             c.destinatario["Cidade"] = "BUENOS AIRES";
             c.vendas["CFOP"] = "03";
         },
         {"<UF>EX</UF>\r\n<cPais>"}, {"<CEP>1043</CEP>"}},
        // The document's `UF` is the weight-freight flag: the start of
        // service takes the collection city's state.
        {"remetente no exterior com frete peso",
         [](Cenario& c) {
             c.vendas["Remetente"] = "00004";
             c.vendas["Coleta"] = "3548500";
             c.vendas["UF"] = "T";
         },
         {"<cMunIni>3548500</cMunIni>\r\n<xMunIni>SANTOS</xMunIni>\r\n<UFIni>SP</UFIni>"}, {"<UFIni>T</UFIni>"}},
        // "ISENTA" has no digits: no registration, and so no contributor.
        {"destinatário \"ISENTA\"",
         [](Cenario& c) {
             c.destinatario["Inscricao"] = "ISENTA";
             c.vendas["FretePorConta"] = "Destinatário";
         },
         {"<indIEToma>9</indIEToma>", "<CNPJ>11222333000181</CNPJ>\r\n<xNome>"}, {"ISENTA"}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        this->limpar();
        Cenario c;
        k.ajustar(c);
        this->gravar(c);
        ASSERT_EQ(this->faltam(), QStringList());
        const fiscal::XmlCTe x = this->gerar(QStringLiteral("1"));
        ASSERT_TRUE(x.completo);
        for (const QByteArray& t : k.contem) EXPECT_TRUE(x.bytes.contains(t)) << t.toStdString() << "\n" << x.bytes.toStdString();
        for (const QByteArray& t : k.naoContem) EXPECT_FALSE(x.bytes.contains(t)) << t.toStdString();
    }
}

// Without the supplement the document stays open: no block and no closing tag.
TYPED_TEST(XmlCTe, SemSuplementoODocumentoFicaIncompleto)
{
    Cenario c;
    this->gravar(c);
    auto roteiro = std::make_shared<bibliotecacte::RoteiroCTe>();
    roteiro->suplementos.push_back({.status = 6201, .mensagem = QStringLiteral("Falha no QR")});
    bibliotecacte::BibliotecaCTeRoteirizada fake(roteiro);
    const fiscal::XmlCTe x = this->gerar(QStringLiteral("1"), &fake);
    EXPECT_FALSE(x.completo);
    EXPECT_EQ(x.mensagem, QStringLiteral("Falha no QR"));
    EXPECT_TRUE(x.bytes.endsWith("</infCte>\r\n"));
    EXPECT_FALSE(x.bytes.contains("</CTe>"));
    ASSERT_EQ(roteiro->chamadas.size(), 1);
    EXPECT_EQ(roteiro->chamadas[0].argumentos,
              QStringList({EnderecoQR, ChaveNormal, QStringLiteral("1"), QStringLiteral("Inválido")}));
}

// Once stored, the key no longer follows the company's series or the number.
TYPED_TEST(XmlCTe, ChaveGravadaNaoMudaComASerie)
{
    Cenario c;
    this->gravar(c);
    const fiscal::XmlCTe x = this->gerar(QStringLiteral("1"));
    ASSERT_TRUE(x.completo);
    fiscal::GravarChaveCTe(this->d, QStringLiteral("00001"), x.corpo.chave.chave, x.qrCode);
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET SerieNF = '7'"));
    const fiscal::DocumentoFiscal doc = fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001"));
    EXPECT_EQ(doc.vendas.Texto(QStringLiteral("QRCodeCTe")), x.qrCode);
    EXPECT_EQ(fiscal::ChaveCTe(doc).chave, ChaveNormal);
    EXPECT_TRUE(this->gerar(QStringLiteral("1")).bytes.contains(("Id=\"CTe" + ChaveNormal).toLatin1()));
}

// What the other writers read of a document: its parties, vehicles, driver
// and seller under the window's names.
TYPED_TEST(XmlCTe, LeituraDoDocumentoComPartesVeiculosEMotorista)
{
    Cenario c;
    c.vendas["Vendedor"] = "00007";
    c.vendas["Vendedor2"] = "00008";
    c.vendas["Redespacho"] = "00004";
    this->gravar(c);
    bancoteste::Inserir(this->d, QStringLiteral("Cad_Vendedor"), {{"Vendedor", "00007"}, {"Nome", "VENDEDOR UM"}, {"CPF", "111"}});
    bancoteste::Inserir(this->d, QStringLiteral("Cad_Vendedor"),
                        {{"Vendedor", "00008"}, {"Nome", "MOTORISTA"}, {"CPF", "222"}, {"UF", "MG"}, {"RNTCR", "87654321"}});
    bancoteste::Inserir(this->d, QStringLiteral("Placas"), {{"Placa", "ABC1D23"}, {"Marca", "SCANIA"}, {"UF", "SP"}});
    bancoteste::Inserir(this->d, QStringLiteral("Placas"), {{"Placa", "XYZ9K88"}, {"UF", "PR"}});
    const QVariant cavalo = this->valor(QStringLiteral("SELECT Chave FROM Placas WHERE Placa = 'ABC1D23'"));
    const QVariant carreta = this->valor(QStringLiteral("SELECT Chave FROM Placas WHERE Placa = 'XYZ9K88'"));
    this->exec(QStringLiteral("UPDATE Vendas SET PlacaCavalo = ?, PlacaCarreta = ?"), {cavalo, carreta});

    const fiscal::DocumentoFiscal d = fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001"));
    const std::pair<const char*, const char*> esperados[] = {
        {"NomeRemetente", "INDÚSTRIA <ALFA> & CIA"}, {"Estado", "SP"}, {"CGCCosignatario", "33.444.555/0001-81"},
        {"IBGECidadeCosignatario", "3304557"}, {"UFRedespacho", "EX"}, {"NomeRedespacho", "EXPORTADORA PAMPA SA"},
        {"NomeVendedor", "VENDEDOR UM"}, {"NomeVendedor2", "MOTORISTA"}, {"CGCVendedor2", "222"},
        {"UFVendedor2", "MG"}, {"RNTCR", "87654321"}, {"PlacaCavaloCadastro", "ABC1D23"}, {"MarcaCavalo", "SCANIA"},
        {"PlacaCarretaCadastro", "XYZ9K88"}, {"UFCarretaCadastro", "PR"}, {"CFOP2", "5.353"},
        {"Natureza", "PRESTAÇÃO DE SERVIÇO DE TRANSPORTE"}, {"Base", "130.00"}, {"ICMSValor", "15.60"},
    };
    for (const auto& [campo, valor] : esperados)
        EXPECT_EQ(d.vendas.Texto(QString::fromLatin1(campo)), QString::fromUtf8(valor)) << campo;
    ASSERT_TRUE(d.estoque.has_value());
    EXPECT_EQ(d.estoque->Texto(QStringLiteral("Tipo")), QStringLiteral("Saída2"));
    EXPECT_EQ(d.nfe.size(), 2);
    EXPECT_EQ(d.nfe[0].Texto(QStringLiteral("NF")), c.nfe[0]);
    EXPECT_EQ(d.empresa.Texto(QStringLiteral("RNTCR")), QStringLiteral("12345678"));
    EXPECT_THROW(fiscal::LerDocumentoFiscal(this->d, QStringLiteral("99999")), fiscal::ErroFiscal);
}


// The stand-in's processed document (the signed CT-e with its protocol) is
// a valid processed CT-e, as the issue files it.
TEST(XmlCTeProcessado, DocumentoProcessadoDoSubstitutoValidoNoEsquema)
{
    const QByteArray assinado =
        comAssinatura(dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/cte/normal-duas-nfe.xml")), ChaveNormal);
    ASSERT_FALSE(assinado.isEmpty());
    bibliotecacte::BibliotecaCTeLocal b;
    const bibliotecacte::Envio e =
        b.EnviaCTe(QStringLiteral("SP"), QString::fromUtf8(assinado), QStringLiteral("EMPRESA"), QStringLiteral("3.00"));
    ASSERT_EQ(e.resultado, bibliotecacte::LoteRecebido);
    const bibliotecacte::Consulta q = b.BuscaCTe(QStringLiteral("SP"), 1, QStringLiteral("SP"), e.lote, e.recibo,
                                                 QStringLiteral("EMPRESA"), QStringLiteral("3.00"));
    ASSERT_EQ(q.resultado, bibliotecacte::Autorizado);
    EXPECT_EQ(validar(q.documentoProcessado.toUtf8(), QStringLiteral("procCTe_v3.00.xsd")), QString());
}

TEST(ConfiguracaoCTe, BibliotecaEscolhidaNoIni)
{
    config::InstalacaoTemporaria ajustes;
    ajustes.Aplicar();
    EXPECT_NE(fiscal::BibliotecaCTeConfigurada(), nullptr);   // no key: the stand-in
    ajustes->BibliotecaCTe = QStringLiteral("Componente");
    ajustes.Aplicar();
    QString erro;
    EXPECT_EQ(fiscal::BibliotecaCTeConfigurada(&erro), nullptr);
    EXPECT_TRUE(erro.contains(QStringLiteral("\"Componente\""))) << erro.toStdString();
    auto roteiro = std::make_shared<bibliotecacte::RoteiroCTe>();
    bibliotecacte::RegistroRoteiro registro(roteiro, QStringLiteral("Componente"));
    EXPECT_NE(fiscal::BibliotecaCTeConfigurada(), nullptr);
}

}
