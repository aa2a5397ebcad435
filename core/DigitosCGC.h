#pragma once
// The digits of every client's tax number, kept apart from the register.
//
// Clerks store a CNPJ or CPF with or without its dots, slash and hyphen, and
// the search by CNPJ looks for the typed digits inside each of them.
// Stripping the punctuation row by row at each search read the whole register
// through four REPLACEs per row (over 100 ms on a server with 30,000 clients).
// The digits are kept instead in the narrow table DigitosCGC (Cliente,
// Digitos), written by the database itself, by triggers on Cad_Clientes,
// whenever a client is added, changed or removed: no writer of the register (a
// window, an import, a hand-written statement) can leave it behind.
#include "platform/db/Database.h"

#include <QString>

namespace core {

// Declares DigitosCGC (with the other tables of the core).
void DeclararTabelaDigitosCGC();

// Creates the triggers when missing and fills the table again when it does
// not hold one row per client (a database of an earlier version, or a client
// added while another station was creating the triggers). Start-up calls it
// after the tables are created; on SQLite inside the caller's transaction.
void GarantirDigitosCGC(db::Database& banco);

// The code of the first client, in code order, whose tax number contains
// `digitos` (digits only, not empty); empty when there is none.
QString PrimeiroClienteComDigitosCGC(db::Database& banco, const QString& digitos);

}
