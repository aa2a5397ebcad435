// "Previsões" from the main window: the right, one MDI child at a time
// with its button disabled while open, "D0001" renumbered on opening.
#include "core/tests/Instalacao.h"

#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/JanelasAbertas.h"
#include "core/MenuPrincipal.h"
#include "core/Perfil.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UDespesasPagar.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QToolButton>

namespace {

// Runs the forecasts window through the main window's menu: one opening, a refused second one,
// closing, and a refusal for lack of the right. SetUp declares and creates the tables before it
// registers the forecast windows. The rights source looks at comDireito on each query, and the
// column it denies is VendasVista. TearDown removes that source and the command.
class MenuPrevisoes : public InstalacaoTeste {
protected:
    void SetUp() override
    {
        InstalacaoTeste::SetUp();
        iniPadrao();
        perfil::Iniciar(0);
        direitos::DefinirFonte([this](const QString& coluna) {
            return coluna == u"VendasVista" && !comDireito ? QStringLiteral("F") : QStringLiteral("T");
        });
        criarPrincipal();
        core::DeclararTabelas();
        finance::DeclararTabelas();
        core::CriarTabelas(bd::Bancos().Database1);
        finance::RegistrarJanelasPrevisoes();
    }
    void TearDown() override
    {
        // The lambda installed in SetUp holds this fixture's address and must not outlive it.
        direitos::DefinirFonte({});
        comandos::Remover(QStringLiteral("TFDespesasPagar"));
        InstalacaoTeste::TearDown();
    }
    bool comDireito = true;
};

TEST_F(MenuPrevisoes, OpensOnceWithTheRightAndRenumbersD0001)
{
    // The row goes in after SetUp has created Orcamento and before the window opens, since the
    // opening is what renumbers it.
    db::sql::exec(bd::Bancos().Database1,
                  QStringLiteral("INSERT INTO Orcamento (Chave, Documento, Despesa, Custo) VALUES (?, ?, ?, ?)"),
                  {QStringLiteral("D0001"), QStringLiteral("NF 1"), QStringLiteral("3.1"), QStringLiteral("Não")});
    RespostasRoteirizadas r;
    principal->resize(1366, 768);
    principal->show();
    QWidget* j = menu::Executar(*principal, *menu::Procurar(QStringLiteral("TBDespesasPagar")));
    ASSERT_TRUE(j) << r.textos().join(u'|').toStdString();
    EXPECT_EQ(janelas::Aberta(QStringLiteral("TFDespesasPagar")), j);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Previsões - títulos em aberto"));
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(j->parentWidget()));
    EXPECT_FALSE(principal->Botao(QStringLiteral("TBDespesasPagar"))->isEnabled());
    // The button is disabled by now, so the command is run directly to show that it refuses by
    // itself.
    EXPECT_EQ(menu::Executar(*principal, *menu::Procurar(QStringLiteral("TBDespesasPagar"))), nullptr);
    QApplication::processEvents();
    EXPECT_LE(j->parentWidget()->geometry().right(), principal->mdiArea()->viewport()->width()) << "fits the screen";
    // The table holds a single forecast, so the current record is the one inserted as "D0001".
    EXPECT_EQ(qobject_cast<TFDespesasPagar*>(j)->QDespesas.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00001"));
    j->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_EQ(janelas::Aberta(QStringLiteral("TFDespesasPagar")), nullptr);
    EXPECT_TRUE(principal->Botao(QStringLiteral("TBDespesasPagar"))->isEnabled());

    // With the first window closed, a null result here comes from the missing right and not from
    // the one-at-a-time rule.
    comDireito = false;
    EXPECT_EQ(menu::Executar(*principal, *menu::Procurar(QStringLiteral("TBDespesasPagar"))), nullptr);
    EXPECT_EQ(r.ultimo(), QStringLiteral("Desculpe, você não tem permissão"));
}

}
