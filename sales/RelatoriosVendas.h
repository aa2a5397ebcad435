#pragma once
// The sales reports, graphs and the commission rewrite, as the main menu
// opens them (dialogs registered under their window names).
#include <QStringList>

namespace sales {

// Window names the menu opens.
const QStringList& NomesRelatorios();
// Registers each under its name, over the program's "Ravavozov" database.
void RegistrarRelatorios();

}
