// Every window of the main menu's catalogue (and every other window the
// subsystems register for their buttons), opened as the program opens it on
// a 1366x768 screen with the Fusion style, on both back-ends, and looked
// over as a clerk would meet it (Varredura.h). Findings are listed with
// their window and control and fail the test. A screenshot of each window
// goes into the folder named by PRADOMERIS_TELAS, when set, for people to
// look at.
#include "platform/testsupport/Varredura.h"
#include "AplicacaoTeste.h"
#include "app/Fiacao.h"
#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/MenuConfiguracoes.h"
#include "core/MenuPrincipal.h"
#include "core/Perfil.h"
#include "core/UConf_Senha.h"
#include "core/UDataModule1.h"
#include "core/UMenuPrincipal.h"
#include "core/USenha.h"
#include "platform/report/Report.h"
#include "platform/testsupport/BancoTeste.h"
#include "platform/ui/Aplicacao.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

using aplicacaoteste::kTela;

// Answers every box as a careful clerk would: "Não", else "Cancelar", else
// the only button; gives no input and picks no file.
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
class Varredura : public aplicacaoteste::Aplicacao<B> {
protected:
    // Looks a window over; an MDI child in its subwindow, a dialog alone.
    void examinar(QWidget* janela, const QString& nome)
    {
        if (!janela) return;
        this->abertas.insert(nome);
        QWidget* topo = janela->window();
        topo->activateWindow();
        (void)QTest::qWaitForWindowActive(topo, 1000);
        QApplication::processEvents();
        const bool mdi = qobject_cast<QMdiSubWindow*>(janela->parentWidget()) != nullptr;
        const QSize area = mdi ? principal->mdiArea()->viewport()->size() : kTela;
        achados << varredura::Verificar(janela, nome, area);
        this->fotografar(mdi ? static_cast<QWidget*>(principal.get()) : janela, nome);
    }

    void varrer()
    {
        RespostasCautelosas respostas;
        QElapsedTimer relogio;
        relogio.start();
        const auto olhar = [this](QWidget* w, const QString& nome) { examinar(w, nome); };
        examinar(principal.get(), QStringLiteral("TFMenuPrincipal"));
        // The login window, as the first activation shows it.
        senha->Preparar(QStringLiteral("Standard"));
        this->comVigia(QStringLiteral("TFSenha"), [&] { senha->exec(); }, olhar);
        this->cadaJanela(olhar);
        // Qt's own dialogs the clerk meets: a report's preview, its PDF file
        // choice and the print dialog.
        report::Report relatorio;
        relatorio.title = QStringLiteral("Relatório de teste");
        relatorio.titleBand().height = 10;
        relatorio.titleBand().label(10, 2, 120, 6, QStringLiteral("Relatório de teste - página de exemplo"));
        this->comVigia(QStringLiteral("Visualização"), [&] { relatorio.preview(principal.get()); }, olhar);
        this->comVigia(QStringLiteral("QFileDialog Salvar como PDF"), [&] {
            QFileDialog d(principal.get(), QStringLiteral("Salvar como PDF"), tmp.path(), QStringLiteral("Arquivos PDF (*.pdf)"));
            d.setAcceptMode(QFileDialog::AcceptSave);
            d.setOption(QFileDialog::DontUseNativeDialog);
            d.exec();
        }, olhar);
        this->comVigia(QStringLiteral("QPrintDialog"), [&] {
            QPrinter impressora(QPrinter::HighResolution);
            QPrintDialog d(&impressora, principal.get());
            d.exec();
        }, olhar);
        for (const QString& nome : this->semFim) achados.append({nome, QStringLiteral("janela"), QStringLiteral("abre diálogos sem fim")});
        std::printf("[varredura] %lld janelas abertas em %lld ms; %lld achados\n", qlonglong(this->abertas.size()),
                    qlonglong(relogio.elapsed()), qlonglong(achados.size()));
        // Commands that ran a routine with no window of its own.
        std::printf("[varredura] sem janela: %s\n", this->semJanela.join(u' ').toUtf8().constData());
    }

    using aplicacaoteste::Aplicacao<B>::principal;
    using aplicacaoteste::Aplicacao<B>::senha;
    using aplicacaoteste::Aplicacao<B>::tmp;
    QList<varredura::Achado> achados;
};

using Bancos = ::testing::Types<bancoteste::SQLite, bancoteste::Firebird>;
TYPED_TEST_SUITE(Varredura, Bancos);

TYPED_TEST(Varredura, EveryWindowFitsTheScreenReadsInPortugueseAndTakesWhatIsTyped)
{
    this->varrer();
    QStringList linhas;
    for (const varredura::Achado& a : this->achados) linhas << a.texto();
    EXPECT_TRUE(linhas.isEmpty()) << linhas.size() << " achados:\n" << linhas.join(u'\n').toStdString();
    // The catalogue's windows did open (a sweep of nothing proves nothing).
    EXPECT_GE(this->abertas.size(), 100) << QStringList(this->abertas.values()).join(u' ').toStdString();
}

}
