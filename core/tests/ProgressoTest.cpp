// The progress window: its look, its steps, closing frees it; and a click
// that arrives while the work runs never starts the same work again.
#include "core/UProgresso.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void liberarFechadas() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(Progresso, MostraAvancaEFechaLiberando)
{
    QPointer<TFProgresso> p = TFProgresso::Abrir(4);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->size(), QSize(215, 42));
    EXPECT_TRUE(p->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(p->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(p->GgProgresso->size(), QSize(200, 27));
    EXPECT_EQ(p->GgProgresso->value(), 0);
    EXPECT_EQ(p->GgProgresso->maximum(), 4);
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((p->geometry().center() - tela.center()).manhattanLength(), 2);

    const int esperados[] = {1, 2, 3, 4, 4};   // never past the maximum
    for (int v : esperados) {
        p->Passo();
        EXPECT_EQ(p->GgProgresso->value(), v);
    }
    p->Posicao(2);
    EXPECT_EQ(p->GgProgresso->value(), 2);
    p->Mostrar(10);   // shown again for the next stage: from 0
    EXPECT_EQ(p->GgProgresso->value(), 0);
    EXPECT_EQ(p->GgProgresso->maximum(), 10);
    p->Fechar();
    liberarFechadas();
    EXPECT_TRUE(p.isNull());
}

// The window of a routine: its button starts a long work with the progress
// window; while it runs, a click of the user and a click from code both
// reach for the same button.
class Rotina : public QWidget {
public:
    Rotina()
    {
        botao = new QPushButton(QStringLiteral("Importar"), this);
        (new QVBoxLayout(this))->addWidget(botao);
        connect(botao, &QPushButton::clicked, this, [this] { Importar(); });
        resize(200, 80);
    }
    void Importar()
    {
        ++entradas;
        TrabalhoEmCurso trabalho(QStringLiteral("Importar"));
        if (!trabalho.Iniciado()) return;
        ++execucoes;
        TFProgresso* p = TFProgresso::Abrir(3, this);
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && duranteOTrabalho) duranteOTrabalho();
            p->Passo();
            passos << p->GgProgresso->value();
        }
        p->Fechar();
    }
    QPushButton* botao;
    int entradas = 0, execucoes = 0;
    QList<int> passos;
    std::function<void()> duranteOTrabalho;
};

TEST(Progresso, CliqueDuranteOTrabalhoNaoOIniciaDeNovo)
{
    Rotina r;
    r.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r));
    const QPoint centro = r.botao->mapTo(&r, r.botao->rect().center());
    r.duranteOTrabalho = [&] {
        // The user clicks again: the modal progress window turns it away.
        QTest::mouseClick(r.windowHandle(), Qt::LeftButton, {}, centro);
        // Code that clicks while the gauge repaints: refused by the guard.
        QTimer::singleShot(0, r.botao, [&] { r.botao->click(); });
    };
    QTest::mouseClick(r.windowHandle(), Qt::LeftButton, {}, centro);
    EXPECT_EQ(r.execucoes, 1);
    EXPECT_EQ(r.entradas, 2);   // the first click and the one from code
    EXPECT_EQ(r.passos, (QList<int>{1, 2, 3}));
    EXPECT_FALSE(TrabalhoEmCurso::Rodando(QStringLiteral("Importar")));
    liberarFechadas();

    // Once it has ended, the next click runs it again.
    r.duranteOTrabalho = {};
    QTest::mouseClick(r.windowHandle(), Qt::LeftButton, {}, centro);
    EXPECT_EQ(r.execucoes, 2);
    liberarFechadas();
}

}
