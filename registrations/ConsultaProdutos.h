#pragma once
// The list of the product lookup as a statement with named slots: the
// description (or bar code), reference, application, code and supergroup
// searches, the start filter on the price-list flag, the group and supplier
// filters and the similar-products mode are each one switchable condition
// with bound values; the order comes from a fixed list. Also the stock and
// reservations of the products of one screen and the multi-pick text in
// which openers take several products with quantities. No widget here.
#include "core/ComandoSQL.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/Escolha.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace produtos {

enum class Ordem { Descricao, Produto, Referencia, CodigoBarras };

// Similar products of one product: rows of `ProdutosSimilares` paired with
// it, or, while that table is empty, the products with its reference.
struct Similares {
    bool ativo = false;
    bool porTabela = false;   // false: same reference
    QString produto, referencia;
};

struct BuscaProdutos {
    // Description slot: the description words (blanks are ordered
    // wildcards) or, when `porCodigoBarras`, the exact bar code.
    std::optional<QString> descricao;
    bool porCodigoBarras = false;
    bool descricaoPeloInicio = false;      // this installation matches descriptions from the start
    std::optional<QString> referencia;     // blanks kept
    std::optional<QString> aplicacao;      // blanks kept
    bool listaReferencias = false;         // references and applications are " / " lists (profile 206)
    std::optional<QString> codigo;         // blanks are ordered wildcards
    QString supergrupo;                    // empty: every supergroup
    // Fetched-row filters: only price-list products (`Tabela` "T"), one
    // group, one supplier.
    bool somenteTabela = true;
    std::optional<QString> grupo, fornecedor;
    Similares similares;
    Ordem ordem = Ordem::Descricao;
};

// The statement of the list (columns named as the grid reads them).
core::ComandoSQL ConsultaProdutos(const BuscaProdutos& busca);

// "<coluna> is one entry of a ' / ' list of entries": the four alternatives
// (middle, first, last, the whole text) in one pair of parentheses, with "?"
// markers whose values are appended to `valores`. `coluna` is a fixed name.
QString CondicaoListaReferencias(const QString& coluna, const QString& texto, QVariantList& valores);

// Does `ProdutosSimilares` hold any row? One EXISTS on every back-end.
bool HaProdutosSimilares(db::Database& banco);

struct EstoqueTela {
    double estoque = 0;    // live movements (`Cancelado` "F")
    double reservas = 0;   // open reserving order lines, as a positive quantity
    double saldo() const;  // estoque - |reservas|
};
// Stock and reservations of the products of one screen: one grouped
// statement each; products without rows are absent (0).
QHash<QString, EstoqueTela> EstoquesTela(db::Database& banco, const QStringList& produtos);

// The multi-pick text: "|" code "|" quantity "|" ... for each item in order;
// empty for no item. Codes and quantities go in as given.
QString TextoMultiplo(const QList<ui::ItemEscolhido>& itens);
// A product lookup's choice as the openers put it into a product field: the
// code of one product, the multi-pick text of several.
QString TextoEscolhido(const ui::Escolha& e);
// A formula quantity as the multi-pick text writes it: the absolute value
// in the general form (up to 15 significant digits, decimal comma, no
// thousands separator): 2.5 -> "2,5", 1 -> "1".
QString QuantidadeFormula(double quantidade);

// The raw materials of the product's formulas (consumed lines, quantities
// positive), in the order the database returns them.
QList<QPair<QString, double>> MateriasPrimas(db::Database& banco, const QString& produto);

// Clones `origem` into the product the data module's products table is
// inserting (its code rule numbers it) with `descricao`, copying every other
// column but `Produto`, `Referencia` and `Descricao`; when the source has
// formula lines, a formula head for the new product keyed by the formula
// key rule, level `manipulacao`, and the lines copied under that key. All in
// one transaction: nothing is written when any step fails. Returns the new
// product's code. Throws db::Error.
QString ClonarProduto(db::Table& produtos, const QString& origem, const QString& descricao,
                      const QString& manipulacao);

}
