#pragma once
// A shortcut of a window wins inside it. The main window keeps shortcuts of
// its own (Ctrl+L logs another user in) that stand for the whole frame; a
// child window opened in it may give the same keys a command of its own
// (Ctrl+L releases a contract's scheduling). Both are live while the focus
// is in the child, and the platform would run neither ("ambiguous
// shortcut"). Installed once on the application at start-up (the tests'
// main too): when a key is claimed by more than one shortcut, the one
// nearest the focus runs: the control's own, then its window's, then the
// main window's.
namespace ui {

// Installs it on the running application (once; again does nothing).
void AtalhoMaisProximoVence();

}
