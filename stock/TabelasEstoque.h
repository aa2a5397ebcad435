#pragma once
// The stock movement table: every movement of a product, summed to give
// its stock; the order lines (reservations), the production formulas and
// the production orders.
namespace stock {

// Declares `Estoque`, `MovimentoPedidos`, `Pedidos`, `Lotes`, `NecessidadeProducao`, `Transformacao`, `FormulacaoConfig`,
// the branches `Filiais`, the purchase heads `Compras` and the warehouse tables
// (`EntradaAlmoxarifado`, `EstoqueAlmoxarifado`, `ProdutosAlmoxarifado`, `Cad_Setores`), the
// inventory counts `BalancoFisico` and `BalancoProdutos` in the
// schema registry. Safe to call more than once;
// start-up calls it before the tables are created.
void DeclararTabelas();

// Registers the windows of production ("TFFormula01", "TFTransformacao" ...)
// and of the consumables warehouse ("TFEntradaAlmoxarifado", "TFSetores" ...).
void RegistrarJanelas();

}
