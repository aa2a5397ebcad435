#include "app/Inicio.h"
#include "core/Sinais.h"
#include "platform/ui/Aplicacao.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Before any thread starts: SIGTERM reaches only the main thread, where
    // the program's own handler takes it.
    sinais::ReterSIGTERM();
    // The embedded SQLite back-end needs no table password; the server
    // back-ends take their credentials from the settings when connecting.
    // Its event dispatch stops what a handler throws: the clerk is told and
    // the program goes on.
    ui::Aplicacao app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pradomeris"));
    // No display name: the platform would add it to every window's caption.
    ui::DefinirNomeDoPrograma(QStringLiteral("PRADOMERIS"));
    // Qt's own dialogs in Portuguese, numbers and dates in the Brazilian
    // form, and the typing of every field.
    if (QString aviso; !ui::PrepararInterface(&aviso)) std::fprintf(stderr, "%s\n", aviso.toLocal8Bit().constData());
    return inicio::Executar(app);
}
