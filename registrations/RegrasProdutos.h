#pragma once
// Rules of the product, service, group and company registers that every
// window editing those rows shares: derived prices, what a product post
// writes (descriptions, the stock that follows a code change), the check
// that a reference is not another product's, the group flags that reach
// the group's products, and the punctuated company CNPJ. No widget here.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Dataset.h"
#include "platform/db/Table.h"

#include <QString>
#include <array>
#include <optional>

namespace registrations {

// Ideal price: cost plus the margin (percent) on it, worked out exactly and
// rounded once to the cent, halves to even.
Currency PrecoIdeal(Currency custo, const Exact& margem);
// A price table's price: the list price plus `percentual` percent of it,
// rounded once to the cent, halves to even.
Currency PrecoComPercentual(Currency precoTabela, const Exact& percentual);
// Percentages of the six price tables from the current row of `tabelaPrecos`
// (`Percentual1` ... `Percentual6`), as the decimals they were typed as;
// all 0 when it is missing or closed.
std::array<Exact, 6> PercentuaisTabelas(db::Dataset* tabelaPrecos);

// OnCalcFields of products (`Ideal`, `Preco01` ... `Preco06`) and of
// services (`Preco01` ... `Preco06`); fields the dataset lacks are skipped.
void CalcularPrecosProduto(db::Dataset& produtos, db::Dataset* tabelaPrecos);
void CalcularPrecosServico(db::Dataset& servicos, db::Dataset* tabelaPrecos);

// Posts the product being inserted or edited and, when an edit changed its
// code from `produtoAnterior`, moves every stock movement to the new code:
// row first, then the stock, in one transaction, so a failure of either
// leaves both as they were. False when a BeforePost rule refused the post.
// Throws db::Error on database failures.
bool GravarProduto(db::Table& produtos, const QString& produtoAnterior);

// Is `referencia` already one of the references of another product than
// `produto`? A product's reference field may hold several references
// separated by " / ".
bool ReferenciaUtilizada(db::Database& banco, const QString& referencia, const QString& produto);
inline const QString MensagemReferenciaUtilizada = QStringLiteral("Referência já utilizada.");

// Posts the product group being inserted or edited and, in the same
// transaction, gives its products the group's new `Promocao` (unless
// `semPromocao`, profile 64) and `Tabela` flags ("Sim" -> "T", else "F")
// when they changed. A cancelled group edit therefore changes no product.
struct GrupoGravado {
    bool gravado = false;
    bool promocaoAlterada = false;
    bool tabelaAlterada = false;
};
GrupoGravado GravarGrupo(db::Table& grupos, bool semPromocao);

// The company's CNPJ in the punctuated form nn.nnn.nnn/nnnn-nn, when the
// stored text is shorter than 18 characters and holds exactly 14 digits;
// nullopt when it is to be left as it is.
std::optional<QString> CGCEmpresaPontuado(const QString& cgc);
// AfterOpen of the company row: rewrites and posts its CGC when
// CGCEmpresaPontuado says so.
void AjustarCGCEmpresa(db::Dataset& empresa);

// ---- handlers of the products tab

// The product whose reference list (" / " between entries) holds `texto`
// as one whole entry: the first found, among products and services.
std::optional<QString> ProdutoPorReferencia(db::Database& banco, const QString& texto);
inline const QString MensagemSemCorrespondencia = QStringLiteral("Não há correspondência");

// A 12-digit reference completed with its EAN-13 check digit; nullopt when
// it is not exactly 12 digits.
std::optional<QString> ReferenciaComDigitoEan(const QString& referencia);
inline const QString MensagemEanDozeNumeros = QStringLiteral("O código de barras precisa conter 12 numeros");

// Stock count of a product: appends the "Balanço" row that brings its live
// stock (from the stock sums) to `contado`, live at once (`Cancelado` "F").
// `Preco` takes the product's cost and `Custo` its list price, as the
// stock readers expect them. Returns the quantity written. Throws db::Error.
struct ProdutoContado {
    QString produto;
    QString grupo;
    Currency custo;
    Currency precoTabela;
};
double CorrigirEstoque(db::Database& banco, const ProdutoContado& p, double contado, const QDate& hoje);
inline const QString MensagemEstoqueInvalido = QStringLiteral("Valor inválido para estoque");
inline const QString MensagemEstoqueAtualizado = QStringLiteral("Estoque atualizado com sucesso.");

}
