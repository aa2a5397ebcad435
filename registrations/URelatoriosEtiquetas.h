#pragma once
// Birthday list, direct-mail labels, the products' ABC curve and the
// clients' classes: what the rest of the program reaches of them.
//
// Opened from the registrations window:
//   "Aniversariantes / Mala direta"  -> AbrirAniversariantes(parent)   (UPar_RelAniversariantes.h)
//   "Produtos por curva"            -> AbrirProdutosPorCurva(parent, ordem)   (URel_ProdutosCurva.h)
// Main menu "Rotinas" (routines registered by RegistrarRelatoriosEtiquetas):
//   "Criar classe dos clientes"     -> "CriarClasseClientes"
//   "Curva ABC de produtos"         -> "CurvaABCProdutos"
#include "core/RelatorioParametros.h"
#include "platform/ui/JanelaParametros.h"

namespace registrations {

// Registers the two routines of the main menu. Call once at start-up.
void RegistrarRelatoriosEtiquetas();

}
