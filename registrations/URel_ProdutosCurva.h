#pragma once
// "Produtos por curva": the products of each group with their ABC letter,
// one group line for each letter its products carry, under the standard
// company header. Opened from the registrations window
// (AbrirProdutosPorCurva).
#include "platform/db/Query.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"

#include <memory>

// Orders of the product lines: the orders of the products register.
enum class OrdemProdutosCurva { Produto, Descricao };
// The order that matches the products dataset's index field names
// ("Produto", "Descricao"); any other falls back to the code.
OrdemProdutosCurva OrdemDoIndice(const QString& camposIndice);

class TFRel_ProdutosCurva : public report::Report {
public:
    // `curva`: "A", "B" or "C"; empty (or "Todas") for every letter.
    TFRel_ProdutosCurva(db::Database& banco, const report::DadosEmpresa& empresa, const QString& curva,
                        OrdemProdutosCurva ordem);

    db::Query QGrupos;     // one row per group and letter
    db::Query QProdutos;   // the products of the current group with that letter

    // Opens the master query. Throws db::Error.
    void Abrir();

private:
    report::DatasetSource m_grupos, m_produtos;
    QString m_curva;
};

namespace registrations {
// The registrations window's "Produtos por curva": asks the letter
// (TFConfCurva), then shows the report's preview. `ordem` follows the
// products dataset's order.
void AbrirProdutosPorCurva(QWidget* parent = nullptr, OrdemProdutosCurva ordem = OrdemProdutosCurva::Produto);
}
