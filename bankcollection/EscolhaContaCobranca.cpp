/*
 * Keeps one process-wide account picker that is never deleted here, so whoever installs it must
 * keep it alive.
 */
#include "bankcollection/EscolhaContaCobranca.h"

namespace {
EscolhaContaCobranca* g_escolhaConta = nullptr;
}

void DefinirEscolhaContaCobranca(EscolhaContaCobranca* escolha) { g_escolhaConta = escolha; }
EscolhaContaCobranca* EscolhaConta() { return g_escolhaConta; }

std::optional<QString> EscolherContaInstalada(QWidget* pai)
{
    if (!g_escolhaConta) return std::nullopt;
    return g_escolhaConta->EscolherConta(pai);
}
