/*
 * Runs two support jobs, sending data and preparing a program update, each as the Executar of its
 * own window. Both take what they need from a Dependencias value, read the configuration, obtain a
 * transfer for the configured server and leave the work to functions of the suporte namespace,
 * then show the returned messages. DependenciasPrograma fills that value from the running program,
 * and a new one is built for each window created. An update that yields a prepared folder also
 * arranges for the updater to start when the program quits.
 */
#include "core/UEnviarDadosAnalise.h"

#include "core/Backup.h"
#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/JanelaPrincipal.h"
#include "platform/db/Sql.h"
#include "platform/net/EmailSmtp.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace {

// The transfer of the configured server; null with `problema` when there is none.
std::unique_ptr<net::Transferencia> transferenciaDe(const suporte::Dependencias& d, std::optional<suporte::Servidor>* servidor,
                                                    QString* problema)
{
    *servidor = suporte::LerServidor(d.arquivoServidor, problema);
    // A null result can come with an empty problema when no transfer factory was given. A non-null
    // result means that *servidor is filled.
    if (!*servidor || !d.criarTransferencia) return nullptr;
    return d.criarTransferencia(**servidor);
}

void mostrarSuporte(const QStringList& mensagens)
{
    for (const QString& m : mensagens) ui::ShowMessage(m);
}

}

TFEnviarDadosAnalise::TFEnviarDadosAnalise(suporte::Dependencias d, QWidget* parent)
    : JanelaSuporte(QStringLiteral("Enviando dados"), true, parent), m_d(std::move(d))
{
    setObjectName(QStringLiteral("FEnviarDadosAnalise"));
}

// The inner block ends before the messages are shown, so the wait cursor and the transfer are gone
// by then. The window stays open unless the result asks to close or was cancelled.
void TFEnviarDadosAnalise::Executar()
{
    suporte::Resultado r;
    {
        Trabalho trabalho(*this);
        ui::CursorEspera espera;
        const suporte::Configuracao cfg = suporte::LerConfiguracao();
        suporte::AmbienteEnvio a;
        a.copiaSeguranca = m_d.copiaSeguranca;
        a.razaoSocial = m_d.razaoSocial;
        a.progresso = Progresso();
        std::optional<suporte::Servidor> servidor;
        std::unique_ptr<net::Transferencia> t;
        // The server is only needed once the backup file is there.
        if (cfg.caminhoBackup != suporte::Vazio && cfg.caminhoBackup != suporte::Vazio2)
            t = transferenciaDe(m_d, &servidor, &a.problemaServidor);
        // Only borrowed: t keeps ownership and must outlive the call to EnviarDados. It is null
        // when no server was read.
        a.transferencia = t.get();
        r = suporte::EnviarDados(cfg, a);
    }
    mostrarSuporte(r.mensagens);
    if (r.fecharJanela || r.cancelado) accept();
}

TFAtualizarVersaoInterno::TFAtualizarVersaoInterno(suporte::Dependencias d, QWidget* parent)
    : JanelaSuporte(QStringLiteral("Atualizando versão"), false, parent), m_d(std::move(d))
{
    setObjectName(QStringLiteral("FAtualizarVersaoInterno"));
}

void TFAtualizarVersaoInterno::Executar()
{
    suporte::ResultadoAtualizacao r;
    // Declared outside the block because the updater's path is read from it after the transfer has
    // been destroyed.
    std::optional<suporte::Servidor> servidor;
    {
        Trabalho trabalho(*this);
        ui::CursorEspera espera;
        const suporte::Configuracao cfg = suporte::LerConfiguracao();
        QString problema;
        std::unique_ptr<net::Transferencia> t = transferenciaDe(m_d, &servidor, &problema);
        // Without a specific problem to report, the general connection failure message is used.
        if (!t) r.mensagens << (problema.isEmpty() ? suporte::MensagemFalhaConexao : problema);
        else r = suporte::PrepararAtualizacao(cfg, *servidor, *t, m_d.pastaTrabalho, Progresso());
    }
    mostrarSuporte(r.mensagens);
    // Only PrepararAtualizacao can fill the folder, and it runs only with a transfer, so servidor
    // holds a value here.
    if (!r.pastaPreparada.isEmpty() && m_d.iniciarAtualizador)
        m_d.iniciarAtualizador(servidor->atualizador, {QDir::toNativeSeparators(r.pastaPreparada),
                                                       QDir::toNativeSeparators(m_d.pastaTrabalho)});
    accept();
}

namespace suporte {

Dependencias DependenciasPrograma()
{
    Dependencias d;
    d.copiaSeguranca = [] { backup::TMICopiaSegurancaClick(true); };
    d.criarTransferencia = [](const Servidor& s) { return net::CriarTransferenciaCurl(s.transferencia); };
    d.arquivoServidor = net::ArquivoSegredosUsuario();
    d.pastaTrabalho = config::PastaTrabalho();
    // The company name stays empty when the table has no row.
    ui::ExecutarAcao([&] {
        db::sql::Statement q = db::sql::exec(bd::Bancos().Database1, QStringLiteral("SELECT RazaoSocial FROM Cad_Empresa"));
        if (q->next()) d.razaoSocial = q->value(0).toString();
    });
    d.iniciarAtualizador = [](const QString& programa, const QStringList& argumentos) {
        // The updater replaces the program's files: it starts once this
        // program has ended, never through a shell.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                         [programa, argumentos] { QProcess::startDetached(programa, argumentos); });
        if (QWidget* pai = principal::Pai()) {
            QPointer<QWidget> w(pai);
            // The zero delay lets the calling window finish first. By then the main window may
            // have been destroyed or replaced, so both are checked before it is asked to end.
            QTimer::singleShot(0, qApp, [w] {
                if (!w) return;
                if (principal::JanelaPrincipal* p = principal::Atual(); p && p->Janela() == w) p->Encerrar();
            });
        } else {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    };
    return d;
}

void RegistrarJanelas()
{
    // The dependencies are gathered when the window is created, not at registration, so they
    // reflect the settings and company name of that moment.
    comandos::RegistrarJanela(QStringLiteral("TFEnviarDadosAnalise"),
                              []() -> QWidget* { return new TFEnviarDadosAnalise(DependenciasPrograma(), principal::Pai()); });
    comandos::RegistrarJanela(QStringLiteral("TFAtualizarVersaoInterno"),
                              []() -> QWidget* { return new TFAtualizarVersaoInterno(DependenciasPrograma(), principal::Pai()); });
}

}
