#pragma once
// The tables of payables and cash that other subsystems read: the cash book
// `Caixa`, the words of its debit flag `TiposCaixa` and the older payable
// titles `CAPagar`, the payable forecasts `Orcamento` and their predefined
// descriptions `HistoricoPrevisoes`.
#include "platform/db/Database.h"

namespace finance {

// Declares the tables above in the schema registry. Safe to call more
// than once; start-up calls it before the tables are created.
void DeclararTabelas();

// Writes the rows the finance tables need to be usable (the two rows of
// `TiposCaixa`) when they are missing. Runs after the tables exist: on
// every start-up and in tests. Throws db::Error.
void CriarLinhasIniciais(db::Database& banco);

}
