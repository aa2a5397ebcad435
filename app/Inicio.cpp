#include "app/Inicio.h"

#include "app/Fiacao.h"
#include "core/BancoDados.h"
#include "core/JanelasAbertas.h"
#include "core/Login.h"
#include "core/MenuConfiguracoes.h"
#include "core/MenuPrincipal.h"
#include "core/Sinais.h"
#include "core/Tabelas.h"
#include "core/UConf_Senha.h"
#include "core/UDataModule1.h"
#include "core/UMenuPrincipal.h"
#include "core/USenha.h"
#include "core/USplash.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace inicio {

namespace {

std::function<void(Passo)>& observador()
{
    static std::function<void(Passo)> o;
    return o;
}

// What the start-up made, ended in the reverse order whenever it stops:
// after the message loop, at an error, or when told to end.
struct Sessao {
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMenuPrincipal> principal;
    std::unique_ptr<TFSenha> senha;
    std::unique_ptr<TFConf_Senha> confSenha;
    std::unique_ptr<app::LigacoesModulo> ligacoes;

    ~Sessao()
    {
        core::DefinirProgressoCriacao({});
        core::DefinirEsperaCriacao({});
        splash.reset();
        confSenha.reset();
        senha.reset();
        ligacoes.reset();
        DestruirDataModule1();
        principal.reset();
        bd::FecharBancos(bd::Bancos());
    }

    // Shows a step on the splash's line, repainted at once (the start-up
    // runs before the message loop).
    void comentar(Passo passo, const QString& texto)
    {
        if (splash) splash->Comentar(texto);
        if (observador()) observador()(passo);
    }
};

}

void DefinirObservador(std::function<void(Passo)> o) { observador() = std::move(o); }

int Executar(QApplication& app)
{
    // SIGTERM ends the program between two user actions: the loop stops,
    // windows are closed without their questions (an edit not posted is not
    // written) and the connections are closed. Before the loop runs, the
    // start-up asks at each step whether it was told to end, and then stops
    // there without a question or a message, as the loop would.
    sinais::EncerrarComSIGTERM(&app, [] { QApplication::exit(0); });
    const auto encerrado = [] { return sinais::EncerramentoPedido(); };

    Sessao s;
    s.splash = std::make_unique<TFSplash>();
    s.splash->show();
    s.comentar(Passo::Preparando, s.splash->LComentario()->text());

    app::RegistrarSubsistemas();
    if (encerrado()) return 0;

    // A first start creates every table, which takes a while on a server:
    // the splash says how far it has come, and a request to end stops it
    // (what was not committed is created at the next start). Once all is
    // sent, the server's commit may take many seconds and cannot be
    // stopped: told to end then, the program ends at once, without closing
    // the connection the commit is using; the server keeps the commit whole
    // or undoes it whole, and the next start creates what is missing. The
    // writes that follow (trigger, counter and settings rows, municipalities,
    // statistics: each its own commit) run off this thread while the splash
    // is shown again every 50 ms, and end the same way when told to: each
    // commit is kept or undone whole, and the next start adds what is
    // missing.
    // On a server the tables are sent in blocks off this thread, and a block
    // may keep the server writing for a second: told to end while one runs,
    // the start-up waits for it a moment, then ends as during the commit
    // (the transaction that makes the tables is undone whole).
    QElapsedTimer pintura, pedido;
    core::DefinirProgressoCriacao([&](int feitas, int total) {
        if (feitas == 0 || feitas == total || !pintura.isValid() || pintura.elapsed() >= 50) {
            s.comentar(Passo::CriandoTabelas,
                       feitas < total
                           ? QStringLiteral("Criando as tabelas do banco de dados (%1 de %2)").arg(feitas).arg(total)
                           : QStringLiteral("Gravando as tabelas no banco de dados"));
            pintura.start();
        }
        if (!encerrado()) return true;
        if (feitas == total || (pedido.isValid() && pedido.elapsed() >= 300)) std::_Exit(0);
        if (!pedido.isValid()) pedido.start();
        return false;
    });
    core::DefinirEsperaCriacao([&] {
        s.comentar(Passo::GravandoDados, QStringLiteral("Preparando o banco de dados"));
        if (encerrado()) std::_Exit(0);
    });

    s.comentar(Passo::JanelaPrincipal, s.splash->LComentario()->text());
    QString erro;
    QStringList avisos;
    s.principal.reset(TFMenuPrincipal::Criar(&erro, &avisos));
    core::DefinirProgressoCriacao({});
    core::DefinirEsperaCriacao({});
    if (encerrado()) return 0;
    if (!s.principal) {
        s.splash->hide();
        ui::ErroPadrao(QStringLiteral("Não foi possível iniciar o sistema.\n\n") + erro);
        return 1;
    }

    core::MontarMenuConfiguracoes(*s.principal);
    menu::AplicarPerfil(*s.principal);

    s.senha = std::make_unique<TFSenha>(s.principal.get());
    janelas::Lembrar(QStringLiteral("TFSenha"), s.senha.get());
    s.confSenha = std::make_unique<TFConf_Senha>(s.principal.get());
    janelas::Lembrar(QStringLiteral("TFConf_Senha"), s.confSenha.get());
    TFMenuPrincipal::DefinirLogin([](TFMenuPrincipal& w) { return ExecutarLogin(w); });

    s.comentar(Passo::DadosCompartilhados, QStringLiteral("Inicializando banco de dados"));
    if (encerrado()) return 0;
    if (!CriarDataModule1()) return 1;
    if (encerrado()) return 0;
    s.ligacoes = std::make_unique<app::LigacoesModulo>(*DataModule1);
    s.comentar(Passo::Verificando, QStringLiteral("Verificando integridade dos dados"));
    s.splash->hide();
    s.splash.reset();

    for (const QString& aviso : avisos) {
        if (encerrado()) return 0;
        ui::ShowMessage(aviso);
    }
    if (encerrado()) return 0;
    if (QScreen* tela = QGuiApplication::primaryScreen()) s.principal->setGeometry(tela->availableGeometry());
    s.principal->showMaximized();
    // The first activation runs the login; where no window manager activates
    // the window (a bare X server), it runs as soon as the loop starts.
    TFMenuPrincipal* principal = s.principal.get();
    QTimer::singleShot(0, principal, [principal] { principal->PrimeiraAtivacaoLogin(); });
    if (observador()) observador()(Passo::Login);
    if (encerrado()) return 0;
    return app.exec();
}

}
