// The preview of a report as the clerk uses it: the dialogs of the platform
// it opens (the PDF file choice) speak Portuguese.
#include "platform/report/Report.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/Varredura.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(PreviaIdioma, ThePdfFileDialogSpeaksPortuguese)
{
    report::Report r;
    r.title = QStringLiteral("Relatório");
    r.detail().height = 5;
    r.detail().label(0, 0, 60, 5, QStringLiteral("Linha"));
    QString emIngles;
    QStringList rotulos;
    bool viu = false;
    // Can be a plain local, since preview() blocks until both windows are closed. One timer serves
    // two stages: first the file dialog, then the preview beneath it.
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* arquivo = qobject_cast<QFileDialog*>(modal); arquivo && !viu) {
            // Set before processEvents(), which may deliver another tick and enter this lambda
            // again.
            viu = true;
            // Handles pending events first, so that the texts are read from a dialog that has
            // settled.
            QApplication::processEvents();
            emIngles = varredura::Listar(varredura::TextosEmIngles(arquivo));
            for (QPushButton* b : arquivo->findChildren<QPushButton*>()) rotulos << b->text();
            arquivo->reject();
        } else if (modal && !qobject_cast<QFileDialog*>(modal) && viu) {
            static_cast<QDialog*>(modal)->accept();   // the preview, once the dialog was seen
        }
    });
    // Fires once preview() runs its event loop, when the preview is the active modal window.
    QTimer::singleShot(0, [&] {
        QWidget* previa = QApplication::activeModalWidget();
        ASSERT_TRUE(previa);
        for (QPushButton* b : previa->findChildren<QPushButton*>())
            if (b->text() == u"Salvar PDF") b->click();
    });
    vigia.start();
    r.preview();
    // Without this, a dialog that never opened would pass the next check with an empty list.
    EXPECT_TRUE(viu);
    EXPECT_TRUE(emIngles.isEmpty()) << emIngles.toStdString();
    // Either form counts, as the "&" just marks the shortcut letter.
    EXPECT_TRUE(rotulos.contains(QStringLiteral("&Salvar")) || rotulos.contains(QStringLiteral("Salvar")))
        << rotulos.join(u'|').toStdString();
}

}
