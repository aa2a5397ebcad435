/*
 * Binds two routine names to their click handlers; each name must match the one the main menu asks
 * for.
 */
#include "registrations/URelatoriosEtiquetas.h"

#include "registrations/UClasseClientes.h"
#include "registrations/UCurvaABCProdutos.h"
#include "core/Comandos.h"

namespace registrations {

void RegistrarRelatoriosEtiquetas()
{
    comandos::RegistrarRotina(QStringLiteral("CurvaABCProdutos"), [] { TMICurvaProdutosClick(); });
    comandos::RegistrarRotina(QStringLiteral("CriarClasseClientes"), [] { TMIClasseClick(); });
}

}
