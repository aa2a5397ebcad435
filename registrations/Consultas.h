#pragma once
// Wiring of the lookup dialogs, the tax-rate and plates windows and the
// synthetic-forecast routine of the registrations.
#include "core/Comandos.h"

#include <QStringList>

namespace registrations {

// The lookup of a dialog the factory `criar` makes (a ui::DialogoLocalizar;
// a factory that makes nothing has told the user why): shows it modally
// and gives its choice.
comandos::Consulta ConsultaDe(comandos::Fabrica criar);

// Declares the tables these windows own and registers in the command
// registry: TFClientes, TFFornecedores2, TFGrupos2, TFPlanoContas,
// TFServicos (windows and lookups), TFCadastroICMS, TFCadastroIS, TFPlacas and the routine
// "AtualizarPrevisaoSinteticas", then the small registers (contacts,
// supergroups, client groups and areas, supplier groups, cost centres and
// their supergroups) and the product groups TFGrupos. Call at start-up before the tables are
// created (before the main window is built).
void RegistrarConsultas();
// The names RegistrarConsultas registers, windows first.
const QStringList& ComandosConsultas();

// The routine behind "Atualizar previsão de contas sintéticas": recomputes
// the synthetic forecasts, then closes and reopens the data module's
// TDespesas. Errors reach the default error dialog; nothing else is shown.
void AtualizarPrevisaoContasSinteticas();

}
