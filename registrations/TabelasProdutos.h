#pragma once
// Tables of the products that only the product lookup reads: the rows and
// columns of the variant grids (keyed by the parent's reference) and the
// pairs of similar products, and the extra bar codes of products. No
// window maintains them.
namespace registrations {

// Declares `GradeH`, `GradeV`, `ProdutosSimilares` and `CodigoBarras`. Safe to call more
// than once; call before the tables are created.
void DeclararTabelasProdutos();

}
