// What every window gets from the platform, as a clerk meets it: grid column
// titles read whole whatever width a window gives them, Qt's file dialog
// with its list in Portuguese and a save dialog that gives the file its extension,
// and an MDI child that closes itself taking its frame with it.
#include "platform/testsupport/Janelas.h"
#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/TitulosColunas.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

QStandardItemModel* modeloComTitulos(QObject* dono, const QStringList& titulos)
{
    auto* m = new QStandardItemModel(3, int(titulos.size()), dono);
    m->setHorizontalHeaderLabels(titulos);
    return m;
}

TEST(TitulosColunas, ANarrowColumnIsWidenedToItsTitleAndKeptSo)
{
    const QStringList titulos = {QStringLiteral("Plano de contas"), QStringLiteral("Margem"),
                                 QStringLiteral("Pr. desconto"), QStringLiteral("Entrada(qtd)"), QStringLiteral("Nome")};
    QTableView grade;
    grade.setModel(modeloComTitulos(&grade, titulos));
    grade.horizontalHeader()->setStretchLastSection(true);
    // Widths a window wished for: narrower than the titles but the second,
    // which is wider than its title and stays so.
    const int larguras[] = {60, 200, 40, 30, 20};
    for (int i = 0; i < 5; ++i) grade.setColumnWidth(i, larguras[i]);
    grade.resize(900, 200);
    grade.show();
    QApplication::processEvents();
    QHeaderView* h = grade.horizontalHeader();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(titulos[i].toStdString());
        EXPECT_GE(h->sectionSize(i), h->sectionSizeHint(i));
    }
    EXPECT_EQ(h->sectionSize(1), 200);

    // The window sets its widths again (another view of the grid).
    grade.setColumnWidth(0, 25);
    grade.setColumnWidth(2, 250);
    QApplication::processEvents();
    EXPECT_GE(h->sectionSize(0), h->sectionSizeHint(0));
    EXPECT_EQ(h->sectionSize(2), 250);

    // Columns of a new model fit too.
    grade.setModel(modeloComTitulos(&grade, {QStringLiteral("Vencimento do título"), QStringLiteral("Valor")}));
    grade.setColumnWidth(0, 20);
    QApplication::processEvents();
    EXPECT_GE(h->sectionSize(0), h->sectionSizeHint(0));
}

// A file of a known date in a folder of its own.
class DialogoArquivo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        QFile f(pasta.filePath(QStringLiteral("extrato.ofx")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(10, 30)), QFileDevice::FileModificationTime));
        f.close();
    }
    // Runs `dentro` on the file dialog once it shows, then closes it.
    static void quandoAbrir(const std::function<void(QFileDialog&)>& dentro)
    {
        auto* vigia = new QTimer;
        vigia->setInterval(20);
        QObject::connect(vigia, &QTimer::timeout, vigia, [vigia, dentro] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            vigia->stop();
            dentro(*d);
            if (d->isVisible()) d->reject();
            vigia->deleteLater();
        });
        vigia->start();
    }
    QTemporaryDir pasta;
};

TEST_F(DialogoArquivo, TheFileListShowsDatesAndKindsInPortuguese)
{
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("retornos")));
    // Every file dialog, also one Qt opens itself (a static call).
    QStringList vistos;
    bool delegado = false;
    quandoAbrir([&](QFileDialog& d) {
        QTreeView* lista = d.findChild<QTreeView*>();
        ASSERT_TRUE(lista);
        delegado = lista->itemDelegateForColumn(2) != nullptr && lista->itemDelegateForColumn(3) != nullptr;
        auto* modelo = lista->model();
        for (int espera = 0; espera < 100 && modelo->rowCount(lista->rootIndex()) < 2; ++espera) QTest::qWait(20);
        const QModelIndex raiz = lista->rootIndex();
        for (int r = 0; r < modelo->rowCount(raiz); ++r)
            vistos << modelo->index(r, 0, raiz).data().toString() + u'|'
                    + ui::TextoNaListaDeArquivos(modelo->index(r, 2, raiz)) + u'|'
                    + (modelo->index(r, 0, raiz).data().toString() == u"extrato.ofx"
                           ? ui::TextoNaListaDeArquivos(modelo->index(r, 3, raiz))
                           : QString());
    });
    QFileDialog::getOpenFileName(nullptr, QStringLiteral("Abrir"), pasta.path(), {}, nullptr,
                                 QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(delegado);
    vistos.sort();
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("extrato.ofx|Arquivo OFX|15/12/2026 10:30"),
                                   QStringLiteral("retornos|Pasta|")}));
}

TEST_F(DialogoArquivo, SaveProposesTheFileAndGivesATypedNameItsExtension)
{
    struct Caso {
        const char* digitado;
        const char* gravado;
    } casos[] = {{"resumo", "resumo.pdf"}, {"resumo.pdf", "resumo.pdf"}, {"DACTE 123.PDF", "DACTE 123.PDF"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        QString proposta, pastaVista;
        quandoAbrir([&](QFileDialog& d) {
            pastaVista = d.directory().absolutePath();
            QLineEdit* nome = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(nome);
            proposta = nome->text();
            nome->setText(QString::fromUtf8(c.digitado));
            QMetaObject::invokeMethod(&d, "accept");
        });
        const QString escolhido = ui::EscolherArquivoParaGravar(nullptr, QStringLiteral("Salvar como PDF"),
                                                                pasta.filePath(QStringLiteral("DACTE 000123.pdf")),
                                                                QStringLiteral("Arquivos PDF (*.pdf)"), QStringLiteral("pdf"));
        EXPECT_EQ(pastaVista, QDir(pasta.path()).absolutePath());
        EXPECT_EQ(proposta, u"DACTE 000123.pdf");
        EXPECT_EQ(escolhido, QDir(pasta.path()).absoluteFilePath(QString::fromUtf8(c.gravado)));
    }
}

TEST(AreaMDI, AWindowThatClosesItselfTakesItsFrameWithIt)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* janela = new QWidget;
    const QPointer<QMdiSubWindow> moldura = ui::AbrirNaAreaMDI(&area, janela);
    ASSERT_EQ(area.subWindowList().size(), 1);
    janela->close();   // its work done, as "Enviar para vendas" closes the pending order
    for (int i = 0; i < 10 && moldura; ++i) QTest::qWait(10);
    EXPECT_TRUE(moldura.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());

    // Closed by its frame, as the clerk closes it: both go as well.
    auto* outra = new QWidget;
    const QPointer<QWidget> viva(outra);
    const QPointer<QMdiSubWindow> segunda = ui::AbrirNaAreaMDI(&area, outra);
    segunda->close();
    for (int i = 0; i < 10 && (viva || segunda); ++i) QTest::qWait(10);
    EXPECT_TRUE(viva.isNull());
    EXPECT_TRUE(segunda.isNull());
}


// The real question box: Enter presses its default button. A question whose
// "Sim" would do again what was done already has "Não" as that button.
TEST(Perguntas, EnterAnswersTheDefaultButton)
{
    const struct {
        bool repeticao;
        bool esperado;
    } casos[] = {{false, true}, {true, false}};
    // The real box, not the tests' responder.
    ui::Responder* antes = ui::InstalarResponder(nullptr);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.repeticao);
        QString padrao;
        auto* vigia = new QTimer;
        vigia->setInterval(20);
        QObject::connect(vigia, &QTimer::timeout, vigia, [vigia, &padrao] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa || !caixa->isVisible()) return;
            vigia->stop();
            vigia->deleteLater();
            if (caixa->defaultButton()) padrao = caixa->defaultButton()->text();
            janelateste::Foto(*caixa, QStringLiteral("pergunta-padrao-") + padrao);
            QTest::keyClick(caixa, Qt::Key_Return);
        });
        vigia->start();
        const QString texto = QStringLiteral("Este arquivo já foi processado. Deseja processá-lo novamente?");
        const bool sim = c.repeticao ? ui::ConfirmarRepeticao(texto) : ui::Confirmar(texto);
        EXPECT_EQ(sim, c.esperado);
        EXPECT_EQ(padrao, c.esperado ? QStringLiteral("Sim") : QStringLiteral("Não"));
    }
    ui::InstalarResponder(antes);
}

}
