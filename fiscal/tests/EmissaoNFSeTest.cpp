// The NFS-e of a contract title driven through the contracts window's start
// against a scripted NFS-e library (the stand-in answers what is not
// scripted): issue, reprint, each failure, the polls, the second start of a
// title sent before, the files and the log; and the printout read back from
// its PDF.
#include "platform/db/EscritaDeOutraVersao.h"
#include "CenarioNFSe.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/EmissaoNFSe.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/UNFEletronicaServicoContratos.h"
#include "fiscal/URel_NFEletronicaServicoContratos.h"
#include "platform/fiscal/BibliotecaNFSe.h"
#include "platform/net/EmailSmtp.h"
#include "platform/net/tests/ServidorSmtpTeste.h"
#include "core/AjustesInstalacao.h"
#include "core/testsupport/AjustesTeste.h"
#include "platform/ini/IniFile.h"
#include "platform/report/Report.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/BancoTeste.h"
#include "receivables/TabelasReceber.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

using bibliotecanfse::RoteiroNFSe;

namespace {

const QDateTime MomentoNFSe(QDate(2026, 12, 14), QTime(10, 15, 0));

template <class B>
class NFSeContrato : public coreteste::BancoAplicacao<B> {
protected:
    NFSeContrato() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (::testing::Test::IsSkipped()) return;
        // The counters the issue writes back go to the test's own ini file.
        config::DefinirPastaTrabalho(pasta.path());
        ini = std::make_unique<IniFile>(config::CaminhoArquivoIni());
        definir(QStringLiteral("CaminhoNfe"), fiscalDir());
        definir(QStringLiteral("BibliotecaNFSe"), QStringLiteral("Teste"));
        definir(QStringLiteral("Certificado"), QStringLiteral("CERTIFICADO A"));
        definir(QStringLiteral("LoteNFSE"), QStringLiteral("41"));
        definir(QStringLiteral("TipoNFSe"), QStringLiteral("1"));
        definir(QStringLiteral("IntervaloConsultaNFSe"), QStringLiteral("0"));
        roteiro->local.relogio = [] { return MomentoNFSe; };
        salvo = fiscal::AmbientePadraoNFSe();
        fiscal::AmbienteNFSe& a = fiscal::AmbientePadraoNFSe();
        a.agora = [] { return MomentoNFSe; };
        a.imprimir = [this](report::Report& r) {
            paginasImpressas += r.pageCount();
            return true;
        };
        a.esperar = [this](int, int tentativa) { esperas << tentativa; };
        a.enviarEmail = [this](const QString& para, const QString& lote, const QString& pdf) {
            emails << (para + u'|' + QFileInfo(lote).fileName() + u'|' + QFileInfo(pdf).fileName());
        };
    }
    void TearDown() override
    {
        fiscal::AmbientePadraoNFSe() = salvo;
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    void definir(const QString& chave, const QString& valor) { coreteste::DefinirChave(ajustes, "BDados", chave, valor); }
    QString config(const QString& chave) const { return ini->ReadString(QStringLiteral("BDados"), chave, QStringLiteral("-")); }
    QString fiscalDir() const { return pasta.filePath(QStringLiteral("nfe")); }
    QString arquivo(const QString& sub, const QString& nome) const { return fiscalDir() + u'/' + sub + u'/' + nome; }
    QString titulo(qint64 chave2, const char* campo)
    {
        db::sql::Statement st = db::sql::exec(
            this->d, QStringLiteral("SELECT %1 FROM Contratos WHERE Chave2 = ?").arg(QLatin1String(campo)), {chave2});
        return st->next() ? st->value(0).toString() : QStringLiteral("?");
    }
    QString nfServico()
    {
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT NFServico FROM Cad_Empresa"));
        return st->next() ? st->value(0).toString() : QStringLiteral("?");
    }
    // "Emitir NFSe" as the contracts window runs it; the issue window is made
    // without showing its panel modally.
    void emitir(qint64 chave2, const QString& nfse = QStringLiteral("Sim"), const QString& tipo = QStringLiteral("1"))
    {
        fiscal::IniciarNFSeContrato(this->d, chave2, nfse, tipo, [&] {
            fiscal::TFNFEletronicaServicoContratos w(this->d, chave2, nullptr, fiscal::AmbientePadraoNFSe(), false);
            w.MostrarModal = false;
            w.FormCreate();
            painel = w.MResultado->toPlainText();
        });
    }

    QTemporaryDir pasta;
    std::unique_ptr<IniFile> ini;   // what the issue wrote back
    config::InstalacaoTemporaria ajustes;
    std::shared_ptr<RoteiroNFSe> roteiro = std::make_shared<RoteiroNFSe>();
    bibliotecanfse::RegistroRoteiroNFSe registro{roteiro, QStringLiteral("Teste")};
    RespostasRoteirizadas respostas;
    fiscal::AmbienteNFSe salvo;
    int paginasImpressas = 0;
    QList<int> esperas;
    QStringList emails;
    QString painel;
};

TYPED_TEST_SUITE(NFSeContrato, bancoteste::Todos);

// The stand-in authorises the title: RPS number, files, log, the title's
// fields, printout, PDF and e-mail; a second click only reprints.
TYPED_TEST(NFSeContrato, EmiteEReimprime)
{
    const qint64 t = nfseteste::GravarCenario(this->d);
    this->emitir(t, QStringLiteral("Sim"), QStringLiteral("2"));
    EXPECT_EQ(this->respostas.textos(), QStringList{fiscal::MensagemNFSeHomologacao});
    EXPECT_EQ(this->roteiro->metodos(), (QStringList{"AssinaXML", "AssinaXML", "ValidaXML", "EnviaLoteRPS",
                                                     "ConsultaSituacaoLoteRPS", "ConsultaLoteRPS"}));
    EXPECT_EQ(this->nfServico(), QStringLiteral("124"));
    EXPECT_EQ(this->config(QStringLiteral("LoteNFSE")), QStringLiteral("42"));
    const QString numero = bibliotecanfse::BibliotecaNFSeLocal::NumeroNFSeDe(QStringLiteral("000124"), 2026);
    EXPECT_EQ(this->titulo(t, "NFSe"), numero);
    EXPECT_EQ(this->titulo(t, "NFSeImpressa"), QStringLiteral("T"));
    EXPECT_EQ(this->titulo(t, "ProtocoloNFSe"), bibliotecanfse::BibliotecaNFSeLocal::CodigoVerificacaoDe("000124"));
    const QString protocolo = bibliotecanfse::BibliotecaNFSeLocal::ProtocoloDe(QStringLiteral("000000000000042"));
    EXPECT_EQ(this->titulo(t, "ReciboNFe"), protocolo);
    EXPECT_EQ(this->titulo(t, "LoteNFe"), protocolo);
    EXPECT_EQ(this->titulo(t, "DataHoraNfe"), QStringLiteral("2026-12-14T10:15:00"));
    EXPECT_EQ(this->titulo(t, "Observacoes"), QStringLiteral("NF Serviço"));

    // The calls' arguments.
    const auto& c = this->roteiro->chamadas;
    EXPECT_EQ(c[0].argumentos.mid(1), (QStringList{"InfRps", "Id", "CERTIFICADO A"}));
    EXPECT_EQ(c[1].argumentos.mid(1), (QStringList{"LoteRps", "Id", "CERTIFICADO A"}));
    EXPECT_EQ(c[3].argumentos[0], QStringLiteral("4106902"));
    EXPECT_EQ(c[3].argumentos.mid(1, 3), (QStringList{"CERTIFICADO A", "1", "1"}));
    EXPECT_EQ(c[3].argumentos[5], QStringLiteral("12345678000195"));
    EXPECT_EQ(c[4].argumentos.mid(6), (QStringList{"12345678", protocolo}));

    // The files: RPS and batch under the RPS number, the PDF under the NFS-e's.
    EXPECT_EQ(dadosteste::Ler(this->arquivo("RPS", "000124-rps.xml")),
              dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/nfse/rps_geral.xml")));
    const QByteArray lote = dadosteste::Ler(this->arquivo("NFSe", "000124-nfse.xml"));
    EXPECT_TRUE(lote.contains("<NumeroLote>000000000000042</NumeroLote>"));
    EXPECT_EQ(c[3].argumentos[4], QString::fromUtf8(lote));
    EXPECT_TRUE(dadosteste::Ler(this->arquivo("Rec", "000124-rec.txt")).contains("<Protocolo>"));
    EXPECT_TRUE(QFile::exists(this->arquivo("PDF", numero + ".pdf")));
    const QString log = QString::fromUtf8(dadosteste::Ler(this->arquivo("Rec", "Log_rec.txt")));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Documento = 000124\r\nHorario = 14/12/26 10:15\r\nTipo = Assinar_InfRPS\r\ni = 5300\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Tipo = EnviaLoteRPS\r\ni = 5000\r\nProtocolo = ") + protocolo));
    EXPECT_TRUE(log.contains(QStringLiteral("Situacao = 4\r\nTentativas = 2\r\n")));
    EXPECT_EQ(this->paginasImpressas, 1);
    EXPECT_EQ(this->emails, QStringList{"financeiro@acao.com.br|000124-nfse.xml|" + numero + ".pdf"});

    // Reprint: no library call, one more page, the number kept.
    this->roteiro->chamadas.clear();
    this->respostas.limpar();
    this->emitir(t);
    EXPECT_EQ(this->respostas.textos(), QStringList{fiscal::MensagemNFSeReimpressao});
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    EXPECT_EQ(this->paginasImpressas, 2);
    EXPECT_EQ(this->nfServico(), QStringLiteral("124"));

    // A company in Minas Gerais does not reprint.
    db::sql::exec(this->d, QStringLiteral("UPDATE Cad_Empresa SET UF = 'MG'"));
    this->respostas.limpar();
    this->emitir(t);
    EXPECT_EQ(this->respostas.textos(), QStringList{fiscal::MensagemNFSeMG});
    EXPECT_EQ(this->paginasImpressas, 2);
}

// Without "Sim" nothing happens; a title whose document is the last RPS
// number keeps its NFSe.
TYPED_TEST(NFSeContrato, NaoConfiguradaENumeroDoDocumento)
{
    const qint64 t = nfseteste::GravarCenario(this->d, {}, {}, {}, {{"Documento", "000123"}, {"NFSe", "000777"}});
    this->emitir(t, QStringLiteral("Não"));
    EXPECT_EQ(this->respostas.textos(), QStringList{"NFSe não configurada no arquivo \"Brivanta.ini\""});
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    EXPECT_EQ(this->titulo(t, "NFSe"), QStringLiteral("000777"));

    this->respostas.limpar();
    this->emitir(t);
    EXPECT_EQ(this->respostas.textos(), QStringList());
    EXPECT_EQ(this->nfServico(), QStringLiteral("123"));
    EXPECT_TRUE(QFile::exists(this->arquivo("RPS", "000777-rps.xml")));
}

// Each failure stops where it must, says so and sends nothing unsigned or invalid.
TYPED_TEST(NFSeContrato, FalhasDeCadaPasso)
{
    struct Caso {
        const char* nome;
        std::function<void(RoteiroNFSe&)> roteirizar;
        QStringList metodos;
        QStringList mensagens;
        QString painel;
    };
    const Caso casos[] = {
        {"assinatura do RPS", [](RoteiroNFSe& r) { r.assinaturas.push_back({.status = 5302, .mensagem = "Certificado vencido"}); },
         {"AssinaXML"}, {"Processo de assinatura \"Rps\" falhou...(5302)"}, {}},
        {"assinatura do lote",
         [](RoteiroNFSe& r) {
             r.assinaturas.push_back({.status = 5300, .xmlAssinado = "<Rps/>"});
             r.assinaturas.push_back({.status = 5303});
         },
         {"AssinaXML", "AssinaXML"}, {"Processo de assinatura \"lote\" falhou...(5303)"}, {}},
        {"validação",
         [](RoteiroNFSe& r) {
             r.validacoes.push_back({.status = 5502, .mensagem = "Lote inválido", .quantidadeErros = 2,
                                     .erros = "Erro A\nErro B"});
         },
         {"AssinaXML", "AssinaXML", "ValidaXML"}, {"Falha na validação XML..."},
         "Lote inválido\nQtde de Erros: 2\nErro A\nErro B"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* tabela : {"Contratos", "Cad_Empresa", "Cad_Clientes", "Cad_Produtos"})
            db::sql::exec(this->d, QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)));
        const qint64 t = nfseteste::GravarCenario(this->d);
        this->roteiro->chamadas.clear();
        this->respostas.limpar();
        this->painel.clear();
        c.roteirizar(*this->roteiro);
        this->emitir(t);
        EXPECT_EQ(this->roteiro->metodos(), c.metodos);
        EXPECT_EQ(this->respostas.textos(), c.mensagens);
        EXPECT_EQ(this->painel, c.painel);
        EXPECT_EQ(this->titulo(t, "NFSe"), QStringLiteral("000124"));
        EXPECT_EQ(this->titulo(t, "NFSeImpressa"), QString());
        EXPECT_EQ(this->paginasImpressas, 0);
    }
}

// A send that fails goes on to the polls; five polls without an answer end
// as not processed, keeping the first protocol and batch.
TYPED_TEST(NFSeContrato, EnvioFalhaENaoProcessada)
{
    const qint64 t = nfseteste::GravarCenario(this->d);
    this->roteiro->envios.push_back({.status = 5010, .mensagem = "Serviço indisponível", .protocolo = {},
                                     .retorno = "<Erro>indisponivel</Erro>"});
    for (int i = 0; i < 5; ++i) this->roteiro->situacoes.push_back({.status = 5000, .situacao = "2"});
    this->roteiro->consultas.push_back({.status = 5000, .retorno = "<Resposta>sem nota</Resposta>"});
    this->emitir(t);
    EXPECT_EQ(this->roteiro->metodos(),
              (QStringList{"AssinaXML", "AssinaXML", "ValidaXML", "EnviaLoteRPS", "ConsultaSituacaoLoteRPS",
                           "ConsultaSituacaoLoteRPS", "ConsultaSituacaoLoteRPS", "ConsultaSituacaoLoteRPS",
                           "ConsultaSituacaoLoteRPS", "ConsultaLoteRPS"}));
    const QString banner = QString(23, u' ') + QStringLiteral("****************** NFe não aprovada ******************");
    EXPECT_EQ(this->respostas.textos(),
              (QStringList{"Erro na chamada do WS...5010\n\nServiço indisponível", banner + "\n\n<Resposta>sem nota</Resposta>"}));
    // A pause before each poll after the first, then the end of the polls.
    EXPECT_EQ(this->esperas, (QList<int>{2, 3, 4, 5, 0}));
    EXPECT_EQ(this->titulo(t, "Observacoes"), QStringLiteral("Não processada"));
    EXPECT_EQ(this->titulo(t, "NFSeImpressa"), QString());
    EXPECT_EQ(this->titulo(t, "LoteNFe"), QStringLiteral("000000000000042"));
    const QString log = QString::fromUtf8(dadosteste::Ler(this->arquivo("Rec", "Log_rec.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("Tentativas = 6\r\n")));
    EXPECT_EQ(this->paginasImpressas, 0);
    EXPECT_TRUE(this->emails.isEmpty());
}

// A second start of a title sent before asks the authority first and keeps
// its RPS number: with nothing there it is sent again; then the query finds it.
TYPED_TEST(NFSeContrato, SegundoInicioConsultaAntesEMantemORps)
{
    const qint64 t = nfseteste::GravarCenario(this->d);
    for (int i = 0; i < 5; ++i) this->roteiro->situacoes.push_back({.status = 5000, .situacao = "1"});
    this->roteiro->consultas.push_back({.status = 5000, .retorno = "<Resposta>em processamento</Resposta>"});
    this->emitir(t);
    const QString protocolo = this->titulo(t, "ReciboNFe");
    EXPECT_EQ(protocolo, bibliotecanfse::BibliotecaNFSeLocal::ProtocoloDe(QStringLiteral("42")));

    // Nothing at the authority: sent again under the same RPS number.
    this->roteiro->chamadas.clear();
    this->roteiro->consultas.push_back({.status = 5000, .retorno = "<Resposta>nada</Resposta>"});
    for (int i = 0; i < 5; ++i) this->roteiro->situacoes.push_back({.status = 5000, .situacao = "2"});
    this->roteiro->consultas.push_back({.status = 5000, .retorno = "<Resposta>em processamento</Resposta>"});
    this->emitir(t);
    EXPECT_EQ(this->roteiro->metodos().mid(0, 2), (QStringList{"ConsultaLoteRPS", "AssinaXML"}));
    EXPECT_EQ(this->roteiro->chamadas[0].argumentos[7], protocolo);
    EXPECT_EQ(this->titulo(t, "NFSe"), QStringLiteral("000124"));
    EXPECT_EQ(this->nfServico(), QStringLiteral("124"));
    EXPECT_EQ(this->titulo(t, "ReciboNFe"), protocolo);   // the first protocol stays
    EXPECT_EQ(this->config(QStringLiteral("LoteNFSE")), QStringLiteral("43"));

    // Now the authority has it: stored and printed, nothing sent.
    this->roteiro->chamadas.clear();
    this->emitir(t);
    EXPECT_EQ(this->roteiro->metodos(), QStringList{"ConsultaLoteRPS"});
    EXPECT_EQ(this->titulo(t, "NFSeImpressa"), QStringLiteral("T"));
    EXPECT_EQ(this->titulo(t, "NFSe"), bibliotecanfse::BibliotecaNFSeLocal::NumeroNFSeDe(QStringLiteral("000124"), 2026));
    EXPECT_EQ(this->paginasImpressas, 1);
    EXPECT_EQ(this->config(QStringLiteral("LoteNFSE")), QStringLiteral("43"));
}

// São Paulo: the line, the library's batch, the send without polling; its failure shows the panel.
TYPED_TEST(NFSeContrato, SaoPaulo)
{
    const qint64 t = nfseteste::GravarCenario(this->d, {{"UF", "SP"}, {"Cidade", "São Paulo"}, {"IBGECidade", "3550308"}},
                                              {{"RefPessoal2", "SÃO PAULO"}});
    this->roteiro->lotesSP.push_back({.status = 5801, .mensagem = "Linha inválida", .retorno = "<Erro>linha</Erro>"});
    this->emitir(t);
    EXPECT_EQ(this->roteiro->metodos(), QStringList{"GeraLoteRPSSP"});
    EXPECT_EQ(this->respostas.textos(), QStringList{"Falha na validação XML..."});
    EXPECT_EQ(this->painel, QStringLiteral("Linha inválida\nQtde de Erros: 0\n<Erro>linha</Erro>"));
    const QByteArray linha = dadosteste::Ler(this->arquivo("RPS", "000124-rps.txt"));
    EXPECT_EQ(linha.size(), fiscal::TamanhoLinhaRpsSaoPaulo + 2);
    EXPECT_EQ(this->roteiro->chamadas[0].argumentos.mid(1),
              (QStringList{"000000000000042", "12345678000195", "CERTIFICADO A", "3550308"}));

    // The title keeps its new RPS number; the next start takes a new one and is authorised at once.
    this->roteiro->chamadas.clear();
    this->respostas.limpar();
    this->emitir(t);
    EXPECT_EQ(this->roteiro->metodos(), (QStringList{"GeraLoteRPSSP", "EnviaLoteRPS"}));
    EXPECT_EQ(this->respostas.textos(), QStringList());
    EXPECT_EQ(this->titulo(t, "NFSeImpressa"), QStringLiteral("T"));
    EXPECT_EQ(this->titulo(t, "NFSe"), bibliotecanfse::BibliotecaNFSeLocal::NumeroNFSeDe(QStringLiteral("000125"), 2026));
    EXPECT_TRUE(this->esperas.isEmpty());
}

// A number that is not digits (it would name a file and be stored) stops the issue.
TYPED_TEST(NFSeContrato, NumeroInvalidoDaPrefeitura)
{
    const qint64 t = nfseteste::GravarCenario(this->d);
    this->roteiro->consultas.push_back(
        {.status = 5000, .retorno = "<InfNfse><Numero>../../x</Numero><CodigoVerificacao>AB</CodigoVerificacao></InfNfse>"});
    this->emitir(t);
    ASSERT_EQ(this->respostas.textos().size(), 1);
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("número de NFS-e inválido")));
    EXPECT_EQ(this->titulo(t, "NFSeImpressa"), QString());
    EXPECT_EQ(this->titulo(t, "NFSe"), QStringLiteral("000124"));
    EXPECT_EQ(this->paginasImpressas, 0);
}

// Without a fiscal folder the issue stops before anything is numbered or sent.
TYPED_TEST(NFSeContrato, SemPastaFiscal)
{
    const qint64 t = nfseteste::GravarCenario(this->d);
    this->definir(QStringLiteral("CaminhoNfe"), QStringLiteral("Vazio"));
    this->emitir(t);
    EXPECT_EQ(this->respostas.textos(), QStringList{fiscal::MensagemSemPastaFiscal()});
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("CaminhoBackup")));
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    EXPECT_EQ(config::Instalacao().LoteNFSE, QStringLiteral("41"));
    EXPECT_EQ(this->config(QStringLiteral("LoteNFSE")), QStringLiteral("-"));   // nothing written back
}

// The printout read back from its PDF.
TYPED_TEST(NFSeContrato, ImpressoEmPdf)
{
    struct Caso {
        const char* nome;
        bancoteste::Valores servico;
        QStringList contem, naoContem;
    };
    const Caso casos[] = {
        {"5 %", {}, {"01", "R$ 1.000,00", "VALOR TOTAL DA NOTA = 1.000,00", "1.000,00", "50,00", "Leis 17.407/2008"},
         {"Simples Nacional(DAS)"}},
        {"sem alíquota", {{"ISS", 0.0}}, {"VALOR TOTAL DA NOTA = 1.000,00", "0,00"}, {"50,00"}},
        {"não é serviço", {{"Servico", "F"}}, {"VALOR TOTAL DA NOTA = 0,00"}, {"R$ 1.000,00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* tabela : {"Contratos", "Cad_Empresa", "Cad_Clientes", "Cad_Produtos"})
            db::sql::exec(this->d, QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)));
        const qint64 t = nfseteste::GravarCenario(this->d, {}, {}, c.servico,
                                                  {{"NFSe", "202600000000124"}, {"DataHoraNfe", "2026-12-14T10:15:00"},
                                                   {"ProtocoloNFSe", "CV00000124"}, {"NFSeImpressa", "T"}});
        fiscal::TFRel_NFEletronicaServicoContratos rel(this->d, t);
        rel.Preparar();
        const QString pdf = this->pasta.filePath(QStringLiteral("nfse.pdf"));
        ASSERT_TRUE(rel.QRNFSe.exportPdf(pdf));
        const QString texto = apoio::textoDoPdf(pdf);
        for (const QString& s : c.contem) EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
        for (const QString& s : c.naoContem) EXPECT_FALSE(texto.contains(s)) << s.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("202600000000124")));
        EXPECT_TRUE(texto.contains(QStringLiteral("CV00000124")));
        EXPECT_TRUE(texto.contains(QStringLiteral("AV. BRASÍLIA 1° ANDAR - VILA & JARDIM - CEP: 80010-000")));
    }
}

// The authorised NFS-e goes by e-mail to a mail server in the test process
// (STARTTLS, its certificate checked): the batch and the PDF, the company in
// blind copy. Without a client address nothing is sent or said.
TYPED_TEST(NFSeContrato, EmailComLoteEPdf)
{
    smtpteste::ServidorSmtp servidor;
    ASSERT_FALSE(servidor.arquivoCA().isEmpty());
    net::DefinirArquivoSegredosUsuario(this->pasta.filePath(QStringLiteral("usuario/segredos.ini")));
    ASSERT_TRUE(net::GravarSenhaEmailUsuario(QStringLiteral("segredo")));
    this->ajustes->EMailSmtp = QStringLiteral("127.0.0.1");
    this->ajustes->EMailUserID = QStringLiteral("fiscal");
    this->ajustes->EMailPorta = QString::number(servidor.porta());
    this->ajustes->EMailAutenticar = QStringLiteral("Sim");
    this->ajustes->EMailSSL = QStringLiteral("Sim");
    this->ajustes->EMailArquivoCA = servidor.arquivoCA();
    this->ajustes.Aplicar();
    fiscal::AmbientePadraoNFSe().enviarEmail = {};

    const qint64 t = nfseteste::GravarCenario(this->d);
    this->emitir(t);
    const smtpteste::Recebido r = servidor.Esperar();
    const QString numero = bibliotecanfse::BibliotecaNFSeLocal::NumeroNFSeDe(QStringLiteral("000124"), 2026);
    EXPECT_EQ(this->respostas.textos(), QStringList{"EMail do arquivo proc.xml enviado para:\nfinanceiro@acao.com.br"});
    EXPECT_TRUE(r.tls);
    EXPECT_EQ(r.senha, QStringLiteral("segredo"));
    EXPECT_EQ(r.de, QStringLiteral("<fiscal@aguia.com.br>"));
    EXPECT_EQ(r.para, (QStringList{"<financeiro@acao.com.br>", "<fiscal@aguia.com.br>"}));
    EXPECT_TRUE(r.dados.contains("filename=\"000124-nfse.xml\""));
    EXPECT_TRUE(r.dados.contains("filename=\"" + numero.toLatin1() + ".pdf\""));
    EXPECT_TRUE(r.dados.contains("Subject: =?UTF-8?B?" + QStringLiteral("NF eletrônica").toUtf8().toBase64()));

    // A client without an address: authorised, printed, no e-mail and no message.
    db::sql::exec(this->d, QStringLiteral("UPDATE Cad_Clientes SET EMail = ''"));
    this->inserir(QStringLiteral("Contratos"), {{"Chave", "00002"}, {"Documento", "000200"}, {"Cliente", "00001"},
                                                {"Servico", "SERV01"}, {"Valor", 500.0}});
    const qint64 t2 = t + 1;
    this->respostas.limpar();
    this->emitir(t2);
    EXPECT_EQ(this->respostas.textos(), QStringList());
    EXPECT_EQ(this->titulo(t2, "NFSeImpressa"), QStringLiteral("T"));
    net::DefinirArquivoSegredosUsuario({});
}

// A client whose billing address leaves an element of the RPS empty (or
// not as the municipality's schema takes it) is named before the title
// takes its RPS number: nothing numbered, written or sent. The São Paulo
// line takes blanks instead.
TYPED_TEST(NFSeContrato, EnderecoDeCobrancaConferidoAntesDeNumerar)
{
    const QString aviso = QStringLiteral("A NFS-e não pode ser emitida: complete ou corrija no cadastro do cliente os "
                                         "dados abaixo e emita de novo:\n\n- ");
    const struct {
        const char* nome;
        bancoteste::Valores cliente;
        QStringList faltam;
    } casos[] = {
        {"sem bairro", {{"RefPessoal1", ""}}, {"Bairro de cobrança do cliente"}},
        {"sem CEP", {{"CC2", QVariant(QMetaType(QMetaType::QString))}}, {"CEP de cobrança do cliente"}},
        {"sem bairro nem CEP", {{"RefPessoal1", "   "}, {"CC2", ""}},
         {"Bairro de cobrança do cliente", "CEP de cobrança do cliente"}},
        {"CEP de 7 dígitos", {{"CC2", "8001-000"}}, {"CEP de cobrança do cliente (8001-000): informe os 8 dígitos"}},
        {"sem endereço, UF nem código da cidade", {{"Banco2", ""}, {"AG2", ""}, {"IBGECidade", ""}},
         {"Endereço de cobrança do cliente", "UF de cobrança do cliente", "Código IBGE da cidade do cliente"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* tabela : {"Contratos", "Cad_Empresa", "Cad_Clientes", "Cad_Produtos"})
            db::sql::exec(this->d, QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)));
        const qint64 t = nfseteste::GravarCenario(this->d, {}, c.cliente);
        this->respostas.limpar();
        this->roteiro->chamadas.clear();
        const QString lote = this->config(QStringLiteral("LoteNFSE"));
        this->emitir(t);
        EXPECT_EQ(this->respostas.textos(), QStringList{aviso + c.faltam.join(QStringLiteral("\n- "))});
        EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
        EXPECT_EQ(this->nfServico(), QStringLiteral("123"));
        EXPECT_EQ(this->titulo(t, "NFSe"), QString());
        EXPECT_EQ(this->config(QStringLiteral("LoteNFSE")), lote);
        EXPECT_FALSE(QDir(this->fiscalDir()).exists(QStringLiteral("RPS")));
    }

    // The same client with a company in São Paulo: the line goes out with blanks.
    fiscal::DadosNFSe d = nfseteste::Dados();
    d.bairro.clear();
    d.cep.clear();
    EXPECT_EQ(fiscal::CamposFaltandoNFSe(d), (QStringList{"Bairro de cobrança do cliente", "CEP de cobrança do cliente"}));
    d.ufEmpresa = QStringLiteral("SP");
    EXPECT_EQ(fiscal::CamposFaltandoNFSe(d), QStringList());
}

// A service whose ISS rate is no percentage of a value (1000 %, -5 %) or a
// title of a negative value, stored by a path around the register's boxes:
// refused before the title takes an RPS number, so the numbering keeps no
// gap; the RPS writer refuses it again, whatever called it.
TYPED_TEST(NFSeContrato, AliquotaOuValorForaDaFaixaNaoTomaNumero)
{
    const QString aviso = QStringLiteral("A NFS-e não pode ser emitida: corrija os valores abaixo e emita de novo:\n\n- ");
    const struct {
        const char* nome;
        bancoteste::Valores servico, titulo;
        const char* fora;
    } casos[] = {
        {"ISS de 1000 %", {{"ISS", 1000.0}}, {}, "ISS do serviço (1.000 %): alíquota acima de 100 %"},
        {"ISS negativo", {{"ISS", -5.0}}, {}, "ISS do serviço (-5 %): alíquota negativa"},
        {"título negativo", {}, {{"Valor", -1000.0}}, "Valor dos serviços (-1.000,00): valor negativo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* tabela : {"Contratos", "Cad_Empresa", "Cad_Clientes", "Cad_Produtos"})
            db::sql::exec(this->d, QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)));
        qint64 t = 0;
        {
            // Rows as an older version stored them: the NFS-e is what must refuse them.
            db::sql::EscritaDeOutraVersao comoOutraVersao;
            t = nfseteste::GravarCenario(this->d, {}, {}, c.servico, c.titulo);
        }
        this->respostas.limpar();
        this->roteiro->chamadas.clear();
        const QString lote = this->config(QStringLiteral("LoteNFSE"));
        this->emitir(t);
        EXPECT_EQ(this->respostas.textos(), QStringList{aviso + QString::fromUtf8(c.fora)});
        EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
        EXPECT_EQ(this->nfServico(), QStringLiteral("123"));
        EXPECT_EQ(this->titulo(t, "NFSe"), QString());
        EXPECT_EQ(this->config(QStringLiteral("LoteNFSE")), lote);
        EXPECT_FALSE(QDir(this->fiscalDir()).exists(QStringLiteral("RPS")));
        // The writers themselves, on the title as read.
        const fiscal::DadosNFSe dados = fiscal::LerDadosNFSe(this->d, t);
        EXPECT_THROW(fiscal::RpsXml(dados, QDate(2026, 12, 14)), fiscal::ErroFiscal);
        EXPECT_THROW(fiscal::LinhaRpsSaoPaulo(dados, QDate(2026, 12, 14)), fiscal::ErroFiscal);
    }
}

// A library that lets another workstation act while the batch is out.
class BibliotecaNFSeComOutraEstacao : public bibliotecanfse::BibliotecaNFSeRoteirizada {
public:
    BibliotecaNFSeComOutraEstacao(std::shared_ptr<RoteiroNFSe> r, std::function<void()>* enquanto)
        : BibliotecaNFSeRoteirizada(std::move(r)), m_enquanto(enquanto)
    {
    }
    bibliotecanfse::EnvioNFSe EnviaLoteRPS(const QString& ibge, const QString& certificado, int ambiente,
                                           const QString& um, const QString& lote, const QString& cnpj) override
    {
        if (*m_enquanto) std::exchange(*m_enquanto, {})();
        return BibliotecaNFSeRoteirizada::EnviaLoteRPS(ibge, certificado, ambiente, um, lote, cnpj);
    }

private:
    std::function<void()>* m_enquanto;
};

// "Emitir NFSe" on the same title from two workstations. While the first's
// batch is out, the second's start (or its issue) is told that another user
// changed the title and takes no RPS or batch number and sends nothing; the
// title ends with the first one's NFS-e, and the second's next click only
// reprints it.
TYPED_TEST(NFSeContrato, DuasEstacoesNoMesmoTitulo)
{
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    std::function<void()> enquanto;
    bibliotecanfse::RegistrarBibliotecaNFSe(QStringLiteral("TesteOutra"), [this, &enquanto] {
        return std::make_unique<BibliotecaNFSeComOutraEstacao>(this->roteiro, &enquanto);
    });
    this->definir(QStringLiteral("BibliotecaNFSe"), QStringLiteral("TesteOutra"));
    const struct {
        const char* nome;
        std::function<void(db::Database&, qint64)> segunda;
    } casos[] = {
        {"início na outra estação",
         [this](db::Database& banco, qint64 t) {
             fiscal::IniciarNFSeContrato(banco, t, QStringLiteral("Sim"), QStringLiteral("1"), [&] {
                 fiscal::EmissaoNFSe(banco, t).Executar();
             });
         }},
        {"emissão na outra estação", [](db::Database& banco, qint64 t) { fiscal::EmissaoNFSe(banco, t).Executar(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* tabela : {"Contratos", "Cad_Empresa", "Cad_Clientes", "Cad_Produtos"})
            db::sql::exec(this->d, QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)));
        const qint64 t = nfseteste::GravarCenario(this->d);
        this->definir(QStringLiteral("LoteNFSE"), QStringLiteral("41"));
        this->roteiro->chamadas.clear();
        QStringList durante;   // what the second workstation saw and left
        enquanto = [&] {
            const qsizetype chamadas = this->roteiro->chamadas.size();
            try {
                c.segunda(*outra, t);
                durante << QStringLiteral("sem recusa");
            } catch (const db::Stale& e) {
                durante << e.mensagem();
            }
            durante << this->nfServico() << this->config(QStringLiteral("LoteNFSE"))
                    << QString::number(this->roteiro->chamadas.size() - chamadas);
        };
        this->emitir(t);
        EXPECT_EQ(durante, (QStringList{db::staleMessage(), "124", "42", "0"}));
        const QString numero = bibliotecanfse::BibliotecaNFSeLocal::NumeroNFSeDe(QStringLiteral("000124"), 2026);
        EXPECT_EQ(this->titulo(t, "NFSeImpressa"), QStringLiteral("T"));
        EXPECT_EQ(this->titulo(t, "NFSe"), numero);
        EXPECT_EQ(this->titulo(t, "EnvioNFSe"), QString());
        EXPECT_EQ(this->roteiro->metodos().count(QStringLiteral("EnviaLoteRPS")), 1);

        // The second workstation presses again: the authorised NFS-e is reprinted.
        this->respostas.limpar();
        this->roteiro->chamadas.clear();
        fiscal::IniciarNFSeContrato(*outra, t, QStringLiteral("Sim"), QStringLiteral("1"), {});
        EXPECT_EQ(this->respostas.textos(), QStringList{fiscal::MensagemNFSeReimpressao});
        EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
        EXPECT_EQ(this->titulo(t, "NFSe"), numero);
        EXPECT_EQ(this->nfServico(), QStringLiteral("124"));
    }
    bibliotecanfse::RegistrarBibliotecaNFSe(QStringLiteral("TesteOutra"), {});
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

// An issue that died with its batch out leaves its mark: once the mark is
// old the title is issued again, under the RPS number it already has.
TYPED_TEST(NFSeContrato, EmissaoInterrompidaNaoTravaOTitulo)
{
    const qint64 t = nfseteste::GravarCenario(this->d, {}, {}, {}, {{"NFSe", "000124"}});
    db::sql::exec(this->d, QStringLiteral("UPDATE Cad_Empresa SET NFServico = 124"));
    const auto marcar = [&](int minutos) {
        db::sql::exec(this->d, QStringLiteral("UPDATE Contratos SET EnvioNFSe = ? WHERE Chave2 = ?"),
                      {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, MomentoNFSe.addSecs(-60 * minutos)), t});
    };
    marcar(fiscal::MinutosEnvioNFSe - 1);
    EXPECT_THROW(this->emitir(t), db::Stale);
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());

    marcar(fiscal::MinutosEnvioNFSe);
    this->emitir(t);
    EXPECT_EQ(this->titulo(t, "NFSeImpressa"), QStringLiteral("T"));
    EXPECT_EQ(this->nfServico(), QStringLiteral("124"));
    EXPECT_TRUE(QFile::exists(this->arquivo("RPS", "000124-rps.xml")));
    EXPECT_EQ(this->titulo(t, "EnvioNFSe"), QString());
}

// Two workstations start the NFS-e of different titles at the same time:
// every title gets its own RPS number, none skipped.
TYPED_TEST(NFSeContrato, NFServicoEmDoisProcessos)
{
    constexpr int kPorProcesso = 8;
    nfseteste::GravarCenario(this->d);
    for (int i = 1; i < 2 * kPorProcesso; ++i)
        this->inserir(QStringLiteral("Contratos"), {{"Chave", QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
                                                    {"Documento", QStringLiteral("D%1").arg(i)}, {"Cliente", "00001"},
                                                    {"Servico", "SERV01"}, {"Valor", 10.0}});
    QList<qint64> chaves;
    {
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Chave2 FROM Contratos ORDER BY Chave2"));
        while (st->next()) chaves << st->value(0).toLongLong();
    }
    ASSERT_EQ(chaves.size(), 2 * kPorProcesso);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(coreteste::kTipo), TypeParam::tipo == db::Backend::Firebird ? "fb" : "sqlite");
    env.insert(QString::fromLatin1(coreteste::kLocal), this->d.params().location);
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int p = 0; p < 2; ++p) {
        QStringList minhas;
        for (int i = p; i < chaves.size(); i += 2) minhas << QString::number(chaves[i]);
        env.insert(QStringLiteral("PRADOMERIS_NFSE_FILHO_TITULOS"), minhas.join(u','));
        auto proc = std::make_unique<QProcess>();
        proc->setProcessEnvironment(env);
        proc->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NFSeFilho.IniciaTitulos")});
        ASSERT_TRUE(proc->waitForStarted());
        ps.push_back(std::move(proc));
    }
    for (auto& proc : ps) {
        ASSERT_TRUE(proc->waitForFinished(240000));
        const QString saida = QString::fromUtf8(proc->readAllStandardOutput());
        EXPECT_EQ(proc->exitCode(), 0) << saida.toStdString();
        EXPECT_FALSE(saida.contains(u"ERRO ")) << saida.toStdString();
    }
    QSet<QString> numeros;
    {
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT NFSe FROM Contratos"));
        while (st->next()) numeros.insert(st->value(0).toString());
    }
    EXPECT_EQ(numeros.size(), 2 * kPorProcesso);
    for (int n = 124; n < 124 + 2 * kPorProcesso; ++n)
        EXPECT_TRUE(numeros.contains(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')))) << n;
    EXPECT_EQ(this->nfServico(), QString::number(123 + 2 * kPorProcesso));
}

// Run only as a child of the test above: starts the NFS-e of its titles.
TEST(NFSeFilho, IniciaTitulos)
{
    const QString tipo = qEnvironmentVariable(coreteste::kTipo);
    if (tipo.isEmpty() || !qEnvironmentVariableIsSet("PRADOMERIS_NFSE_FILHO_TITULOS")) GTEST_SKIP() << "só como processo filho";
    db::ConnectionParams p;
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(coreteste::kLocal);
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    core::DeclararTabelas();
    receivables::DeclararTabelas();
    db::Database d(QStringLiteral("TesteFilhoNFSe"));
    d.configure(p);
    QString erro;
    ASSERT_TRUE(bancoteste::Conectar(d, &erro)) << erro.toStdString();
    for (const QString& c : qEnvironmentVariable("PRADOMERIS_NFSE_FILHO_TITULOS").split(u',')) {
        try {
            fiscal::IniciarNFSeContrato(d, c.toLongLong(), QStringLiteral("Sim"), QStringLiteral("1"), [] {});
            std::cout << "TITULO " << c.toStdString() << std::endl;
        } catch (const std::exception& e) {
            std::cout << "ERRO " << e.what() << std::endl;
        }
    }
    d.close();
}

}  // namespace
