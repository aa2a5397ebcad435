// "Cadastros" from the main window opens the registrations window over the
// data module, as an MDI child that keeps its opener disabled.
#include "core/tests/Instalacao.h"

#include "BancoCadastros.h"
#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/MenuPrincipal.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "registrations/UCadastros.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Every test starts from a built installation: a main window, created tables and an open data
// module, so the menu commands run against the same parts they need in use.
class MenuCadastros : public InstalacaoTeste {
protected:
    void SetUp() override
    {
        InstalacaoTeste::SetUp();
        iniPadrao();
        perfil::Iniciar(0);
        // The source answers "T" for whatever column is asked, so no command is refused for lack
        // of rights.
        direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
        criarPrincipal();
        DeclararTabelasVizinhas();
        core::DeclararTabelas();
        // The tables must be declared by the two calls above before they can be created, and
        // created before the data module opens over them.
        core::CriarTabelas(bd::Bancos().Database1);
        ASSERT_TRUE(CriarDataModule1());
        registrations::RegistrarJanelas();
    }
    void TearDown() override
    {
        // The rights source and the registered command outlive a single test, so both are taken
        // back here before the base fixture is torn down.
        DestruirDataModule1();
        direitos::DefinirFonte({});
        comandos::Remover(QStringLiteral("TFCadastros"));
        InstalacaoTeste::TearDown();
    }
};

TEST_F(MenuCadastros, AbreDoBotaoEDoMenuProdutos)
{
    RespostasRoteirizadas r;
    principal->resize(1100, 800);
    principal->show();
    QWidget* j = menu::Executar(*principal, *menu::Procurar(QStringLiteral("TBCadastro")));
    ASSERT_TRUE(j);
    auto* w = qobject_cast<TFCadastros*>(j);
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    EXPECT_EQ(w->PageControl1->currentIndex(), int(TFCadastros::Clientes));
    EXPECT_FALSE(principal->Botao(QStringLiteral("TBCadastro"))->isEnabled());
    QApplication::processEvents();
    // A picture of the window is written only when the environment variable names a folder; an
    // ordinary run saves nothing.
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS"); !pasta.isEmpty())
        principal->grab().save(pasta + QStringLiteral("/menu-cadastros.png"));
    // A QPointer turns null by itself when its object is destroyed, so the check after the close
    // proves the window was deleted and not merely hidden.
    const QPointer<TFCadastros> aberta(w);
    w->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_TRUE(aberta.isNull());
    EXPECT_TRUE(principal->Botao(QStringLiteral("TBCadastro"))->isEnabled());

    // The second opening comes from a menu item and must land on the products page, where the
    // button landed on the clients page.
    j = menu::Executar(*principal, *menu::Procurar(QStringLiteral("Produtos1")));
    ASSERT_TRUE(j);
    EXPECT_EQ(qobject_cast<TFCadastros*>(j)->PageControl1->currentIndex(), int(TFCadastros::Produtos));
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(u'|').toStdString();
}

}
