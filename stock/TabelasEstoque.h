#pragma once
// The stock movement table: every movement of a product, summed to give
// its stock.
namespace stock {

// Declares `Estoque`, the purchase heads `Compras` and the warehouse tables
// (`EntradaAlmoxarifado`, `EstoqueAlmoxarifado`, `ProdutosAlmoxarifado`) in the schema registry. Safe to call more than once;
// start-up calls it before the tables are created.
void DeclararTabelas();

}
