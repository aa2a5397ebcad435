#pragma once
// The settings entries of the main menu (Arquivo > "Configurações" and
// "ECF") and the profile entries "Tipo NN": checkable entries that mirror
// the settings row, and store a value at once when clicked.
class TFMenuPrincipal;
class QAction;

namespace core {

// Builds the entries on the main window after its creation step (the
// settings row has been read by then) and checks them from the stored
// values. Only entries that are shown get an action; the profile service
// answers for every number.
void MontarMenuConfiguracoes(TFMenuPrincipal& w);

// Checks every entry again from the stored values and profile switches.
void SincronizarMenuConfiguracoes(TFMenuPrincipal& w);

}
