#include "receivables/EmissaoDuplicata.h"

namespace receivables {

namespace {
EmissaoDuplicata* g_emissaoDuplicata = nullptr;
EmissaoBoletoContrato* g_emissaoBoletoContrato = nullptr;
}

void DefinirEmissaoDuplicata(EmissaoDuplicata* e) { g_emissaoDuplicata = e; }
EmissaoDuplicata* EmissaoDuplicataInstalada() { return g_emissaoDuplicata; }

void DefinirEmissaoBoletoContrato(EmissaoBoletoContrato* e) { g_emissaoBoletoContrato = e; }
EmissaoBoletoContrato* EmissaoBoletoContratoInstalada() { return g_emissaoBoletoContrato; }

}
