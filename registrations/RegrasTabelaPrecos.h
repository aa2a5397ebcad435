#pragma once
// Rules of the price table window, with no widget in them: the selection of
// listed products as one structured predicate (the grid, every bulk change
// and every price list render it, so what is listed is what is changed),
// the price and cost changes in bulk, the history of price and cost
// changes, the exclusion marks the window sets, and the ideal and derived
// prices of a row.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/NamedConnections.h"
#include "core/TabelaConferida.h"
#include "registrations/Arredondamentos.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace registrations {

// Declares `MudancaPrecos` (history of list price and cost changes).
void DeclararTabelaMudancaPrecos();

// What keeps the window's own database `nome` from being used: a server
// database configured without a password is refused (no built-in or empty
// password reaches a server). Empty when it may connect.
QString ProblemaConexaoTabelaPrecos(const db::NamedConnections& conexoes, const QString& nome);

// ---- selection
enum class TipoProduto { Total, Produtos, Servicos };

struct SelecaoTabela {
    TipoProduto tipo = TipoProduto::Total;
    // Group button down: `grupo` (mode "Grupo") or `superGrupo` with the
    // codes of its groups (mode "Supergrupo").
    bool grupoAtivo = false;
    bool modoSuperGrupo = false;
    QString grupo;
    QString superGrupo;
    QStringList gruposDoSuperGrupo;
    // Supplier button down.
    bool fornecedorAtivo = false;
    QString fornecedor;
    // The search slot holds the code range or the description search, never both.
    bool intervaloAtivo = false;
    QString codigoInicial, codigoFinal;
    QString descricao;   // empty: no description search
    bool porDescricao = false;   // search field "Descricao" (else "Produto")
};

// The parts of the selection a reader takes over.
enum ParteSelecao {
    ParteTipo = 1,
    ParteGrupo = 2,
    ParteFornecedor = 4,
    ParteIntervalo = 8,
    ParteDescricao = 16,
    TodasPartes = 31,
};

// The conditions of the chosen parts on columns of `Cad_Produtos` (names
// unqualified): kind on `Servico`, group on `Grupo` (a supergroup as the
// list of its groups), supplier on `Codigo`, range on `Produto`, the
// description search on `Descricao` without regard to case.
QList<db::Condition> CondicoesSelecao(const SelecaoTabela& s, int partes = TodasPartes);
// The price table's own rows: not the reserved "0000", in the price table, active.
QList<db::Condition> CondicoesTabela();
// "Cad_Produtos.X op ? AND ..." with the values appended to `valores`;
// "1 = 1" when there is none.
QString SqlCondicoes(db::Backend b, const QList<db::Condition>& condicoes, QVariantList& valores);
// The groups of a supergroup, in code order.
QStringList GruposDoSuperGrupo(db::Database& banco, const QString& superGrupo);

// ---- prices of a row
// Ideal price: with profile 76 cost / (1 - apportioned cost % - margin %),
// empty when that divisor is not above 0; else the simple margin.
// Both rounded once to the cent, halves to even.
std::optional<Currency> PrecoIdealTabela(Currency custo, const Exact& margem, Currency custoRateiado, bool perfil76);
// `base` plus `percentual` percent of it, the increment rounded by
// `incremento` (the database's ROUND of the price increments).
Currency SomarPercentual(Currency base, const Exact& percentual, Arredondamento incremento);
// A cost plus `percentual` percent of it, the new cost rounded once to an
// amount's four places (halves to even).
Currency CustoComPercentual(Currency custo, const Exact& percentual);
// The list price of a product priced in a foreign currency at the exchange
// rate `taxa`: the exact product rounded to the cent, a half cent to the
// even cent.
Currency PrecoMoedaEstrangeira(double moedaEstrangeira, const Exact& taxa);

// The number typed in "Valor", the Brazilian way (decimal comma), as the
// exact decimal typed; nullopt when it is not a number.
std::optional<Exact> LerValorDigitado(const QString& texto);
inline const QString MensagemPercentualInvalido = QStringLiteral("O percentual não é um número válido");
inline const QString MensagemValorInvalido = QStringLiteral("O valor não é um número válido");
inline const QString MensagemProcessoRealizado = QStringLiteral("Processo realizado com sucesso.");
inline const QString MensagemPrecoForaDoLimite =
    QStringLiteral("O valor informado leva algum preço além do limite dos valores. Nenhum preço foi alterado.");
// `v` rounded once to `decimais` places by `regra`, as money; a value beyond
// what a price's column holds (formato::LimiteDinheiro) throws
// std::overflow_error.
Currency PrecoNoLimite(const Exact& v, Arredondamento regra);
// Runs a change of many prices; a price that would leave the range of money
// becomes db::Error with MensagemPrecoForaDoLimite (the change's own
// transaction has rolled back).
int SemEstouroDePreco(const std::function<int()>& alteracao);

// New money values of some products, one column or two.
struct NovosValoresTabela {
    QString produto;
    QVariant v1, v2;   // values to bind (null: the column stays null)
};
// Writes the new values by statements of a few dozen products each, so a
// change of thousands of products costs a few hundred statements, not
// thousands. Runs inside the caller's transaction. Throws db::Error.
void GravarValoresEmLotes(db::Database& banco, const QStringList& colunas, const std::vector<NovosValoresTabela>& novos);

// ---- the grid's rows
// The products of the price table grid: a row posted from the grid is
// written only while its prices and cost are still those the grid showed
// (core::TabelaConferida); otherwise Post throws db::Stale.
class ProdutosTabelaPrecos : public core::TabelaConferida {
public:
    explicit ProdutosTabelaPrecos(db::Database& banco);
};

// ---- history
inline const QString TipoMudancaPreco = QStringLiteral("Preço");
inline const QString TipoMudancaCusto = QStringLiteral("Custo");
// Appends one history row (now, the logged-in user). Throws db::Error.
void GravarMudancaPreco(db::Database& banco, const QString& produto, const QString& tipo, Currency anterior,
                        Currency novo);

// ---- bulk changes over the listed products. Each runs in one transaction
// (rows, history rows and the audit row); on an error nothing is written
// and db::Error is thrown. They return the number of products changed.
int AlterarPrecoPercentual(db::Database& banco, const SelecaoTabela& s, const Exact& percentual);
int AlterarCustoPercentual(db::Database& banco, const SelecaoTabela& s, const Exact& percentual);
int AlterarPrecoValor(db::Database& banco, const SelecaoTabela& s, Currency valor);
// List price = `MoedaEstrangeira` x rate, to the cent (halves to even); a
// history row for each price that changes.
int AlterarPrecoMoedaEstrangeira(db::Database& banco, const SelecaoTabela& s, const Exact& taxa);
// List price = the simple-margin ideal price; history rows; no audit row.
int AtualizarPrecoPeloIdeal(db::Database& banco, const SelecaoTabela& s);

// Runs before each product's update (tests break an operation midway).
using AntesDeAtualizarProduto = std::function<void(const QString& produto)>;
void DefinirAntesDeAtualizarProduto(AntesDeAtualizarProduto f);

// ---- exclusion marks (`ExcluirTabela`)
// Marks with "T" the products of another or no supplier than `fornecedor`
// that were not marked yet, and returns their codes (the window resets
// only those).
QStringList MarcarOutrosFornecedores(db::Database& banco, const QString& fornecedor);
// Puts "F" back on the products given that are still marked.
void DesmarcarProdutos(db::Database& banco, const QStringList& produtos);

}
