// The cancellation event of an authorised CT-e, driven by the scripted
// library: what each status does to the document, its stock rows and its
// titles, which files are written and what the clerk is told, on SQLite
// and Firebird.
#include "CenarioCTe.h"
#include "core/testsupport/BancoAplicacao.h"
#include "core/Configuracao.h"
#include "platform/ini/IniFile.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/CancelamentoCTe.h"
#include "fiscal/MDFe.h"
#include "fiscal/UCTECancelamento.h"
#include "fiscal/UCTECartaCorrecao.h"
#include "fiscal/UCTEletronico.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/fiscal/BibliotecaCTeRoteirizada.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/FreightPosting.h"
#include "sales/TabelasVendas.h"
#include "core/Direitos.h"
#include "stock/TabelasEstoque.h"

#include "platform/db/Expect.h"
#include "platform/testsupport/BancoTeste.h"

#include <cstdio>
#include <QFileInfo>
#include <QTimeZone>
#include <utility>
#include <gtest/gtest.h>

using namespace cteteste;
using fiscal::DesfechoCancelamentoCTe;

namespace {

// The scenario stores this value in Vendas.Selo, and the cancellation must send that same stored
// value back as the sixth argument of CancelaCTEvento.
const QString ProtocoloCanc = QStringLiteral("135230000000123");

// SetUp stores document 00001 with one title and selects the scripted library. A test then queues
// answers in roteiro, runs the cancellation through cancelar() or the rule itself, and reads the
// result back from the database, the files under pasta, the ini file and the texts gathered in
// respostas. The script hands out one queued answer per call and records the calls in chamadas, so
// a test that loops over cases must put back the rows, messages and calls it compares.
template <class B>
class CancelamentoCTe : public coreteste::BancoAplicacao<B> {
protected:
    // A cancellation writes to the sale, its stock rows and its receivable titles, so the tables
    // of all those modules have to exist in the one test database.
    CancelamentoCTe()
        : coreteste::BancoAplicacao<B>(
              {stock::DeclararTabelas, receivables::DeclararTabelas, finance::DeclararTabelas, sales::DeclararTabelas,
               fiscal::DeclararTabelasMDFe},
              true)
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so
        // without this check the scenario would be written to a database that was not prepared.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // The right to cancel is asked of the user logged in when the cancellation writes, so
        // somebody must be logged in even in tests that are not about rights.
        this->Entrar(QStringLiteral("MARIA"));
        // The counters the cancellation writes back go to the test's own ini file.
        config::DefinirPastaTrabalho(pasta.path());
        // The path comes from the work folder, so the file can only be opened once that folder has
        // been set.
        ini = std::make_unique<IniFile>(config::CaminhoArquivoIni());
        ajustes->CaminhoNfe = fiscalDir();
        // This must be the name under which registro registers the script; otherwise the calls
        // would not reach roteiro.
        ajustes->BibliotecaCTe = QStringLiteral("Teste");
        ajustes->TipoCTe = QStringLiteral("1");
        // Aplicar comes after the assignments, as in biblioteca(), because it is what puts the
        // edited settings into use.
        ajustes.Aplicar();
        Cenario c;
        c.vendas.insert(QStringLiteral("Impresso"), QStringLiteral("T"));
        // Impresso and Selo together give the document the state of one already authorised. The
        // test that issues it anew sets both to NULL first.
        c.vendas.insert(QStringLiteral("Selo"), ProtocoloCanc);
        GravarCenario(this->d, c);
        // Recebimento is left out, so the title is still unpaid and does not stand in the way of
        // the cancellation. One test fills it in to get the opposite.
        this->exec(QStringLiteral("INSERT INTO CAReceber (Chave, Chave2, Documento, Valor, Criador) "
                                  "VALUES ('00001', 1, '001234P1/1', 100, 'V')"));
        // The key is derived from the document as stored, so this has to follow GravarCenario.
        // File names and expected arguments are built from it.
        chaveCTe = fiscal::ChaveCTe(fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001"))).chave;
    }

    void TearDown() override
    {
        // The work folder is set outside the fixture, so it is reset here, before pasta is
        // destroyed along with the fixture object and its directory is removed.
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    // Switches library in the middle of a test. Setting the name alone is not enough; the settings
    // must be applied again.
    void biblioteca(const QString& nome)
    {
        ajustes->BibliotecaCTe = nome;
        ajustes.Aplicar();
    }

    QString fiscalDir() const { return pasta.filePath(QStringLiteral("nfe")); }
    QString arquivo(const QString& relativo) const { return fiscalDir() + QLatin1Char('/') + relativo; }
    // A missing file and an empty one both give an empty array, so a test that must tell them
    // apart asks QFileInfo::exists instead.
    QByteArray ler(const QString& relativo) const
    {
        QFile f(arquivo(relativo));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // An access key has 44 digits, the last being a check digit; left(43) keeps that digit out of
    // the file name.
    QString proc() const { return QStringLiteral("Proc/procCTeCanc") + chaveCTe.left(43) + QStringLiteral(".xml"); }
    // The default "-" makes an entry that was never written differ from any number.
    QString lote() const { return ini->ReadString(QStringLiteral("BDados"), QStringLiteral("LoteNFE"), QStringLiteral("-")); }

    // The outcome is asked of the window object as soon as it is built, so the whole attempt is
    // over on return. The reason given here is the clerk's and ends up in the stock history, not
    // in the event sent.
    DesfechoCancelamentoCTe cancelar()
    {
        return fiscal::TFCTECancelamento({&this->d, QStringLiteral("00001"), QStringLiteral("Carga avariada")})
            .Desfecho();
    }
    // The document, its service row and its title: cancelled or not.
    QStringList marcas()
    {
        // For the sale only NULL or not NULL counts, while stock and title hold 'T' or 'F'. A NULL
        // Historico reads as empty text, so an untouched document gives "ativo", "F", "", "F".
        // Tests compare by position, so the order of the four must stay.
        return {this->valor(QStringLiteral("SELECT Cancelado FROM Vendas")).isNull() ? QStringLiteral("ativo")
                                                                                   : QStringLiteral("cancelado"),
                this->valor(QStringLiteral("SELECT Cancelado FROM Estoque WHERE Tipo = 'Saída2'")).toString(),
                this->valor(QStringLiteral("SELECT Historico FROM Estoque WHERE Tipo = 'Saída2'")).toString(),
                this->valor(QStringLiteral("SELECT Cancelado FROM CAReceber")).toString()};
    }

    // Members are destroyed in reverse order, so declaring the folder before ini lets the ini
    // object go while its directory still exists.
    QTemporaryDir pasta;
    std::unique_ptr<IniFile> ini;   // what the cancellation wrote back
    config::InstalacaoTemporaria ajustes;
    // Shared with the libraries built from it, so a test can queue answers before a run and read
    // the recorded calls after the library object is gone.
    std::shared_ptr<bibliotecacte::RoteiroCTe> roteiro = std::make_shared<bibliotecacte::RoteiroCTe>();
    // Must stay below roteiro, because its initialiser uses that pointer and members are
    // initialised in order of declaration.
    bibliotecacte::RegistroRoteiro registro{roteiro, QStringLiteral("Teste")};
    RespostasRoteirizadas respostas;
    QString chaveCTe;
};
// Runs every test below once for each backend type in the list.
TYPED_TEST_SUITE(CancelamentoCTe, bancoteste::Todos);

// Runs seven statuses against one document. Only 101, 135, 151 and 155 cancel it; the other three
// leave rows and title untouched and write no event file, though each still uses up a batch number
// and is logged.
TYPED_TEST(CancelamentoCTe, StatusDecideSeODocumentoECancelado)
{
    struct Caso {
        int status;
        DesfechoCancelamentoCTe desfecho;
        QString mensagem;
    };
    const QString rejeitada = QStringLiteral("Mensagem de Cancelamento rejeitada pelo WS...\n\nMotivo");
    // Accepted: the clerk is told so, with the authority's text.
    const QString aceito = QStringLiteral("Cancelamento do CT-e 001234 aceito pela SEFAZ; o conhecimento foi cancelado.\n\nMotivo");
    // 999 and 217 share one outcome and text, while 1000 stands for a call that got no answer and
    // has its own, so the two kinds of failure cannot be merged unnoticed.
    const QList<Caso> casos = {
        {999, DesfechoCancelamentoCTe::Rejeitado, rejeitada},
        {1000, DesfechoCancelamentoCTe::SemRespostaWS, QStringLiteral("Falha na chamada do WS...\n\nMotivo")},
        {217, DesfechoCancelamentoCTe::Rejeitado, rejeitada},
        {101, DesfechoCancelamentoCTe::Cancelado, aceito},
        {135, DesfechoCancelamentoCTe::Cancelado, aceito},
        {151, DesfechoCancelamentoCTe::Cancelado, aceito},
        {155, DesfechoCancelamentoCTe::Cancelado, aceito},
    };
    // The first attempt must leave LoteNFE at 2 and the seventh at 8, whether or not it was
    // accepted.
    int tentativa = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.status);
        // Each accepted case starts from an active document again.
        this->exec(QStringLiteral("UPDATE Vendas SET Cancelado = NULL"));
        // Active is 'F' here but NULL in Vendas, matching how marcas() reads each table.
        this->exec(QStringLiteral("UPDATE Estoque SET Cancelado = 'F', Historico = NULL"));
        this->exec(QStringLiteral("UPDATE CAReceber SET Cancelado = 'F'"));
        // Without this an accepted case could pass on the file left by the one before it, since
        // all seven use the same name.
        QFile::remove(this->arquivo(this->proc()));
        this->respostas.limpar();
        // The processed event is supplied for refused statuses too, so the check on the file shows
        // that the status, not the presence of the text, decides whether it is written.
        this->roteiro->cancelamentos.push_back({.status = c.status,
                                                .retornoWS = QStringLiteral("<ret>%1</ret>").arg(c.status),
                                                .mensagem = QStringLiteral("Motivo"),
                                                .eventoProcessado = QStringLiteral("<procEventoCTe>%1</procEventoCTe>").arg(c.status)});
        EXPECT_EQ(this->cancelar(), c.desfecho);
        ++tentativa;
        EXPECT_EQ(this->lote(), QString::number(1 + tentativa));   // every attempt takes a batch number
        const bool aceito = c.desfecho == DesfechoCancelamentoCTe::Cancelado;
        // On acceptance the clerk's reason appears as the history of the stock row; on refusal the
        // history stays empty.
        const QStringList esperado = aceito ? QStringList{"cancelado", "T", "Carga avariada", "T"}
                                            : QStringList{"ativo", "F", "", "F"};
        EXPECT_EQ(this->marcas(), esperado);
        EXPECT_EQ(this->ler(this->proc()),
                  aceito ? QStringLiteral("<procEventoCTe>%1</procEventoCTe>").arg(c.status).toUtf8() : QByteArray());
        EXPECT_EQ(this->respostas.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        const QByteArray log = this->ler(QStringLiteral("Rec/Log_rec.xml"));
        // Only the end of the log is compared, so earlier entries do not matter. arg() replaces
        // both %1 marks: for 135 the entry begins "i = 135" and ends with "<ret>135</ret>" and a
        // CR LF.
        EXPECT_TRUE(log.endsWith(QStringLiteral("i = %1\r\nDocumentoCancelamento = 001234\r\nRetWs = <ret>%1</ret>\r\n")
                                     .arg(c.status)
                                     .toUtf8()))
            << log.right(120).toStdString();
    }
    EXPECT_TRUE(QFileInfo(this->arquivo(QStringLiteral("Cancelamento"))).isDir());
    // The authority gets the stored key and protocol and the fixed reason.
    const bibliotecacte::ChamadaCTe& ultima = this->roteiro->chamadas.last();
    EXPECT_EQ(ultima.metodo, u"CancelaCTEvento");
    // The script records arguments as text, so the integer second parameter is compared as "1".
    EXPECT_EQ(ultima.argumentos, (QStringList{"SP", "1", "CERTIFICADO LOCAL", "3.00", this->chaveCTe, ProtocoloCanc,
                                              "Cancelamento do CTe"}));
}

// A company of PE or RJ issues, corrects and cancels its CT-e: every call
// goes to the authoriser that authorises it, the same for all four; the
// company's own state goes only where the query takes it as such. (The
// correction letter is sent for a company of PE only.)
TYPED_TEST(CancelamentoCTe, TodasAsChamadasVaoAoAutorizadorDoCTe)
{
    // Begun in SP by a company of another state: the CFOP of that service.
    this->exec(QStringLiteral("INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES ('04', '5.932', 'PRESTACAO INICIADA EM "
                              "OUTRA UF')"));
    // One fixed moment, 10:20:30 at three hours behind UTC, is shared by the library's local part,
    // the issue and the correction, so the run does not depend on the machine's clock or zone.
    const auto relogio = [] { return QDateTime(QDate(2023, 6, 15), QTime(10, 20, 30), QTimeZone(-3 * 3600)); };
    this->roteiro->local.relogio = relogio;
    const struct {
        const char* uf;
        const char* cidade;
        const char* ibge;
        // The expected calls in order. RJ has no EnviaCCe because no correction letter goes out
        // for it.
        QStringList metodos;
    } empresas[] = {
        {"PE", "RECIFE", "2611606", {"EnviaCTe", "BuscaCTe", "EnviaCCe", "CancelaCTEvento"}},
        {"RJ", "RIO DE JANEIRO", "3304557", {"EnviaCTe", "BuscaCTe", "CancelaCTEvento"}},
    };
    for (const auto& e : empresas) {
        SCOPED_TRACE(e.uf);
        this->exec(QStringLiteral("UPDATE Cad_Empresa SET UF = ?, Cidade = ?, IBGECidade = ?"),
                   {QString::fromLatin1(e.uf), QString::fromLatin1(e.cidade), QString::fromLatin1(e.ibge)});
        // Takes the document back to before its issue, key and receipt included, so the second
        // company does not inherit what the first one was given. '04' is the key of the CFOP row
        // inserted above.
        this->exec(QStringLiteral("UPDATE Vendas SET CFOP = '04', Impresso = NULL, Selo = NULL, ReciboNfe = NULL, "
                                  "ChaveCTe = NULL, Cancelado = NULL, NumeroCorrecao = NULL"));
        this->exec(QStringLiteral("UPDATE Estoque SET Cancelado = 'F', Historico = NULL"));
        this->exec(QStringLiteral("UPDATE CAReceber SET Cancelado = 'F'"));
        // The call list is compared whole for each company, so the previous company's calls must
        // go first.
        this->roteiro->chamadas.clear();
        // The issue takes two answers: 103 with a receipt for the sending, then 100 with the
        // protocol for the query that follows.
        this->roteiro->envios.push_back({.resultado = 103, .recibo = QStringLiteral("261000000001234"),
                                         .retornoWS = {}, .mensagem = {}, .lote = QStringLiteral("<lote/>")});
        this->roteiro->consultas.push_back({.resultado = 100, .documentoProcessado = QStringLiteral("<cteProc/>"),
                                            .protocolo = ProtocoloCanc});
        this->roteiro->cartas.push_back(
            {{.status = 135, .retornoWS = {}, .mensagem = {}, .eventoProcessado = {}, .certificado = {}}, {}, 0, {}});
        this->roteiro->cancelamentos.push_back({.status = 135, .retornoWS = {}, .mensagem = {}, .eventoProcessado = {}});

        // The last callback takes the place of printing the report: it answers true without doing
        // anything, and the issue goes on.
        fiscal::EntradaCTe emissao{{&this->d, QStringLiteral("00001"), QStringLiteral("1"), QStringLiteral("Vazio"),
                                    QStringLiteral("R$ 1,00")},
                                   relogio,
                                   [](fiscal::TFRel_CTEletronico&, QString*) { return true; }};
        EXPECT_EQ(fiscal::TFCTEletronico(emissao).Desfecho(), fiscal::DesfechoCTe::Autorizado);
        // The order is fixed by the document's life: it must be authorised before it can be
        // corrected, and cancelled last. The letter's result shows only through EnviaCCe in the
        // list of calls.
        fiscal::CartaCorrecaoCTe({&this->d, QStringLiteral("00001"), relogio})
            .Emitir(QStringLiteral("xMunFim"), QStringLiteral("CAMPINAS"));
        EXPECT_EQ(this->cancelar(), DesfechoCancelamentoCTe::Cancelado);

        QStringList metodos;
        for (const bibliotecacte::ChamadaCTe& c : this->roteiro->chamadas) {
            // These three are left out of both the list and the check on the first argument.
            if (c.metodo == u"PegaNomeCertificado" || c.metodo == u"infCTeSupl" || c.metodo == u"geraInfCorrecao") continue;
            metodos << c.metodo;
            // value() gives an empty string for a position that does not exist, so a call with too
            // few arguments fails the comparison instead of stopping the test.
            EXPECT_EQ(c.argumentos.value(0), QStringLiteral("SP")) << c.metodo.toStdString();
            if (c.metodo == u"BuscaCTe") {
                // BuscaCTe carries both states: SP as the first argument and the company's own, PE
                // or RJ, as the third.
                EXPECT_EQ(c.argumentos.value(2), QString::fromLatin1(e.uf));
            }
        }
        EXPECT_EQ(metodos, e.metodos);
        EXPECT_EQ(this->marcas().first(), QStringLiteral("cancelado"));
    }
}

// Failing to choose a certificate is only a warning: the event is still sent and the document
// cancelled. The clerk then sees two messages, the warning first.
TYPED_TEST(CancelamentoCTe, CertificadoNaoEscolhidoAvisaESegue)
{
    this->roteiro->certificados.push_back({.resultado = 2, .nome = {}, .mensagem = QStringLiteral("Repositório vazio")});
    this->roteiro->cancelamentos.push_back({.status = 135, .retornoWS = {}, .mensagem = {}, .eventoProcessado = {}});
    EXPECT_EQ(this->cancelar(), DesfechoCancelamentoCTe::Cancelado);
    // The event answer carries no text of its own, so the acceptance message ends without the
    // extra paragraph seen in the status test.
    EXPECT_EQ(this->respostas.textos(),
              (QStringList{fiscal::MensagemFalhaCertificados + QStringLiteral("\n\nRepositório vazio"),
                           fiscal::MensagemCancelamentoAceito.arg(QStringLiteral("001234"))}));
    // Getting the default back shows that no certificate name was stored after the failed choice.
    EXPECT_EQ(this->ini->ReadString(QStringLiteral("BDados"), QStringLiteral("Certificado"), QStringLiteral("-")), u"-");
    // No event text came back: no empty file, and the log says so.
    EXPECT_FALSE(QFileInfo::exists(this->arquivo(this->proc())));
    EXPECT_TRUE(this->ler(QStringLiteral("Rec/Log_rec.xml")).contains("não gravado"));
}

// A title already received blocks the local cancellation even though the authority accepted the
// event. Nothing is written to the sale, stock or title, but the processed event is still saved,
// so the proof of acceptance is not lost.
TYPED_TEST(CancelamentoCTe, AceitoComTituloBaixadoDizQueFaltaCancelarAqui)
{
    // The date goes through toDb because the value is bound in the form the backend under test
    // expects.
    this->exec(QStringLiteral("UPDATE CAReceber SET Recebimento = ?"),
               {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, dia(2023, 7, 1))});
    this->roteiro->cancelamentos.push_back({.status = 135, .retornoWS = {}, .mensagem = {},
                                            .eventoProcessado = QStringLiteral("<procEventoCTe/>")});
    EXPECT_EQ(this->cancelar(), DesfechoCancelamentoCTe::AceitoSemCancelar);
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("foi cancelado na SEFAZ")));
    EXPECT_EQ(this->marcas(), (QStringList{"ativo", "F", "", "F"}));
    EXPECT_EQ(this->ler(this->proc()), QByteArray("<procEventoCTe/>"));
}

// A library that lets another workstation act while the event is out.
class BibliotecaComOutraEstacao : public bibliotecacte::BibliotecaCTeRoteirizada {
public:
    // Holds a pointer to the test's function object rather than a copy, so the test can fill it
    // after the library has been registered. The object must outlive the library.
    BibliotecaComOutraEstacao(std::shared_ptr<bibliotecacte::RoteiroCTe> r, std::function<void()>* enquanto)
        : BibliotecaCTeRoteirizada(std::move(r)), m_enquanto(enquanto)
    {
    }
    bibliotecacte::Evento CancelaCTEvento(const QString& a, int b, const QString& c, const QString& d, const QString& e,
                                          const QString& f, const QString& g) override
    {
        // The function is emptied before it runs, so it acts once only, and it runs before the
        // base class takes its answer, so the other workstation finishes its whole cancellation
        // first.
        if (*m_enquanto) std::exchange(*m_enquanto, {})();
        return BibliotecaCTeRoteirizada::CancelaCTEvento(a, b, c, d, e, f, g);
    }

private:
    std::function<void()>* m_enquanto;
};

// Two workstations cancel the same CT-e from windows that both showed it
// authorised and active. The first cancels it; the second is refused:
// before its event when the first had already committed (no number taken,
// nothing sent), or at the write when the first committed while the second's
// event was out. Either way the document, its rows and titles hold exactly
// what the first wrote.
TYPED_TEST(CancelamentoCTe, DuasEstacoesCancelamUmaVezSo)
{
    // A second connection to the same database, so the two cancellations work in separate
    // transactions as two machines would.
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    std::function<void()> enquanto;
    // The factory keeps references to enquanto and the fixture, so it has to be replaced before
    // the test returns.
    bibliotecacte::RegistrarBibliotecaCTe(QStringLiteral("TesteOutra"), [this, &enquanto] {
        return std::make_unique<BibliotecaComOutraEstacao>(this->roteiro, &enquanto);
    });
    const auto primeira = [this](const QString& motivo) {
        // The first workstation's own library.
        config::InstalacaoTemporaria daPrimeira;
        // With the plain script the first workstation's event does not pass through the library
        // that triggers it.
        daPrimeira->BibliotecaCTe = QStringLiteral("Teste");
        daPrimeira.Aplicar();
        // Queued at the front because, in the case during the event, the second's answer is
        // already waiting. The first's event runs inside the second's call and takes <a/>, leaving
        // <b/> for the second.
        this->roteiro->cancelamentos.push_front({.status = 135, .retornoWS = {}, .mensagem = {}, .eventoProcessado = QStringLiteral("<a/>")});
        EXPECT_EQ(fiscal::TFCTECancelamento({&this->d, QStringLiteral("00001"), motivo}).Desfecho(),
                  DesfechoCancelamentoCTe::Cancelado);
    };
    const auto eventos = [this] {
        qsizetype n = 0;
        // Each comparison adds 1 or 0, which counts the cancellation events among all recorded
        // calls.
        for (const auto& ch : this->roteiro->chamadas) n += ch.metodo == u"CancelaCTEvento";
        return n;
    };
    const struct {
        const char* nome;
        bool duranteOEvento;
        // Zero when the second is refused before sending. Two when the first acts midway: its own
        // event and the second's both fall after the count was taken.
        int eventos;   // events sent after both windows read the document
    } casos[] = {{"antes do evento", false, 0}, {"durante o evento", true, 2}};
    this->biblioteca(QStringLiteral("TesteOutra"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        this->exec(QStringLiteral("UPDATE Vendas SET Cancelado = NULL"));
        this->exec(QStringLiteral("UPDATE Estoque SET Cancelado = 'F', Historico = NULL"));
        this->exec(QStringLiteral("UPDATE CAReceber SET Cancelado = 'F'"));
        this->respostas.limpar();
        // Both windows show the document active; the first cancels it.
        if (c.duranteOEvento) enquanto = [&] { primeira(QStringLiteral("Primeira estação")); };
        else primeira(QStringLiteral("Primeira estação"));
        // Both readings are taken after the first workstation has finished in the case before the
        // event, so its own number and call are not charged to the second.
        const QString lote = this->lote();
        const qsizetype antes = eventos();
        // In the case before the event nobody takes this answer, which is why the queue is cleared
        // at the end of each round.
        this->roteiro->cancelamentos.push_back({.status = 135, .retornoWS = {}, .mensagem = {}, .eventoProcessado = QStringLiteral("<b/>")});
        EXPECT_EQ(fiscal::TFCTECancelamento({outra.get(), QStringLiteral("00001"), QStringLiteral("Segunda estação")})
                      .Desfecho(),
                  DesfechoCancelamentoCTe::AlteradoPorOutraEstacao);
        // Exactly what the first wrote.
        EXPECT_EQ(this->marcas(), (QStringList{"cancelado", "T", "Primeira estação", "T"}));
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 1);
        EXPECT_EQ(eventos() - antes, c.eventos);
        // Checked in one case only, since in the other both workstations do send an event and take
        // numbers.
        if (!c.duranteOEvento) { EXPECT_EQ(this->lote(), lote); }   // no number taken
        this->roteiro->cancelamentos.clear();
    }
    // Replaces the factory while enquanto and the fixture it refers to are still alive.
    bibliotecacte::RegistrarBibliotecaCTe(QStringLiteral("TesteOutra"), {});
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

// The local stand-in end to end: accepted, and its event return kept.
TYPED_TEST(CancelamentoCTe, SubstitutoLocalAceitaEGuardaORetorno)
{
    // The answer here comes from the local library rather than from the script, so no answer is
    // queued. The saved return must carry the document's key.
    this->biblioteca(QStringLiteral("Local"));
    EXPECT_EQ(this->cancelar(), DesfechoCancelamentoCTe::Cancelado) << this->respostas.textos().join(" | ").toStdString();
    EXPECT_TRUE(this->ler(this->proc()).contains(this->chaveCTe.toLatin1()));
}

// The cancellation rule without its window: the outcome and what the
// clerk would be told, in order, with nothing shown; a document already
// cancelled is refused before anything is sent.
TYPED_TEST(CancelamentoCTe, RegraSemAJanela)
{
    using A = fiscal::AvisoFiscal;
    // One request serves every call below, including the last, which repeats it on a document that
    // has since been cancelled.
    const fiscal::EntradaCancelamentoCTe pedido{&this->d, QStringLiteral("00001"), QStringLiteral("Carga avariada")};
    // The refusals come first and leave the document active, so the accepted case needs no reset;
    // a case added after it would meet a cancelled document.
    const struct {
        int status;
        DesfechoCancelamentoCTe desfecho;
        fiscal::AvisosFiscais avisos;
    } casos[] = {
        {999, DesfechoCancelamentoCTe::Rejeitado,
         {A::caixa(QStringLiteral("Mensagem de Cancelamento rejeitada pelo WS...\n\nMotivo"), ui::TipoMensagem::Erro)}},
        {1000, DesfechoCancelamentoCTe::SemRespostaWS,
         {A::caixa(QStringLiteral("Falha na chamada do WS...\n\nMotivo"), ui::TipoMensagem::Erro)}},
        {135, DesfechoCancelamentoCTe::Cancelado,
         {A::mensagem(fiscal::MensagemCancelamentoAceito.arg(QStringLiteral("001234")) + QStringLiteral("\n\nMotivo"))}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.status);
        this->roteiro->cancelamentos.push_back({.status = c.status, .mensagem = QStringLiteral("Motivo"),
                                                .eventoProcessado = QStringLiteral("<procEventoCTe/>")});
        // Notices come back in the result instead of being shown, which is why respostas must
        // still be empty at the end.
        const fiscal::ResultadoCancelamentoCTe r = fiscal::CancelarCTe(pedido);
        EXPECT_EQ(r.desfecho, c.desfecho);
        EXPECT_EQ(r.avisos, c.avisos);
    }
    EXPECT_EQ(this->marcas(), (QStringList{"cancelado", "T", "Carga avariada", "T"}));
    // Cleared so that the empty list afterwards proves the refused repeat made no call at all, not
    // even for the certificate.
    this->roteiro->chamadas.clear();
    EXPECT_THROW(fiscal::CancelarCTe(pedido), db::Stale);
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    EXPECT_EQ(this->respostas.textos(), QStringList());
}


// The right to cancel is asked as the cancellation writes, of the user
// logged in then: a window opened by a clerk with it and used after
// "Logar com outro usuário" by one without it sends no event and cancels
// nothing, through the CT-e's rule and through the document's alike.
TYPED_TEST(CancelamentoCTe, ODireitoEPedidoAoCancelar)
{
    using A = fiscal::AvisoFiscal;
    // Built before the other user logs in and reused throughout, like a window left open: it
    // carries no user, so the right can only come from the login at the time of the call.
    const fiscal::EntradaCancelamentoCTe pedido{&this->d, QStringLiteral("00001"), QStringLiteral("Carga avariada")};
    for (const bool temDireito : {false, true})
        for (const bool peloCTe : {true, false}) {
            const char* caminho = peloCTe ? "evento do CT-e" : "cancelamento do conhecimento";
            SCOPED_TRACE(std::string(caminho) + (temDireito ? ", com o direito" : ", sem o direito"));
            this->exec(QStringLiteral("UPDATE Vendas SET Cancelado = NULL"));
            this->exec(QStringLiteral("UPDATE Estoque SET Cancelado = 'F', Historico = NULL"));
            this->exec(QStringLiteral("UPDATE CAReceber SET Cancelado = 'F'"));
            this->roteiro->chamadas.clear();
            this->Entrar(QStringLiteral("JOSE"));
            // Lists the rights the user lacks, so an empty list means the right is held.
            this->semDireito = temDireito ? QStringList() : QStringList{direitos::Coluna(Direito::Cancelar)};
            QString r;
            if (peloCTe) {
                // Queued even when the right is missing, so a wrongly sent event would be accepted
                // and show up in the checks. It is cleared afterwards so that an unused answer
                // does not reach the next round.
                this->roteiro->cancelamentos.push_back({.status = 135, .mensagem = QStringLiteral("Motivo"),
                                                        .eventoProcessado = QStringLiteral("<procEventoCTe/>")});
                const fiscal::ResultadoCancelamentoCTe x = fiscal::CancelarCTe(pedido);
                // The CT-e rule reports a refusal as a notice, while the document's rule throws.
                // Both are reduced to one text in r so the same checks serve the two paths.
                r = x.desfecho == DesfechoCancelamentoCTe::Cancelado ? QStringLiteral("cancelado") : x.avisos.value(0).texto;
                if (!temDireito) {
                    EXPECT_EQ(x.avisos, fiscal::AvisosFiscais{A::erro(direitos::MensagemSemPermissao)});
                }
                this->roteiro->cancelamentos.clear();
            } else {
                try {
                    // As the accepted event cancels the document (from the
                    // document itself an authorised CT-e's is refused).
                    sales::Cancelamento(this->d, QStringLiteral("00001"), QStringLiteral("Carga avariada"),
                                        sales::OrigemCancelamento::EventoCTeAceito);
                    r = QStringLiteral("cancelado");
                } catch (const ErroComMensagem& e) {
                    r = e.mensagem();
                }
            }
            // Prints one line per combination, such as "CASO|SQLite|evento do CT-e × com
            // direito|cancelado".
            std::printf("CASO|%s|%s × %s|%s\n", TypeParam::tipo == db::Backend::SQLite ? "SQLite" : "Firebird", caminho,
                        temDireito ? "com direito" : "sem direito", qPrintable(r));
            if (temDireito) {
                EXPECT_EQ(r, QStringLiteral("cancelado"));
                EXPECT_EQ(this->marcas(), (QStringList{"cancelado", "T", "Carga avariada", "T"}));
            } else {
                EXPECT_EQ(r, direitos::MensagemSemPermissao);
                EXPECT_EQ(this->marcas().value(0), QStringLiteral("ativo"));
                EXPECT_EQ(this->marcas().value(3), QStringLiteral("F"));
                // Without the right nothing may be asked of the library, so the refusal has to
                // come before the first call and not only before the write.
                EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
            }
        }
    this->semDireito.clear();
}

}

