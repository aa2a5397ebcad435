#pragma once
// The catalogue of the main window's commands (menu bar, toolbar, context
// menu): where each one sits, its shortcut, the right it checks, what it
// opens and how, and whether its opener stays disabled while the window is
// open. Windows are found in the command registry by their class name.
#include "core/Direitos.h"

#include <QKeySequence>
#include <QString>
#include <optional>
#include <vector>

class QAction;
class QWidget;
class TFMenuPrincipal;

namespace menu {

enum class Tipo {
    MDI,        // a child window inside the main window
    Dialogo,    // a modal dialog, freed after it closes
    Rotina,     // does its work itself
    Nada,       // shown, does nothing
};

struct Comando {
    QString caminho;        // menu path with "/" ("Arquivo/Cadastros"); "toolbar" or "popup"
    QString legenda;
    QString nome;           // object name of the entry
    QString abre;           // registered window or routine name
    QKeySequence atalho;
    std::optional<Direito> direito;
    Tipo tipo = Tipo::Nada;
    // The opener stays disabled while the window is open: "" none, "*" the
    // entry itself, else the object name of the toolbar button.
    QString desabilita;
    // What the command tells the window it opens (comandos::CriarJanela).
    QString opcao{};
};

// The whole catalogue, in menu order.
const std::vector<Comando>& Catalogo();
const Comando* Procurar(const QString& nomeEntrada);
// The right whose absence disables the command at login (its menu or the
// entry itself), checked again when the command runs; none for most.
std::optional<Direito> DireitoDeLogin(const Comando& c);

// Builds the menu bar, toolbar actions and context menu on the main window.
void Montar(TFMenuPrincipal& w);

// Runs a command as its entry would: right, pre-steps, then the window.
// Returns the window opened (MDI child or dialog already closed: nullptr).
QWidget* Executar(TFMenuPrincipal& w, const Comando& c);

// Captions and entries that depend on the installation profile; run once
// at start-up after the profile switch is set.
void AplicarPerfil(TFMenuPrincipal& w);

// Disables, for the rest of the run, what the logged-in user may not use.
void AplicarDireitosLogin(TFMenuPrincipal& w);

// The right a command checks before it opens its window: its own, but none
// for the freight document window under profile 50.
std::optional<Direito> DireitoParaAbrir(const Comando& c);
// The right an open window took to be opened: that of the command that
// opened it, or else of the first command that opens a window of its class;
// none when no command guards it.
std::optional<Direito> DireitoDaJanela(const QWidget* janela);
// After "Logar com outro usuário": each open child window that the user now
// logged in could not open is closed, when nothing in it is unsaved, as if
// closed by itself. One holding an unsaved edit, or that does not close,
// stays as it is, edit and all, and refuses every action (closing it too)
// while the user logged in lacks that right: what the other user typed is
// neither lost nor written under this one's name.
void AplicarDireitosJanelas(TFMenuPrincipal& w);

// The menu action with that object name.
QAction* Acao(TFMenuPrincipal& w, const QString& nome);

}
