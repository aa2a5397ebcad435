// The manifest window's transmission buttons driven against a scripted MDF-e
// library (the stand-in answers what is not scripted): issue, reprint,
// failures at each step, certificate choice, batch counter, events, the
// files and the log; and the DAMDFE read back from its PDF.
#include "CenarioMDFe.h"
#include "RegrasSefaz.h"
#include "fiscal/EmissaoMDFe.h"
#include "fiscal/EventosMDFe.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/MDFe.h"
#include "fiscal/UMDFEletronico.h"
#include "fiscal/URel_MDFEletronico.h"
#include "fiscal/XmlMDFe.h"
#include "platform/fiscal/BibliotecaMDFe.h"
#include "core/AjustesInstalacao.h"
#include "core/testsupport/AjustesTeste.h"
#include "platform/ini/IniFile.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "platform/db/Expect.h"
#include "platform/testsupport/BancoTeste.h"

#include <cstdio>
#include <QDir>
#include <QToolButton>
#include <QFile>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace mdfeteste;
using bibliotecamdfe::RoteiroMDFe;

namespace {

const QDateTime MomentoTransmissao(QDate(2026, 12, 14), QTime(9, 30, 15), QTimeZone(-3 * 3600));

template <class B>
class TransmissaoMDFe : public coreteste::BancoAplicacao<B> {
protected:
    TransmissaoMDFe()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas, fiscal::DeclararTabelasMDFe})
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (::testing::Test::IsSkipped()) return;
        GravarEmpresaEClientes(this->d);
        ASSERT_TRUE(QDir().mkpath(fiscalDir()));
        // The counters the issue writes back go to the test's own ini file.
        config::DefinirPastaTrabalho(pasta.path());
        ini = std::make_unique<IniFile>(config::CaminhoArquivoIni());
        definir(QStringLiteral("CaminhoNfe"), fiscalDir());
        definir(QStringLiteral("BibliotecaMDFe"), QStringLiteral("Teste"));
        definir(QStringLiteral("Certificado"), QStringLiteral("CERTIFICADO A"));
        definir(QStringLiteral("LoteMDFE"), QStringLiteral("7"));
        definir(QStringLiteral("TipoCTe"), QStringLiteral("1"));
        fiscal::DefinirCertificadoMDFeRetido({});
        roteiro->local.relogio = [] { return MomentoTransmissao; };
    }
    // Every manifest the buttons wrote keeps the authority's rules.
    void TearDown() override
    {
        EXPECT_EQ(regrassefaz::VerificarPasta(fiscalDir(), {recebimento, {}}), QStringList());
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    void definir(const QString& chave, const QString& valor) { coreteste::DefinirChave(ajustes, "BDados", chave, valor); }
    QString config(const QString& chave) const { return ini->ReadString(QStringLiteral("BDados"), chave, QStringLiteral("-")); }
    QString fiscalDir() const { return pasta.filePath(QStringLiteral("nfe")); }
    QString arquivo(const QString& sub, const QString& nome) const { return fiscalDir() + u'/' + sub + u'/' + nome; }

    // A manifest of three documents (1500, 2250,5 and 0 kg); the first and
    // third go to Campinas, the second to Santos.
    qlonglong manifesto(bancoteste::Valores cabecalho = {})
    {
        bancoteste::Valores c{{"Documento", "000123"}, {"PlacaPrincipal", "ABC1D23"}, {"TaraPrincipal", 12500.0},
                              {"Condutor", "JOAO DA SILVA"}, {"CPF", "12345678909"}, {"UF", "SP"},
                              {"IBGECidade", "3548500"}};
        c.insert(cabecalho);
        const qlonglong m = GravarCabecalho(this->d, c);
        const std::pair<const char*, double> linhas[] = {{"00001", 1500.0}, {"00004", 2250.5}, {"00001", 0.0}};
        int i = 0;
        for (const auto& [cliente, bruto] : linhas)
            this->inserir(QStringLiteral("MDFeDetalhe"),
                          {{"MDFe", m}, {"Documento", QStringLiteral("00123%1").arg(++i)},
                           {"Emissao", QDateTime(QDate(2026, 12, 14), QTime(8, 0))}, {"Cliente", cliente},
                           {"Bruto", bruto}, {"TotalVenda", 100.0}});
        return m;
    }
    std::unique_ptr<fiscal::TFMDFEletronico> janela(qlonglong m, db::Database* banco = nullptr)
    {
        auto w = std::make_unique<fiscal::TFMDFEletronico>(banco ? *banco : this->d);
        w->TMDFeCabecalho.Locate(QStringLiteral("MDfe"), m);
        w->Relogio = [] { return MomentoTransmissao; };
        w->Imprimir = [this](fiscal::TFRel_MDFEletronico& rel, QString*) {
            paginasImpressas += rel.QREL_NF.pageCount();
            propostos << rel.QREL_NF.arquivoPdf;
            return true;
        };
        return w;
    }
    QString cabecalho(qlonglong m, const char* campo)
    {
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT %1 FROM MDFeCabecalho WHERE MDfe = ?")
                                                           .arg(QLatin1String(campo)), {m});
        return st->next() ? st->value(0).toString() : QStringLiteral("?");
    }
    QString chave(qlonglong m)
    {
        return fiscal::ChaveMDFe(fiscal::LerManifesto(this->d, m), MomentoTransmissao.date()).chave;
    }

    QTemporaryDir pasta;
    QDateTime recebimento = MomentoTransmissao.addSecs(5);   // when the authority receives what is sent
    std::unique_ptr<IniFile> ini;   // what the issue wrote back
    config::InstalacaoTemporaria ajustes;
    std::shared_ptr<RoteiroMDFe> roteiro = std::make_shared<RoteiroMDFe>();
    bibliotecamdfe::RegistroRoteiroMDFe registro{roteiro, QStringLiteral("Teste")};
    RespostasRoteirizadas respostas;
    int paginasImpressas = 0;
    QStringList propostos;   // where the print dialog's PDF route would write each DAMDFE
};

TYPED_TEST_SUITE(TransmissaoMDFe, bancoteste::Todos);

// The stand-in issues the manifest; a second click only reprints; the events mark it.
TYPED_TEST(TransmissaoMDFe, EmiteReimprimeCancelaEEncerra)
{
    const qlonglong m = this->manifesto();
    const QString k = this->chave(m);
    auto w = this->janela(m);
    w->SBRegistrar->click();
    EXPECT_EQ(this->roteiro->metodos(), (QStringList{"infMDFeSupl", "EnviaMDFe", "BuscaMDFe"}));
    EXPECT_EQ(this->respostas.textos(), QStringList());
    EXPECT_EQ(this->cabecalho(m, "Protocolo"), bibliotecamdfe::BibliotecaMDFeLocal::ProtocoloDe(k));
    EXPECT_EQ(this->cabecalho(m, "DataHoraEmissao"), QStringLiteral("14/12/2026 09:30:15"));
    EXPECT_EQ(w->Edit(QStringLiteral("Protocolo"))->text(), this->cabecalho(m, "Protocolo"));
    EXPECT_EQ(this->paginasImpressas, 1);
    EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), QStringLiteral("8"));
    // The calls' arguments in their order.
    const auto& supl = this->roteiro->chamadas[0].argumentos;
    EXPECT_EQ(supl, (QStringList{"https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode", k, "1", "CERTIFICADO A"}));
    EXPECT_EQ(this->roteiro->chamadas[1].argumentos.mid(0, 3), (QStringList{"RS", "CERTIFICADO A", "3.00"}));
    EXPECT_EQ(this->roteiro->chamadas[2].argumentos.mid(0, 5),
              (QStringList{"RS", "1", "CERTIFICADO A", "3.00", bibliotecamdfe::BibliotecaMDFeLocal::ReciboDe(k)}));

    // The files: the key names all but the receipt's return (43 digits).
    const QByteArray doc = dadosteste::Ler(this->arquivo("MDFe", k + "-mdfe.xml"));
    EXPECT_TRUE(doc.contains("Id=\"MDFe" + k.toLatin1() + "\"")) << doc.constData();
    EXPECT_TRUE(doc.contains("<infMDFeSupl><qrCodMDFe>"));
    EXPECT_EQ(this->roteiro->chamadas[1].argumentos[3], QString::fromUtf8(doc));
    EXPECT_TRUE(QFile::exists(this->arquivo("Rec", k.left(43) + "-rec.xml")));
    EXPECT_FALSE(QFile::exists(this->arquivo("Rec", k + "-rec.xml")));
    EXPECT_TRUE(QDir(this->fiscalDir() + "/LoteMDFe").exists());
    const QByteArray proc = dadosteste::Ler(this->arquivo("ProcMDFe", "procMDFe" + k + ".xml"));
    EXPECT_FALSE(proc.endsWith('\n'));
    EXPECT_EQ(validarMDFe(proc, QStringLiteral("procMDFe_v3.00.xsd")), QString());
    const QString pdf = this->arquivo("PdfMDFe", k + ".PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    // The print dialog's PDF route proposes a copy named for the manifest in
    // the working folder, never the manifest's own file just written.
    EXPECT_EQ(this->propostos, QStringList{QDir::current().filePath(QStringLiteral("DAMDFE ") + k + QStringLiteral(".pdf"))});
    QFile::remove(pdf);

    // Reprint: neither send nor query, the PDF written again and one more page.
    this->roteiro->chamadas.clear();
    w->SBRegistrar->click();
    EXPECT_EQ(this->respostas.textos(), QStringList{"MDFe já emitido, será apenas impresso"});
    EXPECT_EQ(this->roteiro->metodos(), QStringList{"infMDFeSupl"});
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(this->paginasImpressas, 2);
    EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), QStringLiteral("8"));

    // Cancellation and closing, each once.
    this->respostas.limpar();
    this->roteiro->chamadas.clear();
    w->SBCancelar->click();
    w->SBEncerrar->click();
    w->SBCancelar->click();
    w->SBEncerrar->click();
    EXPECT_EQ(this->roteiro->metodos(), (QStringList{"CancelaMDFeEvento", "EncerraMDFeEvento"}));
    EXPECT_EQ(this->respostas.textos(),
              (QStringList{"MDFe cancelado anteriormente", "MDFe já encerrado anteriormente"}));
    EXPECT_EQ(this->cabecalho(m, "Cancelado"), QStringLiteral("T"));
    EXPECT_EQ(this->cabecalho(m, "Encerrado"), QStringLiteral("T"));
    const QString protocolo = this->cabecalho(m, "Protocolo");
    EXPECT_EQ(this->roteiro->chamadas[0].argumentos,
              (QStringList{"RS", "1", "CERTIFICADO A", "3.00", k, protocolo, "Cancelamento da MDFe",
                           "2026-12-14T09:30:15-03:00"}));
    // The closing municipality: the first document's consignee (Campinas).
    EXPECT_EQ(this->roteiro->chamadas[1].argumentos,
              (QStringList{"RS", "1", "CERTIFICADO A", "3.00", k, protocolo, "2026-12-14", "35", "3509502",
                           "2026-12-14T09:30:15-03:00"}));
    EXPECT_EQ(fiscal::CertificadoMDFeRetido(), QStringLiteral("CERTIFICADO A"));
}

// On a workstation without a default printer the issue, and a reprint, offer
// the print dialog, as the DACTE does: a printer or a PDF chosen there gets
// the DAMDFE; given up, the clerk is told (a plain message, no error: the
// manifest is issued) where its file was written.
TYPED_TEST(TransmissaoMDFe, SemImpressoraPadraoOfereceODialogo)
{
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "esta máquina tem impressora padrão";
    const qlonglong m = this->manifesto();
    const QString k = this->chave(m);
    auto w = this->janela(m);
    w->Imprimir = nullptr;   // the program's own route
    const QString pdf = this->arquivo("PdfMDFe", k + ".PDF");
    const QString escolhido = this->pasta.filePath(QStringLiteral("damdfe-impresso.pdf"));
    for (const bool reimpressao : {false, true}) {
        SCOPED_TRACE(reimpressao ? "reimpressão" : "emissão");
        // The clerk chooses a PDF of his own in the dialog.
        this->respostas.limpar();
        QFile::remove(pdf);
        QFile::remove(escolhido);
        if (reimpressao) this->respostas.responder(ui::Botao::OK);   // "MDFe já emitido, será apenas impresso"
        this->respostas.responder(ui::Botao::OK, escolhido);
        w->SBRegistrar->click();
        EXPECT_FALSE(this->cabecalho(m, "Protocolo").isEmpty());
        EXPECT_TRUE(QFile::exists(pdf));
        int dialogos = 0;
        for (const ui::Pergunta& p : this->respostas.perguntas()) {
            if (p.titulo == u"Imprimir") ++dialogos;
            EXPECT_NE(p.tipo, ui::Pergunta::Tipo::Erro) << p.texto.toStdString();
        }
        EXPECT_EQ(dialogos, 1);
        ASSERT_TRUE(QFile::exists(escolhido));
        EXPECT_TRUE(apoio::textoDoPdf(escolhido).contains(QStringLiteral("DAMDFE")));
        // The dialog given up: told plainly where the file is.
        this->respostas.limpar();
        this->respostas.responder(ui::Botao::OK);
        this->respostas.responder(ui::Botao::Cancelar);
        w->SBRegistrar->click();
        EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("O DAMDFE não foi impresso.\n\n%1\n\nO arquivo \"%2\" foi gravado.")
                                                .arg(report::MensagemImpressaoCancelada, pdf));
        EXPECT_NE(this->respostas.perguntas().last().tipo, ui::Pergunta::Tipo::Erro);
    }
}

// Documents of an earlier month issued today: the key carries the month of
// `dhEmi`, and an event of a later month still names the key that was issued.
TYPED_TEST(TransmissaoMDFe, ChaveDoMesDaEmissao)
{
    const qlonglong m = this->manifesto();
    this->exec(QStringLiteral("UPDATE MDFeDetalhe SET Emissao = ? WHERE MDFe = ?"),
               {QDateTime(QDate(2026, 11, 28), QTime(8, 0)), m});
    auto w = this->janela(m);
    w->SBRegistrar->click();
    ASSERT_EQ(this->roteiro->metodos(), (QStringList{"infMDFeSupl", "EnviaMDFe", "BuscaMDFe"}));
    const QString k = this->roteiro->chamadas[0].argumentos[1];
    EXPECT_EQ(k.mid(2, 4), QStringLiteral("2612"));
    EXPECT_EQ(k, this->chave(m));
    const QByteArray doc = dadosteste::Ler(this->arquivo("MDFe", k + "-mdfe.xml"));
    EXPECT_TRUE(doc.contains("<dhEmi>2026-12-14T09:30:15-03:00</dhEmi>")) << doc.constData();

    this->roteiro->chamadas.clear();
    w->Relogio = [] { return QDateTime(QDate(2027, 1, 5), QTime(8, 0), QTimeZone(-3 * 3600)); };
    w->SBCancelar->click();
    ASSERT_EQ(this->roteiro->metodos(), QStringList{"CancelaMDFeEvento"});
    EXPECT_EQ(this->roteiro->chamadas[0].argumentos[4], k);
    EXPECT_EQ(this->cabecalho(m, "Cancelado"), QStringLiteral("T"));
}

// Written at 23:59:58 on the last day of the year and received three
// seconds into the next: the manifest keeps the key it was written under
// (its year and month those of `dhEmi`), and the closing, the cancellation
// and the reprint of the next morning all name that key, not one rebuilt
// from the reception time. A manifest written before keys were kept is still
// named by its emission time.
TYPED_TEST(TransmissaoMDFe, EventosPelaChaveEmitidaAntesDaMeiaNoite)
{
    const QDateTime escrito(QDate(2026, 12, 31), QTime(23, 59, 58), QTimeZone(-3 * 3600));
    const QDateTime recebido(QDate(2027, 1, 1), QTime(0, 0, 3), QTimeZone(-3 * 3600));
    const qlonglong m = this->manifesto();
    this->exec(QStringLiteral("UPDATE MDFeDetalhe SET Emissao = ? WHERE MDFe = ?"), {QDateTime(QDate(2026, 12, 31), QTime(8, 0)), m});
    auto w = this->janela(m);
    w->Relogio = [escrito] { return escrito; };
    this->roteiro->local.relogio = [recebido] { return recebido; };
    this->recebimento = recebido;
    w->SBRegistrar->click();
    ASSERT_EQ(this->roteiro->metodos(), (QStringList{"infMDFeSupl", "EnviaMDFe", "BuscaMDFe"}));
    const QString k = this->roteiro->chamadas[0].argumentos[1];
    EXPECT_EQ(k.mid(2, 4), QStringLiteral("2612"));
    EXPECT_EQ(this->cabecalho(m, "DataHoraEmissao"), QStringLiteral("01/01/2027 00:00:03"));
    EXPECT_EQ(this->cabecalho(m, "ChaveMDFe"), k);

    this->roteiro->chamadas.clear();
    w->Relogio = [] { return QDateTime(QDate(2027, 1, 1), QTime(8, 0), QTimeZone(-3 * 3600)); };
    EXPECT_EQ(w->ChaveMDFe(), k);
    w->SBEncerrar->click();
    w->SBCancelar->click();
    w->SBRegistrar->click();
    ASSERT_EQ(this->roteiro->metodos(), (QStringList{"EncerraMDFeEvento", "CancelaMDFeEvento", "infMDFeSupl"}));
    for (const auto& c : this->roteiro->chamadas) EXPECT_EQ(c.argumentos[c.metodo == u"infMDFeSupl" ? 1 : 4], k) << c.metodo.toStdString();
    EXPECT_EQ(this->cabecalho(m, "Encerrado"), QStringLiteral("T"));
    EXPECT_EQ(this->cabecalho(m, "Cancelado"), QStringLiteral("T"));
    EXPECT_TRUE(QFile::exists(this->arquivo("PdfMDFe", k + ".PDF")));

    const qlonglong antigo = this->manifesto(
        {{"Documento", "000124"}, {"Protocolo", "935230000000124"}, {"DataHoraEmissao", "14/12/2026 09:30:15"}});
    EXPECT_EQ(fiscal::ChaveDoManifesto(fiscal::LerManifesto(this->d, antigo), QDate(2027, 1, 1)).chave,
              fiscal::ChaveMDFe(fiscal::LerManifesto(this->d, antigo), QDate(2026, 12, 14)).chave);
}

// The document, the QR code, the query and the events take the
// installation's environment, as the CT-e does: homologation unless set to
// production.
TYPED_TEST(TransmissaoMDFe, AmbienteDaInstalacao)
{
    const struct {
        const char* tipoCTe;   // nullptr: not in the ini file
        const char* ambiente;
    } casos[] = {{"1", "1"}, {"2", "2"}, {nullptr, "2"}};
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ambiente);
        if (c.tipoCTe) this->definir(QStringLiteral("TipoCTe"), QLatin1String(c.tipoCTe));
        else {
            // Not set: the key table's default.
            for (const config::Chave& k : config::Chaves())
                if (qstrcmp(k.nome, "TipoCTe") == 0) this->definir(QStringLiteral("TipoCTe"), QString::fromUtf16(k.padrao));
        }
        const qlonglong m = this->manifesto({{"Documento", QStringLiteral("00040%1").arg(++n)}});
        auto w = this->janela(m);
        this->roteiro->chamadas.clear();
        w->SBRegistrar->click();
        w->SBEncerrar->click();
        ASSERT_EQ(this->roteiro->metodos(), (QStringList{"infMDFeSupl", "EnviaMDFe", "BuscaMDFe", "EncerraMDFeEvento"}));
        const QString k = this->roteiro->chamadas[0].argumentos[1];
        EXPECT_EQ(this->roteiro->chamadas[0].argumentos[2], QLatin1String(c.ambiente));
        EXPECT_EQ(this->roteiro->chamadas[2].argumentos[1], QLatin1String(c.ambiente));
        EXPECT_EQ(this->roteiro->chamadas[3].argumentos[1], QLatin1String(c.ambiente));
        const QByteArray doc = dadosteste::Ler(this->arquivo("MDFe", k + "-mdfe.xml"));
        EXPECT_TRUE(doc.contains(QByteArray("<tpAmb>") + c.ambiente + "</tpAmb>")) << doc.constData();
    }
}

// Documents unloading in two states: the issue says so before it counts,
// writes or sends anything.
TYPED_TEST(TransmissaoMDFe, DoisEstadosDeDescargaRecusadosAntesDeTudo)
{
    const qlonglong m = this->manifesto();
    this->exec(QStringLiteral("UPDATE MDFeDetalhe SET Cliente = '00002' WHERE MDFe = ? AND Documento = '001232'"), {m});
    auto w = this->janela(m);
    w->SBRegistrar->click();
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    EXPECT_EQ(this->respostas.textos(),
              QStringList{fiscal::MensagemCamposFaltandoMDFe(fiscal::CamposFaltandoMDFe(fiscal::LerManifesto(this->d, m)))});
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("(SP, RJ)"))) << this->respostas.ultimo().toStdString();
    EXPECT_EQ(config::Instalacao().LoteMDFE, QStringLiteral("7"));
    EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), QStringLiteral("-"));   // nothing written back
    EXPECT_EQ(this->cabecalho(m, "ChaveMDFe"), QString());
    EXPECT_FALSE(QDir(this->fiscalDir() + "/MDFe").exists());
}

// The event rules without the window: what is refused before anything is
// read, the call with the key and protocol, the message of a refused event
// and the mark of an accepted one, and another workstation's mark first.
TYPED_TEST(TransmissaoMDFe, EventosSemAJanela)
{
    using fiscal::EventoMDFe;
    const struct {
        EventoMDFe evento;
        fiscal::ManifestoNaTela tela;
        QString recusa;
    } recusas[] = {
        {EventoMDFe::Cancelamento, {1, "935230000000123", "T", "", ""}, fiscal::MensagemMDFeCanceladoAntes},
        {EventoMDFe::Encerramento, {1, "935230000000123", "", "T", ""}, fiscal::MensagemMDFeEncerradoAntes},
        {EventoMDFe::Cancelamento, {1, " ", "", "", ""}, fiscal::MensagemMDFeNaoAutorizado},
        {EventoMDFe::Encerramento, {1, "", "", "", ""}, fiscal::MensagemMDFeNaoAutorizado},
        // Sent and awaiting the authority's answer.
        {EventoMDFe::Cancelamento, {1, "", "", "", "T"}, fiscal::MensagemMDFeEnviado},
        {EventoMDFe::Encerramento, {1, "", "", "", "T"}, fiscal::MensagemMDFeEnviado},
        // A closed manifest may still be cancelled, and a cancelled one closed.
        {EventoMDFe::Cancelamento, {1, "935230000000123", "", "T", ""}, QString()},
        {EventoMDFe::Encerramento, {1, "935230000000123", "T", "", ""}, QString()},
    };
    for (const auto& r : recusas) EXPECT_EQ(fiscal::RecusaEventoMDFe(r.evento, r.tela), r.recusa);

    const qlonglong m = this->manifesto({{"Protocolo", "935230000000123"}, {"DataHoraEmissao", "14/12/2026 09:30:15"}});
    const QString k = this->chave(m);
    auto biblioteca = bibliotecamdfe::CriarBibliotecaMDFe(QStringLiteral("Teste"));
    const QDateTime agora(QDate(2026, 12, 15), QTime(7, 0), QTimeZone(-3 * 3600));
    fiscal::PedidoEventoMDFe p{EventoMDFe::Encerramento, {m, "935230000000123", "", "", ""}, "CERTIFICADO A", 1, agora};
    this->roteiro->encerramentos.push_back({.status = 631});
    fiscal::ResultadoEventoMDFe r = fiscal::EnviarEventoMDFe(this->d, *biblioteca, p);
    EXPECT_FALSE(r.registrado);
    EXPECT_EQ(r.mensagem, QStringLiteral("631: ocorreu um erro ao encerrar o MDFe"));
    EXPECT_EQ(this->cabecalho(m, "Encerrado"), QString());
    r = fiscal::EnviarEventoMDFe(this->d, *biblioteca, p);
    EXPECT_TRUE(r.registrado);
    EXPECT_EQ(this->cabecalho(m, "Encerrado"), QStringLiteral("T"));
    EXPECT_EQ(this->roteiro->chamadas.last().argumentos,
              (QStringList{"RS", "1", "CERTIFICADO A", "3.00", k, "935230000000123", "2026-12-15", "35", "3509502",
                           "2026-12-15T07:00:00-03:00"}));
    // Closed by now: the same request again is refused before anything is sent.
    this->roteiro->chamadas.clear();
    EXPECT_THROW(fiscal::EnviarEventoMDFe(this->d, *biblioteca, p), db::Stale);
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());

    // Nor is its cancellation sent from a screen that does not show it closed.
    p.evento = EventoMDFe::Cancelamento;
    EXPECT_THROW(fiscal::EnviarEventoMDFe(this->d, *biblioteca, p), db::Stale);
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    // A closed manifest, shown closed, may still be cancelled.
    p.manifesto.encerrado = QStringLiteral("T");
    this->roteiro->cancelamentos.push_back({.status = 215});
    r = fiscal::EnviarEventoMDFe(this->d, *biblioteca, p);
    EXPECT_EQ(r.mensagem, QStringLiteral("215: ocorreu um erro ao cancelar o MDFe"));
    EXPECT_TRUE(fiscal::EnviarEventoMDFe(this->d, *biblioteca, p).registrado);
    EXPECT_EQ(this->roteiro->chamadas.last().argumentos,
              (QStringList{"RS", "1", "CERTIFICADO A", "3.00", k, "935230000000123", "Cancelamento da MDFe",
                           "2026-12-15T07:00:00-03:00"}));
    EXPECT_EQ(this->cabecalho(m, "Cancelado"), QStringLiteral("T"));
}

// Two workstations with the same manifest on screen. The first issues,
// cancels or closes it; the second then presses the same button on what it
// read: refused with the message before anything is numbered or sent, its
// window shows the stored state, and the header holds what the first wrote.
// A result written while the other's event was out is refused the same way.
TYPED_TEST(TransmissaoMDFe, DuasEstacoesNoMesmoManifesto)
{
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    const auto estado = [this](qlonglong m) {
        QStringList r;
        for (const char* c : {"Protocolo", "DataHoraEmissao", "Cancelado", "Encerrado"}) r << this->cabecalho(m, c);
        return r;
    };
    struct Caso {
        const char* nome;
        bool autorizado;   // the manifest is authorised before both windows read it
        std::function<QToolButton*(fiscal::TFMDFEletronico&)> botao;
        const char* campoNaTela;
    };
    const Caso casos[] = {
        {"emissão", false, [](fiscal::TFMDFEletronico& w) { return w.SBRegistrar; }, "Protocolo"},
        {"cancelamento", true, [](fiscal::TFMDFEletronico& w) { return w.SBCancelar; }, "Cancelado"},
        {"encerramento", true, [](fiscal::TFMDFEletronico& w) { return w.SBEncerrar; }, "Encerrado"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qlonglong m = this->manifesto({{"Documento", QStringLiteral("00020%1").arg(++n)}});
        if (c.autorizado)
            this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Protocolo = '135260000000001' WHERE MDfe = ?"), {m});
        auto primeira = this->janela(m);
        auto segunda = this->janela(m, outra.get());
        c.botao(*primeira)->click();
        const QStringList depoisDaPrimeira = estado(m);
        EXPECT_NE(depoisDaPrimeira, QStringList({c.autorizado ? "135260000000001" : "", "", "", ""}));
        this->respostas.limpar();
        this->roteiro->chamadas.clear();
        const QString lote = this->config(QStringLiteral("LoteMDFE"));

        c.botao(*segunda)->click();
        EXPECT_EQ(this->respostas.textos(), QStringList{db::staleMessage()});
        EXPECT_TRUE(this->roteiro->chamadas.isEmpty()) << this->roteiro->metodos().join(u' ').toStdString();
        EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), lote);
        EXPECT_EQ(estado(m), depoisDaPrimeira);
        // The second window now shows what is stored.
        EXPECT_EQ(segunda->TMDFeCabecalho.FieldByName(QLatin1String(c.campoNaTela)).AsString(), this->cabecalho(m, c.campoNaTela));
    }

    // The result of an event written after another workstation's own.
    const qlonglong m = this->manifesto({{"Documento", QStringLiteral("000300")}});
    this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Protocolo = '135260000000002' WHERE MDfe = ?"), {m});
    const QString protocolo = QStringLiteral("135260000000002");
    const fiscal::ManifestoNaTela aberto{m, protocolo, {}, {}, {}};
    for (const fiscal::EventoMDFe e : {fiscal::EventoMDFe::Cancelamento, fiscal::EventoMDFe::Encerramento}) {
        this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Cancelado = NULL, Encerrado = NULL WHERE MDfe = ?"), {m});
        EXPECT_NO_THROW(fiscal::MDFeParaEvento(*outra, e, aberto).check());   // the second sends its event ...
        fiscal::GravarEventoMDFe(this->d, e, aberto);                       // ... the first's result is written
        const QStringList antes = estado(m);
        EXPECT_THROW(fiscal::GravarEventoMDFe(*outra, e, aberto), db::Stale);
        EXPECT_EQ(estado(m), antes);
        // Nor the other event's result: the header never ends with both marks.
        const fiscal::EventoMDFe outro = e == fiscal::EventoMDFe::Cancelamento ? fiscal::EventoMDFe::Encerramento
                                                                               : fiscal::EventoMDFe::Cancelamento;
        EXPECT_THROW(fiscal::GravarEventoMDFe(*outra, outro, aberto), db::Stale);
        EXPECT_EQ(estado(m), antes);
    }
    EXPECT_THROW(fiscal::GravarAutorizacaoMDFe(*outra, m, QVariant(), QStringLiteral("x"), QStringLiteral("999")), db::Stale);
    EXPECT_EQ(this->cabecalho(m, "Protocolo"), protocolo);
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

// One workstation cancels a manifest while another's window still shows it
// open, and the other presses "Encerrar MDFe" (or the reverse): the second
// is told, nothing is sent, and the header keeps the first one's mark alone.
TYPED_TEST(TransmissaoMDFe, EventoDepoisDoOutroEventoDeOutraEstacao)
{
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    using Botao = std::function<QToolButton*(fiscal::TFMDFEletronico&)>;
    const Botao cancelar = [](fiscal::TFMDFEletronico& w) { return w.SBCancelar; };
    const Botao encerrar = [](fiscal::TFMDFEletronico& w) { return w.SBEncerrar; };
    const struct {
        const char* nome;
        Botao primeiro, segundo;
        QStringList marcas;   // Cancelado, Encerrado
    } casos[] = {
        {"cancelado, depois encerrado na outra tela", cancelar, encerrar, {"T", ""}},
        {"encerrado, depois cancelado na outra tela", encerrar, cancelar, {"", "T"}},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const qlonglong m = this->manifesto({{"Documento", QStringLiteral("00040%1").arg(++n)},
                                             {"Protocolo", "135260000000004"}});
        auto primeira = this->janela(m);
        auto segunda = this->janela(m, outra.get());
        c.primeiro(*primeira)->click();
        ASSERT_EQ((QStringList{this->cabecalho(m, "Cancelado"), this->cabecalho(m, "Encerrado")}), c.marcas);
        this->respostas.limpar();
        this->roteiro->chamadas.clear();

        c.segundo(*segunda)->click();
        EXPECT_EQ(this->respostas.textos(), QStringList{db::staleMessage()});
        EXPECT_TRUE(this->roteiro->chamadas.isEmpty()) << this->roteiro->metodos().join(u' ').toStdString();
        EXPECT_EQ((QStringList{this->cabecalho(m, "Cancelado"), this->cabecalho(m, "Encerrado")}), c.marcas);
    }
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

// Each step that fails stops there, leaves the header as it was and raises the batch counter.
TYPED_TEST(TransmissaoMDFe, FalhasDeCadaPasso)
{
    const qlonglong m = this->manifesto();
    const QString k = this->chave(m);
    auto w = this->janela(m);
    const QString documento = this->arquivo("MDFe", k + "-mdfe.xml");

    struct Caso {
        const char* nome;
        std::function<void(RoteiroMDFe&)> roteirizar;
        QStringList metodos;
        QString mensagem;
        bool documentoGravado;
    };
    const QString banner = QString(23, u' ') + QStringLiteral("****************** MDFe não aprovado ******************");
    const Caso casos[] = {
        {"suplemento", [](RoteiroMDFe& r) { r.suplementos.push_back({.status = 6201}); }, {"infMDFeSupl"},
         QStringLiteral("Erro ao gerar QRCode"), false},
        {"envio", [](RoteiroMDFe& r) { r.envios.push_back({.status = 215, .mensagem = "Rejeição: Falha no schema XML", .retornoWS = "<ret>215</ret>"}); },
         {"infMDFeSupl", "EnviaMDFe"}, QStringLiteral("Erro na chamada do WS...\n\nRejeição: Falha no schema XML"), true},
        {"consulta", [](RoteiroMDFe& r) { r.consultas.push_back({.status = 217, .retornoWS = "<retCons>217</retCons>"}); },
         {"infMDFeSupl", "EnviaMDFe", "BuscaMDFe"}, banner + QStringLiteral("\n\n<retCons>217</retCons>"), true},
    };
    int lote = 7;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(documento);
        this->roteiro->chamadas.clear();
        this->respostas.limpar();
        c.roteirizar(*this->roteiro);
        w->SBRegistrar->click();
        EXPECT_EQ(this->roteiro->metodos(), c.metodos);
        EXPECT_EQ(this->respostas.ultimo(), c.mensagem);
        EXPECT_EQ(this->cabecalho(m, "Protocolo"), QString());
        EXPECT_EQ(this->cabecalho(m, "DataHoraEmissao"), QString());
        EXPECT_EQ(QFile::exists(documento), c.documentoGravado);
        EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), QString::number(++lote));
        EXPECT_EQ(this->paginasImpressas, 0);
        // The rejected send still leaves its return in the receipt file.
        if (QLatin1String(c.nome) == QLatin1String("envio")) {
            EXPECT_EQ(dadosteste::Ler(this->arquivo("Rec", k.left(43) + "-rec.xml")), QByteArray("<ret>215</ret>"));
        }
    }

    // 104 authorises as 100 does.
    this->roteiro->consultas.push_back({.status = 104, .protocolo = "912345678901234567", .documentoProcessado = "<proc/>"});
    w->SBRegistrar->click();
    EXPECT_EQ(this->cabecalho(m, "Protocolo"), QStringLiteral("912345678901234"));
    EXPECT_EQ(dadosteste::Ler(this->arquivo("ProcMDFe", "procMDFe" + k + ".xml")), QByteArray("<proc/>"));
    EXPECT_EQ(this->paginasImpressas, 1);
}

// The four lines of each call, byte for byte, appended to the log.
TYPED_TEST(TransmissaoMDFe, LinhasDoLog)
{
    const qlonglong m = this->manifesto();
    auto w = this->janela(m);
    this->roteiro->envios.push_back({.status = 103, .mensagem = "Lote recebido", .retornoWS = "<ret>103</ret>",
                                     .resultadoWs = "R1", .recibo = "351000000000123", .dataHora = "14/12/2026 09:30:16",
                                     .resultado = "<MDFe/>"});
    this->roteiro->consultas.push_back({.status = 539, .mensagem = "Duplicidade", .resultadoWs = "R2",
                                        .retornoWS = "<retCons>539</retCons>"});
    w->SBRegistrar->click();
    EXPECT_EQ(this->roteiro->chamadas[2].argumentos.mid(4), (QStringList{"351000000000123", "<MDFe/>"}));
    const QByteArray esperado = "EnviaMDFe i = 103\r\nmsg = Lote recebido\r\nretWS = <ret>103</ret>\r\nResultadoWs = R1\r\n"
                                "BuscaMDFe i = 539\r\ncMsg = Duplicidade\r\nretWS = <retCons>539</retCons>\r\nResultadoWs = R2\r\n";
    EXPECT_EQ(dadosteste::Ler(this->arquivo("Rec", "Log_rec.xml")), esperado);
    w->SBRegistrar->click();
    EXPECT_EQ(dadosteste::Ler(this->arquivo("Rec", "Log_rec.xml")).left(esperado.size()), esperado);
    EXPECT_GT(dadosteste::Ler(this->arquivo("Rec", "Log_rec.xml")).size(), esperado.size());
}

// Without a certificate the store is asked once and its choice kept in the ini file.
TYPED_TEST(TransmissaoMDFe, EscolhaDoCertificado)
{
    const qlonglong m = this->manifesto();
    auto w = this->janela(m);
    this->definir(QStringLiteral("Certificado"), QStringLiteral("Inválido"));
    // A failing store: the message, and the issue goes on with the name it left.
    this->roteiro->certificados.push_back({.status = 6004, .nome = "", .mensagem = "Repositório vazio"});
    this->roteiro->suplementos.push_back({.status = 6201});
    w->SBRegistrar->click();
    EXPECT_EQ(this->roteiro->metodos(), (QStringList{"PegaCertificadoMDFe", "infMDFeSupl"}));
    EXPECT_EQ(this->roteiro->chamadas[0].argumentos, QStringList{QString()});
    EXPECT_EQ(this->respostas.textos().first(),
              QStringLiteral("Ocorreu uma falha no acesso ao repositório de certificados digitais...\n\nRepositório vazio"));
    EXPECT_EQ(config::Instalacao().Certificado, QStringLiteral("Inválido"));
    EXPECT_EQ(this->config(QStringLiteral("Certificado")), QStringLiteral("-"));   // nothing written back

    this->roteiro->chamadas.clear();
    this->roteiro->certificados.push_back({.status = 6003, .nome = "EMPRESA:123"});
    w->SBRegistrar->click();
    EXPECT_EQ(this->config(QStringLiteral("Certificado")), QStringLiteral("EMPRESA:123"));
    EXPECT_EQ(this->roteiro->chamadas[1].argumentos[3], QStringLiteral("EMPRESA:123"));
    EXPECT_FALSE(this->cabecalho(m, "Protocolo").isEmpty());
    EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), QStringLiteral("9"));

    // The next issue skips the choice.
    this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Protocolo = NULL"));
    w->TMDFeCabecalho.Refresh();
    this->roteiro->chamadas.clear();
    w->SBRegistrar->click();
    EXPECT_FALSE(this->roteiro->metodos().contains(QStringLiteral("PegaCertificadoMDFe")));
}

// Refusals before any call; another status; the closing follows the document, not the grid.
TYPED_TEST(TransmissaoMDFe, EventosRecusasEStatus)
{
    const qlonglong m = this->manifesto();
    auto w = this->janela(m);
    w->SBCancelar->click();
    w->SBEncerrar->click();
    EXPECT_EQ(this->respostas.textos(), (QStringList{"MDFe não autorizado.", "MDFe não autorizado."}));
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());

    this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Protocolo = '935230000000123', Encerrado = 'T'"));
    w->TMDFeCabecalho.Refresh();
    this->respostas.limpar();
    this->roteiro->cancelamentos.push_back({.status = 215});
    w->SBCancelar->click();
    EXPECT_EQ(this->respostas.textos(), QStringList{"215: ocorreu um erro ao cancelar o MDFe"});
    EXPECT_EQ(this->cabecalho(m, "Cancelado"), QString());
    // A closed manifest may still be cancelled.
    w->SBCancelar->click();
    EXPECT_EQ(this->cabecalho(m, "Cancelado"), QStringLiteral("T"));

    this->exec(QStringLiteral("UPDATE MDFeCabecalho SET Encerrado = NULL"));
    w->TMDFeCabecalho.Refresh();
    w->TMDFeDetalhe.First();
    w->TMDFeDetalhe.Next();
    ASSERT_EQ(w->TMDFeDetalhe.FieldByName(QStringLiteral("IBGECidade")).AsString(), QStringLiteral("3548500"));
    this->respostas.limpar();
    this->roteiro->chamadas.clear();
    this->roteiro->encerramentos.push_back({.status = 631});
    w->SBEncerrar->click();
    EXPECT_EQ(this->respostas.textos(), QStringList{"631: ocorreu um erro ao encerrar o MDFe"});
    ASSERT_EQ(this->roteiro->chamadas.size(), 1);
    EXPECT_EQ(this->roteiro->chamadas[0].argumentos.mid(7, 2), (QStringList{"35", "3509502"}));
    EXPECT_EQ(this->cabecalho(m, "Encerrado"), QString());
}

// No fiscal folder: nothing is called, written or counted.
TYPED_TEST(TransmissaoMDFe, SemPastaFiscal)
{
    const qlonglong m = this->manifesto();
    auto w = this->janela(m);
    this->definir(QStringLiteral("CaminhoNfe"), QStringLiteral("Vazio"));
    w->SBRegistrar->click();
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("CaminhoNfe")));
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("CaminhoBackup")));
    EXPECT_EQ(config::Instalacao().LoteMDFE, QStringLiteral("7"));
    EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), QStringLiteral("-"));   // nothing written back
    EXPECT_TRUE(QDir(this->fiscalDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The DAMDFE to PDF: its texts, the key's bar code and the QR code.
TYPED_TEST(TransmissaoMDFe, DAMDFE)
{
    const qlonglong m = this->manifesto({{"UF", QVariant()}, {"Protocolo", "935230000000123"},
                                         {"DataHoraEmissao", "14/12/2026 09:30:15"}});
    const QString k = this->chave(m);
    fiscal::DadosDAMDFE dados = fiscal::DadosDoManifesto(fiscal::LerManifesto(this->d, m));
    dados.chave = k;
    dados.qrCode = QStringLiteral("https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=") + k + QStringLiteral("&tpAmb=1");
    fiscal::TFRel_MDFEletronico rel(dados);
    EXPECT_EQ(rel.Preparar(), 1);
    const QString pdf = this->pasta.filePath(QStringLiteral("damdfe.pdf"));
    QString erro;
    ASSERT_TRUE(rel.QREL_NF.exportPdf(pdf, &erro)) << erro.toStdString();
    const QString texto = apoio::textoDoPdf(pdf);
    for (const QString& t : {QStringLiteral("DAMDFE"), k, QStringLiteral("935230000000123"),
                             QStringLiteral("TRANSPORTES ÁGUIA & FILHOS LTDA"), QStringLiteral("JOAO DA SILVA"),
                             QStringLiteral("Modal Rodoviário de Carga"), QStringLiteral("14/12/2026 09:30:15")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString();
    const auto abaixo = [&](const QString& titulo, const QString& valor) {
        return texto.contains(QRegularExpression(QRegularExpression::escape(titulo) + QStringLiteral("[^\\n]*\\n[^\\n]*") +
                                                 QRegularExpression::escape(valor)));
    };
    EXPECT_TRUE(abaixo(QStringLiteral("Modelo"), QStringLiteral("58"))) << texto.toStdString();
    EXPECT_TRUE(abaixo(QStringLiteral("Qtd. CT-e"), QStringLiteral("3")));
    EXPECT_TRUE(abaixo(QStringLiteral("Peso total (KG)"), QStringLiteral("3750,5")));
    // No loading state in the header: the company's (SP); unloading: the first consignee's (SP).
    EXPECT_TRUE(abaixo(QStringLiteral("UF Carreg."), QStringLiteral("SP")));
    EXPECT_EQ(fiscal::PesoDAMDFE(3750.5), QStringLiteral("3750,5"));
    EXPECT_EQ(fiscal::PesoDAMDFE(1500), QStringLiteral("1500"));

    const QList<QImage> paginas = apoio::paginasDoPdf(pdf, 300);
    ASSERT_EQ(paginas.size(), 1);
    // A4 at 300 dpi.
    EXPECT_EQ(paginas[0].width(), 2480);
    EXPECT_NEAR(paginas[0].height(), 3508, 1);
    EXPECT_EQ(apoio::lerCodigo(paginas[0], ZXing::BarcodeFormat::Code128), k);
    EXPECT_EQ(apoio::lerCodigo(paginas[0], ZXing::BarcodeFormat::QRCode), dados.qrCode);
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA") && TypeParam::tipo == db::Backend::SQLite)
        apoio::paginasDoPdf(pdf, 110)[0].save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/39-damdfe.png"));

    // An empty company row still prints the page.
    fiscal::TFRel_MDFEletronico vazio(fiscal::DadosDAMDFE{});
    EXPECT_EQ(vazio.Preparar(), 1);
}

TYPED_TEST(TransmissaoMDFe, Tela)
{
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA") || TypeParam::tipo != db::Backend::SQLite) GTEST_SKIP();
    const qlonglong m = this->manifesto();
    auto w = this->janela(m);
    ASSERT_TRUE(janelateste::Abrir(*w));
    w->SBRegistrar->click();
    QCoreApplication::processEvents();
    w->grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/39-mdfe-autorizado.png"));
}

}

namespace {

// A header being typed is posted with the issue: the document carries what was typed.
TYPED_TEST(TransmissaoMDFe, CabecalhoDigitadoEGravadoAntes)
{
    const qlonglong m = this->manifesto();
    auto w = this->janela(m);
    w->TMDFeCabecalho.Edit();
    w->TMDFeCabecalho.FieldByName(QStringLiteral("Condutor")).SetAsString(QStringLiteral("MARIA SOUZA"));
    w->SBRegistrar->click();
    EXPECT_EQ(this->cabecalho(m, "Condutor"), QStringLiteral("MARIA SOUZA"));
    EXPECT_FALSE(this->cabecalho(m, "Protocolo").isEmpty());
    const QByteArray doc = dadosteste::Ler(this->arquivo("MDFe", this->chave(m) + "-mdfe.xml"));
    EXPECT_TRUE(doc.contains("<xNome>MARIA SOUZA</xNome>")) << doc.constData();
}

// The issue rule without its window: each outcome, what the clerk would be
// told (in order, nothing shown), the header and the batch counter; the
// document written is the XML writer's (pinned by the golden files) with
// the library's supplement. A manifest the window no longer shows as stored
// is refused before anything is counted or called.
TYPED_TEST(TransmissaoMDFe, EmissaoSemAJanela)
{
    using A = fiscal::AvisoFiscal;
    using D = fiscal::DesfechoEmissaoMDFe;
    auto biblioteca = bibliotecamdfe::CriarBibliotecaMDFe(QStringLiteral("Teste"));
    ASSERT_TRUE(biblioteca);
    const auto pedido = [this](qlonglong m) {
        fiscal::PedidoEmissaoMDFe p;
        p.mdfe = m;
        p.pasta = this->fiscalDir();
        p.certificado = QStringLiteral("CERTIFICADO A");
        p.ambiente = 1;
        p.produto = fiscal::ProdutoMDFeConfigurado();
        p.enderecoQRCode = config::Instalacao().EnderecoQRCodeMDFe;
        p.relogio = [] { return MomentoTransmissao; };
        return p;
    };
    const QString banner = QString(23, u' ') + QStringLiteral("****************** MDFe não aprovado ******************");
    struct Caso {
        const char* nome;
        std::function<void(RoteiroMDFe&)> roteirizar;
        D desfecho;
        fiscal::AvisosFiscais avisos;
        const char* lote;   // the counter written back
    };
    const Caso casos[] = {
        {"suplemento", [](RoteiroMDFe& r) { r.suplementos.push_back({.status = 6201}); }, D::Interrompido,
         {A::mensagem(QStringLiteral("Erro ao gerar QRCode"))}, "8"},
        {"envio", [](RoteiroMDFe& r) { r.envios.push_back({.status = 215, .mensagem = "Rejeição: Falha no schema XML"}); },
         D::EnvioFalhou, {A::caixa(QStringLiteral("Erro na chamada do WS...\n\nRejeição: Falha no schema XML"), ui::TipoMensagem::Erro)},
         "9"},
        {"consulta", [](RoteiroMDFe& r) { r.consultas.push_back({.status = 217, .retornoWS = "<retCons>217</retCons>"}); },
         D::NaoAprovado, {A::mensagem(banner + QStringLiteral("\n\n<retCons>217</retCons>"))}, "10"},
        {"autorizado", [](RoteiroMDFe&) {}, D::Autorizado, {}, "11"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qlonglong m = this->manifesto({{"Documento", QStringLiteral("00050%1").arg(++n)}});
        c.roteirizar(*this->roteiro);
        const fiscal::ResultadoEmissaoMDFe r = fiscal::EmitirMDFe(this->d, *biblioteca, pedido(m));
        EXPECT_EQ(r.desfecho, c.desfecho);
        EXPECT_EQ(r.avisos, c.avisos);
        EXPECT_EQ(r.certificado, QStringLiteral("CERTIFICADO A"));
        EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), QLatin1String(c.lote));
        EXPECT_EQ(this->cabecalho(m, "Protocolo"), r.protocolo);
        EXPECT_EQ(r.protocolo.isEmpty(), c.desfecho != D::Autorizado);
        if (c.desfecho == D::Autorizado) {
            EXPECT_EQ(r.chave, this->cabecalho(m, "ChaveMDFe"));
            fiscal::OpcoesXmlMDFe o;
            o.relogio = [] { return MomentoTransmissao; };
            o.ambiente = 1;
            const fiscal::CorpoXmlMDFe corpo = fiscal::EscreverXmlMDFe(fiscal::LerManifesto(this->d, m), o);
            const bibliotecamdfe::SuplementoMDFe s =
                biblioteca->infMDFeSupl(config::Instalacao().EnderecoQRCodeMDFe, r.chave, 1, QStringLiteral("CERTIFICADO A"));
            EXPECT_EQ(s.qrCode, r.qrCode);
            EXPECT_EQ(dadosteste::Ler(this->arquivo("MDFe", r.chave + "-mdfe.xml")), fiscal::CompletarXmlMDFe(corpo.bytes, s.bloco));
            EXPECT_EQ(validarMDFe(dadosteste::Ler(this->arquivo("ProcMDFe", "procMDFe" + r.chave + ".xml")),
                                  QStringLiteral("procMDFe_v3.00.xsd")),
                      QString());
            // Authorised by now: the same request (a window showing it without protocol) is refused.
            this->roteiro->chamadas.clear();
            EXPECT_THROW(fiscal::EmitirMDFe(this->d, *biblioteca, pedido(m)), db::Stale);
            EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
            EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), QLatin1String(c.lote));
        }
    }
    // Documents unloading in two states: refused before anything is counted or called.
    const qlonglong m = this->manifesto({{"Documento", "000599"}});
    this->exec(QStringLiteral("UPDATE MDFeDetalhe SET Cliente = '00002' WHERE MDFe = ? AND Documento = '001232'"), {m});
    this->roteiro->chamadas.clear();
    const fiscal::ResultadoEmissaoMDFe r = fiscal::EmitirMDFe(this->d, *biblioteca, pedido(m));
    EXPECT_EQ(r.desfecho, D::Recusado);
    EXPECT_EQ(r.avisos, fiscal::AvisosFiscais{A::erro(
                            fiscal::MensagemCamposFaltandoMDFe(fiscal::CamposFaltandoMDFe(fiscal::LerManifesto(this->d, m))))});
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    EXPECT_EQ(this->config(QStringLiteral("LoteMDFE")), QStringLiteral("11"));
    EXPECT_EQ(this->respostas.textos(), QStringList());
}

// A CT-e cancelled after it was added to a manifest not yet sent: the issue
// names it and stops before anything is counted, written or sent; the same
// number on a live document (or on none the manifest knows), still goes.
TYPED_TEST(TransmissaoMDFe, CTeCanceladoDepoisDeIncluidoNaoVai)
{
    using A = fiscal::AvisoFiscal;
    using D = fiscal::DesfechoEmissaoMDFe;
    auto biblioteca = bibliotecamdfe::CriarBibliotecaMDFe(QStringLiteral("Teste"));
    ASSERT_TRUE(biblioteca);
    struct Caso {
        const char* nome;
        bool cancelado, ativo;   // a cancelled / a live document numbered 001232
        bool recusa;
    };
    const Caso casos[] = {
        {"sem conhecimento gravado", false, false, false},
        {"conhecimento ativo", false, true, false},
        {"conhecimento cancelado", true, false, true},
        {"cancelado, e o número em outro ativo", true, true, false},
    };
    const QDateTime emissao(QDate(2026, 12, 14), QTime(8, 0));
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        this->exec(QStringLiteral("DELETE FROM Vendas"));
        this->exec(QStringLiteral("DELETE FROM Estoque"));
        if (c.cancelado) GravarVenda(this->d, QStringLiteral("00091"), QStringLiteral("001232"), emissao, QStringLiteral("00004"),
                                     {{"Cancelado", emissao.addDays(1)}});
        if (c.ativo) GravarVenda(this->d, QStringLiteral("00092"), QStringLiteral("001232"), emissao, QStringLiteral("00004"));
        const qlonglong m = this->manifesto({{"Documento", QStringLiteral("00070%1").arg(++n)}});
        const QString lote = config::Instalacao().LoteMDFE;
        this->roteiro->chamadas.clear();
        fiscal::PedidoEmissaoMDFe p;
        p.mdfe = m;
        p.pasta = this->fiscalDir();
        p.certificado = QStringLiteral("CERTIFICADO A");
        p.ambiente = 1;
        p.produto = fiscal::ProdutoMDFeConfigurado();
        p.enderecoQRCode = config::Instalacao().EnderecoQRCodeMDFe;
        p.relogio = [] { return MomentoTransmissao; };
        // As the manifest is kept for the send, inside its transaction.
        QString guardada;
        try {
            fiscal::MarcarMDFeEnviado(this->d, m, QVariant(), fiscal::LerManifesto(this->d, m), QStringLiteral("CHAVE"));
            this->exec(QStringLiteral("UPDATE MDFeCabecalho SET ChaveMDFe = NULL, Enviado = NULL WHERE MDfe = ?"), {m});
        } catch (const ErroComMensagem& e) {
            guardada = e.mensagem();
        }
        const fiscal::ResultadoEmissaoMDFe r = fiscal::EmitirMDFe(this->d, *biblioteca, p);
        std::printf("CASO|%s|%s|%s\n", TypeParam::tipo == db::Backend::SQLite ? "SQLite" : "Firebird", c.nome,
                    r.desfecho == D::Autorizado ? "autorizado" : qPrintable(r.avisos.value(0).texto));
        if (c.recusa) {
            const QString recusa = fiscal::MensagemCTeCanceladoNoMDFe.arg(QStringLiteral("001232"));
            EXPECT_EQ(guardada, recusa);
            EXPECT_EQ(r.desfecho, D::Recusado);
            EXPECT_EQ(r.avisos, fiscal::AvisosFiscais{A::erro(recusa)});
            EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
            EXPECT_EQ(config::Instalacao().LoteMDFE, lote);
            EXPECT_EQ(this->cabecalho(m, "ChaveMDFe"), QString());
        } else {
            EXPECT_EQ(guardada, QString());
            EXPECT_EQ(r.desfecho, D::Autorizado);
        }
    }
}

}
