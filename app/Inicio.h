#pragma once
// Start-up of the program: splash, main window (configuration, databases and
// their tables), login window, shared data, message loop. Each subsystem's
// windows and start-up steps are wired here.
#include <functional>

class QApplication;

namespace inicio {

// The steps of the start-up, in their order.
enum class Passo {
    Preparando,            // the splash shows, the subsystems are wired
    JanelaPrincipal,       // configuration, connection, tables, settings row
    CriandoTabelas,        // within it, while tables are created (repeated)
    GravandoDados,         // within it, while the rows, trigger and statistics that follow are written (repeated)
    DadosCompartilhados,   // "Inicializando banco de dados": the shared data module
    Verificando,           // "Verificando integridade dos dados": the splash goes
    Login,                 // the main window shows and the login is about to run
};

// Told of each step as the start-up reaches it (tests; empty: nobody).
void DefinirObservador(std::function<void(Passo)> observador);

// Runs the program on `app` and returns its exit code: 0 after the message
// loop or when told to end (SIGTERM) at any step, 1 when the start-up
// failed, after its message.
int Executar(QApplication& app);

}
