/*
 * Keeps one preview function for the whole process in a function-local static, shared by setter
 * and getter; it starts empty, so callers test it before calling.
 */
#include "receivables/ImpressaoBordero.h"

namespace receivables {

namespace {
VisualizarBordero& borderoInstaladoCAR()
{
    static VisualizarBordero v;
    return v;
}
}

QStringList CamposBordero()
{
    return {QStringLiteral("Vencimento"), QStringLiteral("Emissao"), QStringLiteral("Documento"),
            QStringLiteral("NomeCliente"), QStringLiteral("CGC"), QStringLiteral("Valor")};
}

void DefinirBordero(VisualizarBordero v) { borderoInstaladoCAR() = std::move(v); }
const VisualizarBordero& BorderoInstalado() { return borderoInstaladoCAR(); }

}
