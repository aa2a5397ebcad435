// The CT-e XML of stored freight documents, read from the database as the
// issue reads them, compared byte for byte with documents written by hand
// and validated against the published schema, on SQLite and Firebird.
#include "core/AjustesInstalacao.h"
#include "CenarioCTe.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/ConfiguracaoCTe.h"
#include "fiscal/ErroFiscal.h"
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

using bancoteste::Valores;
using namespace cteteste;

namespace {

const QString EnderecoQR = QStringLiteral("https://cte.exemplo.gov.br/CTeConsulta/qrCode");
const QString ChaveNormal = QStringLiteral("35230612345678000195570010000012341150623410");

struct CasoOuro {
    const char* arquivo;
    std::function<void(Cenario&)> ajustar;
};

const CasoOuro CasosOuro[] = {
    // Two carried NF-e; names with "&", "<", accents and a character outside the accent table.
    {"normal-duas-nfe.xml", [](Cenario& c) { c.destinatario["Bairro"] = "JARDIM 1º DE MAIO"; }},
    // A complement of values; the recipient pays; natural persons as sender and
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
    // Homologation, the consignee pays; a recipient without registration;
    // no carried NF-e; the stock row of a value complement ("0000").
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
         c.produto = QStringLiteral("0000");
         c.cCadastro = 50;
         c.nfe.clear();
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
};

QByteArray grupoRodo(const QByteArray& xml)
{
    const qsizetype i = xml.indexOf("<rodo>"), f = xml.indexOf("</rodo>");
    return "<rodo xmlns=\"http://www.portalfiscal.inf.br/cte\">" + xml.mid(i + 6, f - i - 6) + "</rodo>\r\n";
}

template <class B>
class XmlCTe : public coreteste::BancoAplicacao<B> {
protected:
    XmlCTe() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas}) {}

    void gravar(const Cenario& c) { GravarCenario(this->d, c); }

    fiscal::OpcoesXmlCTe opcoes(const QString& tipo)
    {
        fiscal::OpcoesXmlCTe o;
        o.tipoCTe = tipo;
        o.relogio = [] {
            return QDateTime(QDate(2024, 1, 1), QTime(10, 20, 30), QTimeZone(-3 * 3600));
        };
        return o;
    }

    fiscal::XmlCTe gerar(const QString& tipo, bibliotecacte::ICteLibrary* biblioteca = nullptr)
    {
        bibliotecacte::ConfiguracaoLocal cfg;
        cfg.ambiente = tipo.toInt();
        bibliotecacte::BibliotecaCTeLocal local(cfg);
        return fiscal::GerarXmlCTe(fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001")), opcoes(tipo),
                                   biblioteca ? *biblioteca : local, EnderecoQR, QStringLiteral("Inválido"));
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
        this->exec(QStringLiteral("DELETE FROM Vendas"));
        for (const char* t : {"Cad_Empresa", "Cad_Clientes", "CFOP", "MunicipiosIBGE", "Estoque", "NFVenda"})
            this->exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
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
        EXPECT_EQ(validar(comAssinatura(x.bytes, x.corpo.chave.chave), QStringLiteral("cte_v3.00.xsd")), QString());
        if (x.bytes.contains("<rodo>"))
            EXPECT_EQ(validar(grupoRodo(x.bytes), QStringLiteral("cteModalRodoviario_v3.00.xsd")), QString());
    }
    QLocale::setDefault(antes);
}

// Who pays, and the recipient's registration, decide the payer group and its indicator.
TYPED_TEST(XmlCTe, TomadorEIndicadorDaInscricao)
{
    Cenario c;
    this->gravar(c);
    struct Caso {
        const char* paga;
        const char* inscricao;
        const char* linhas;
    };
    const Caso casos[] = {
        {"Remetente", "244.555.666.777", "<indIEToma>1</indIEToma>\r\n<toma3>\r\n<toma>0</toma>\r\n</toma3>\r\n"},
        {"Destinatário", "ISENTO", "<indIEToma>2</indIEToma>\r\n<toma3>\r\n<toma>3</toma>\r\n</toma3>\r\n"},
        {"Redespacho", "", "<indIEToma>9</indIEToma>\r\n<toma3>\r\n<toma>2</toma>\r\n</toma3>\r\n"},
        {"", "1", "<indIEToma>1</indIEToma>\r\n<toma3>\r\n<toma>2</toma>\r\n</toma3>\r\n"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.paga);
        this->exec(QStringLiteral("UPDATE Vendas SET FretePorConta = ?"), {QString::fromUtf8(k.paga)});
        this->exec(QStringLiteral("UPDATE Cad_Clientes SET Inscricao = ? WHERE Cliente = '00001'"),
                   {QString::fromUtf8(k.inscricao)});
        const fiscal::XmlCTe x = this->gerar(QStringLiteral("1"));
        EXPECT_TRUE(x.bytes.contains(k.linhas)) << x.bytes.toStdString();
        EXPECT_EQ(x.bytes.contains("<ICMSUFFim>"), QByteArray(k.inscricao).isEmpty());
    }
}

// The 17 % shares of a recipient without registration: the freight sum times
// 17 / 100, rounded once to the cent with a half cent going up.
TYPED_TEST(XmlCTe, PartilhaDe17PorCentoArredondadaUmaVez)
{
    Cenario c;
    this->gravar(c);
    this->exec(QStringLiteral("UPDATE Cad_Clientes SET Inscricao = '' WHERE Cliente = '00001'"));
    this->exec(QStringLiteral("UPDATE Vendas SET FretePorConta = 'Destinatário', SecCat = 0, Despacho = 0, Pedagio = 0"));
    const struct {
        double frete;
        const char* parte;
    } casos[] = {{0.5, "0.09"}, {2.5, "0.43"}, {0.3, "0.05"}, {120.0, "20.40"}, {1234.56, "209.88"}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.frete);
        this->exec(QStringLiteral("UPDATE Vendas SET FretePeso = ?"), {k.frete});
        const QByteArray x = this->gerar(QStringLiteral("1")).bytes;
        const QByteArray parte(k.parte);
        EXPECT_TRUE(x.contains("<vFCPUFFim>" + parte + "</vFCPUFFim>")) << x.toStdString();
        EXPECT_TRUE(x.contains("<vICMSUFFim>" + parte + "</vICMSUFFim>"));
    }
}

// What the schema requires and a register may leave empty, each named for
// the clerk in one message; the writer refuses rather than send an empty
// element. A company kept with only its city's code takes the name from
// the municipalities.
TYPED_TEST(XmlCTe, CamposObrigatoriosFaltando)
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
        {"empresa sem cidade", {"UPDATE Cad_Empresa SET IBGECidade = '', Cidade = ''"}, {"Cidade da empresa"}},
        {"empresa sem nome de cidade, código desconhecido", {"UPDATE Cad_Empresa SET IBGECidade = '1234567', Cidade = NULL"},
         {"Cidade da empresa"}},
        {"empresa isenta, sem RNTRC e sem CNPJ",
         {"UPDATE Cad_Empresa SET Inscricao = 'ISENTO', RNTCR = '', CGC = ''"},
         {"CNPJ/CPF da empresa", "Inscrição estadual da empresa", "RNTRC da empresa"}},
        {"destinatário sem endereço nem UF", {"UPDATE Cad_Clientes SET Endereco = NULL, Bairro = '', UF = '' WHERE Cliente = '00001'"},
         {"Endereço do destinatário", "Bairro do destinatário", "UF do destinatário"}},
        {"remetente sem CNPJ nem nome", {"UPDATE Cad_Clientes SET CGC = '', Nome = '' WHERE Cliente = '00002'"},
         {"CNPJ/CPF do remetente", "Nome do remetente"}},
        // The consignee counts only when it pays.
        {"consignatário incompleto sem pagar", {"UPDATE Cad_Clientes SET Cidade = '' WHERE Cliente = '00003'"}, {}},
        {"consignatário incompleto pagando",
         {"UPDATE Cad_Clientes SET Cidade = '' WHERE Cliente = '00003'", "UPDATE Vendas SET FretePorConta = 'Cosignatário'"},
         {"Cidade do consignatário"}},
        {"remetente no exterior sem cidade de coleta", {"UPDATE Vendas SET Remetente = '00004', Coleta = NULL"},
         {"Cidade de coleta (remetente no exterior)"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"Vendas", "Cad_Empresa", "Cad_Clientes", "CFOP", "MunicipiosIBGE", "Estoque", "NFVenda"})
            this->exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        this->gravar(Cenario());
        for (const QString& sql : c.sql) this->exec(sql);
        const fiscal::DocumentoFiscal doc = fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001"));
        EXPECT_EQ(fiscal::CamposFaltandoCTe(doc), c.faltam);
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
    for (const char* t : {"Vendas", "Cad_Empresa", "Cad_Clientes", "CFOP", "MunicipiosIBGE", "Estoque", "NFVenda"})
        this->exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    this->gravar(Cenario());
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET IBGECidade = '3548500', Cidade = NULL"));
    EXPECT_EQ(fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001")).empresa.Texto(QStringLiteral("Cidade")), u"SANTOS");
    const fiscal::XmlCTe x = this->gerar(QStringLiteral("1"));
    ASSERT_TRUE(x.completo);
    EXPECT_TRUE(x.bytes.contains("<cMunEnv>3548500</cMunEnv>\r\n<xMunEnv>SANTOS</xMunEnv>")) << x.bytes.toStdString();
    EXPECT_TRUE(x.bytes.contains("<cMun>3548500</cMun>\r\n<xMun>SANTOS</xMun>"));
    EXPECT_EQ(validar(comAssinatura(x.bytes, x.corpo.chave.chave), QStringLiteral("cte_v3.00.xsd")), QString());
}

// A complement whose key of origin is not a valid key stops with a message.
TYPED_TEST(XmlCTe, ComplementoDeChaveInvalidaRecusado)
{
    Cenario c;
    c.vendas["NFeReferenciada"] = "35230612345678000195570010000012341150623419";
    this->gravar(c);
    try {
        this->gerar(QStringLiteral("1"));
        ADD_FAILURE() << "aceitou";
    } catch (const fiscal::ErroFiscal& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("complementado"))) << e.mensagem().toStdString();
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
        {"NomeRemetente", "INDÚSTRIA <ALFA> & CIA"}, {"Estado", "SP"}, {"CGCCosignatario", "33.444.555/0001-00"},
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
