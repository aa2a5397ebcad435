/*
 * Keeps the one process-wide pointer to the installed bank-return run, never deleting it.
 */
#include "receivables/RetornoCobranca.h"

namespace receivables {

namespace {
RetornoCobranca* g_retornoCobranca = nullptr;
}

void DefinirRetornoCobranca(RetornoCobranca* r) { g_retornoCobranca = r; }
RetornoCobranca* RetornoCobrancaInstalado() { return g_retornoCobranca; }

}
