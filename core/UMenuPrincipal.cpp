#include "core/UMenuPrincipal.h"

#include "core/AjustesInstalacao.h"
#include "core/Arte.h"
#include "core/MenuPrincipal.h"
#include "core/USobre.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
TFMenuPrincipal::Login& loginAtual()
{
    static TFMenuPrincipal::Login l;
    return l;
}
}

// ---------------------------------------------------------------- AreaMDI

AreaMDI::AreaMDI(QWidget* parent) : QMdiArea(parent) {}

QSize AreaMDI::Ladrilhos(const QSize& area, const QSize& ladrilho)
{
    if (ladrilho.width() <= 0 || ladrilho.height() <= 0) return {0, 0};
    return {area.width() / ladrilho.width() + 1, area.height() / ladrilho.height() + 1};
}

void AreaMDI::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(192, 192, 192));
    if (m_logo.isNull()) return;
    const QSize n = Ladrilhos(viewport()->size(), m_logo.size());
    for (int c = 0; c < n.width(); ++c)
        for (int r = 0; r < n.height(); ++r)
            p.drawPixmap(c * m_logo.width(), r * m_logo.height(), m_logo);
}

// ---------------------------------------------------------- TFMenuPrincipal

void TFMenuPrincipal::RegistrarPassoCriacao(PassoCriacao passo, const QString& nome)
{
    // Only the main window runs the steps, always on itself.
    principal::RegistrarPassoCriacao(
        [passo = std::move(passo)](principal::JanelaPrincipal& j) { return passo(static_cast<TFMenuPrincipal&>(j)); }, nome);
}
void TFMenuPrincipal::DefinirLogin(Login login) { loginAtual() = std::move(login); }

TFMenuPrincipal* TFMenuPrincipal::Criar(QString* erro, QStringList* avisos)
{
    // 1. Every start-up setting and the path file, checked before anything is built.
    config::ResultadoLeitura leitura = config::LerConfiguracaoInicial();
    if (!leitura.ok()) {
        if (erro) *erro = leitura.erros.join(u'\n');
        return nullptr;
    }
    if (avisos) *avisos = leitura.avisos;
    const config::ConfiguracaoInicial& cfg = leitura.valores;

    // 2. The named databases.
    if (QString e = bd::ConectarBancos(cfg, bd::Bancos()); !e.isEmpty()) {
        if (leitura.iniAusente)
            e = QStringLiteral("O arquivo de configuração \"%1\" não foi encontrado; foram usados os valores padrão. ")
                    .arg(QDir::toNativeSeparators(config::CaminhoArquivoIni()))
                + e;
        if (erro) *erro = e;
        return nullptr;
    }

    // 3. The installation's settings, the bank files' folders among them,
    // for whoever prints, connects or files from now on.
    config::IniciarInstalacao(leitura.ajustes);

    auto* w = new TFMenuPrincipal(cfg);
    principal::DefinirAtual(w);
    // 4-5. Settings row, company, profile switch, users table ... (added by their owners).
    const std::vector<principal::PassoCriacao> passos = principal::PassosCriacao();
    for (const principal::PassoCriacao& passo : passos) {
        QString e = passo(*w);
        if (!e.isEmpty()) {
            if (erro) *erro = e;
            delete w;
            return nullptr;
        }
    }
    // 6. The login waits for the first activation.
    w->m_primeiraAtivacao = false;
    // 8. Stock cut-off date.
    QString erroIni;
    config::AtualizarUltimoEstoque(cfg.UltimoEstoque, QDate::currentDate(), &erroIni);
    if (!erroIni.isEmpty()) ui::MessageDlg(erroIni, ui::TipoMensagem::Erro, {ui::Botao::OK});
    return w;
}

TFMenuPrincipal::TFMenuPrincipal(const config::ConfiguracaoInicial& cfg) : m_config(cfg)
{
    setObjectName(QStringLiteral("FMenuPrincipal"));
    setWindowTitle(QStringLiteral("PRADOMERIS - Sistema Integrado  para Transportadoras v 2023.06.06"));
    m_mdi = new AreaMDI(this);
    m_mdi->setObjectName(QStringLiteral("ClientArea"));
    m_mdi->setLogo(arte::LadrilhoFundo());
    setCentralWidget(m_mdi);
    montarBarraFerramentas();
    montarMenus();
    montarBarraStatus();
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TFMenuPrincipal::Timer1Timer);
    resize(1024, 700);
}

TFMenuPrincipal::~TFMenuPrincipal()
{
    if (principal::Atual() == this) principal::DefinirAtual(nullptr);
}

void TFMenuPrincipal::montarMenus()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!m_popup->actions().isEmpty()) m_popup->popup(mapToGlobal(pos));
    });
    menu::Montar(*this);
    m_menuArquivo = findChild<QMenu*>(QStringLiteral("menu:Arquivo"));
    m_menuAjuda = findChild<QMenu*>(QStringLiteral("menu:Sobre"));
    m_acaoSair = menu::Acao(*this, QStringLiteral("Sair1"));
}

void TFMenuPrincipal::montarBarraFerramentas()
{
    m_toolBar = addToolBar(QStringLiteral("ToolBar1"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; } "
                                            "QToolButton:hover { border: 1px solid #8a8a8a; border-radius: 2px; }"));
    struct Def { const char* nome; QString legenda; QString dica; };
    const Def defs[] = {
        {"TBCadastro", QStringLiteral("Cadastros"), QString()},
        // The caption is padded with blanks to fill the button.
        {"TBTabelaPrecos", QStringLiteral("   Tabela de preços   "), QString()},
        {nullptr, {}, {}},
        {"TBVendas2", QStringLiteral("Conhecimento"), QStringLiteral("Vendas")},
        {nullptr, {}, {}},
        {"TBCARBaixa", QStringLiteral("CAR"), QStringLiteral("Baixa em contas a receber")},
        {"TBContratos", QStringLiteral("Contratos"), QString()},
        {"TBDespesasPagar", QStringLiteral("Previsões"), QStringLiteral("Previsões de despesas")},
        {"TBCaixa", QStringLiteral("Caixa"), QStringLiteral("Lançamento de caixa")},
    };
    for (const Def& d : defs) {
        if (!d.nome) { m_toolBar->addSeparator(); continue; }
        auto* b = new QToolButton(m_toolBar);
        b->setObjectName(QString::fromLatin1(d.nome));
        b->setText(d.legenda);
        b->setToolTip(d.dica);
        b->setAutoRaise(true);
        b->setFixedSize(143, 35);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_toolBar->addWidget(b);
    }
}

QToolButton* TFMenuPrincipal::Botao(const QString& nome) const
{
    return m_toolBar->findChild<QToolButton*>(nome);
}

void TFMenuPrincipal::montarBarraStatus()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("SBMenuPrincipal"));
    sb->setSizeGripEnabled(false);
    const int larguras[] = {270, 170, 230, 120};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(sb);
        l->setObjectName(QStringLiteral("Painel%1").arg(i));
        l->setFixedWidth(larguras[i]);
        // The panels keep their widths; the clock's seconds must still fit.
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        l->setFont(f);
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        sb->addWidget(l);
        m_paineis << l;
    }
    // Panel 2 hosts the progress bar of long runs, hidden until used.
    auto* lp = new QHBoxLayout(m_paineis[2]);
    lp->setContentsMargins(1, 1, 1, 1);
    m_progresso = new QProgressBar(m_paineis[2]);
    m_progresso->setObjectName(QStringLiteral("PBMenuPrincipal"));
    m_progresso->setTextVisible(false);
    lp->addWidget(m_progresso);
    m_progresso->hide();
}

void TFMenuPrincipal::DefinirPainel(int i, const QString& texto)
{
    if (i >= 0 && i < m_paineis.size()) m_paineis[i]->setText(texto);
}

QString TFMenuPrincipal::Painel(int i) const
{
    return (i >= 0 && i < m_paineis.size()) ? m_paineis[i]->text() : QString();
}

bool TFMenuPrincipal::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) PrimeiraAtivacaoLogin();
    return QMainWindow::event(e);
}

void TFMenuPrincipal::PrimeiraAtivacaoLogin()
{
    if (m_primeiraAtivacao) return;
    m_primeiraAtivacao = true;
    if (loginAtual() && !loginAtual()(*this)) {
        // Giving up the login ends the program.
        m_sairSemPerguntar = true;
        QTimer::singleShot(0, this, [] { QApplication::exit(0); });
        return;
    }
    m_timer->start();
}

bool TFMenuPrincipal::LogarComOutroUsuario()
{
    // The open windows stay as they are, what is typed in them too: the next
    // user goes on with them, and what they record from now on carries the
    // new name. Those the new user could not open go, or refuse his actions
    // when they hold an edit (menu::AplicarDireitosJanelas); every action
    // checks its own right as it writes.
    while (loginAtual() && !loginAtual()(*this)) {
        // Giving up the login ends the program, closing each window as if
        // closed by itself. One that keeps an edit refuses, and the program
        // stays open only under a login: it is asked again.
        m_sairSemPerguntar = true;
        const bool fechou = close();
        m_sairSemPerguntar = false;
        if (fechou) return false;
    }
    menu::AplicarDireitosJanelas(*this);
    m_timer->start();
    return true;
}

bool TFMenuPrincipal::ExecutarComando(const QString& entrada)
{
    const menu::Comando* c = menu::Procurar(entrada);
    if (!c) return false;
    menu::Executar(*this, *c);
    return true;
}

void TFMenuPrincipal::AplicarDireitosLogin() { menu::AplicarDireitosLogin(*this); }

void TFMenuPrincipal::Timer1Timer()
{
    DefinirPainel(3, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    if (m_testeAgenda) m_testeAgenda();
}

void TFMenuPrincipal::Ajuda2Click()
{
    TFSobre sobre(this);
    sobre.exec();
}

void TFMenuPrincipal::Sair1Click()
{
    // Only the main window's question is skipped: a child window that keeps
    // its edit still refuses, and the program stays open.
    m_sairSemPerguntar = true;
    if (!close()) m_sairSemPerguntar = false;
}

void TFMenuPrincipal::closeEvent(QCloseEvent* e)
{
    if (!m_sairSemPerguntar && !ui::Confirmar(QStringLiteral("Encerrar aplicação ?"))) {
        e->ignore();
        return;
    }
    // The child windows are closed first, each as if closed by itself: one
    // that refuses (a document being inserted or edited) keeps the program open.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (!sub->close()) {
            e->ignore();
            return;
        }
    }
    m_timer->stop();
    e->accept();
    // Ends the loop once it runs again; a window destroyed before that (as in
    // tests) ends nothing.
    QTimer::singleShot(0, this, [] { QApplication::exit(0); });
}
