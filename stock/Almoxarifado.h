#pragma once
// The consumables warehouse's rules, with no widget in them: the next item
// and sector codes, what keeps an item or a sector from being deleted, the
// entry key, the entry total, the instalment split of the payable forecasts
// (shared with the purchase orders), the cost update, the propagation of
// head fields, the cancellation and the numbering of the entry invoice.
// The entry window and the purchase-order confirmation call them alike.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "platform/db/Parent.h"
#include "stock/Arredondamentos.h"
#include "stock/SaldoAlmoxarifado.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace almoxarifado {

inline const QString MensagemDataObrigatoria = QStringLiteral("A data de emissão é obrigatória.");
inline const QString MensagemPlanoObrigatorio = QStringLiteral("O plano de contas é obrigatório.");
inline const QString MensagemPrevisaoBaixada =
    QStringLiteral("A previsão de pagamento já se encontra baixada e não pode ser alterada.");
inline const QString MensagemTotalNegativo =
    QStringLiteral("O total da entrada é negativo: as previsões de pagamento não foram geradas.");
inline const QString MensagemSemMovimentacao = QStringLiteral("Esta entrada não possui movimentação e será excluída.");
inline const QString MensagemCancelamentoComBaixa = QStringLiteral(
    "Esta entrada possui previsão de pagamento baixada e não pode ser cancelada. Estorne a baixa antes de cancelar.");
inline const QString MensagemDocumentoUtilizado = QStringLiteral("Documento já utilizado");
inline const QString PerguntaCusto = QStringLiteral("Alterar preço de custo?");

// ------------------------------------------------------------ documents of the lines

// The document a line belongs to and the state it must be in to take, change
// or lose lines (db::Parent): the windows' grids and the rules that write
// lines use these. `colunaLinha` is the line's column holding the key.
// An entry or a purchase order: not cancelled.
std::shared_ptr<db::Parent> PaiEntrada(db::Database& banco, const QString& colunaLinha = QStringLiteral("Chave1"));
std::shared_ptr<db::Parent> PaiPedido(db::Database& banco, const QString& colunaLinha = QStringLiteral("Chave1"));
// An exit: not cancelled, and a line written carries the exit's date.
std::shared_ptr<db::Parent> PaiSaida(db::Database& banco);
// A counted inventory: not executed (a line may still be deleted from an
// executed one, its adjustments with it).
std::shared_ptr<db::Parent> PaiInventario(db::Database& banco);

// ------------------------------------------------------------ items and sectors

// The code of a new item: "A" and the highest number found among the digits
// of the stored codes, plus one, with at least four digits ("A0001" for an
// empty register; A0009 gives A0010, A9999 gives A10000 and then A10001).
// Codes typed by hand (profile switch 3) count by their digits too.
QString ProximoCodigoItem(db::Database& banco);
// The text rule alone, over the stored codes.
QString ProximoCodigoItem(const QStringList& codigos);

// The code of a new sector: the last code in code order with leading blanks
// removed (empty counts as 0), plus one, three digits ("001" first).
QString ProximoCodigoSetor(db::Database& banco);

// Why an item or a sector may not be deleted: the message, or nothing when
// no warehouse movement, exit or order refers to it.
std::optional<QString> ImpedimentoExclusaoItem(db::Database& banco, const QString& produto);
std::optional<QString> ImpedimentoExclusaoSetor(db::Database& banco, const QString& setor);

// The stock of an item: EstoqueItem (stock/SaldoAlmoxarifado.h).

// ------------------------------------------------------------ entries

// The key of a new entry (five digits) from `Numeracao.EntradaAlmoxarifado`;
// an empty counter first takes the highest stored key. Runs inside the
// caller's transaction (or its own): two workstations never get one key.
QString ProximaEntrada(db::Database& banco);

// Inserts a new entry head in one transaction with its key: `Responsavel`
// the login name, `ER` "F", `Data` and `Chegada` `hoje` (when valid).
// Returns the key.
QString NovaEntrada(db::Database& banco, const QString& usuario, const QDate& hoje = {});

// The head fields the rules read.
struct Entrada {
    QString chave, fornecedor, documento, despesa, tpRecebimento, cfop, er, responsavel;
    QString observacoes, observacoes2, transportador, docTransportador, selo;
    QDate data, chegada, cancelado;
    double descontoPer = 0;
    Currency descontoValor, frete, icmSubs, despesasAcessorias;
};
std::optional<Entrada> LerEntrada(db::Database& banco, const QString& chave);

struct LinhaEntrada {
    qint64 chave2 = 0;
    QString produto;
    double quantidade = 0;
    Currency preco;
    double ipi = 0, icms = 0;
    QString cfop;
    double reducaoBase = 0;   // of the item
    // Quantidade × Preco (IPI not included), exactly.
    Exact total() const { return Exact::fromDouble(quantidade) * Exact(preco); }
};
// The lines of an entry ("Entrada" rows), in the order they were typed.
QList<LinhaEntrada> LinhasEntrada(db::Database& banco, const QString& chave);

// Goods G = Σ Quantidade × Preco × (1 + IPI / 100); total
// T = G − G × DescontoPer / 100 − DescontoValor + Frete + ICMSubs + DespesasAcessorias.
// Both exact: the window shows T rounded once to cents (ValorMostrado), the
// instalments split it by their own rule.
Exact Mercadorias(const QList<LinhaEntrada>& linhas);
Exact TotalEntrada(const Entrada& e, const QList<LinhaEntrada>& linhas);
// An amount as a window or a printout shows it: to the cent.
inline Currency ValorMostrado(const Exact& v) { return v.toCurrency(stock::arredondamento::ValorImpresso); }

// The head checks of a post, in order: the message of the first that fails
// and the field to focus ("Data", "Despesa"), or nothing.
struct FalhaCabecalho {
    QString mensagem, campo;
};
std::optional<FalhaCabecalho> VerificarCabecalho(const QDate& data, const QString& despesa);

// ------------------------------------------------------------ instalments

// The terms of a payment method (`Prazo01` ... `Prazo12`), or nothing when
// the method is empty or not registered.
std::optional<QList<double>> PrazosDaForma(db::Database& banco, const QString& faturador);

// What a forecast split gives, before it is written.
struct PrevisaoCalculada {
    QDate vencimento;
    Currency valor;
    QString documento;
    bool frete = false;   // the freight forecast of an entry
};
struct ParametrosDivisao {
    Exact total;                    // T, exactly
    Currency frete;                 // the entry's freight
    bool freteSeparado = true;      // entries: freight is a forecast of its own, due with the last term
    QDate emissao;
    std::optional<QList<double>> prazos;   // nothing: one instalment due at emission
    QString documento;
    bool sufixo = true;             // entries: "<documento> i/n"; orders: no document
    QString documentoFrete;         // the carrier's document
};
// Freight first (when separate and above 0), then the instalments of T
// (less the freight when separate): each of the first n − 1 is the share of
// T over n rounded once to cents, halves to the even cent, and the last one
// what is left of T rounded the same way, so the instalments add up to T in
// cents exactly; instalments of 0.00 are left out.
QList<PrevisaoCalculada> CalcularPrevisoes(const ParametrosDivisao& p);

enum class ResultadoPrevisoes {
    Geradas,        // the forecasts were written again (maybe none: T 0)
    Mantidas,       // they still add up to T
    Baixada,        // a paid forecast: nothing changed (MensagemPrevisaoBaixada)
    Negativo,       // T below 0: nothing changed (MensagemTotalNegativo)
    Suprimidas,     // the CFOP lets no payable be made, or the entry is cancelled: none left
};
// The forecast generation of an entry, in one transaction: T from its
// lines; paid → Baixada; equal to the stored sum → Mantidas; else the
// forecasts are deleted and, unless the entry is cancelled or its CFOP's
// `CARCAP` is neither "Sim" nor empty, written again by CalcularPrevisoes.
ResultadoPrevisoes GerarPrevisoes(db::Database& banco, const QString& chave);

// Completes a forecast row of an entry as it is posted (also one typed in
// the grid): document, emission, ER, history, responsible, cost, creator.
struct CompletarPrevisao {
    QString documento, historico, er, responsavel;
    QDate emissao;
};
CompletarPrevisao DadosPrevisao(db::Database& banco, const Entrada& e);
// The cost centre of an account (`Despesas.Grupo`), empty when none.
QString GrupoDaConta(db::Database& banco, const QString& despesa);
// Whether any forecast of the entry is paid.
bool TemPrevisaoPaga(db::Database& banco, const QString& chave);

// ------------------------------------------------------------ cost update

// The new unit cost of one line: Preco + Preco × IPI / 100 − share(DescontoValor)
// + share(DespesasAcessorias) + share(ICMSubs) + share(Frete), share(A) =
// (line total × A / V) / Quantidade, V the entry's goods (Σ Quantidade ×
// Preco): computed exactly and rounded once to the cost's four places (halves
// to even). Nothing for a quantity or a V of 0.
std::optional<Currency> CustoDaLinha(const LinhaEntrada& l, const Entrada& e, const Exact& v);
// Rewrites `Custo` of the entry's items that are in stock and registered,
// in one transaction; returns the items changed.
int AtualizarCusto(db::Database& banco, const QString& chave);

// ------------------------------------------------------------ head changes

// Every forecast's `Emissao` (`ER`) becomes the entry's new value.
void PropagarData(db::Database& banco, const QString& chave, const QDate& data);
void PropagarER(db::Database& banco, const QString& chave, const QString& er);
// The document of every forecast becomes `documento` followed by what stood
// after its first `tamanhoAnterior` characters ("123 1/3" → "456 1/3"); every
// line's document becomes `documento`. One transaction.
void PropagarDocumento(db::Database& banco, const QString& chave, int tamanhoAnterior, const QString& documento);
// Another entry (other key) of the same supplier with the same document.
bool DocumentoJaUtilizado(db::Database& banco, const QString& chave, const QString& fornecedor,
                          const QString& documento);
// Only digits (and control keys) are taken in the document field.
bool CaractereDocumentoAceito(QChar c);

// ------------------------------------------------------------ cancellation

enum class ResultadoCancelamento { Excluida, Cancelada, RecusadaBaixa };
// An entry without lines and forecasts is deleted; one with a paid forecast
// is refused; else its lines get `Cancelado` "T", `Data` = `hoje` and the
// reason, its forecasts are deleted and the head takes the date and the
// user. One transaction; the entry must still be there and not cancelled
// (else db::Stale, nothing written).
bool SemMovimentacao(db::Database& banco, const QString& chave);
// The head of an entry left empty (no line, no forecast) deleted, in one
// transaction that holds it against a line another workstation adds
// meanwhile. False when it has movement or is gone already.
bool ExcluirEntradaVazia(db::Database& banco, const QString& chave);
ResultadoCancelamento Cancelar(db::Database& banco, const QString& chave, const QString& motivo,
                               const QString& usuario, const QDate& hoje);

// ------------------------------------------------------------ entry invoice

// The invoice number and the stamp of an entry: taken once (the company's
// `NF2` and `Selo2` on `empresa`, the database of the company row) with the
// entry's document rewritten to the number, five digits, and propagated;
// a reprint returns what the entry keeps.
struct NumeroNota {
    QString documento;   // the entry's document: `NF2`, five digits
    QString selo;        // nine digits (printed after "AA-")
    bool novo = false;
};
NumeroNota NumerarNotaEntrada(db::Database& banco, db::Database& empresa, const QString& chave);

// The totals of the entry invoice; `cfopCodigo` is the printed code ("5.915").
// Each amount is its formula computed exactly and rounded once to cents
// (halves to even).
struct TotaisNota {
    Currency mercadorias;
    double quantidade = 0;
    Currency ipi, base, icms;
    Currency baseImpressa;    // base − DescontoValor
    Currency icmsImpresso;    // ICMS less each counted line's share of the discount at its rate
    Currency totalNota;       // goods + ICMSubs − DescontoValor
};
// Whether the line's ICMS rate prints and counts (not under "5.915"/"3.202").
bool CFOPSemICMS(const QString& cfopCodigo);
TotaisNota CalcularTotaisNota(const QList<LinhaEntrada>& linhas, const QString& cfopCodigo, Currency descontoValor,
                              Currency icmSubs);

// The closing band of the entry receipt, each amount exact and rounded once
// to cents (halves to even).
struct TotaisComprovante {
    Currency descontos, ipi, icms, totalCompra;
};
TotaisComprovante CalcularTotaisComprovante(const QList<LinhaEntrada>& linhas, double descontoPer,
                                            Currency descontoValor);

}
