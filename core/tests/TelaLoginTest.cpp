// The login window as the first activation shows it: its caption, with the
// back-end's name and nothing else, shows whole in the title bar.
#include "core/USenha.h"
#include "platform/testsupport/Varredura.h"
#include "platform/ui/JanelaMDI.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(TelaLogin, TheCaptionShowsWholeOnEveryBackEnd)
{
    for (const char* tipo : {"Standard", "Interbase", "MSSQL"}) {
        SCOPED_TRACE(tipo);
        TFSenha s;
        QList<varredura::Achado> achados;
        QString titulo;
        QTimer::singleShot(0, &s, [&] {
            titulo = ui::TituloNaBarra(&s);
            achados = varredura::ForaDaJanela(&s, QSize(1366, 768));
            s.reject();
        });
        EXPECT_FALSE(s.Executar(QString::fromLatin1(tipo)));
        EXPECT_EQ(titulo, QStringLiteral("Validação - ") + QString::fromLatin1(tipo));
        EXPECT_TRUE(achados.isEmpty()) << varredura::Listar(achados).toStdString();
    }
}

}
