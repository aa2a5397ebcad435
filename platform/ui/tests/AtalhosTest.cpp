// The same keys given a command by the main window and by child windows of
// its MDI area (an action or a shortcut object, on the window or on one of
// its controls): typed in a child, its own command runs, once; typed in a
// child without one, or outside the children, the main window's.
#include "platform/testsupport/Janelas.h"
#include "platform/ui/Atalhos.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct FilhaComAtalho {
    QWidget* janela = nullptr;
    QLineEdit* caixa = nullptr;
    int vezes = 0;
};

TEST(Atalhos, TheWindowsOwnShortcutRunsInsideItTheMainWindowsElsewhere)
{
    ui::AtalhoMaisProximoVence();
    QMainWindow principal;
    auto* area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    int doPrincipal = 0;
    auto* logar = new QAction(QStringLiteral("Logar com outro usuário"), &principal);
    logar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    principal.addAction(logar);
    QObject::connect(logar, &QAction::triggered, [&] { ++doPrincipal; });

    // How the windows give the keys a command of their own.
    enum class Como { AcaoDaJanela, AcaoDaJanelaNaJanelaToda, AcaoDaCaixa, ObjetoAtalho, Nenhum };
    const Como comos[] = {Como::AcaoDaJanela, Como::AcaoDaJanelaNaJanelaToda, Como::AcaoDaCaixa, Como::ObjetoAtalho,
                          Como::Nenhum};
    std::vector<FilhaComAtalho> filhas(std::size(comos));
    for (size_t i = 0; i < filhas.size(); ++i) {
        FilhaComAtalho& f = filhas[i];
        f.janela = new QWidget;
        f.caixa = new QLineEdit(f.janela);
        (new QVBoxLayout(f.janela))->addWidget(f.caixa);
        const auto contar = [&f] { ++f.vezes; };
        const auto acao = [&](QWidget* dono, Qt::ShortcutContext contexto) {
            auto* a = new QAction(dono);
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
            a->setShortcutContext(contexto);
            dono->addAction(a);
            QObject::connect(a, &QAction::triggered, contar);
        };
        switch (comos[i]) {
        case Como::AcaoDaJanela: acao(f.janela, Qt::WidgetWithChildrenShortcut); break;
        case Como::AcaoDaJanelaNaJanelaToda: acao(f.janela, Qt::WindowShortcut); break;
        case Como::AcaoDaCaixa: acao(f.caixa, Qt::WidgetShortcut); break;
        case Como::ObjetoAtalho: {
            auto* s = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), f.janela, nullptr, nullptr,
                                    Qt::WidgetWithChildrenShortcut);
            QObject::connect(s, &QShortcut::activated, contar);
            break;
        }
        case Como::Nenhum: break;
        }
        area->addSubWindow(f.janela)->show();
    }
    principal.resize(800, 600);
    ASSERT_TRUE(janelateste::Abrir(principal));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));

    for (size_t i = 0; i < filhas.size(); ++i) {
        SCOPED_TRACE(int(i));
        const int antes = doPrincipal;
        std::vector<int> vezes;
        for (const FilhaComAtalho& f : filhas) vezes.push_back(f.vezes);
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(filhas[i].janela->parentWidget()));
        filhas[i].caixa->setFocus();
        QTest::keyClick(filhas[i].caixa, Qt::Key_L, Qt::ControlModifier);
        const bool propria = comos[i] != Como::Nenhum;
        EXPECT_EQ(doPrincipal, antes + (propria ? 0 : 1));
        for (size_t j = 0; j < filhas.size(); ++j) EXPECT_EQ(filhas[j].vezes, vezes[j] + (propria && j == i ? 1 : 0)) << j;
    }
    // Outside every child: the main window's.
    area->setActiveSubWindow(nullptr);
    principal.setFocus();
    const int antes = doPrincipal;
    QTest::keyClick(&principal, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(doPrincipal, antes + 1);
}

}  // namespace
