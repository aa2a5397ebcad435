#pragma once
// The main window: the MDI frame every other window opens in, with its
// toolbar, status bar, tiled background, clock and closing question.
#include "core/BancoDados.h"
#include "core/Configuracao.h"
#include "core/JanelaPrincipal.h"

#include <QDateTime>
#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <functional>

class QLabel;
class QProgressBar;
class QTimer;
class QToolBar;
class QToolButton;
class QMenu;
class QAction;

// MDI client area with the background picture tiled from the top left
// corner over a light grey fill.
class AreaMDI : public QMdiArea {
    Q_OBJECT
public:
    explicit AreaMDI(QWidget* parent = nullptr);
    void setLogo(const QPixmap& pm) { m_logo = pm; viewport()->update(); }
    // Columns and rows of tiles: trunc(area / tile) + 1 in each direction.
    static QSize Ladrilhos(const QSize& area, const QSize& ladrilho);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap m_logo;
};

class TFMenuPrincipal : public QMainWindow, public principal::JanelaPrincipal {
    Q_OBJECT
public:
    // A start-up step that needs this window itself (principal::
    // RegistrarPassoCriacao holds them all, in the order registered; a
    // named one is there once).
    using PassoCriacao = std::function<QString(TFMenuPrincipal&)>;
    static void RegistrarPassoCriacao(PassoCriacao passo, const QString& nome = {});

    // Login shown at the first activation and by "Logar com outro usuário".
    // Returns false when the user gave up (the program then ends).
    using Login = std::function<bool(TFMenuPrincipal&)>;
    static void DefinirLogin(Login login);

    // Creation step: reads and checks every start-up input, connects the
    // databases and runs the registered steps. On failure returns nullptr
    // and the message for the user in *erro; *avisos gets what the program
    // goes on with (a short path file).
    static TFMenuPrincipal* Criar(QString* erro, QStringList* avisos = nullptr);
    ~TFMenuPrincipal() override;

    AreaMDI* mdiArea() const { return m_mdi; }
    QToolBar* ToolBar1() const { return m_toolBar; }
    QToolButton* Botao(const QString& nome) const;
    QMenu* MenuArquivo() const { return m_menuArquivo; }
    QMenu* MenuAjuda() const { return m_menuAjuda; }
    QAction* AcaoSair() const { return m_acaoSair; }
    QMenu* PopupMenu1() const { return m_popup; }

    // Status bar panels 0..3 and the progress bar hosted in panel 2.
    void DefinirPainel(int indice, const QString& texto) override;
    QString Painel(int indice) const;
    QProgressBar* PBMenuPrincipal() const { return m_progresso; }
    QTimer* Timer1() const { return m_timer; }

    // Runs what the first activation runs (the login once); public so the
    // start-up and tests drive it without a window system.
    void PrimeiraAtivacaoLogin();
    // What the clock timer does once a second.
    void Timer1Timer();
    // Agenda test called by the clock (hooked in by the agenda).
    void DefinirTesteAgenda(std::function<void()> teste) override { m_testeAgenda = std::move(teste); }

    // principal::JanelaPrincipal
    QWidget* Janela() override { return this; }
    QProgressBar* Progresso() override { return m_progresso; }
    bool ExecutarComando(const QString& entrada) override;
    void AplicarDireitosLogin() override;
    void Encerrar() override { Sair1Click(); }

    // "Logar com outro usuário": shows the login again, the open child
    // windows left as they are. False when the login was given up (the
    // program then ends).
    bool LogarComOutroUsuario();
    // "Sobre": the about box.
    void Ajuda2Click();
    // "Sair": ends the program without the closing question.
    void Sair1Click();

    const config::ConfiguracaoInicial& Configuracao() const { return m_config; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    explicit TFMenuPrincipal(const config::ConfiguracaoInicial& cfg);
    void montarMenus();
    void montarBarraFerramentas();
    void montarBarraStatus();

    config::ConfiguracaoInicial m_config;
    AreaMDI* m_mdi = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_menuArquivo = nullptr;
    QMenu* m_menuAjuda = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_acaoSair = nullptr;
    QList<QLabel*> m_paineis;
    QProgressBar* m_progresso = nullptr;
    QTimer* m_timer = nullptr;
    std::function<void()> m_testeAgenda;
    bool m_sairSemPerguntar = false;
    // The login runs once, at the first activation.
    bool m_primeiraAtivacao = false;
};
