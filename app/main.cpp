#include "app/Inicio.h"
#include "core/Sinais.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before any thread starts: SIGTERM reaches only the main thread, where
    // the program's own handler takes it.
    sinais::ReterSIGTERM();
    // The embedded SQLite back-end needs no table password; the server
    // back-ends take their credentials from the settings when connecting.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pradomeris"));
    QApplication::setApplicationDisplayName(QStringLiteral("PRADOMERIS"));
    return inicio::Executar(app);
}
