// A clerk's day of freight documents through the freight window's
// routines: each one posted, checked before numbering, numbered and issued
// as CT-e on the local stand-in of the library, then the manifests of the
// day. Every document either keeps the authority's rules (schema and the
// rule checker) or is refused before its number is taken, with a message
// naming what to fix; on SQLite and Firebird.
#include "CenarioMDFe.h"
#include "RegrasSefaz.h"
#include "core/testsupport/AjustesTeste.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "fiscal/MDFe.h"
#include "fiscal/UCTEletronico.h"
#include "fiscal/UMDFEletronico.h"
#include "fiscal/URel_MDFEletronico.h"
#include "fiscal/XmlCTe.h"
#include "fiscal/XmlMDFe.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/EmissaoCTe.h"
#include "sales/FreightPosting.h"
#include "sales/ImpressaoConhecimento.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QDir>
#include <QDirIterator>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace cteteste;

namespace {

// Takes typed freight documents through posting, checking, numbering and issue, and compares the
// messages, the stored row and the written XML with what each case expects. The fixture seeds the
// registers, selects the local libraries and registers a hand-over object through which the sales
// routines reach the CT-e code. Its helpers insert a document and press print on it, and the
// second test passes the issued documents on to a manifest. Cases within a test share one
// database, so the company's counter carries over from one to the next. This fixed clock dates the
// checks and the issues alike.
const QDateTime Agora(QDate(2023, 6, 15), QTime(10, 20, 30), QTimeZone(-3 * 3600));

// The freight window's hand-over to the CT-e code, on the test's clock.
class EmissaoDoDia : public sales::IEmissaoCTe {
public:
    // Checks with the day of the same clock that Emitir uses, so a rule that depends on the date
    // sees one day in the check and in the issue.
    QString CamposFaltando(const sales::PedidoCTe& p) override
    {
        return fiscal::CamposFaltandoParaEmitir(*p.banco, p.chave, Agora.date());
    }
    void Emitir(const sales::PedidoCTe& p) override
    {
        // Constructing the object performs the whole issue, so the temporary is all that is
        // needed. The outcome is not read here; the tests see it in the row, the files and the
        // messages. The printing callback reports success without drawing anything.
        fiscal::TFCTEletronico(fiscal::EntradaCTe{p, [] { return Agora; },
                                                  [](fiscal::TFRel_CTEletronico&, QString*) { return true; }});
    }
    void Reimprimir(const sales::PedidoCTe&) override {}
    // Querying goes down the same road as issuing: the issue routine itself queries a document
    // that already holds a receipt instead of sending it again.
    void ConsultarResultado(const sales::PedidoCTe& p) override { Emitir(p); }
};

template <class B>
class DocumentosDoDia : public coreteste::BancoAplicacao<B> {
protected:
    DocumentosDoDia()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, receivables::DeclararTabelas, finance::DeclararTabelas,
                                        sales::DeclararTabelas, fiscal::DeclararTabelasMDFe},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before the database is touched.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Entrar(QStringLiteral("MARIA"));
        // Each value is a QString so that all the pairs deduce to one type, which the braced list
        // requires. With the certificate name already set, the issue does not ask the library for
        // one.
        for (const auto& [chave, valor] : {std::pair{"CaminhoNfe", fiscalDir()}, std::pair{"BibliotecaCTe", QStringLiteral("Local")},
                                           std::pair{"BibliotecaMDFe", QStringLiteral("Local")},
                                           std::pair{"Certificado", QStringLiteral("CERTIFICADO LOCAL")},
                                           std::pair{"TipoCTe", QStringLiteral("1")}})
            ASSERT_TRUE(coreteste::DefinirChave(ajustes, "BDados", QLatin1String(chave), valor));
        ASSERT_TRUE(QDir().mkpath(fiscalDir()));
        emissao = std::make_unique<EmissaoDoDia>();
        // Only a raw pointer is handed over and the fixture keeps ownership, so the object must
        // outlive the registration; TearDown withdraws it.
        sales::DefinirEmissaoCTe(emissao.get());

        // The registers of the day: the scenario's company and parties, and
        // the recipients of Rio Grande do Sul.
        Cenario c;
        // A Documento equal to the key is how an unnumbered document looks, so the scenario's own
        // 00001 starts the day without a number, like those typed later.
        c.vendas["Documento"] = "00001";
        GravarCenario(this->d, c);
        const auto cliente = [&](const char* codigo, const char* nome, const char* cgc, const char* inscricao) {
            bancoteste::Inserir(this->d, QStringLiteral("Cad_Clientes"),
                                {{"Cliente", codigo}, {"Nome", nome}, {"CGC", cgc}, {"Inscricao", inscricao},
                                 {"Endereco", "AV. BORGES DE MEDEIROS, 1"}, {"Bairro", "CENTRO"}, {"Cidade", "PORTO ALEGRE"},
                                 {"IBGECidade", "4314902"}, {"UF", "RS"}, {"CEP", "90020-020"}});
        };
        // The four differ in what decides the payer's indIEToma: a CPF without registration gives
        // 9 (00006 and 00009), ISENTO gives 2 (00007) and a state registration gives 1 (00008).
        // 00007 and 00008 share a CNPJ, so only the registration separates them. All are in RS,
        // which makes a trip from SP interstate.
        cliente("00006", "ANA PAULA SOUZA", "123.456.789-09", "");
        cliente("00007", "COOPERATIVA GAUCHA", "11.222.333/0001-81", "ISENTO");
        cliente("00008", "MERCADO PORTO ALEGRE LTDA", "11.222.333/0001-81", "096/0012346");
        cliente("00009", "CARLOS PEREIRA", "987.654.321-00", "");
        // The freight services the documents' stock rows name.
        for (const char* s : {"FRETE", "0000"})
            bancoteste::Inserir(this->d, QStringLiteral("Cad_Produtos"), {{"Produto", s}, {"Descricao", "FRETE"}, {"Servico", "T"}});
    }
    void TearDown() override
    {
        // Withdrawn before the fixture's members are destroyed, or the sales code would keep a
        // dangling pointer. The rule check that follows runs a minute after Agora, so the
        // documents' issue time lies in its past.
        sales::DefinirEmissaoCTe(nullptr);
        // Every document the day wrote keeps the authority's rules.
        EXPECT_EQ(regrassefaz::VerificarPasta(fiscalDir(), {Agora.addSecs(60), {}}), QStringList());
        coreteste::BancoAplicacao<B>::TearDown();
    }
    QString fiscalDir() const { return pasta.filePath(QStringLiteral("nfe")); }

    // A document typed by the clerk: the scenario's, under its own key and
    // not yet numbered, with what the case changes.
    void documento(const QString& chave, const QVariantMap& mudancas, const QStringList& nfe)
    {
        Cenario c;
        QVariantMap v = c.vendas;
        v["Chave"] = chave;
        v["Documento"] = chave;
        // Produto is no column of Vendas: it is held back here and names the service in the stock
        // row below, FRETE unless the case says otherwise. The changes are applied last, so they
        // override the scenario's values.
        for (auto it = mudancas.begin(); it != mudancas.end(); ++it)
            if (it.key() != u"Produto") v[it.key()] = it.value();
        bancoteste::Inserir(this->d, QStringLiteral("Vendas"), v);
        bancoteste::Inserir(this->d, QStringLiteral("Estoque"),
                            {{"Chave1", chave}, {"Tipo", "Saída2"}, {"Produto", mudancas.value("Produto", "FRETE")},
                             {"Semana", 100.0}});
        for (const QString& nf : nfe) bancoteste::Inserir(this->d, QStringLiteral("NFVenda"), {{"Chave", chave}, {"NF", nf}, {"Peso", 10.0}});
    }
    // The print button: posted, checked, numbered and issued; the number it took.
    QString imprimir(const QString& chave)
    {
        // The order matters: the check works on the posted document, and it must come before
        // PrepararImpressao, which takes the number. A refusal returns an empty string with the
        // counter untouched.
        sales::GravarLancamento(this->d, chave);
        const sales::ConfiguracaoImpressao cfg{QStringLiteral("Sim"), QStringLiteral("1"), QString(), QStringLiteral("Vazio"), QString()};
        if (!sales::ConferirAntesDeNumerar(this->d, chave, cfg)) return {};
        const sales::ResultadoNumeracao n = sales::PrepararImpressao(this->d, sales::MostradoDe(this->d, chave));
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(sales::ImprimirConhecimento(this->d, chave, cfg), sales::DesfechoImpressao::Emitido);
        return n.documento;
    }
    QString campo(const QString& chave, const char* coluna)
    {
        // A column name cannot be a bound parameter, so it is spliced into the text while the key
        // is bound. A NULL column reads as an empty string, which the refusal checks rely on.
        return this->valor(QStringLiteral("SELECT %1 FROM Vendas WHERE Chave = ?").arg(QLatin1String(coluna)), {chave}).toString();
    }
    QByteArray xml(const QString& chave)
    {
        // The file is named by the first 43 digits of the 44-digit key, leaving out the check
        // digit.
        const QString k = campo(chave, "ChaveCTe");
        return dadosteste::Ler(fiscalDir() + QStringLiteral("/Xml/") + k.left(43) + QStringLiteral("-cte.xml"));
    }

    QTemporaryDir pasta;
    config::InstalacaoTemporaria ajustes;
    std::unique_ptr<EmissaoDoDia> emissao;
    // Collects what the clerk would be told. It is cleared before a step so that textos() holds
    // that step's messages alone.
    RespostasRoteirizadas respostas;
};
// The base class depends on the type parameter, so the test bodies must reach inherited members
// through this->.
TYPED_TEST_SUITE(DocumentosDoDia, bancoteste::Todos);

TYPED_TEST(DocumentosDoDia, CadaDocumentoCumpreAsRegrasOuERecusadoAntesDoNumero)
{
    const QString nfe1 = QStringLiteral("35230611111111000111550010000000011000000019");
    const QString nfe2 = QStringLiteral("35230699999999000199550010000000121000000128");
    // The same key as nfe2 with its last digit changed. The modulo 11 sum of the first 43 digits
    // is 696, remainder 3, so the digit must be 11 - 3 = 8 and the 7 is refused.
    const QString nfeErrada = QStringLiteral("35230699999999000199550010000000121000000127");
    struct Caso {
        const char* nome;
        QVariantMap mudancas;
        QStringList nfe;
        QStringList recusa;          // empty: issued
        QList<QByteArray> contem;    // in the issued document
    };
    // A case fills either recusa or contem. The expected fragments span CRLF line ends, so they
    // also fix the order of neighbouring tags. Sender and recipient pay under toma3 (0 and 3), the
    // redespachante and the consignee under toma4 with their own CNPJ or CPF. The two cases where
    // a person in RS pays also look for ICMSUFFim. CFOP holds a register code: the scenario's
    // default becomes 5353, which is why trips to RS switch to "02".
    const QList<Caso> casos = {
        {"no estado, o remetente contribuinte paga", {}, {nfe1, nfe2}, {},
         {"<CFOP>5353</CFOP>", "<indIEToma>1</indIEToma>\r\n<toma3>\r\n<toma>0</toma>"}},
        {"para o RS, o destinatário pessoa paga", {{"Cliente", "00006"}, {"FretePorConta", "Destinatário"}, {"CFOP", "02"}},
         {nfe1}, {}, {"<indIEToma>9</indIEToma>\r\n<toma3>\r\n<toma>3</toma>", "<ICMSUFFim>", "<pICMSUFFim>17.00</pICMSUFFim>"}},
        {"para o RS, o destinatário isento paga", {{"Cliente", "00007"}, {"FretePorConta", "Destinatário"}, {"CFOP", "02"}},
         {nfe1}, {}, {"<indIEToma>2</indIEToma>\r\n<toma3>\r\n<toma>3</toma>", "<IE>ISENTO</IE>"}},
        {"para o RS, o destinatário contribuinte paga", {{"Cliente", "00008"}, {"FretePorConta", "Destinatário"}, {"CFOP", "02"}},
         {nfe1}, {}, {"<indIEToma>1</indIEToma>\r\n<toma3>\r\n<toma>3</toma>", "<IE>0960012346</IE>"}},
        {"o redespachante paga", {{"Redespacho", "00005"}, {"FretePorConta", "Redespacho"}}, {nfe1}, {},
         {"<toma4>\r\n<toma>4</toma>\r\n<CNPJ>44555666000181</CNPJ>"}},
        {"um terceiro (o consignatário) paga", {{"FretePorConta", "Cosignatário"}}, {nfe2}, {},
         {"<indIEToma>1</indIEToma>\r\n<toma4>\r\n<toma>4</toma>\r\n<CNPJ>33444555000181</CNPJ>"}},
        {"para o RS, o consignatário pessoa paga", {{"Cliente", "00008"}, {"Cosignatario", "00009"}, {"FretePorConta", "Cosignatário"},
                                                    {"CFOP", "02"}},
         {nfe1}, {}, {"<indIEToma>9</indIEToma>\r\n<toma4>\r\n<toma>4</toma>\r\n<CPF>98765432100</CPF>", "<ICMSUFFim>"}},
        {"sem NF-e", {}, {}, {"Informe as notas fiscais transportadas"}, {}},
        {"NF-e com dígito errado", {}, {nfeErrada},
         {"Chave da NF-e " + nfeErrada + ": não confere com o seu dígito verificador"}, {}},
        {"para o RS com CFOP do estado", {{"Cliente", "00008"}}, {nfe1},
         {"CFOP do conhecimento (5.353): uma prestação de SP para RS pede um CFOP iniciado por 6"}, {}},
        {"complemento sem a chave complementada", {{"Produto", "0000"}}, {nfe1},
         {"Chave do CT-e complementado: o conhecimento é um complemento de valores; informe-a em \"CTE referenciado\""}, {}},
    };
    // Counts the documents issued so far, which must match both the next number and the company's
    // CTE counter. Seven cases are issued before the first refusal, so each refusal must still
    // find 7.
    int numerados = 0;
    // Incremented before use: the first case gets key 00002, since 00001 belongs to the scenario.
    int n = 1;
    QString chaveNormal;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString chave = QStringLiteral("%1").arg(++n, 5, 10, QLatin1Char('0'));
        this->documento(chave, c.mudancas, c.nfe);
        this->respostas.limpar();
        const QString numero = this->imprimir(chave);
        if (!c.recusa.isEmpty()) {
            EXPECT_EQ(this->respostas.textos(), QStringList{fiscal::MensagemCamposFaltandoCTe(c.recusa)});
            EXPECT_EQ(this->campo(chave, "Documento"), chave);   // no number taken
            EXPECT_EQ(this->campo(chave, "ChaveCTe"), QString());
            EXPECT_EQ(this->valor(QStringLiteral("SELECT CTE FROM Cad_Empresa")).toInt(), numerados);
            continue;
        }
        EXPECT_EQ(this->respostas.textos(), QStringList());
        EXPECT_EQ(numero, QStringLiteral("%1").arg(++numerados, 6, 10, QLatin1Char('0')));
        EXPECT_EQ(this->campo(chave, "Impresso"), QStringLiteral("T"));
        const QByteArray x = this->xml(chave);
        for (const QByteArray& t : c.contem) EXPECT_TRUE(x.contains(t)) << t.toStdString() << "\n" << x.toStdString();
        // The local library's output carries no signature, so one is added to the copy being
        // validated against the schema.
        EXPECT_EQ(validar(comAssinatura(x, this->campo(chave, "ChaveCTe")), QStringLiteral("cte_v3.00.xsd")), QString());
        // Keeps the key of the first issued case, a normal CT-e, for the complement below to refer
        // to.
        if (chaveNormal.isEmpty()) chaveNormal = this->campo(chave, "ChaveCTe");
    }

    // A complement of values of the first document, its key typed in "CTE referenciado".
    this->documento(QStringLiteral("00099"), {{"Produto", "0000"}, {"NFeReferenciada", chaveNormal}}, {});
    this->respostas.limpar();
    // This document has no NF-e at all, which is refused for a normal CT-e; as a complement with
    // its referenced key it must go through. The messages are printed if it does not.
    EXPECT_FALSE(this->imprimir(QStringLiteral("00099")).isEmpty()) << this->respostas.textos().join(" | ").toStdString();
    const QByteArray complemento = this->xml(QStringLiteral("00099"));
    EXPECT_TRUE(complemento.contains("<tpCTe>1</tpCTe>"));
    EXPECT_TRUE(complemento.contains("<infCteComp>\r\n<chCTe>" + chaveNormal.toLatin1() + "</chCTe>"));
}

// The manifests of the day: documents of one unloading state go out in one
// MDF-e; a document of another state is refused by the picker.
TYPED_TEST(DocumentosDoDia, ManifestoDeUmEstadoERecusaDeOutro)
{
    const QString nfe = QStringLiteral("35230611111111000111550010000000011000000019");
    this->documento(QStringLiteral("00002"), {}, {nfe});
    this->documento(QStringLiteral("00004"), {{"Cliente", "00008"}, {"CFOP", "02"}}, {nfe});
    // Fatal on failure, because the manifest steps below need both documents issued.
    for (const char* chave : {"00002", "00004"}) ASSERT_FALSE(this->imprimir(QLatin1String(chave)).isEmpty()) << chave;

    const qlonglong m = mdfeteste::GravarCabecalho(
        this->d, {{"Documento", "000001"}, {"PlacaPrincipal", "ABC1D23"}, {"TaraPrincipal", 12500.0},
                  {"Condutor", "JOAO DA SILVA"}, {"CPF", "12345678909"}});
    const std::vector<fiscal::VendaMDFe> dia = fiscal::VendasDisponiveis(this->d, Agora.date());
    // Two and not three: the scenario's 00001 was never issued, so it is not offered. The
    // assertion also guards the indexing that follows.
    ASSERT_EQ(dia.size(), 2u);
    // An empty string means the document was added. This first one, unloading in SP, settles the
    // manifest's state, so the RS document after it is refused with its number and both states in
    // the message.
    EXPECT_EQ(fiscal::AdicionarVendaMDFe(this->d, m, dia[0]), QString());
    EXPECT_EQ(fiscal::AdicionarVendaMDFe(this->d, m, dia[1]),
              fiscal::MensagemOutroEstadoDescarga.arg(dia[1].documento, QStringLiteral("RS"), QStringLiteral("SP")));

    fiscal::TFMDFEletronico w(this->d);
    // The window acts on the current row of its header table, so it is placed on this manifest,
    // and the clock and printer are replaced, before the click that issues it.
    w.TMDFeCabecalho.Locate(QStringLiteral("MDfe"), m);
    w.Relogio = [] { return Agora; };
    w.Imprimir = [](fiscal::TFRel_MDFEletronico&, QString*) { return true; };
    this->respostas.limpar();
    w.SBRegistrarClick();
    EXPECT_EQ(this->respostas.textos(), QStringList());
    const QString chave = this->valor(QStringLiteral("SELECT ChaveMDFe FROM MDFeCabecalho WHERE MDfe = ?"), {m}).toString();
    EXPECT_FALSE(this->valor(QStringLiteral("SELECT Protocolo FROM MDFeCabecalho WHERE MDfe = ?"), {m}).toString().isEmpty());
    // Unlike the CT-e file, this one is named by the full key.
    const QByteArray x = dadosteste::Ler(this->fiscalDir() + QStringLiteral("/MDFe/") + chave + QStringLiteral("-mdfe.xml"));
    EXPECT_EQ(regrassefaz::VerificarMDFe(x, {Agora.addSecs(60), {"SP"}}), QStringList());
    EXPECT_EQ(mdfeteste::validarMDFe(mdfeteste::comAssinaturaMDFe(x, chave), QStringLiteral("mdfe_v3.00.xsd")), QString());
    EXPECT_TRUE(x.contains(("<chCTe>" + this->campo(QStringLiteral("00002"), "ChaveCTe") + "</chCTe>").toLatin1()));
}

}
