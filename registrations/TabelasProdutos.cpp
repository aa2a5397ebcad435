#include "registrations/TabelasProdutos.h"

#include "platform/db/Schema.h"

namespace registrations {

void DeclararTabelasProdutos()
{
    // `Produto` of the grid tables is the parent's reference, as wide as
    // `Cad_Produtos.Referencia`; a variant's code is that reference plus the
    // row code and the column code.
    db::Schema::add(db::TableDef("GradeH")
        .text("Produto", 100).text("Descricao", 20).text("Codigo", 3)
        .index({"Produto", "Descricao"}));
    db::Schema::add(db::TableDef("GradeV")
        .text("Produto", 100).text("Descricao", 20).text("Codigo", 3)
        .index({"Produto", "Descricao"}));
    // Pairs of similar products. The second code is `ProdutoSimilar`:
    // "Similar" is a reserved word on Firebird and would need quoting.
    db::Schema::add(db::TableDef("ProdutosSimilares")
        .text("Produto", 30).text("ProdutoSimilar", 30)
        .index({"Produto", "ProdutoSimilar"}));
    // Extra bar codes of products (a product may be sold under several).
    db::Schema::add(db::TableDef("CodigoBarras")
        .text("CodigoBarras", 20).text("Produto", 30)
        .index({"CodigoBarras", "Produto"}));
}

}
