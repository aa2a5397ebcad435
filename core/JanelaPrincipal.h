#pragma once
// What the rest of the program asks of the main window: the parent of the
// dialogs it opens, the progress bar of the status bar, the status panels,
// a menu command to run, the clock's agenda test. Windows, start-up steps
// and the login use this and never need the main window's own unit.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QProgressBar;
class QWidget;

namespace principal {

class JanelaPrincipal {
public:
    virtual ~JanelaPrincipal() = default;
    // The window itself: the parent of dialogs opened from the menu.
    virtual QWidget* Janela() = 0;
    // The progress bar hosted in panel 2 of the status bar.
    virtual QProgressBar* Progresso() = 0;
    virtual void DefinirPainel(int indice, const QString& texto) = 0;
    // Runs the menu or toolbar entry of that object name as if clicked
    // (rights, single-instance opener and all); false when there is none.
    virtual bool ExecutarComando(const QString& entrada) = 0;
    // Enables and disables the menu entries by the logged-in user's rights.
    virtual void AplicarDireitosLogin() = 0;
    // What the clock runs once a second for the agenda.
    virtual void DefinirTesteAgenda(std::function<void()> teste) = 0;
    // "Sair": ends the program without the closing question.
    virtual void Encerrar() = 0;
};

// The main window of this run: null before it is created and after it is
// destroyed.
JanelaPrincipal* Atual();
void DefinirAtual(JanelaPrincipal* janela);
// The parent for a dialog: the main window, or none.
QWidget* Pai();

// Start-up steps that the parts of the program add to the main window's
// creation (settings row, company, users table, backup ...), run in the
// order registered after the databases are connected. A step returns an
// error text to stop the start-up with that message, or an empty text.
// A step registered under a name is there once: registering the name again
// replaces it where it stands, so a part registered again (a test that sets
// it up, a second start-up in one process) does not run its step twice.
using PassoCriacao = std::function<QString(JanelaPrincipal&)>;
void RegistrarPassoCriacao(PassoCriacao passo, const QString& nome = {});
std::vector<PassoCriacao> PassosCriacao();

// The steps registered, to be put back later (see comandos::Guardar).
struct PassosRegistrados;
std::shared_ptr<const PassosRegistrados> GuardarPassos();
void RestaurarPassos(const std::shared_ptr<const PassosRegistrados>& passos);

}
