#pragma once
// The warehouse documents besides the entries, with no widget in them:
// exits to the sectors, purchase orders (forecasts not yet confirmed,
// merging, confirmation into an entry, cancellation) and counted
// inventories (execution and deletion). The windows gather what the clerk
// typed and call these; the tests call them directly. An action on a
// document the window showed checks, inside its transaction, that the
// document is still as shown (not cancelled, not executed, the lines
// shown); another workstation's change throws db::Stale, nothing written.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "stock/Almoxarifado.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace almoxarifado {

inline const QString MensagemSaidaCancelada = QStringLiteral("Esta saída já está cancelada.");
inline const QString MensagemNadaLiberado = QStringLiteral("Nenhuma quantidade liberada para confirmar.");
inline const QString MensagemDocumentoPedido = QStringLiteral("Documento já utilizado.");
inline const QString MensagemInventarioExecutado = QStringLiteral("Inventário já executado");
inline const QString MensagemProdutoNaoCadastrado = QStringLiteral("Produto não cadastrado");
inline const QString MensagemSucesso = QStringLiteral("Processo realizado com sucesso.");
inline const QString HistoricoBalanco = QStringLiteral("Contabilização de estoque");

// The key of a new head of `tabela` ("SaidaAlmoxarifado" or
// "BalancoFisicoAlmoxarifado"): the last key plus one, five digits
// ("00001" first). `gravar` writes the head (and whatever goes with it)
// with that key inside one transaction; when another workstation took the
// same key first, the whole transaction runs again with the next one.
QString GravarComChaveNova(db::Database& banco, const QString& tabela,
                           const std::function<void(const QString&)>& gravar);

// ------------------------------------------------------------ exits

// A new exit head: its key, `Responsavel` the login name, `Data` `hoje`
// and `Documento` the key. Returns the key.
QString NovaSaida(db::Database& banco, const QString& usuario, const QDate& hoje);

struct Saida {
    QString chave, historico, documento, responsavel, observacoes, setor;
    QDate data, cancelado;
};
std::optional<Saida> LerSaida(db::Database& banco, const QString& chave);

// What a posted exit line holds besides the item and the lot: the quantity
// made negative (a negative one stays), the item's current cost, the exit's
// date, document and history, type "Saída".
struct LinhaSaida {
    double quantidade = 0;
    Currency preco;
    QDate data;
    QString documento, historico;
};
double QuantidadeSaida(double digitada);
LinhaSaida CompletarLinhaSaida(db::Database& banco, const Saida& saida, const QString& produto, double quantidade);
// Completes the exit line being posted in `linha` (a dataset over
// `EstoqueAlmoxarifado`) from exit `chave` as it is stored now: the fields
// of LinhaSaida, `Chave1`, type "Saída" and `Cancelado` "F" unless set.
// The exit window's grid runs it as its lines' BeforePost; db::Stale when
// the exit is gone.
void PrepararLinhaSaida(db::Database& banco, const QString& chave, db::Dataset& linha);
// Writes one line of the exit as the window's grid posts it: the same
// dataset write, completed by PrepararLinhaSaida and checked against its
// exit (PaiSaida) inside the post's transaction. Returns the row's `Chave2`.
qint64 InserirLinhaSaida(db::Database& banco, const QString& chave, const QString& produto, double quantidade,
                         const QString& lote = {});
// The window total: minus the sum of Quantidade × the item's current cost.
// The receipt total: the sum of Quantidade × the stored price (negative).
// Both exact, rounded once to cents (halves to even).
Currency TotalSaida(db::Database& banco, const QString& chave);
Currency TotalComprovanteSaida(db::Database& banco, const QString& chave);

// The exit head being edited in `cabecalho` (a dataset over
// `SaidaAlmoxarifado`) posted, and its lines given its date, document and
// history, in one transaction: a line another workstation writes meanwhile
// is either among those rewritten or refused (the exit no longer has the
// date the line carries). False when the head's own rules refused the post.
bool GravarCabecalhoSaida(db::Database& banco, db::Dataset& cabecalho);

// Lines `Cancelado` "T", head the date and the user, in one transaction.
// The exit must still be there and not cancelled (the window shows a
// cancelled exit as such and does not call this).
void CancelarSaida(db::Database& banco, const QString& chave, const QString& usuario, const QDate& hoje);

// ------------------------------------------------------------ purchase orders

// A new order head: key from `NumeracaoPedido.ChaveAlmoxarifado`,
// `Responsavel`, `Data`, `Chegada` and `Documento` (the key). Returns the key.
QString NovoPedido(db::Database& banco, const QString& usuario, const QDate& hoje);

struct Pedido {
    QString chave, fornecedor, documento, responsavel, observacoes, tpRecebimento, despesa;
    QDate data, chegada, cancelado;
    double descontoPer = 0;
    Currency descontoValor, frete;
};
std::optional<Pedido> LerPedido(db::Database& banco, const QString& chave);

struct LinhaPedido {
    qint64 chave2 = 0;
    QString produto;
    double quantidade = 0, liberado = 0, icms = 0, ipi = 0;
    Currency preco;
    QDate data;
};
QList<LinhaPedido> LinhasPedido(db::Database& banco, const QString& chave);

// `Liberado` as a posted line keeps it: never above `Quantidade`.
double LiberadoLimitado(double quantidade, double liberado);
// Completes the order line being posted in `linha` (a dataset over
// `EstoquePedidoAlmoxarifado`) from order `chave` as stored now: `Chave1`,
// type "Entrada", the order's date, `Liberado` limited by LiberadoLimitado,
// `Cancelado` "F" unless set. The order window's grid runs it as its lines'
// BeforePost; db::Stale when the order is gone.
void PrepararLinhaPedido(db::Database& banco, const QString& chave, db::Dataset& linha);
// Writes one line of the order as the window's grid posts it (`Liberado`
// typed as the quantity, then PrepararLinhaPedido; the order re-checked
// by PaiPedido inside the post's transaction). Returns its `Chave2`.
qint64 InserirLinhaPedido(db::Database& banco, const QString& chave, const QString& produto, double quantidade,
                          Currency preco, double icms = 0, double ipi = 0);

// The order head being edited in `cabecalho` (a dataset over
// `PedidoAlmoxarifado`) posted and its lines given its date, in one
// transaction, as GravarCabecalhoSaida does for an exit. False when the
// head's own rules refused the post.
bool GravarCabecalhoPedido(db::Database& banco, db::Dataset& cabecalho);

// T = G − G × DescontoPer / 100 − DescontoValor + Frete,
// G = Σ Quantidade × Preco × (1 + IPI / 100), exactly (the window shows it
// with ValorMostrado).
Exact TotalPedido(const Pedido& p, const QList<LinhaPedido>& linhas);
Exact TotalPedido(db::Database& banco, const QString& chave);

// The split of an order's T: freight inside T, due dates from the order's
// date, no document; an empty or unknown payment method gives one forecast
// due at the date.
QList<PrevisaoCalculada> CalcularPrevisoesPedido(const Pedido& p, const Exact& total,
                                                 const std::optional<QList<double>>& prazos);
// Deletes the order's unconfirmed forecasts and writes them again (none
// for a cancelled order or a total of 0). One transaction.
void GerarPrevisoesPedido(db::Database& banco, const QString& chave);

// Another order (other key) with the same document.
bool DocumentoPedidoUtilizado(db::Database& banco, const QString& chave, const QString& documento);

// The open orders of `fornecedor` other than `chave`, by date; with both
// dates given only those dated between them (inclusive).
struct PedidoDisponivel {
    QString chave, documento, observacoes;
    QDate data;
};
QList<PedidoDisponivel> PedidosDisponiveis(db::Database& banco, const QString& chave, const QString& fornecedor,
                                           const QDate& inicio = {}, const QDate& fim = {});

// The observations after a merge: the current ones (the key when empty),
// " / " and the merged order's key.
QString ObservacoesUnificadas(const QString& atuais, const QString& chaveAtual, const QString& chaveUnida);
// Merges order `unida` into `chave` in one transaction: lines of the same
// item and price add up (into the first line of the item), others are
// appended; the merged order goes with its lines and forecasts; the
// current order gets the new observations and its forecasts again.
void UnificarPedidos(db::Database& banco, const QString& chave, const QString& unida);

enum class ResultadoConfirmacao { Confirmado, NadaLiberado, NaoEncontrado };
struct Confirmacao {
    ResultadoConfirmacao resultado = ResultadoConfirmacao::NaoEncontrado;
    QString entrada;          // the new entry's key
    bool pedidoExcluido = false;
};
// The confirmation of an order in one transaction: the entry head and its
// lines (the released quantities), the entry's payable forecasts, what was
// not released kept on the order (lines left empty removed, an emptied
// order deleted) and the order's forecasts again. `aposLinhas` runs after
// the entry lines are written (a test makes it fail).
// `mostradas`: the lines as the window shows them (quantity, released,
// price); when given, each must still be so and no other line there.
Confirmacao PreparaCompra(db::Database& banco, const QString& chave, const QDate& hoje,
                          const std::function<void()>& aposLinhas = {},
                          const std::optional<QList<LinhaPedido>>& mostradas = std::nullopt);

// Lines `Cancelado` "T", head the date and the user, in one transaction.
void CancelarPedido(db::Database& banco, const QString& chave, const QString& usuario, const QDate& hoje);

// ------------------------------------------------------------ purchase suggestion

struct Sugestao {
    QString produto, descricao, fornecedor;
    QDate uCompra;
    Currency uPreco;
    double minimo = 0, estoque = 0;
    double sugestao() const { return minimo - estoque; }
};
// The items whose stock (rows not cancelled; none: 0) is below their
// minimum, with their supplier, by description.
QList<Sugestao> SugestaoCompra(db::Database& banco);

// ------------------------------------------------------------ inventories

// A new inventory head: its key, `Data` and `Executado` "F". Returns the key.
QString NovoInventario(db::Database& banco, const QDate& data);

// A new exit, order or inventory the clerk gives up ("Cancelar", or the
// window closed untouched, after "Incluir"): its head deleted while
// nothing hangs on it (no line, no forecast, not executed), in one
// transaction with the head held against a line another workstation
// writes meanwhile. False when something does, or the head is gone.
bool ExcluirSaidaVazia(db::Database& banco, const QString& chave);
bool ExcluirPedidoVazio(db::Database& banco, const QString& chave);
bool ExcluirInventarioVazio(db::Database& banco, const QString& chave);

struct Inventario {
    QString chave, responsavel;
    QDate data;
    bool executado = false;
};
std::optional<Inventario> LerInventario(db::Database& banco, const QString& chave);

// The registered item of a typed code, without regard to case; empty when none.
QString ProdutoCadastrado(db::Database& banco, const QString& codigo);
// Completes the counted line being posted in `linha` (a dataset over
// `BalancoProdutosAlmoxarifado`) of inventory `chave`: `Chave`, the item
// as registered and its current cost. False, nothing set, when the typed
// item is not registered (MensagemProdutoNaoCadastrado). The inventory
// window's grid runs it as its lines' BeforePost.
bool PrepararLinhaInventario(db::Database& banco, const QString& chave, db::Dataset& linha);
// Writes a counted line as the window's grid posts it (PrepararLinhaInventario,
// the inventory re-checked by PaiInventario inside the post's transaction);
// refused with MensagemInventarioExecutado after execution and with
// MensagemProdutoNaoCadastrado for an item not registered. Returns its `Chave2`.
qint64 InserirLinhaInventario(db::Database& banco, const QString& chave, const QString& produto, double quantidade);

// Round((counted − stock) × 1000) / 1000, halves to the even neighbour.
double DiferencaInventario(double contado, double estoque);

enum class ResultadoInventario { Executado };
// The execution in one transaction: the stock per item at the date (one
// grouped query), this run's rows of `BalancoAuxiliar`, this inventory's
// incomplete lines removed, one "Balanço" row per counted line (also of 0)
// with the line's figures, then `Executado` "T" and `Responsavel`. The
// inventory must still be there and not executed.
ResultadoInventario ExecutarInventario(db::Database& banco, const QString& chave, const QString& usuario);

// Deletes a counted line and the adjustments of its item in this inventory;
// db::Stale when another workstation deleted the inventory meanwhile.
void ExcluirLinhaInventario(db::Database& banco, qint64 chave2);
// Deletes the inventory with its lines and its own adjustments.
void ExcluirInventario(db::Database& banco, const QString& chave);

}
