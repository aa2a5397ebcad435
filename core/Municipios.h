#pragma once
// The Brazilian municipalities (IBGE code, name, state) that the city lists
// and the fiscal documents need, kept with the program as a data file.
#include "platform/db/Database.h"

namespace core {

// Number of municipalities in the list kept with the program.
int TotalMunicipios();

// Fills the table MunicipiosIBGE from that list when it has no row, all in
// one transaction; returns the rows written (0 when it already had rows).
// Throws db::Error.
int PreencherMunicipios(db::Database& banco);

}
