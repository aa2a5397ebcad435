// The login window as the first activation shows it: its caption, with the
// back-end's name and the program's, shows whole in the title bar.
#include "core/USenha.h"
#include "platform/testsupport/Varredura.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(TelaLogin, TheCaptionShowsWholeOnEveryBackEnd)
{
    const QString antes = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("PRADOMERIS"));
    for (const char* tipo : {"Standard", "Interbase", "MSSQL"}) {
        SCOPED_TRACE(tipo);
        TFSenha s;
        QList<varredura::Achado> achados;
        QString titulo;
        QTimer::singleShot(0, &s, [&] {
            titulo = s.windowTitle();
            achados = varredura::ForaDaJanela(&s, QSize(1366, 768));
            s.reject();
        });
        EXPECT_FALSE(s.Executar(QString::fromLatin1(tipo)));
        EXPECT_EQ(titulo, QStringLiteral("Validação - ") + QString::fromLatin1(tipo));
        EXPECT_TRUE(achados.isEmpty()) << varredura::Listar(achados).toStdString();
    }
    QGuiApplication::setApplicationDisplayName(antes);
}

}
