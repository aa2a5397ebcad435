/*
 * Keeps one process-wide pointer to the installed slip printer, which is borrowed and never
 * deleted here.
 */
#include "sales/DuplicataFrete.h"

namespace sales {

namespace {
EmissaoDuplicataFrete* g_emissaoDuplicataFrete = nullptr;
}

void DefinirEmissaoDuplicataFrete(EmissaoDuplicataFrete* e) { g_emissaoDuplicataFrete = e; }
EmissaoDuplicataFrete* EmissaoDuplicataFreteInstalada() { return g_emissaoDuplicataFrete; }

}
