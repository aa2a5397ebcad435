#pragma once
// The stock movement table: every movement of a product, summed to give
// its stock; the order lines (reservations) and the production formulas.
namespace stock {

// Declares `Estoque`, `MovimentoPedidos`, `Transformacao`, `FormulacaoConfig`
// and the branches `Filiais` in the schema registry. Safe to call more than once;
// start-up calls it before the tables are created.
void DeclararTabelas();

}
