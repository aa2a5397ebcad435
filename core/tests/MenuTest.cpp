// The main menu's commands: rights, single-instance children, profiles.
#include "core/tests/Instalacao.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/MenuPrincipal.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "core/UMenuPrincipal.h"
#include "platform/db/MemoryDataset.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/JanelaGuardada.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

namespace {

class Menu : public InstalacaoTeste {
protected:
    void SetUp() override
    {
        InstalacaoTeste::SetUp();
        iniPadrao();
        perfil::Iniciar(0);
        direitos::DefinirFonte([this](const QString& coluna) { return concedidos.contains(coluna) ? QStringLiteral("T") : QStringLiteral("F"); });
        criarPrincipal();
        w = principal.get();
    }
    void TearDown() override
    {
        direitos::DefinirFonte({});
        for (const QString& n : registrados) comandos::Remover(n);
        DestruirDataModule1();   // the company window opens the shared data
        perfil::Iniciar(0);
        InstalacaoTeste::TearDown();
    }
    void registrarFilho(const QString& nome)
    {
        registrados << nome;
        comandos::RegistrarJanelaComOpcao(nome, [this, nome](const QString& opcao) {
            ++abertos[nome];
            opcoes[nome] = opcao;
            auto* j = new QWidget;
            j->setObjectName(nome);
            return j;
        });
    }
    QWidget* executar(const QString& entrada) { return menu::Executar(*w, *menu::Procurar(entrada)); }

    TFMenuPrincipal* w = nullptr;
    QSet<QString> concedidos;
    QStringList registrados;
    QHash<QString, int> abertos;
    QHash<QString, QString> opcoes;   // what the last command told each window
};

TEST_F(Menu, TopLevelMenusInOrder)
{
    QStringList titulos;
    for (QAction* a : w->menuBar()->actions()) titulos << a->text();
    EXPECT_EQ(titulos, (QStringList{"Arquivo", "Ações", "Agenda", "Comercial", "Consultas", "Financeiro",
                                     "Almoxarifado", "Gráficos", "Relatórios", "Rotinas", "Sobre"}));
    EXPECT_EQ(menu::Acao(*w, QStringLiteral("Vendasestoque1"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_TRUE(menu::Acao(*w, QStringLiteral("Enviardados1"))->shortcut().isEmpty());
    EXPECT_EQ(menu::Acao(*w, QStringLiteral("Logarcomoutrousuario1"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_FALSE(menu::Acao(*w, QStringLiteral("GerararquivoEdifarma1"))->isVisible());
}

// The rights each command needs when it runs, written out from the users'
// rights and the menu catalogue (column names of the users table): the
// command's own right, and the right that disables its menu or entry at login.
const QHash<QString, QStringList>& direitosEsperados()
{
    static const QHash<QString, QStringList> t = [] {
        QHash<QString, QStringList> h = {
            {"TBCadastro", {"Cadastros"}}, {"Geral1", {"Cadastros"}}, {"Produtos1", {"Cadastros"}},
            {"TBTabelaPrecos", {"TabPrecos"}}, {"TBVendas2", {"Vendas"}}, {"Vendas1", {"Vendas"}},
            {"PDV1", {"Vendas"}}, {"TBCARBaixa", {"BaixaCAR"}}, {"Baixaemcontasareceber1", {"BaixaCAR"}},
            {"TBDespesasPagar", {"VendasVista"}}, {"TBCaixa", {"Caixa"}}, {"CaixaBanco1", {"Caixa"}},
            {"Arquivar1", {"Administrador"}}, {"Permissoes1", {"Administrador"}}, {"TMIProducao", {"Producao"}},
            {"Fechamentocontabil1", {"CAP"}}, {"Saldos1", {"Saldos"}},
            {"Atualizarcusto1", {"Administrador"}}, {"Criarclasse1", {"Administrador"}},
            {"Criarestoqueminimo1", {"Administrador"}}, {"CurvaABC1", {"Administrador"}},
            {"Limpartabelas1", {"Administrador"}},
        };
        // Every entry of the two report menus closed at login.
        for (const menu::Comando& c : menu::Catalogo()) {
            if (c.caminho == u"Relatórios/Financeiros") h[c.nome] = {"ExclCaixa"};
            if (c.caminho == u"Relatórios/Fiscais") h[c.nome] = {"Faturamento"};
        }
        return h;
    }();
    return t;
}

// Each command refuses without every right it needs, opens nothing, and
// opens with them; a command without a right never refuses.
TEST_F(Menu, EveryCommandChecksTheRightsItNeedsWhenItRuns)
{
    RespostasRoteirizadas r;
    const QSet<QString> especiais = {"Sair1", "Ajuda2", "Logarcomoutrousuario1"};
    int guardados = 0;
    for (const menu::Comando& c : menu::Catalogo()) {
        if (c.tipo == menu::Tipo::Nada || especiais.contains(c.nome)) continue;
        const QStringList esperados = direitosEsperados().value(c.nome);
        // A real window, registered by its owner (an earlier test of the
        // program ran the start-up's registrations): refused, it never opens;
        // with the rights it would open for real, so that is not tried.
        const bool real = !registrados.contains(c.abre) && comandos::Registrado(c.abre);
        if (real && esperados.isEmpty()) continue;
        if (!real && !registrados.contains(c.abre)) {
            registrados << c.abre;
            const QString abre = c.abre;
            comandos::RegistrarJanela(abre, [this, abre] { ++abertos[abre]; return nullptr; });
        }
        const auto abertas = [&] { return abertos[c.abre] + int(w->mdiArea()->subWindowList().size()); };
        concedidos.clear();
        r.limpar();
        r.responder(ui::Botao::OK);   // "Arquivar" asks first
        const int antes = abertas();
        executar(c.nome);
        if (esperados.isEmpty()) {
            EXPECT_FALSE(r.textos().contains(direitos::MensagemSemPermissao)) << c.nome.toStdString();
            continue;
        }
        ++guardados;
        EXPECT_EQ(r.textos().count(direitos::MensagemSemPermissao), 1) << c.nome.toStdString();
        EXPECT_EQ(abertas(), antes) << c.nome.toStdString();
        // Any one of the rights missing still refuses.
        for (const QString& falta : esperados) {
            concedidos = QSet<QString>(esperados.begin(), esperados.end());
            concedidos.remove(falta);
            r.limpar();
            r.responder(ui::Botao::OK);
            executar(c.nome);
            EXPECT_EQ(abertas(), antes) << c.nome.toStdString() << " sem " << falta.toStdString();
        }
        if (real) continue;
        concedidos = QSet<QString>(esperados.begin(), esperados.end());
        r.limpar();
        r.responder(ui::Botao::OK);
        executar(c.nome);
        EXPECT_FALSE(r.textos().contains(direitos::MensagemSemPermissao)) << c.nome.toStdString();
        EXPECT_EQ(abertos[c.abre], antes + 1) << c.nome.toStdString();
    }
    EXPECT_EQ(guardados, direitosEsperados().size());
}

// Whatever a command opens (a window, a routine, or the message that it is
// not there yet), running it does not crash. A dialog a command shows (the
// agenda, once an earlier test of the program installed it) is closed as
// soon as it is up.
TEST_F(Menu, NoCommandCrashes)
{
    RespostasRoteirizadas r;
    QTimer fechaDialogos;
    QObject::connect(&fechaDialogos, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    fechaDialogos.start(20);
    for (Direito d : direitos::Todos()) concedidos.insert(direitos::Coluna(d));
    const QSet<QString> especiais = {"Sair1", "Ajuda2", "Logarcomoutrousuario1"};
    for (const menu::Comando& c : menu::Catalogo()) {
        if (especiais.contains(c.nome)) continue;
        r.limpar();
        r.responder(ui::Botao::Cancelar);   // "Arquivar" asks first
        EXPECT_NO_THROW(executar(c.nome)) << c.nome.toStdString();
        w->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Menu, SingleInstanceChildDisablesItsOpenerUntilItCloses)
{
    concedidos = {QStringLiteral("Cadastros")};
    registrarFilho(QStringLiteral("TFCadastros"));
    QWidget* j = executar(QStringLiteral("TBCadastro"));
    ASSERT_TRUE(j);
    EXPECT_EQ(opcoes[QStringLiteral("TFCadastros")], QString());
    QToolButton* b = w->Botao(QStringLiteral("TBCadastro"));
    EXPECT_FALSE(b->isEnabled());
    // "Produtos" does nothing while the registrations window is open.
    EXPECT_EQ(executar(QStringLiteral("Produtos1")), nullptr);
    EXPECT_EQ(abertos[QStringLiteral("TFCadastros")], 1);
    EXPECT_EQ(opcoes[QStringLiteral("TFCadastros")], QString());
    w->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b->isEnabled());
    ASSERT_TRUE(executar(QStringLiteral("Produtos1")));
    EXPECT_EQ(opcoes[QStringLiteral("TFCadastros")], comandos::OpcaoProdutos);
}

// A parameter window freed when it closes, as many report windows are.
class DialogoQueSeLibera : public QDialog {
public:
    explicit DialogoQueSeLibera(int& vivos) : m_vivos(vivos)
    {
        ++m_vivos;
        setAttribute(Qt::WA_DeleteOnClose);
    }
    ~DialogoQueSeLibera() override { --m_vivos; }

private:
    int& m_vivos;
};

// A dialog of the menu, freed when it closes or not, is freed once.
TEST_F(Menu, ADialogFreedWhenItClosesIsFreedOnce)
{
    int vivos = 0;
    registrados << QStringLiteral("TFEmprestimoEntrada") << QStringLiteral("TFEmprestimoSaida");
    comandos::RegistrarJanela(QStringLiteral("TFEmprestimoEntrada"), [&vivos] { return new DialogoQueSeLibera(vivos); });
    comandos::RegistrarJanela(QStringLiteral("TFEmprestimoSaida"), [&vivos] {
        auto* d = new DialogoQueSeLibera(vivos);
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        return d;
    });
    for (const char* entrada : {"EmprestimoEntrada1", "EmprestimoSaida1"}) {
        SCOPED_TRACE(entrada);
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        EXPECT_EQ(executar(QString::fromLatin1(entrada)), nullptr);
        EXPECT_EQ(vivos, 0);
    }
}

TEST_F(Menu, EntryMarkedItselfStaysDisabledWhileOpen)
{
    concedidos = {QStringLiteral("Saldos")};
    registrarFilho(QStringLiteral("TFSaldos"));
    ASSERT_TRUE(executar(QStringLiteral("Saldos1")));
    EXPECT_FALSE(menu::Acao(*w, QStringLiteral("Saldos1"))->isEnabled());
    EXPECT_EQ(executar(QStringLiteral("Saldos1")), nullptr);
    w->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu::Acao(*w, QStringLiteral("Saldos1"))->isEnabled());
}

TEST_F(Menu, Profile50OpensFreightDocumentWithoutSalesRightButNotPDV)
{
    RespostasRoteirizadas r;
    registrarFilho(QStringLiteral("TFVendas2"));
    perfil::Iniciar(50);
    EXPECT_TRUE(executar(QStringLiteral("TBVendas2")));
    r.limpar();
    executar(QStringLiteral("PDV1"));
    EXPECT_EQ(r.ultimo(), direitos::MensagemSemPermissao);
}

TEST_F(Menu, DialogIsShownModallyAndFreed)
{
    registrados << QStringLiteral("TFPar_SEF");
    QPointer<QDialog> criado;
    comandos::RegistrarJanela(QStringLiteral("TFPar_SEF"), [&criado] {
        auto* d = new QDialog;
        criado = d;
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    EXPECT_EQ(executar(QStringLiteral("GerararquivoSEF1")), nullptr);
    EXPECT_TRUE(criado.isNull());
}

TEST_F(Menu, ArchiveAsksFirstAndCancelStops)
{
    concedidos = {QStringLiteral("Administrador")};
    registrados << QStringLiteral("TFPar_ArquivoMorto");
    int n = 0;
    comandos::RegistrarJanela(QStringLiteral("TFPar_ArquivoMorto"), [&n] { ++n; return nullptr; });
    RespostasRoteirizadas r;
    r.responder(ui::Botao::Cancelar);
    executar(QStringLiteral("Arquivar1"));
    EXPECT_EQ(r.ultimo(), u"A cópia de segurança é importante para a continuação deste processo");
    EXPECT_EQ(n, 0);
    r.responder(ui::Botao::OK);
    executar(QStringLiteral("Arquivar1"));
    EXPECT_EQ(n, 1);
}

TEST_F(Menu, RightsDisableMenusForTheRestOfTheRun)
{
    concedidos = {};
    menu::AplicarDireitosLogin(*w);
    EXPECT_FALSE(w->findChild<QMenu*>(QStringLiteral("menu:Relatórios/Financeiros"))->isEnabled());
    EXPECT_FALSE(w->findChild<QMenu*>(QStringLiteral("menu:Relatórios/Fiscais"))->isEnabled());
    EXPECT_FALSE(menu::Acao(*w, QStringLiteral("Limpartabelas1"))->isEnabled());
    concedidos = {QStringLiteral("Administrador"), QStringLiteral("ExclCaixa"), QStringLiteral("Faturamento")};
    menu::AplicarDireitosLogin(*w);   // an administrator logs in later
    EXPECT_FALSE(menu::Acao(*w, QStringLiteral("Limpartabelas1"))->isEnabled());
    EXPECT_FALSE(w->findChild<QMenu*>(QStringLiteral("menu:Relatórios/Fiscais"))->isEnabled());
}

TEST_F(Menu, ProfileCaptions)
{
    struct Caso { int perfil; const char* entrada; const char* legenda; } casos[] = {
        {49, "EntradaAlmoxarifado1", "Solicitação de despesas"},
        {57, "EntradaAlmoxarifado1", "Entrada de armação"},
        {57, "Totaldepagamentos1", "Acerto de contas"},
    };
    for (const Caso& c : casos) {
        principal.reset();
        criarPrincipal();
        // After the main window: its creation reads the stored profile.
        perfil::Iniciar(c.perfil);
        w = principal.get();
        menu::AplicarPerfil(*w);
        EXPECT_EQ(menu::Acao(*w, QString::fromLatin1(c.entrada))->text(), QString::fromUtf8(c.legenda));
    }
    perfil::Iniciar(51);
    menu::AplicarPerfil(*w);
    EXPECT_TRUE(menu::Acao(*w, QStringLiteral("GerararquivoEdifarma1"))->isVisible());
}

TEST(Perfil, OnlyNinetyTwoNumbersHaveASwitch)
{
    int n = 0;
    for (int i = 0; i <= 700; ++i) n += perfil::TemChave(i);
    EXPECT_EQ(n, 92);
    for (int semChave : {0, 12, 28, 43, 86, 90, 500}) {
        perfil::Iniciar(semChave);
        EXPECT_FALSE(perfil::Ativo(semChave)) << semChave;
        EXPECT_EQ(perfil::NumeroArmazenado(), semChave);
    }
    perfil::Iniciar(17);
    EXPECT_TRUE(perfil::Ativo(17));
    perfil::Marcar(18, {17});
    EXPECT_FALSE(perfil::Ativo(17));
    EXPECT_TRUE(perfil::Ativo(18));
    perfil::Iniciar(0);
}

}  // namespace

namespace {

// A child window with a button and a box, and, when asked, a row being typed.
struct FilhaComEdicao {
    QPointer<QWidget> janela;
    QPointer<QPushButton> botao;
    QPointer<QLineEdit> caixa;
    int cliques = 0;
};

// "Logar com outro usuário" with windows open: those the new user could not
// open go when nothing in them is unsaved; one holding an edit stays, edit
// and all, and refuses every action, its close too, until a user with the
// right logs in again. A window he could open is left alone.
TEST_F(Menu, AtTheSwitchAWindowTheNewUserCouldNotOpenGoesOrRefusesEveryAction)
{
    RespostasRoteirizadas r;
    concedidos = {QStringLiteral("Administrador"), QStringLiteral("Caixa"), QStringLiteral("Saldos")};
    db::MemoryDataset linhas;
    linhas.AddField(QStringLiteral("Nome"), db::FieldType::Text, 10);
    linhas.CreateDataSet();
    std::map<QString, FilhaComEdicao> filhas;
    for (const char* n : {"TFPermissoes", "TFLan_Caixa", "TFSaldos"}) {
        const QString nome = QString::fromLatin1(n);
        registrados << nome;
        comandos::RegistrarJanela(nome, [&filhas, &linhas, nome]() -> QWidget* {
            FilhaComEdicao& f = filhas[nome];
            auto* j = new QWidget;
            j->setObjectName(nome);
            auto* l = new QVBoxLayout(j);
            f.botao = new QPushButton(QStringLiteral("Gravar"), j);
            f.caixa = new QLineEdit(j);
            l->addWidget(f.botao);
            l->addWidget(f.caixa);
            QObject::connect(f.botao, &QPushButton::clicked, j, [&f] { ++f.cliques; });
            // The users window holds a row being typed.
            if (nome == u"TFPermissoes") new ui::FonteDados(&linhas, false, j);
            f.janela = j;
            return j;
        });
    }
    ASSERT_TRUE(executar(QStringLiteral("Permissoes1")));
    ASSERT_TRUE(executar(QStringLiteral("TBCaixa")));
    ASSERT_TRUE(executar(QStringLiteral("Saldos1")));
    linhas.Insert();
    linhas.FieldByName(QStringLiteral("Nome")).SetValue(QStringLiteral("NOVO"));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    // The clerk logs in: no right to administer, nor to the cash book.
    TFMenuPrincipal::DefinirLogin([this](TFMenuPrincipal&) {
        concedidos = {QStringLiteral("Saldos")};
        return true;
    });
    ASSERT_TRUE(w->LogarComOutroUsuario());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    FilhaComEdicao& usuarios = filhas[QStringLiteral("TFPermissoes")];
    EXPECT_FALSE(filhas[QStringLiteral("TFLan_Caixa")].janela) << "nothing unsaved: closed";
    EXPECT_TRUE(filhas[QStringLiteral("TFSaldos")].janela) << "the new user holds its right";
    ASSERT_TRUE(usuarios.janela) << "an edit is not lost";
    EXPECT_TRUE(ui::JanelaGuardada(usuarios.janela));
    EXPECT_FALSE(ui::JanelaGuardada(filhas[QStringLiteral("TFSaldos")].janela));
    EXPECT_EQ(linhas.state(), db::State::Insert);
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(u'|').toStdString();

    // Every action of the clerk there: a click, a key, Enter on the button,
    // closing the window or the program.
    QTest::mouseClick(usuarios.botao, Qt::LeftButton);
    EXPECT_EQ(r.textos(), QStringList{direitos::MensagemSemPermissao});
    usuarios.caixa->setFocus();
    QTest::keyClicks(usuarios.caixa, QStringLiteral("x"));
    usuarios.botao->setFocus();
    QTest::keyClick(usuarios.botao, Qt::Key_Space);
    EXPECT_EQ(usuarios.cliques, 0);
    EXPECT_TRUE(usuarios.caixa->text().isEmpty());
    r.limpar();
    EXPECT_FALSE(usuarios.janela->parentWidget()->close());
    EXPECT_EQ(r.ultimo(), direitos::MensagemSemPermissao);
    w->Sair1Click();
    ASSERT_TRUE(usuarios.janela);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(linhas.state(), db::State::Insert);
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("Nome")).AsString(), u"NOVO");

    // The administrator logs in again: the window works as before.
    TFMenuPrincipal::DefinirLogin([this](TFMenuPrincipal&) {
        concedidos = {QStringLiteral("Administrador")};
        return true;
    });
    ASSERT_TRUE(w->LogarComOutroUsuario());
    ASSERT_TRUE(usuarios.janela);
    r.limpar();
    QTest::mouseClick(usuarios.botao, Qt::LeftButton);
    EXPECT_EQ(usuarios.cliques, 1);
    EXPECT_TRUE(r.textos().isEmpty());
    linhas.Cancel();
    TFMenuPrincipal::DefinirLogin({});
}

// The table of the actions a right guards: each action once, in a window,
// with the rights it needs; each window opened by a command or by a button
// of a window the catalogue opens.
TEST(AcoesGuardadas, EveryActionHasItsRowAndItsRights)
{
    QSet<int> vistas;
    for (const acoes::Linha& l : acoes::Tabela()) {
        SCOPED_TRACE(l.legenda.toStdString());
        EXPECT_FALSE(vistas.contains(int(l.acao))) << "two rows";
        vistas.insert(int(l.acao));
        EXPECT_FALSE(l.janela.isEmpty());
        EXPECT_FALSE(l.legenda.isEmpty());
        EXPECT_FALSE(l.direitos.isEmpty());
        EXPECT_EQ(&acoes::De(l.acao), &l);
        bool doCatalogo = false;
        for (const menu::Comando& c : menu::Catalogo()) doCatalogo = doCatalogo || c.abre == l.janela;
        EXPECT_TRUE(doCatalogo) << l.janela.toStdString();
    }
    // The enumeration has no gap: its last action is the table's last row.
    EXPECT_EQ(vistas.size(), int(AcaoGuardada::ExcederEstoqueProducao) + 1);
    // Every right of an action, and only them, lets it run.
    QSet<QString> concedidos;
    direitos::DefinirFonte([&](const QString& c) { return concedidos.contains(c) ? QStringLiteral("T") : QStringLiteral("F"); });
    RespostasRoteirizadas r;
    for (const acoes::Linha& l : acoes::Tabela()) {
        SCOPED_TRACE(l.legenda.toStdString());
        concedidos.clear();
        for (Direito d : l.direitos) concedidos << direitos::Coluna(d);
        EXPECT_TRUE(acoes::Tem(l.acao));
        EXPECT_NO_THROW(acoes::Exigir(l.acao));
        for (Direito d : l.direitos) {
            concedidos.remove(direitos::Coluna(d));
            r.limpar();
            EXPECT_FALSE(acoes::Verificar(l.acao));
            EXPECT_EQ(r.textos(), QStringList{direitos::MensagemSemPermissao});
            EXPECT_THROW(acoes::Exigir(l.acao), db::Error);
            concedidos << direitos::Coluna(d);
        }
    }
    direitos::DefinirFonte({});
}

// The right an open window took to open: the command's that opened it, else
// the first command's that opens its class; none under profile 50 for the
// freight document window.
TEST_F(Menu, AWindowKnowsTheRightItWasOpenedWith)
{
    concedidos = {QStringLiteral("Vendas"), QStringLiteral("Cadastros")};
    registrarFilho(QStringLiteral("TFCadastros"));
    QWidget* cadastros = executar(QStringLiteral("Produtos1"));
    ASSERT_TRUE(cadastros);
    EXPECT_EQ(menu::DireitoDaJanela(cadastros), Direito::Cadastros);
    QWidget solta;
    solta.setObjectName(QStringLiteral("TFVendas2"));
    EXPECT_EQ(menu::DireitoDaJanela(&solta), std::nullopt) << "by its class, not by its name";
    EXPECT_EQ(menu::DireitoParaAbrir(*menu::Procurar(QStringLiteral("TBVendas2"))), Direito::Vendas);
    perfil::Iniciar(50);
    EXPECT_EQ(menu::DireitoParaAbrir(*menu::Procurar(QStringLiteral("TBVendas2"))), std::nullopt);
    EXPECT_EQ(menu::DireitoParaAbrir(*menu::Procurar(QStringLiteral("PDV1"))), Direito::Vendas);
}

}  // namespace
