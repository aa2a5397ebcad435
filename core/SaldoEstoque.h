#pragma once
// Stock sums over the movement table `Estoque`. There is no table of
// balances: the stock of a product is the sum of `Quantidade` over its live
// rows (`Cancelado` "F"), its volumes the sum of `Unidade`; at a day, the
// rows dated up to the next midnight. Every reader sums through here, on the
// product index, and the products of one screen are summed by one grouped
// statement, never one statement per row (a test of core fails on a stock
// sum written anywhere else; the warehouse's own stock is summed in
// stock/SaldoAlmoxarifado.h).
//
// Also the codes the writers mark their rows with (`Tipo`, `Faturado`), the
// groups of `Faturado` codes the readers select, and the value of a sales
// row as an SQL expression.
#include "platform/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace estoque {

// ---- movement types (`Tipo`, a 10-character column)
namespace tipo {
inline const QString Saida = QStringLiteral("Saída");            // counter sales, pending orders
inline const QString Saida2 = QStringLiteral("Saída2");          // freight documents and closed orders
inline const QString Saida3 = QStringLiteral("Saída3");
inline const QString Entrada = QStringLiteral("Entrada");        // purchase entries
inline const QString Contrato = QStringLiteral("Contrato");
inline const QString Producao = QStringLiteral("Produção");
inline const QString ProducaoE = QStringLiteral("ProduçãoE");
inline const QString ProducaoM = QStringLiteral("ProduçãoM");
inline const QString ProducaoV = QStringLiteral("ProduçãoV");
inline const QString Emprestimo = QStringLiteral("Empréstimo");
// "Transferência" as the column stores it: readers compare with this text.
inline const QString Transferencia = QStringLiteral("Transferên");
inline const QString Fracao = QStringLiteral("Fração");
inline const QString Balanco = QStringLiteral("Balanço");
inline const QString ArquivoMorto = QStringLiteral("AMorto");
inline const QString Revisao = QStringLiteral("Revisão");
inline const QString Entrega = QStringLiteral("Entrega");
inline const QString Lavagem = QStringLiteral("Lavagem");
}
// Width of `Tipo`; a longer type is stored cut to it.
inline constexpr int LarguraTipo = 10;
// The text a type is stored (and must be compared) as.
QString TipoGravado(const QString& tipo);

// ---- status codes (`Faturado`)
namespace faturado {
inline const QString EmDigitacao = QStringLiteral("0");        // counter-sale or order line being entered
inline const QString Faturado = QStringLiteral("1");           // belongs to a closed document or sale
inline const QString Pendente = QStringLiteral("2");           // sold, not yet invoiced
inline const QString PendenteImpresso = QStringLiteral("P");   // pending, printed on a partial invoice
inline const QString Pendente5 = QStringLiteral("5");          // pending; read, never written here
inline const QString NaoFaturado = QStringLiteral("3");        // read by the sales totals
inline const QString Reincluido = QStringLiteral("X");         // re-entered by the counter-sale cancellation
inline const QString EmprestimoEntrada = QStringLiteral("6");
inline const QString EmprestimoSaida = QStringLiteral("7");
inline const QString TransferenciaEntrada = QStringLiteral("E");   // not yet confirmed
inline const QString TransferenciaSaida = QStringLiteral("S");     // not yet confirmed
inline const QString TransferenciaConfirmada = QStringLiteral("9");
}
// The groups readers select on.
const QStringList& GrupoFaturados();     // "1"
const QStringList& GrupoPendentes();     // "2", "P", "5"
const QStringList& GrupoTotaisVendas();  // invoiced, pending and "3" (the sales totals)

// "<coluna> IN (?, ?)" for the codes (or types) of a group, appending them to
// `valores` to be bound. `coluna` is a fixed name of the caller's statement.
QString CondicaoEm(const QString& coluna, const QStringList& codigos, QVariantList& valores);

// ---- value of a sales row
// The SQL expression every sales total sums: (Q x P) - (Q x P x Desconto /
// 100) + (Q x P x IPI / 100) - (Q x P x IPI x Desconto / 10000), times -1 so
// that exits give positive amounts; without the IPI share the two IPI terms
// are left out. A row without discount or IPI rate counts them as 0.
// `tabela` qualifies the columns when the statement joins other tables
// (a fixed name or alias of the caller, "" for none).
QString ExpressaoValorVenda(bool comIPI, const QString& tabela = {});

// ---- sums
struct Saldo {
    double quantidade = 0;   // sum of `Quantidade`
    double volumes = 0;      // sum of `Unidade`
};

struct Filtro {
    QDate ate;                       // valid: only rows dated on or before this day
    bool fiscal = false;             // only rows of the fiscal stock (`ER` "T")
    bool contarReservados = false;   // also rows with `Cancelado` "R" (the storage-place list)
};

// A lot counts as available while its sum exceeds this.
inline constexpr double LimiteDisponivel = 0.00099;
// The automatic draw of raw material takes every registered lot holding
// more than this, below LimiteDisponivel: it draws down the remainders the
// lot dialog no longer offers (a lot of 0.0005 is drawn, not listed).
inline constexpr double LimiteConsumoAutomatico = 0.0001;
// The product's list of lots shows every lot above this, also a little
// below LimiteDisponivel: a remainder of 0.00095 the dialog hides is listed
// there, so the list accounts for the whole stock the lots hold.
inline constexpr double LimiteListaLotes = 0.0009;

// Stock and volumes of each product in `produtos`, by one grouped statement
// (the products of one screen). A product without live rows is absent:
// readers treat it as 0.
QHash<QString, Saldo> SaldosProdutos(db::Database& banco, const QStringList& produtos, const Filtro& filtro = {});
// The stock of one product (0 without rows).
Saldo SaldoProduto(db::Database& banco, const QString& produto, const Filtro& filtro = {});

struct SaldoLote {
    QString lote;
    QString armazenamento;
    Saldo saldo;
    QDateTime primeiroMovimento;   // the date of the group's earliest row
};
// Stock of a product per lot and storage place, over rows that carry a lot,
// in lot and storage order; a row without a storage place joins the lot's
// empty one. With `acimaDe` only the groups whose sum exceeds it
// (LimiteDisponivel: the lots still available).
QList<SaldoLote> SaldosPorLote(db::Database& banco, const QString& produto,
                               std::optional<double> acimaDe = LimiteDisponivel, const Filtro& filtro = {});
// Stock of a product per lot over every storage place (`armazenamento`
// empty), in lot order, with `acimaDe` as above.
QList<SaldoLote> SaldosPorLoteEmTodosLugares(db::Database& banco, const QString& produto,
                                             std::optional<double> acimaDe = LimiteDisponivel, const Filtro& filtro = {});

struct SaldoArmazenamento {
    QString armazenamento;
    Saldo saldo;
};
// Stock of a product per storage place, over rows that name one, in storage
// order. With `acimaDe` only the places whose sum exceeds it.
QList<SaldoArmazenamento> SaldosPorArmazenamento(db::Database& banco, const QString& produto,
                                                 std::optional<double> acimaDe = std::nullopt,
                                                 const Filtro& filtro = {});

// The grouped statement behind SaldosProdutos on back-end `b`: columns Produto, Estoque,
// Volumes; `marcas` are the placeholders of the product codes ("?" or
// ":Produto"), bound first, then the values `ValoresFiltro` gives. For
// readers that open it as a dataset.
QString SqlSaldosProdutos(const QStringList& marcas, db::Backend b, const Filtro& filtro = {});
QVariantList ValoresFiltro(db::Backend b, const Filtro& filtro);
// The stock of the product in `colunaProduto` (a fixed column of the
// caller's statement, "Cad_Produtos.Produto") as a subquery, NULL without
// live rows: for a listing opened as one dataset over the register. The
// filter's values (`ValoresFiltro`) are bound where the subquery stands.
QString SqlSaldoDoProduto(const QString& colunaProduto, const Filtro& filtro = {});

// Stock of every product and lot, in each storage place, of the fiscal
// stock and of the rest apart (rows without a lot form their own group,
// `lote` null; a row without a place joins the lot's empty one), by one
// grouped statement over the whole table, in product, lot, place and
// fiscal order: the balances the archive of old records carries forward,
// each group one opening row, so that every sum above reads the same after.
struct SaldoProdutoLote {
    QString produto;
    QString lote;            // null: rows without a lot
    QString armazenamento;   // empty: no storage place
    bool fiscal = false;     // the rows of the fiscal stock (`ER` "T")
    Saldo saldo;
};
QList<SaldoProdutoLote> SaldosProdutosLotes(db::Database& banco, const Filtro& filtro = {});

// Stock and volumes of every product with live rows, by one grouped
// statement over the whole table: for readers of thousands of products (a
// price list), where asking by parts of the code list costs more.
QHash<QString, Saldo> SaldosTodosProdutos(db::Database& banco, const Filtro& filtro = {});
// The same without the volumes: summed from the product index alone, for
// readers of the quantity over the whole table (the accounting closing
// values the stock at two dates).
QHash<QString, double> QuantidadesTodosProdutos(db::Database& banco, const Filtro& filtro = {});

// The stock sums of a reader that needs them inside a statement of its
// own, on the columns of `tabela` (a fixed alias of the caller): the live
// rows (after "WHERE" or "AND"), and the fiscal stock as an aggregate.
QString CondicaoLinhasVivas(const QString& tabela);
QString SomaFiscal(const QString& tabela);

}
