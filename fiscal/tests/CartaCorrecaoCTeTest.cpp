// The correction letter of a CT-e driven by the scripted library: what each
// status does to the document's sequence and the log, the local event file
// byte for byte and against the event schema, the state restriction and
// the checks of the typed texts, on SQLite and Firebird.
#include "CenarioCTe.h"
#include "RegrasSefaz.h"
#include "core/testsupport/BancoAplicacao.h"
#include "core/Configuracao.h"
#include "platform/ini/IniFile.h"
#include "finance/TabelasFinanceiro.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/UCTECartaCorrecao.h"
#include "fiscal/UCTEletronico.h"
#include "platform/db/Expect.h"
#include "platform/fiscal/BibliotecaCTeRoteirizada.h"
#include "platform/testsupport/BancoTeste.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <utility>

using namespace cteteste;
using fiscal::DesfechoCartaCorrecao;

namespace {

// 44 digits with their check digit, as the issue stored it for a company of PE.
const QString ChaveGuardadaPE = QStringLiteral("26230612345678000195570010000012341006152342");
// The accented letters test the encoding, while the ampersand and the angle brackets test the
// escaping of a typed text, both in the local file and in the block handed to the library.
const QString ValorTipico = QStringLiteral("PRESTAÇÃO DE SERVIÇO & FRETE <B>");

template <class B>
class CartaCorrecaoCTe : public coreteste::BancoAplicacao<B> {
protected:
    // The letter reads and writes sales rows, and GravarCenario also fills the registers and stock
    // rows around them, so the tables of these modules have to exist before SetUp runs.
    CartaCorrecaoCTe()
        : coreteste::BancoAplicacao<B>(
              {stock::DeclararTabelas, receivables::DeclararTabelas, finance::DeclararTabelas, sales::DeclararTabelas},
              true)
    {
    }

    // Builds the state the tests start from: a signed-in user, a private work folder and settings,
    // and one document whose sequence stands at 3. A test that needs something else changes it
    // afterwards through ajustar or with its own SQL.
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or a fatal failure inside the base SetUp returns only from that function, so it
        // is checked again here. Without this line the rows below would be written to a database
        // that may not be there.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Entrar(QStringLiteral("MARIA"));
        // The counters the letter writes back go to the test's own ini file.
        config::DefinirPastaTrabalho(pasta.path());
        // Opened only after the work folder is set, because the path is asked for at this moment.
        // In the opposite order lote() could read a different ini file from the one the letter
        // writes.
        ini = std::make_unique<IniFile>(config::CaminhoArquivoIni());
        // The letter's environment is the CT-e's (TipoCTe); the installation has
        // no other setting for it.
        ajustar([this](config::AjustesInstalacao& a) {
            // The path is only named here, not created, which is what lets a test assert that a
            // refused letter leaves no fiscal folder behind.
            a.CaminhoNfe = fiscalDir();
            a.BibliotecaCTe = QStringLiteral("Teste");
            a.TipoCTe = QStringLiteral("2");
        });
        // The scenario's default company is in SP, where the letter ends as ForaDePE, so the state
        // is replaced by PE. The stored sequence 3 is the number the first letter sends, and a
        // registered letter turns it into 4.
        Cenario c;
        c.empresa.insert(QStringLiteral("UF"), QStringLiteral("PE"));
        c.vendas.insert(QStringLiteral("Selo"), QStringLiteral("126230000001234"));
        c.vendas.insert(QStringLiteral("ChaveCTe"), ChaveGuardadaPE);
        c.vendas.insert(QStringLiteral("NumeroCorrecao"), 3);
        GravarCenario(this->d, c);
    }

    // Every letter written keeps what the letter may correct.
    void TearDown() override
    {
        // Has to run before the temporary folder goes away. GoogleTest calls TearDown even when
        // SetUp stopped early, so the check must also give an empty list when no letter was
        // written.
        EXPECT_EQ(regrassefaz::VerificarPasta(fiscalDir()), QStringList());
        // The work folder is a global setting. Left as it is, it would point the next test at a
        // folder that is deleted together with this fixture.
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    // Edits the settings held by the fixture and then applies them. Since the same object is
    // edited each time, a later call changes just the fields it names and keeps what SetUp chose.
    void ajustar(const std::function<void(config::AjustesInstalacao&)>& f)
    {
        f(*ajustes.operator->());
        ajustes.Aplicar();
    }

    QString fiscalDir() const { return pasta.filePath(QStringLiteral("nfe")); }
    // Returns the same empty array for a missing file and for an empty one, so isEmpty on the
    // result means that nothing was written, not that the file is absent.
    QByteArray ler(const QString& relativo) const
    {
        QFile f(fiscalDir() + QLatin1Char('/') + relativo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The name carries the first 43 digits of the key and leaves out the last, the check digit: a
    // key ending in 2342 gives a name ending in 234-cce.xml.
    QString arquivoLocal() const { return QStringLiteral("Xml/") + ChaveGuardadaPE.left(43) + QStringLiteral("-cce.xml"); }
    // The dash is the default for a key that was never written, so it tells "no batch number
    // taken" apart from any number.
    QString lote() const { return ini->ReadString(QStringLiteral("BDados"), QStringLiteral("LoteNFE"), QStringLiteral("-")); }
    int sequencia() { return this->valor(QStringLiteral("SELECT NumeroCorrecao FROM Vendas")).toInt(); }
    // Fixes the clock at 14:05:09, 10800 seconds behind UTC, so the event time is
    // 2023-06-20T14:05:09-03:00 on any machine. Without it the comparison with the expected file
    // would change at each run.
    fiscal::EntradaCartaCorrecao entrada()
    {
        return {&this->d, QStringLiteral("00001"),
                [] { return QDateTime(QDate(2023, 6, 20), QTime(14, 5, 9), QTimeZone(-10800)); }};
    }
    // Builds a new letter object for each call, so nothing is carried from one attempt to the next
    // except what was stored in the database, the ini file and the fiscal folder.
    DesfechoCartaCorrecao emitir(const QString& campo, const QString& valor)
    {
        return fiscal::CartaCorrecaoCTe(entrada()).Emitir(campo, valor);
    }
    QStringList metodosEnviados() const { return roteiro->metodos(); }

    // Declared first and so destroyed last, after the ini file and the settings that refer to
    // paths inside it.
    QTemporaryDir pasta;
    std::unique_ptr<IniFile> ini;   // what the letter wrote back
    config::InstalacaoTemporaria ajustes;
    // Shared by the test and the library the letter obtains under the name Teste: the test queues
    // answers in it and later reads the recorded calls. It stands before registro because members
    // are initialised in order of declaration and registro takes a copy of this pointer.
    std::shared_ptr<bibliotecacte::RoteiroCTe> roteiro = std::make_shared<bibliotecacte::RoteiroCTe>();
    bibliotecacte::RegistroRoteiro registro{roteiro, QStringLiteral("Teste")};
    // Collects the messages shown to the user, which the tests read with textos(). Tests that send
    // several letters call limpar() in between, so each comparison sees just the messages of one
    // run.
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(CartaCorrecaoCTe, bancoteste::Todos);

TYPED_TEST(CartaCorrecaoCTe, StatusDecideAMensagemEASequencia)
{
    struct Caso {
        int status;
        DesfechoCartaCorrecao desfecho;
        QString mensagem;
        int sequenciaDepois;
    };
    // The order matters, because the cases run on one document and the sequence carries over: 3
    // stays 3 through two rejections and a failed call, then becomes 4 and 5. The repeated 135
    // shows that the second letter starts from the number the first one stored.
    const QList<Caso> casos = {
        {217, DesfechoCartaCorrecao::Rejeitada, QStringLiteral("Carta de correção rejeitada pelo WS...\n\nMotivo"), 3},
        {999, DesfechoCartaCorrecao::Rejeitada, QStringLiteral("Carta de correção rejeitada pelo WS...\n\nMotivo"), 3},
        {1000, DesfechoCartaCorrecao::SemRespostaWS, QStringLiteral("Falha na chamada do WS...\n\nMotivo"), 3},
        {135, DesfechoCartaCorrecao::Homologada, QStringLiteral("Correção homologada"), 4},
        {135, DesfechoCartaCorrecao::Homologada, QStringLiteral("Correção homologada"), 5},
    };
    int tentativa = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.status);
        this->respostas.limpar();
        // Read before sending, because a registered letter moves the stored number: the first 135
        // must send 3 and leave 4 behind.
        const int antes = this->sequencia();
        this->roteiro->cartas.push_back(
            {{.status = c.status, .retornoWS = QStringLiteral("<ret>%1</ret>").arg(c.status), .mensagem = QStringLiteral("Motivo"),
              .eventoProcessado = {}, .certificado = {}},
             {}, 0, {}});
        EXPECT_EQ(this->emitir(QStringLiteral("natOp"), ValorTipico), c.desfecho);
        // The batch number advances whatever the outcome. The first run leaves 2 in the ini file
        // and the fifth leaves 6, although three of the five letters were not registered.
        EXPECT_EQ(this->lote(), QString::number(2 + tentativa++));   // every run takes a batch number
        EXPECT_EQ(this->respostas.textos(), QStringList{c.mensagem});
        EXPECT_EQ(this->sequencia(), c.sequenciaDepois);
        // The library receives the stored sequence.
        const bibliotecacte::ChamadaCTe& envio = this->roteiro->chamadas.last();
        EXPECT_EQ(envio.metodo, u"EnviaCCe");
        // Argument 7, counted from zero, is the sequence of the event.
        EXPECT_EQ(envio.argumentos.value(7), QString::number(antes));
        const QByteArray log = this->ler(QStringLiteral("Rec/Log_rec.xml"));
        // Compares the end of the log alone, since earlier runs of the loop may have left their
        // entries before it. Both places marked %1 are filled by the one status, and 001234 is the
        // document number of the scenario.
        EXPECT_TRUE(log.endsWith(QStringLiteral("i = %1\r\nDocumentoCorreção = 001234\r\nRetWs = <ret>%1</ret>\r\n")
                                     .arg(c.status)
                                     .toUtf8()))
            << log.right(120).toStdString();
    }
    EXPECT_TRUE(QFileInfo(this->fiscalDir() + QStringLiteral("/Proc")).isDir());
}

// A library that lets another workstation send its letter while this one's is out.
class BibliotecaCartaComOutraEstacao : public bibliotecacte::BibliotecaCTeRoteirizada {
public:
    BibliotecaCartaComOutraEstacao(std::shared_ptr<bibliotecacte::RoteiroCTe> r, std::function<void()>* enquanto)
        : BibliotecaCTeRoteirizada(std::move(r)), m_enquanto(enquanto)
    {
    }
    bibliotecacte::EventoCorrecao EnviaCCe(const QString& a, int b, const QString& c, const QString& d, const QString& e,
                                           const QString& f, int g, int h, const QString& i) override
    {
        // The function is emptied before it runs. The other station's letter comes through this
        // same method and shares the pointer, so without the exchange it would start itself again
        // without end. As it is, the inner call finds nothing to run and goes straight to the
        // script.
        if (*m_enquanto) std::exchange(*m_enquanto, {})();
        return BibliotecaCTeRoteirizada::EnviaCCe(a, b, c, d, e, f, g, h, i);
    }

private:
    // Points to a variable of the test and does not own it. The pointer lets the test set the
    // function after registering the library, and the variable must outlive each library built
    // from it.
    std::function<void()>* m_enquanto;
};

// Two workstations send a letter for the same document at once: the one
// whose letter is registered first moves the sequence; the other's result
// is refused with the message, and the sequence is what the first wrote.
TYPED_TEST(CartaCorrecaoCTe, DuasEstacoesNaoRepetemASequencia)
{
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    std::function<void()> enquanto;
    // The factory holds references to this test's fixture and to a local variable, so the
    // registration has to be undone before the test ends. That is what the later call with an
    // empty factory does.
    bibliotecacte::RegistrarBibliotecaCTe(QStringLiteral("TesteOutra"), [this, &enquanto] {
        return std::make_unique<BibliotecaCartaComOutraEstacao>(this->roteiro, &enquanto);
    });
    this->ajustar([](config::AjustesInstalacao& a) { a.BibliotecaCTe = QStringLiteral("TesteOutra"); });
    // One answer for each station, both registered. The refusal of the outer letter therefore
    // comes from the changed sequence and not from the status.
    for (int i = 0; i < 2; ++i)
        this->roteiro->cartas.push_back({{.status = 135, .retornoWS = {}, .mensagem = {}, .eventoProcessado = {}, .certificado = {}},
                                         {}, 0, {}});
    // Runs inside the outer call to EnviaCCe, when the outer letter has already read sequence 3.
    // The inner letter uses the second connection, also starts from 3 and stores 4.
    enquanto = [&] {
        fiscal::EntradaCartaCorrecao e = this->entrada();
        e.banco = outra.get();
        EXPECT_EQ(fiscal::CartaCorrecaoCTe(e).Emitir(QStringLiteral("natOp"), ValorTipico), DesfechoCartaCorrecao::Homologada);
    };
    this->respostas.limpar();
    // The answer for this letter is 135 as well, but the row no longer holds the 3 it had read, so
    // the result is not written and the run ends as Interrompido. Writing it blindly would let two
    // letters share one sequence.
    EXPECT_EQ(this->emitir(QStringLiteral("natOp"), ValorTipico), DesfechoCartaCorrecao::Interrompido);
    EXPECT_EQ(this->sequencia(), 4);   // the other's letter, once
    EXPECT_EQ(this->respostas.textos().last(), db::staleMessage());
    bibliotecacte::RegistrarBibliotecaCTe(QStringLiteral("TesteOutra"), {});
    // The cached statements belong to this connection, so they are dropped while it is still open.
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

TYPED_TEST(CartaCorrecaoCTe, ArquivoLocalIgualAoEsperadoEValidoNoEsquema)
{
    this->roteiro->cartas.push_back({{.status = 135, .retornoWS = {}, .mensagem = {}, .eventoProcessado = {}, .certificado = {}},
                                     {}, 0, {}});
    ASSERT_EQ(this->emitir(QStringLiteral("natOp"), ValorTipico), DesfechoCartaCorrecao::Homologada);
    const QByteArray local = this->ler(this->arquivoLocal());
    const QByteArray esperado = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/cte/cce_sequencia3.xml"));
    // Compared as std::string, so that a failure prints both texts and a difference in line ends
    // or encoding counts too.
    EXPECT_EQ(local.toStdString(), esperado.toStdString());

    // The event part against the published schema of the letter.
    const QString texto = QString::fromUtf8(local);
    const qsizetype ini = texto.indexOf(QStringLiteral("<evCCeCTe>"));
    const qsizetype fim = texto.indexOf(QStringLiteral("</evCCeCTe>")) + QStringLiteral("</evCCeCTe>").size();
    // A missing tag gives -1 and a tag at the very start gives 0. Both stop the test, since the
    // event has to sit inside an outer element.
    ASSERT_GT(ini, 0);
    QString evento = texto.mid(ini, fim - ini);
    // The piece is cut out of its document and its own tag carries no namespace. The schema
    // matches names within the CT-e namespace, so it is declared on the root before the check.
    evento.replace(QStringLiteral("<evCCeCTe>"), QStringLiteral("<evCCeCTe xmlns=\"http://www.portalfiscal.inf.br/cte\">"));
    EXPECT_EQ(validar(evento.toUtf8(), QStringLiteral("evCCeCTe_v3.00.xsd")), QString());

    // The conditions of use read as in a real letter the authority accepted.
    const QString real = QString::fromUtf8(dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/proccce.xml")));
    // The dot does not match a line break, so the conditions have to stand on one line in the
    // sample for this to find them.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<xCondUso>(.*)</xCondUso>")).match(real);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(fiscal::CondicoesUsoCCe, m.captured(1));

    // What went out: the stored key, the block of the library, sequence 3 under
    // the CT-e environment and the same event time as the file.
    const QList<bibliotecacte::ChamadaCTe>& ch = this->roteiro->chamadas;
    // The assertions below index from the end of the list, so with fewer than two calls they would
    // read outside it.
    ASSERT_GE(ch.size(), 2);
    EXPECT_EQ(ch[ch.size() - 2].metodo, u"geraInfCorrecao");
    EXPECT_EQ(ch[ch.size() - 2].argumentos, (QStringList{"ide", "natOp", ValorTipico, ""}));
    // The expected block comes from the local library, given the same group, field and value, so
    // this test checks that the block is passed on unchanged and does not repeat its layout.
    const QString bloco = bibliotecacte::BibliotecaCTeLocal().geraInfCorrecao(QStringLiteral("ide"), QStringLiteral("natOp"),
                                                                             ValorTipico, {});
    // The first argument is SP although the fixture's company is in PE. The 2 after it is the
    // environment set through TipoCTe, and the 3 near the end is the stored sequence before the
    // letter moves it.
    EXPECT_EQ(ch.last().argumentos, (QStringList{"SP", "2", "CERTIFICADO LOCAL", "3.00", ChaveGuardadaPE, bloco, "1", "3",
                                                 "2023-06-20T14:05:09-03:00"}));
}

TYPED_TEST(CartaCorrecaoCTe, ForaDePENadaEnviadoNemGravado)
{
    // Changed after SetUp stored PE, so the letter has to read the state from the company row at
    // the time it is sent.
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET UF = 'SP'"));
    EXPECT_EQ(this->emitir(QStringLiteral("natOp"), ValorTipico), DesfechoCartaCorrecao::ForaDePE);
    EXPECT_EQ(this->respostas.textos(), QStringList{fiscal::MensagemCartaForaDePE});
    EXPECT_FALSE(this->metodosEnviados().contains(QStringLiteral("EnviaCCe")));
    EXPECT_EQ(this->lote(), QStringLiteral("2"));   // the certificate and batch steps ran
    EXPECT_TRUE(this->ler(this->arquivoLocal()).isEmpty());
    EXPECT_TRUE(this->ler(QStringLiteral("Rec/Log_rec.xml")).isEmpty());
    EXPECT_EQ(this->sequencia(), 3);
}

TYPED_TEST(CartaCorrecaoCTe, CampoEValorConferidosAntesDeTudo)
{
    struct Caso {
        QString campo, valor, mensagem;
    };
    // The last text is one character over the limit of 500 and gets the same message as an empty
    // one. Three spaces also count as empty.
    QList<Caso> casos = {
        {QStringLiteral("nada"), ValorTipico, fiscal::MensagemCampoInvalido},
        {QString(), ValorTipico, fiscal::MensagemCampoInvalido},
        {QStringLiteral("natop"), ValorTipico, fiscal::MensagemCampoInvalido},   // element names keep their case
        {QStringLiteral("ide"), ValorTipico, fiscal::MensagemCampoInvalido},
        {QStringLiteral("natOp"), QString(), fiscal::MensagemValorVazio},
        {QStringLiteral("natOp"), QStringLiteral("   "), fiscal::MensagemValorVazio},
        {QStringLiteral("natOp"), QString(501, QLatin1Char('x')), fiscal::MensagemValorVazio},
    };
    // What the letter's own conditions of use forbid, with the reason: the
    // date of issue, a field of the access key, the taker's identity, what
    // decides the tax, the document's type and environment.
    const auto vedado = [](const char* campo, const char* motivo) {
        return QStringLiteral("A carta de correção não pode alterar %1: %2. Para isso, cancele o CT-e e emita outro.")
            .arg(QLatin1String(campo), QString::fromUtf8(motivo));
    };
    // The entry with spaces around serie shows that the typed name is trimmed before it is looked
    // up, as its expected message names the field without them.
    const QList<Caso> vedados = {
        {QStringLiteral("dhEmi"), QStringLiteral("2023-06-14T10:00:00-03:00"), vedado("dhEmi", "a data de emissão não pode ser corrigida")},
        {QStringLiteral("nCT"), QStringLiteral("1235"), vedado("nCT", "o campo faz parte da chave de acesso do CT-e")},
        {QStringLiteral("cCT"), QStringLiteral("12345678"), vedado("cCT", "o campo faz parte da chave de acesso do CT-e")},
        {QStringLiteral(" serie "), QStringLiteral("2"), vedado("serie", "o campo faz parte da chave de acesso do CT-e")},
        {QStringLiteral("toma"), QStringLiteral("3"), vedado("toma", "a correção mudaria o tomador do serviço")},
        {QStringLiteral("CNPJ"), QStringLiteral("11222333000181"), vedado("CNPJ", "a correção mudaria o tomador do serviço")},
        {QStringLiteral("IE"), QStringLiteral("244555668770"), vedado("IE", "a correção mudaria o tomador do serviço")},
        {QStringLiteral("CFOP"), QStringLiteral("6353"), vedado("CFOP", "a correção mudaria o imposto da prestação")},
        {QStringLiteral("UFIni"), QStringLiteral("PR"), vedado("UFIni", "a correção mudaria o imposto da prestação")},
        {QStringLiteral("indIEToma"), QStringLiteral("9"), vedado("indIEToma", "a correção mudaria o imposto da prestação")},
        {QStringLiteral("tpCTe"), QStringLiteral("1"),
         vedado("tpCTe", "a correção mudaria o tipo do documento ou o seu ambiente")},
        {QStringLiteral("tpAmb"), QStringLiteral("1"),
         vedado("tpAmb", "a correção mudaria o tipo do documento ou o seu ambiente")},
    };
    for (const Caso& c : vedados) {
        EXPECT_EQ(fiscal::RecusaCampoCCe(c.campo.trimmed()), c.mensagem);
        // Being in this list shows that the field is known and refused by rule. Otherwise it would
        // get the message for an invalid field, like "nada" above.
        EXPECT_TRUE(fiscal::CamposIdeCTe().contains(c.campo.trimmed()));
    }
    casos << vedados;
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.campo + QLatin1Char('|') + c.valor.left(10)).toStdString());
        this->respostas.limpar();
        EXPECT_EQ(this->emitir(c.campo, c.valor), DesfechoCartaCorrecao::Interrompido);
        EXPECT_EQ(this->respostas.textos(), QStringList{c.mensagem});
    }
    // Together these three checks place the refusal before the certificate step, the batch number
    // and the creation of the folder.
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    EXPECT_EQ(this->lote(), QStringLiteral("-"));
    EXPECT_FALSE(QDir(this->fiscalDir()).exists());

    // The longest value the schema allows goes out.
    this->roteiro->cartas.push_back({{.status = 135, .retornoWS = {}, .mensagem = {}, .eventoProcessado = {}, .certificado = {}},
                                     {}, 0, {}});
    // Also shows that the refusals above left nothing that blocks a valid letter on the same
    // document.
    EXPECT_EQ(this->emitir(QStringLiteral("xMunFim"), QString(500, QLatin1Char('x'))), DesfechoCartaCorrecao::Homologada);
}

TYPED_TEST(CartaCorrecaoCTe, SemPastaFiscalOuCertificadoFalho)
{
    // This setting must end the run with the missing folder message before the library is called
    // at all.
    this->ajustar([](config::AjustesInstalacao& a) { a.CaminhoNfe = QStringLiteral("Vazio"); });
    EXPECT_EQ(this->emitir(QStringLiteral("natOp"), ValorTipico), DesfechoCartaCorrecao::Interrompido);
    EXPECT_EQ(this->respostas.textos(), QStringList{fiscal::MensagemSemPastaFiscal()});
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());

    // A failing certificate store is reported and the run goes on.
    this->ajustar([this](config::AjustesInstalacao& a) { a.CaminhoNfe = this->fiscalDir(); });
    this->respostas.limpar();
    this->roteiro->certificados.push_back({.resultado = 2, .nome = {}, .mensagem = QStringLiteral("Repositório vazio")});
    this->roteiro->cartas.push_back({{.status = 135, .retornoWS = {}, .mensagem = {}, .eventoProcessado = {}, .certificado = {}},
                                     {}, 0, {}});
    EXPECT_EQ(this->emitir(QStringLiteral("natOp"), ValorTipico), DesfechoCartaCorrecao::Homologada);
    // The order of the two messages is part of the check: the certificate failure comes first,
    // with the library's own text after a blank line, and the result of the letter follows.
    EXPECT_EQ(this->respostas.textos(), (QStringList{fiscal::MensagemFalhaCertificados + QStringLiteral("\n\nRepositório vazio"),
                                                     QStringLiteral("Correção homologada")}));
}

// The clerk types the two texts and presses the button: a rejected letter
// keeps the dialog open with what was typed, a registered one closes it.
TYPED_TEST(CartaCorrecaoCTe, DialogoFicaAbertoNaRejeicaoEFechaNaHomologacao)
{
    fiscal::TFCTECartaCorrecao dlg(this->entrada());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Carta de correção"));
    dlg.show();
    dlg.ECampoAlterado->setText(QStringLiteral("natOp"));
    dlg.EValorAlterado->setText(ValorTipico);
    this->roteiro->cartas.push_back({{.status = 217, .retornoWS = {}, .mensagem = QStringLiteral("Motivo"),
                                      .eventoProcessado = {}, .certificado = {}},
                                     {}, 0, {}});
    // The click runs the whole sending before it returns, so the dialog can be checked on the next
    // line without an event loop.
    dlg.BitBtn1->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.EValorAlterado->text(), ValorTipico);
    this->roteiro->cartas.push_back({{.status = 135, .retornoWS = {}, .mensagem = {}, .eventoProcessado = {}, .certificado = {}},
                                     {}, 0, {}});
    // Nothing is typed again: the second attempt sends the texts the rejection left in the fields.
    dlg.BitBtn1->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // One step from 3 to 4 for two clicks, since the rejected letter left the number alone.
    EXPECT_EQ(this->sequencia(), 4);
}

}
