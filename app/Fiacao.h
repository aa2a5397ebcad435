#pragma once
// The wiring of the subsystems, shared by the program's start-up and the
// tests that open every window of the menu as the program does: each
// subsystem's tables declared, its windows and routines registered for the
// menu, and the interfaces an earlier subsystem declares and a later one
// implements.
#include <memory>

class TDataModule1;

namespace app {

// Declares the tables of every subsystem (created or completed by the
// core's first creation step) and registers the windows and routines the
// menu commands open. Before the main window is created.
void RegistrarSubsistemas();

// The interfaces that need the shared data module (bank collection behind
// the receivables and freight windows): set while it lives, cleared when it
// goes. Create it once DataModule1 exists; destroy it before the module.
class LigacoesModulo {
public:
    explicit LigacoesModulo(TDataModule1& modulo);
    ~LigacoesModulo();
    LigacoesModulo(const LigacoesModulo&) = delete;
    LigacoesModulo& operator=(const LigacoesModulo&) = delete;

private:
    struct Objetos;
    std::unique_ptr<Objetos> m;
};

}
