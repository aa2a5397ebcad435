// Where a printout's PDF goes, as the clerk meets it in the preview and the
// print dialog: the document's own folder and name proposed (each document
// its own file), and a name typed without extension saved with ".pdf".
#include "platform/report/Report.h"
#include "platform/testsupport/Janelas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The smallest report with something to print. The title matters here: the proposed file name is
// built from it when the report names no file.
void umaLinha(report::Report& r, const QString& titulo)
{
    r.title = titulo;
    r.detail().height = 5;
    r.detail().label(0, 0, 60, 5, QStringLiteral("Linha"));
}

// Runs `dentro` on the first modal dialog of type T once it shows, then
// closes every modal window left (the preview).
template <class T>
void quandoAbrir(const std::function<void(T&)>& dentro)
{
    // Lives on the heap because this function returns before the dialog exists; the timer goes on
    // ticking inside the dialog's own event loop and deletes itself at the end.
    auto* vigia = new QTimer;
    vigia->setInterval(20);
    // Shared because the lambda holds its captures by value and could not change a plain bool.
    auto feito = std::make_shared<bool>(false);
    QObject::connect(vigia, &QTimer::timeout, vigia, [vigia, dentro, feito] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        // The flag is raised before `dentro` runs, since the timer may tick again while it works
        // and would otherwise enter it a second time.
        if (auto* d = qobject_cast<T*>(modal); d && !*feito) {
            *feito = true;
            dentro(*d);
            // When `dentro` has not closed the dialog, rejecting it lets the call that opened it
            // return.
            if (d->isVisible()) d->reject();
            return;
        }
        // On a later tick the modal window is the one underneath, here the preview; accepting it
        // lets preview() return to the test.
        if (*feito) {
            static_cast<QDialog*>(modal)->accept();
            vigia->stop();
            vigia->deleteLater();
        }
    });
    vigia->start();
}

TEST(PreviaArquivo, SalvarPdfProposesTheDocumentsFileAndAddsTheExtension)
{
    QTemporaryDir pasta;
    report::Report r;
    umaLinha(r, QStringLiteral("DACTE"));
    r.arquivoPdf = pasta.filePath(QStringLiteral("35230611222333000181570010000001231000012345.pdf"));
    QString proposta;
    // Armed before preview(), which blocks until its window closes. The zero timer below then
    // clicks the button from inside that window's loop.
    quandoAbrir<QFileDialog>([&](QFileDialog& d) {
        // This is the name of the line edit in Qt's own file dialog, so the test needs that dialog
        // and not a native one.
        QLineEdit* nome = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(nome);
        proposta = QDir(d.directory()).filePath(nome->text());
        nome->setText(QStringLiteral("conferencia"));   // typed without extension
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(&d, "accept");
    });
    QTimer::singleShot(0, [] {
        QWidget* previa = QApplication::activeModalWidget();
        ASSERT_TRUE(previa);
        for (QPushButton* b : previa->findChildren<QPushButton*>())
            if (b->text() == u"Salvar PDF") b->click();
    });
    r.preview();
    EXPECT_EQ(proposta, r.arquivoPdf);
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("conferencia.pdf"))));
    // Also rules out a file saved under the name exactly as typed.
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("conferencia"))));
}

TEST(PreviaArquivo, ThePrintDialogProposesTheDocumentsFileEachItsOwn)
{
    QTemporaryDir pasta;
    struct Caso {
        const char* titulo;
        const char* arquivo;   // empty: the report names none
        QString esperado;
    } casos[] = {
        {"DACTE", "Pdf/35230611222333000181570010000001231000012345.pdf",
         pasta.filePath(QStringLiteral("Pdf/35230611222333000181570010000001231000012345.pdf"))},
        {"DACTE", "Pdf/35230611222333000181570010000001241000012346.pdf",
         pasta.filePath(QStringLiteral("Pdf/35230611222333000181570010000001241000012346.pdf"))},
        {"Fluxo: caixa/banco", "", QDir::current().filePath(QStringLiteral("Fluxo- caixa-banco.pdf"))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        report::Report r;
        umaLinha(r, QString::fromUtf8(c.titulo));
        if (*c.arquivo) r.arquivoPdf = pasta.filePath(QString::fromUtf8(c.arquivo));
        EXPECT_EQ(r.arquivoPdfProposto(), c.esperado);
        QString proposta;
        // Runs inside the loop of the dialog that escolherImpressora() opens, while the captured
        // locals are still alive.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            // If the field is not found, proposta stays empty and the comparison at the end fails.
            if (auto* arquivo = d->findChild<QLineEdit*>(QStringLiteral("filename"))) proposta = arquivo->text();
            d->reject();
        });
        QPrinter impressora(QPrinter::HighResolution);
        // The rejected dialog must come back as false, so that a caller does not go on to print.
        EXPECT_FALSE(r.escolherImpressora(impressora, nullptr));
        EXPECT_EQ(proposta, c.esperado);
    }
}

}
