/*
 * Keeps the installed slip and duplicata implementations in two process-wide pointers, which
 * callers must test for nullptr.
 */
#include "receivables/EmissaoDuplicata.h"

#include "core/Comandos.h"
#include "platform/ui/Mensagens.h"

namespace receivables {

namespace {
// Not owned: installing another only replaces the pointer, so the object must outlive its last use
// here.
EmissaoDuplicata* g_emissaoDuplicata = nullptr;
EmissaoBoletoContrato* g_emissaoBoletoContrato = nullptr;
}

void EmissaoDuplicata::EnviarEmailCobranca(TFCARBaixa&) { ui::ShowMessage(comandos::MensagemIndisponivel); }

void DefinirEmissaoDuplicata(EmissaoDuplicata* e) { g_emissaoDuplicata = e; }
EmissaoDuplicata* EmissaoDuplicataInstalada() { return g_emissaoDuplicata; }

void DefinirEmissaoBoletoContrato(EmissaoBoletoContrato* e) { g_emissaoBoletoContrato = e; }
EmissaoBoletoContrato* EmissaoBoletoContratoInstalada() { return g_emissaoBoletoContrato; }

}
