#pragma once
// The whole program as a clerk meets it, for the tests that open its windows:
// a 1366x768 screen with the Fusion style, an installation folder of its own
// (ini file, data folder) on the back-end B, the main window maximised with
// its menus, the shared data module and the subsystems' wiring. A
// screenshot of a window goes into the folder named by PRADOMERIS_TELAS,
// when set, for people to look at.
#include "app/Fiacao.h"
#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/JanelasAbertas.h"
#include "core/MenuConfiguracoes.h"
#include "core/MenuPrincipal.h"
#include "core/Perfil.h"
#include "core/Tabelas.h"
#include "core/UDataModule1.h"
#include "core/UMenuPrincipal.h"
#include "core/USenha.h"
#include "platform/testsupport/BancoTeste.h"
#include "platform/ui/Aplicacao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace aplicacaoteste {

// The screen of a clerk's workstation: the offscreen platform gets one of
// 1366x768 before the application object is made (the same screen under a
// real display is the display's own).
struct TelaDoBalcao {
    std::string arquivo;
    TelaDoBalcao()
    {
        const char* atual = std::getenv("QT_QPA_PLATFORM");
        if (atual && *atual && std::string(atual) != "offscreen") return;
        arquivo = (QDir::tempPath() + QStringLiteral("/pradomeris-tela-%1.json").arg(QCoreApplication::applicationPid()))
                      .toStdString();
        if (std::FILE* f = std::fopen(arquivo.c_str(), "w")) {
            std::fputs("{\"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": true, \"screens\": "
                       "[{\"name\": \"Tela\", \"x\": 0, \"y\": 0, \"width\": 1366, \"height\": 768, "
                       "\"logicalDpiX\": 96, \"logicalDpiY\": 96, \"dpr\": 1}]}",
                       f);
            std::fclose(f);
            ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + arquivo).c_str(), 1);
        }
    }
    ~TelaDoBalcao()
    {
        if (!arquivo.empty()) std::remove(arquivo.c_str());
    }
};

inline TelaDoBalcao telaDoBalcao;

inline const QSize kTela(1366, 768);

inline QString nomeDeArquivo(QString s)
{
    s.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    return s;
}

// Answers every box as a careful clerk would: "Não", else "Cancelar", else
// the only button; gives no input and picks no file. Keeps the texts shown.
class RespostasCautelosas : public ui::Responder {
public:
    RespostasCautelosas() { m_anterior = ui::InstalarResponder(this); }
    ~RespostasCautelosas() override { ui::InstalarResponder(m_anterior); }
    ui::Resposta responder(const ui::Pergunta& p) override
    {
        textos << p.texto;
        ui::Resposta r;
        r.botao = p.botoes.contains(ui::Botao::Nao) ? ui::Botao::Nao
            : p.botoes.contains(ui::Botao::Cancelar) ? ui::Botao::Cancelar
            : p.botoes.isEmpty() ? ui::Botao::OK
                                 : p.botoes.first();
        return r;
    }
    QStringList textos;

private:
    ui::Responder* m_anterior = nullptr;
};

template <class B>
class Aplicacao : public ::testing::Test {
protected:
    // Lines added to the [BDados] section of the installation's ini file.
    virtual QByteArray iniExtra() { return {}; }

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QString aviso;
        ASSERT_TRUE(ui::PrepararInterface(&aviso)) << aviso.toStdString();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        ui::DefinirNomeDoPrograma(QStringLiteral("PRADOMERIS"));
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), kTela) << "tela do balcão não configurada";
        const QString dados = tmp.filePath(QStringLiteral("dados"));
        QDir().mkpath(dados);
        QByteArray ini = "[BDados]\r\n";
        if (B::tipo == db::Backend::SQLite) {
            ini += "Tipo=Standard\r\nCaminho=" + dados.toUtf8() + "\r\n";
        } else {
            // A fresh server database, as the project's test databases are
            // made, with the tables every subsystem declares already made
            // (empty): the start-up's creation step finds them, as on a
            // database an earlier version made, and adds only its rows.
            bancoteste::PularSemBanco(B::tipo);
            if (this->IsSkipped()) return;
            app::RegistrarSubsistemas();
            core::DeclararTabelas();
            const QList<const db::TableDef*> tabelas = db::Schema::all();
            db::Database d(QStringLiteral("AplicacaoFirebird"));
            QString erro;
            ASSERT_TRUE(bancoteste::Abrir(d, B::tipo, tmp, &erro, &tabelas)) << erro.toStdString();
            const QString local = d.params().location;
            d.close();
            ini += "Tipo=Interbase\r\nCaminho=" + local.toUtf8() + "\r\nUsuarioInterbase="
                + qgetenv("PRADOMERIS_FB_USER") + "\r\nSenhaInterbase=" + qgetenv("PRADOMERIS_FB_PASSWORD") + "\r\n";
        }
        ini += iniExtra();
        escrever(QStringLiteral("Brivanta.ini"), ini);
        escrever(QStringLiteral("dados/Caminho.cfg"), "a\r\nb\r\n" + tmp.path().toUtf8() + "\r\n" + tmp.path().toUtf8() + "\r\n");
        config::DefinirPastaTrabalho(tmp.path());
        perfil::Iniciar(0);
        direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
        app::RegistrarSubsistemas();
        TFMenuPrincipal::DefinirLogin([](TFMenuPrincipal&) { return true; });
        QString erro;
        principal.reset(TFMenuPrincipal::Criar(&erro));
        ASSERT_TRUE(principal) << erro.toStdString();
        core::MontarMenuConfiguracoes(*principal);
        menu::AplicarPerfil(*principal);
        senha = std::make_unique<TFSenha>(principal.get());
        senha->ENome()->setText(QStringLiteral("SUPERVISOR"));
        janelas::Lembrar(QStringLiteral("TFSenha"), senha.get());
        ASSERT_TRUE(CriarDataModule1());
        ligacoes = std::make_unique<app::LigacoesModulo>(*DataModule1);
        principal->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        principal->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(principal.get()));
        pastaTelas = qEnvironmentVariable("PRADOMERIS_TELAS");
        if (!pastaTelas.isEmpty()) QDir().mkpath(pastaTelas);
    }
    void TearDown() override
    {
        if (principal) principal->mdiArea()->closeAllSubWindows();
        ligacoes.reset();
        DestruirDataModule1();
        senha.reset();
        principal.reset();
        TFMenuPrincipal::DefinirLogin({});
        direitos::DefinirFonte({});
        bd::FecharBancos(bd::Bancos());
        config::DefinirPastaTrabalho({});
        config::DefinirInstalacao({});   // what the start-up read goes with its folder
    }
    void escrever(const QString& rel, const QByteArray& bytes)
    {
        QFile f(tmp.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Saves a picture of `w` as "<n>-<back-end>-<name>.png" in the folder
    // of PRADOMERIS_TELAS (nothing when it is not set).
    // On a real display (xcb, with its window manager) the picture is the
    // whole screen, title bars and frames as the clerk sees them.
    void fotografar(QWidget* w, const QString& nome)
    {
        if (pastaTelas.isEmpty()) return;
        const QString arquivo = QDir(pastaTelas).filePath(QStringLiteral("%1-%2-%3.png")
                                                              .arg(++fotos, 3, 10, QChar(u'0'))
                                                              .arg(B::tipo == db::Backend::SQLite ? "sqlite" : "firebird",
                                                                   nomeDeArquivo(nome)));
        if (QGuiApplication::platformName() == u"xcb") {
            QTest::qWait(250);   // the window manager draws the frame
            QGuiApplication::primaryScreen()->grabWindow(0).save(arquivo);
        } else {
            w->grab().save(arquivo);
        }
    }

    // Dialogs opened modally while `acao` runs: `testar` sees each while it
    // is shown (the first as `nome`, any it opens in turn as
    // "nome/Class"), then it is closed. A command that opens dialogs
    // without end is named in `semFim`.
    void comVigia(const QString& nome, const std::function<void()>& acao,
                  const std::function<void(QWidget*, const QString&)>& testar)
    {
        QSet<QWidget*> vistos;
        QTimer vigia;
        vigia.setInterval(20);
        bool ocupado = false;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (ocupado) return;
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || vistos.contains(modal) || !modal->isVisible()) return;
            ocupado = true;
            vistos.insert(modal);
            const QPointer<QWidget> m(modal);
            const QString qual = vistos.size() == 1 ? nome : nome + u'/' + QString::fromLatin1(modal->metaObject()->className());
            if (vistos.size() > 8) semFim << nome;
            else testar(modal, qual);
            if (m) {
                if (auto* d = qobject_cast<QDialog*>(m.data())) d->reject();
                else m->close();
            }
            ocupado = false;
        });
        vigia.start();
        acao();
        vigia.stop();
    }

    void fecharFilhas(const QString& nome = {})
    {
        // A window closed by itself (its work done) takes its frame with it.
        for (QMdiSubWindow* s : principal->mdiArea()->subWindowList()) {
            const QPointer<QMdiSubWindow> p(s);
            if (QWidget* w = s->widget(); w && w->close()) {
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (p && p->isVisible() && !p->widget()) molduraVazia << nome;
            }
        }
        for (QMdiSubWindow* s : principal->mdiArea()->subWindowList()) {
            const QPointer<QMdiSubWindow> p(s);
            s->close();
            QApplication::processEvents();
            if (p) delete p.data();
        }
        QApplication::processEvents();
    }

    // Every window of the main menu's catalogue, then every other window
    // the subsystems register for their buttons, opened as the program
    // opens it; `testar` sees each (an MDI child in its subwindow, a dialog
    // while it is shown) before it is closed. The windows seen are named in
    // `abertas`, the commands that opened none in `semJanela`.
    void cadaJanela(const std::function<void(QWidget*, const QString&)>& testar)
    {
        const auto ver = [&](QWidget* w, const QString& nome) {
            abertas.insert(nome);
            testar(w, nome);
        };
        QSet<QString> feitos;
        for (const menu::Comando& c : menu::Catalogo()) {
            if (c.tipo == menu::Tipo::Nada || !comandos::Registrado(c.abre) || feitos.contains(c.abre)) continue;
            feitos.insert(c.abre);
            const int antes = int(abertas.size());
            comVigia(c.abre, [&] {
                if (QWidget* w = menu::Executar(*principal, c)) ver(w, c.abre);
            }, ver);
            if (int(abertas.size()) == antes) semJanela << c.abre;
            fecharFilhas(c.abre);
        }
        for (const QString& nome : comandos::JanelasRegistradas()) {
            if (feitos.contains(nome)) continue;
            feitos.insert(nome);
            comVigia(nome, [&] {
                QWidget* w = comandos::CriarJanela(nome);
                if (!w) return;
                if (auto* d = qobject_cast<QDialog*>(w)) {
                    const QPointer<QDialog> viva(d);
                    d->exec();
                    delete viva.data();
                    return;
                }
                ui::AbrirNaAreaMDI(principal->mdiArea(), w);
                ver(w, nome);
            }, ver);
            fecharFilhas(nome);
        }
    }

    QSet<QString> abertas;
    QStringList semJanela, semFim;
    QStringList molduraVazia;   // windows that, closed, left their frame empty
    QTemporaryDir tmp;
    std::unique_ptr<TFMenuPrincipal> principal;
    std::unique_ptr<TFSenha> senha;
    std::unique_ptr<app::LigacoesModulo> ligacoes;
    QString pastaTelas;
    int fotos = 0;
};

}
