// The main menu's commands: rights, single-instance children, profiles.
#include "core/tests/Instalacao.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/MenuPrincipal.h"
#include "core/Perfil.h"
#include "core/UMenuPrincipal.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QAction>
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
#include <QToolButton>
#include <gtest/gtest.h>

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
        perfil::Iniciar(0);
        InstalacaoTeste::TearDown();
    }
    void registrarFilho(const QString& nome)
    {
        registrados << nome;
        comandos::RegistrarJanela(nome, [this, nome] { ++abertos[nome]; auto* j = new QWidget; j->setObjectName(nome); return j; });
    }
    QWidget* executar(const QString& entrada) { return menu::Executar(*w, *menu::Procurar(entrada)); }

    TFMenuPrincipal* w = nullptr;
    QSet<QString> concedidos;
    QStringList registrados;
    QHash<QString, int> abertos;
};

}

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

// Every command guarded by a right refuses without it and goes on with it.
TEST_F(Menu, EveryGuardedCommandChecksItsRight)
{
    RespostasRoteirizadas r;
    for (const menu::Comando& c : menu::Catalogo()) {
        if (!c.direito || c.tipo == menu::Tipo::Nada) continue;
        concedidos.clear();
        r.limpar();
        executar(c.nome);
        ASSERT_EQ(r.textos(), QStringList{direitos::MensagemSemPermissao}) << c.nome.toStdString();
        concedidos.insert(direitos::Coluna(*c.direito));
        r.limpar();
        r.responder(ui::Botao::OK);   // "Arquivar" asks first
        executar(c.nome);
        EXPECT_FALSE(r.textos().contains(direitos::MensagemSemPermissao)) << c.nome.toStdString();
        EXPECT_EQ(r.ultimo(), comandos::MensagemIndisponivel) << c.nome.toStdString();
    }
}

TEST_F(Menu, UnguardedCommandsAndRightsTheyNeed)
{
    struct Caso { const char* entrada; std::optional<Direito> direito; } casos[] = {
        {"TBContratos", Direito::Contratos}, {"Empresa1", std::nullopt}, {"Agenda1", std::nullopt},
        {"TBVendas2", Direito::Vendas}, {"TBDespesasPagar", Direito::Previsoes}, {"Fechamentocontabil1", Direito::FechamentoContabil},
        {"Permissoes1", Direito::Administrar}, {"Limpartabelas1", Direito::Administrar},
    };
    for (const Caso& c : casos) EXPECT_EQ(menu::Procurar(QString::fromLatin1(c.entrada))->direito, c.direito) << c.entrada;
}

TEST_F(Menu, SingleInstanceChildDisablesItsOpenerUntilItCloses)
{
    concedidos = {QStringLiteral("Cadastros")};
    registrarFilho(QStringLiteral("TFCadastros"));
    QWidget* j = executar(QStringLiteral("TBCadastro"));
    ASSERT_TRUE(j);
    EXPECT_FALSE(AbrirProdutos);
    QToolButton* b = w->Botao(QStringLiteral("TBCadastro"));
    EXPECT_FALSE(b->isEnabled());
    // "Produtos" does nothing while the registrations window is open.
    EXPECT_EQ(executar(QStringLiteral("Produtos1")), nullptr);
    EXPECT_EQ(abertos[QStringLiteral("TFCadastros")], 1);
    EXPECT_FALSE(AbrirProdutos);
    w->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b->isEnabled());
    ASSERT_TRUE(executar(QStringLiteral("Produtos1")));
    EXPECT_TRUE(AbrirProdutos);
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
        perfil::Iniciar(c.perfil);
        criarPrincipal();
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
