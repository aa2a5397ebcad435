/*
 * Keeps the installed run in one process-wide pointer, which is stored without taking ownership.
 */
#include "receivables/CobrancaAutomatica.h"

namespace receivables {

namespace {
CobrancaAutomatica* g_cobrancaAutomatica = nullptr;
}

void DefinirCobrancaAutomatica(CobrancaAutomatica* c) { g_cobrancaAutomatica = c; }
CobrancaAutomatica* CobrancaAutomaticaInstalada() { return g_cobrancaAutomatica; }

}
