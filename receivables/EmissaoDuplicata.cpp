#include "receivables/EmissaoDuplicata.h"

namespace receivables {

namespace {
EmissaoDuplicata* g_emissaoDuplicata = nullptr;
}

void DefinirEmissaoDuplicata(EmissaoDuplicata* e) { g_emissaoDuplicata = e; }
EmissaoDuplicata* EmissaoDuplicataInstalada() { return g_emissaoDuplicata; }

}
