// "Caixa" from the main window: the right, the MDI child that keeps its
// button disabled while it is open, and the words of "C / D" written at
// start-up.
#include "core/tests/Instalacao.h"

#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/JanelasAbertas.h"
#include "core/MenuPrincipal.h"
#include "core/Perfil.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UCaixa.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QToolButton>

namespace {

// Opens the cash book window through the main window's menu commands and checks what happens to
// the button, the open-window registry and the recorded messages. SetUp declares the tables,
// creates them, adds the initial rows and then registers the windows. The source of rights reads
// comDireito at each query, so a test can withdraw the right halfway.
class MenuCaixa : public InstalacaoTeste {
protected:
    void SetUp() override
    {
        InstalacaoTeste::SetUp();
        iniPadrao();
        perfil::Iniciar(0);
        direitos::DefinirFonte([this](const QString& coluna) {
            return coluna == u"Caixa" && !comDireito ? QStringLiteral("F") : QStringLiteral("T");
        });
        criarPrincipal();
        core::DeclararTabelas();
        finance::DeclararTabelas();
        core::CriarTabelas(bd::Bancos().Database1);
        finance::CriarLinhasIniciais(bd::Bancos().Database1);
        finance::RegistrarJanelas();
    }
    void TearDown() override
    {
        // The installed source captures this fixture, so it is replaced before the fixture goes
        // away.
        direitos::DefinirFonte({});
        comandos::Remover(QStringLiteral("TFLan_Caixa"));
        InstalacaoTeste::TearDown();
    }
    bool comDireito = true;
};

TEST_F(MenuCaixa, OpensOnceFromTheButtonAndTheMenuWithTheRight)
{
    RespostasRoteirizadas r;
    principal->resize(1366, 768);
    principal->show();
    QWidget* j = menu::Executar(*principal, *menu::Procurar(QStringLiteral("TBCaixa")));
    ASSERT_TRUE(j) << r.textos().join(u'|').toStdString();
    EXPECT_EQ(janelas::Aberta(QStringLiteral("TFLan_Caixa")), j);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(j->parentWidget()));
    EXPECT_FALSE(principal->Botao(QStringLiteral("TBCaixa"))->isEnabled());
    // This goes through the other entry, so the refusal does not depend on the disabled button.
    EXPECT_EQ(menu::Executar(*principal, *menu::Procurar(QStringLiteral("CaixaBanco1"))), nullptr) << "one at a time";
    QApplication::processEvents();
    // QRect::right() is left + width - 1: a child at 0 with width 1366 ends at 1365.
    EXPECT_LE(j->parentWidget()->geometry().right(), principal->mdiArea()->viewport()->width()) << "fits the screen";
    EXPECT_EQ(qobject_cast<TFLan_Caixa*>(j)->TTiposCaixa.RecordCount(), 2);
    j->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_EQ(janelas::Aberta(QStringLiteral("TFLan_Caixa")), nullptr);
    EXPECT_TRUE(principal->Botao(QStringLiteral("TBCaixa"))->isEnabled());
    // Nothing was recorded so far, so the refused second opening was silent.
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(u'|').toStdString();

    // The window is closed and its button enabled again, so the next refusal can only come from
    // the right.
    comDireito = false;
    EXPECT_EQ(menu::Executar(*principal, *menu::Procurar(QStringLiteral("CaixaBanco1"))), nullptr);
    EXPECT_EQ(r.ultimo(), QStringLiteral("Desculpe, você não tem permissão"));
}

}
