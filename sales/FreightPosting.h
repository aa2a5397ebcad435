#pragma once
// The moments of a freight document that write outside its own row, each one
// transaction (all its rows or none):
//  - posting: the stock row "Saída2", the NF-e totals, the stored freight
//    values and the instalments (TFVendas2::BBGravarClick through
//    LancarNoDataset; GravarLancamento for a stored document);
//  - numbering for print (NumerarConhecimento; EnumerarNF asks first);
//  - cancellation with its reason (Cancelamento; CancelarVenda is the whole
//    cancel button) and its reversal (EstornarCancelamento; EstornarVenda).
// Messages and questions go through platform/ui and are shown outside the
// transactions.
#include "core/Direitos.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Parent.h"
#include "sales/CalculoFrete.h"
#include "sales/Parcelas.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace db { class Dataset; }

namespace sales {

inline const QString TipoServicoFrete = QStringLiteral("Saída2");
inline const QString MensagemSemPermissaoPreco = QStringLiteral("Sem permissão para alterar preço");
inline const QString MensagemBaixadoNoCaixa =
    QStringLiteral("Impossível cancelar, um ou mais títulos foram baixados no caixa.");
inline const QString MensagemSemMovimentacao = QStringLiteral("Esta venda não possui movimentação e será excluída.");
inline const QString MensagemErroCancelamento =
    QStringLiteral("Houve um erro no cancelamento, procurar a Brivanta Sistemas.");
inline const QString MensagemConfiguradaCTe = QStringLiteral("Esta venda não pode ser cancelada pois está configurada como CTe");
inline const QString PerguntaCancelar = QStringLiteral("Deseja cancelar?");
inline const QString PerguntaEstornar = QStringLiteral("Deseja estornar este cancelamento?");
inline const QString PerguntaNFPropria = QStringLiteral("NF própria ?");
inline const QString TituloMotivo = QStringLiteral("Cancelamento");
inline const QString RotuloMotivo = QStringLiteral("Motivo do cancelamento");
inline const QString OperacaoDescancelamento = QStringLiteral("Descancelamento");

// The document's fields that posting, numbering and cancellation read and write.
struct Conhecimento {
    QString chave, documento, tpRecebimento, pedido;
    QString cliente, remetente, cosignatario, redespacho, fretePorConta, vendedor;
    QString uf, inss, devolucao, er, impresso, contigenciaNFe, reciboNfe, selo;
    QString cfop, coleta;
    QString faturamento;                 // "T": made from a pending order
    QDate emissao;
    QDateTime cancelado;                 // null: active
    double comissVendedor = 0, icms = 0, adValorem = 0;
    Currency fretePeso, freteValor, secCat, despacho, pedagio, ademe, awb, outros, valorNF, icmSubstValor;

    bool ativo() const { return cancelado.isNull(); }
    bool porPeso() const { return uf == u"T"; }
    // A sales document made from a pending order: its lines are the goods
    // sold and its titles split the order's total. The freight rules (the
    // one service row, instalments from the freight total) do not apply to
    // it: posting, numbering, printing, cancelling and reversing keep both.
    bool dePedidoPendente() const { return faturamento == u"T"; }
};

// The user-typed fields of the document's stock row.
struct LinhaServico {
    bool existe = false;
    qlonglong chave2 = 0;
    QString produto;
    double unidade = 0, semana = 0;
    Currency cCadastro, pCadastro;
};

// ---- when a document's figures may change ---------------------------------
//
// A document whose CT-e the tax authority authorised (`Impresso` "T", its
// protocol in `Selo`) or holds while the clerk waits for the result (`Selo`
// "Pendente") keeps what the CT-e declares: its NF-e rows, instalments,
// stock row and amounts are not written again; a correction is a CC-e or a
// complementary CT-e. A document issued before today is changed, with its
// stock row and instalments, only by a user holding DireitoDocumentoPassado.
// Every writer of those rows checks both inside its transaction, the user
// read as logged in now.
inline const QString MensagemCTeAutorizado = QStringLiteral(
    "O CT-e deste conhecimento foi autorizado: suas notas, parcelas e valores não mudam mais. "
    "Para corrigi-lo, emita uma carta de correção (CC-e) ou um CT-e complementar.");
inline const QString MensagemCTeEnviado = QStringLiteral(
    "O CT-e deste conhecimento foi enviado e aguarda o resultado (F8): suas notas, parcelas e valores não mudam.");
inline constexpr Direito DireitoDocumentoPassado = Direito::Cancelar;

// Why the figures of a document with these CT-e marks may not change
// (MensagemCTeAutorizado, MensagemCTeEnviado); empty when they may.
QString RecusaConhecimentoFechado(const QString& impresso, const QString& selo);
// What such a document keeps as it stands: whether column `coluna` of its
// row (`tabela` "Vendas") or of its stock row ("Estoque") is one its CT-e
// declares or its freight and instalments are computed from (the parties
// and who pays, the dates and number, the freight inputs and flags, the
// payment method, the fiscal operation, the pickup city). Its posting refuses a change of any of them with the message
// above; a window shows them read-only on such a document. The rest (the
// observations, seller, driver, vehicles, insurer ...) is still written.
bool ColunaDoConhecimentoFechado(const QString& tabela, const QString& coluna);
// True when the logged-in user may change a document issued on `emissao`
// (an empty date is a new document's).
bool PodeAlterarConhecimento(const QDate& emissao);
// Inside the caller's transaction, with the document held: throws db::Error
// with the message when `doc`'s figures may not be written (closed, or
// issued before today and the user lacks the right).
void ConferirConhecimentoAlteravel(const Conhecimento& doc);

// Reading and writing the document. LerConhecimento throws db::Error when
// the key is not a document.
Conhecimento LerConhecimento(db::Database& banco, const QString& chave);
Conhecimento ConhecimentoDe(db::Dataset& vendas);
LinhaServico LerLinhaServico(db::Database& banco, const QString& chave);
// The stored "F. Valor" (`CCadastro` of the stock row LerLinhaServico
// reads) of each document of `chaves`, read a few statements for all of
// them instead of one a document; a document without a stock row gives 0.
QHash<QString, Currency> LerFValorGravado(db::Database& banco, const QStringList& chaves);
LinhaServico LinhaServicoDe(db::Dataset& estoque);

// The calculation's input for a document and its stock row.
EntradaFrete EntradaDe(const Conhecimento& doc, const LinhaServico& servico);
// The instalment routine's parameters for a document (payer, amount by the
// profile's rule, login name) with the given stock row.
ParametrosCAR ParametrosDe(db::Database& banco, const Conhecimento& doc, const LinhaServico& servico);

// The carried NF-e as the posting reads them: their weights and values
// summed, their access keys in order.
struct NotasDoConhecimento {
    double peso = 0;
    Currency valor;
    QStringList chaves;
};
NotasDoConhecimento LerNotasDoConhecimento(db::Database& banco, const QString& chave);
// The document of the NF-e row `chave2` and its NF-e as LerNotasDoConhecimento
// reads them, in one statement; nothing when the row is not stored.
struct NotasDaLinha {
    QString documento;
    NotasDoConhecimento notas;
};
std::optional<NotasDaLinha> LerNotasDaLinha(db::Database& banco, qint64 chave2);

struct ResultadoLancamento {
    int parcelas = 0;        // instalment count (QuantidadeParcelas); -1 when they were kept
    Currency base;           // the total after the posting
    QStringList avisos;      // messages for the user, shown after the commit
};

// The posting rule on a document whose row the caller writes: sums the NF-e,
// writes the stock row, sets `ValorNF`, `Pedido`, an empty `TpRecebimento`
// (from `formaPadrao`), `FretePeso`, `FreteValor` and `ICMSubstValor` in
// `doc`, and for an active document rebuilds the instalments (after a
// change of the NF-e rows, `notasAntes` given, instalments that stand as
// built take the new amounts in place: AcertarParcelas). `digitada`:
// the stock row as the window holds it (typed values not yet stored).
// The NF-e give the goods' value and (by weight) the weight when their sum
// is positive, so a value or weight typed for a document without them
// stands; `notasAntes`, the NF-e as they were before a change of their rows:
// a sum that the change moved is taken whatever it is (the last row deleted
// takes its value and weight away with it).
// A stored document is posted against what it stores: one closed for its
// figures (RecusaConhecimentoFechado) is refused (db::Error with the
// message) when the posting would move any of them (the freight inputs, the
// NF-e sums, the stock row, the payment method, payer or issue date) or any
// other column it keeps (ColunaDoConhecimentoFechado: the parties, the
// fiscal operation ...), and otherwise keeps its stock row and instalments
// unwritten (one made from a pending order too: its parties, dates and
// stored amounts are compared as stored); one whose
// instalments are settled, sold or at the bank (PrimeiraParcelaBloqueada)
// is refused when the instalments would come out otherwise
// (MensagemParcelaPresa) and otherwise keeps them as they are.
// Joins the caller's transaction (else runs in its own). Throws db::Error.
ResultadoLancamento LancarConhecimento(db::Database& banco, Conhecimento& doc,
                                       const std::optional<LinhaServico>& digitada = std::nullopt,
                                       const QString& formaPadrao = {},
                                       const std::optional<NotasDoConhecimento>& notasAntes = std::nullopt);

// For TFVendas2::BBGravarClick (the window's RegrasDeLancamento, inside its
// posting transaction): reads the row being inserted or edited and the
// stock row, runs the rule, writes the results back into `vendas`. The
// window then reopens `TEstoque` and `TCAReceber`. An edited document and
// stock row must still be stored as their edit read them (another
// workstation may have cancelled, numbered or changed the document since):
// else db::Stale before anything is written.
ResultadoLancamento LancarNoDataset(db::Database& banco, db::Dataset& vendas, db::Dataset* estoque,
                                    const QString& formaPadrao = {});

// Posts a stored document again (its `Vendas` row included), in one
// transaction; `notasAntes` as for LancarConhecimento.
ResultadoLancamento GravarLancamento(db::Database& banco, const QString& chave,
                                     const std::optional<NotasDoConhecimento>& notasAntes = std::nullopt);

// The stored document posted again (GravarLancamento: its NF-e sums,
// freight values and instalments), held as still there, active and open for
// its figures (PaiDoConhecimento; nothing written otherwise).
ResultadoLancamento RelancarConhecimento(db::Database& banco, const QString& chave);

// A change of `ER` on a stored document: its instalments deleted and built
// again (none for a cancelled document).
ResultadoCAR RefazerParcelasDoConhecimento(db::Database& banco, const QString& chave);

// The freight document a line of its grids belongs to (`colunaLinha` holds
// its key: `Chave` of the NF-e rows and instalments, `Chave1` of the stock
// row): lines are written only while it is there, not cancelled and its
// figures may change (ConferirConhecimentoAlteravel: a refusal is a
// db::Error with its message). The re-postings (RelancarConhecimento,
// RefazerParcelasDoConhecimento) check it the same way. A line
// that divides the document's total (an instalment) names `totalMostrado`,
// the total the window shows for the document of that key (none: nothing
// shown as stored, the document being edited): it is written or deleted
// only while the stored document still gives that total, so an instalment
// typed while another workstation re-priced the document is refused.
using TotalMostrado = std::function<std::optional<Currency>(const QString& chave)>;
std::shared_ptr<db::Parent> PaiDoConhecimento(db::Database& banco, const QString& colunaLinha,
                                              TotalMostrado totalMostrado = {});

// The rules of the instalment grid of the document window (`car` is the
// detail of `vendas`, and a line of its document, re-checked against
// `totalMostrado`, the total the window shows, under PaiDoConhecimento,
// except that on a document whose CT-e was authorised or sent an
// instalment's slip mark, bearer and cheque may still be written, nothing
// else of it, and none is added or deleted): a new row takes the
// document's payment method; a
// document issued before today has its instalments edited only with the
// right to edit past documents; posting fills what the clerk does not type
// (emission, number, payer and bearer, key, responsible, origin "0",
// creator "V"); an instalment the cash book holds is not deleted
// (MensagemParcelaNoCaixa).
inline const QString MensagemParcelaNoCaixa = QStringLiteral("Impossível excluir, em uso no caixa");
void RegrasParcelasDoConhecimento(db::Database& banco, db::Dataset& car, db::Dataset& vendas,
                                  std::function<Currency()> totalMostrado);

// The document's stock rows and instalments follow a new issue date, a new
// recipient (the instalments' payer) or a new number (instalment suffixes
// rebuilt from "P<i>/<n>"). The window makes the first two part of the
// document's posting, so a cancelled edit leaves them as they were. A new
// recipient or payer of a document closed for its figures
// (RecusaConhecimentoFechado) is refused with its message, nothing written.
// A título that is closed (car::PrimeiroFechado: at the bank, settled, sold)
// keeps its number through a renaming.
void AlterarEmissaoMovimento(db::Database& banco, const QString& chave, const QDate& emissao);
void AlterarDestinatarioMovimento(db::Database& banco, const QString& chave, const QString& destinatario,
                                  const QString& pagador);
void RenomearMovimento(db::Database& banco, const QString& chave, const QString& novoDocumento);

// The freight document as a window shows it. An action on it (print,
// numbering) goes on only while the stored document is still so: not
// cancelled, the same number, the same freight total (`Base`), checked
// inside the action's transaction; otherwise db::Stale and nothing is
// written, no counter taken.
struct ConhecimentoMostrado {
    QString chave;
    QString documento;
    bool ativo = true;
    Currency base;
};
// As the window's dataset holds it; `base` is the total the window shows.
ConhecimentoMostrado MostradoDe(db::Dataset& vendas, Currency base);
// As stored now (an action with no window of its own).
ConhecimentoMostrado MostradoDe(db::Database& banco, const QString& chave);
// Inside the caller's transaction: the document held against other
// writers and compared. Throws db::Stale.
void ConferirMostrado(db::Database& banco, const ConhecimentoMostrado& mostrado);

// Numbering for print: a document whose number is empty or still its key
// takes the next `Cad_Empresa.CTE` (in contingency `NFScan`), six digits;
// its stock row and instalments are renamed and it is posted again. A
// document already numbered keeps its number, and so does one whose CT-e
// was authorised or sent (RecusaConhecimentoFechado), whatever it carries;
// a cancelled one takes no number (db::Stale: the window that asked still
// showed it active).
// Returns the number.
struct ResultadoNumeracao {
    QString documento;
    ResultadoLancamento lancamento;
};
ResultadoNumeracao NumerarConhecimento(db::Database& banco, const QString& chave);
// EnumerarNF: asks "NF própria ?" for freight by value first; shows the
// posting's messages. Nothing when answered No.
std::optional<ResultadoNumeracao> EnumerarNF(db::Database& banco, const QString& chave);

// Stamp of the responsible on cancellation and reversal: login name + " (dd/MM/yy hh:mm)".
QString CarimboResponsavel(const QDateTime& agora = QDateTime::currentDateTime());

// A document whose CT-e was sent and awaits the authority's answer is not
// cancelled: the answer may still authorise it. One whose CT-e was
// authorised is cancelled only by the CT-e's cancellation event, once the
// authority accepted it.
inline const QString MensagemCancelarCTeEnviado = QStringLiteral(
    "O CT-e deste conhecimento foi enviado e aguarda o resultado (F8): consulte o resultado antes de cancelar.");
inline const QString MensagemCancelarCTeAutorizado = QStringLiteral(
    "O CT-e deste conhecimento foi autorizado: o conhecimento só é cancelado com o cancelamento do CT-e.");

// Why the document may not be cancelled (its CT-e sent and awaiting the
// answer; a manifest still carries its CT-e, IEmissaoCTe::RecusaCancelamento;
// a blocked instalment), or nothing.
std::optional<QString> RecusaCancelamento(db::Database& banco, const QString& chave);

// Who cancels: the document's own cancel button, or the CT-e's cancellation
// event the authority accepted (the only way to cancel a document whose
// CT-e was authorised).
enum class OrigemCancelamento { Documento, EventoCTeAceito };

// Cancelamento: marks the stock rows "Saída2"/"Saída3" cancelled with the
// reason, today and the stamp, deletes the production rows "ProduçãoV" and
// "ProduçãoM", marks the instalments cancelled and dates the document.
// Refused (db::Error, nothing written) while RecusaCancelamento names a
// reason, when the user logged in now lacks the right to cancel a document
// (AcaoGuardada::CancelarConhecimento, "Desculpe, você não tem permissão"),
// and, from the document, when its CT-e was authorised
// (MensagemCancelarCTeAutorizado).
void Cancelamento(db::Database& banco, const QString& chave, const QString& motivo,
                  OrigemCancelamento origem = OrigemCancelamento::Documento);

// What the cancel button does with a document of these flags (after the
// checks, the question and the reason).
enum class DestinoCancelamento { Cancelar, CTeAutorizado, ErroCancelamento, ConfiguradaCTe };
DestinoCancelamento DestinoDoCancelamento(const QString& cte, const Conhecimento& doc);

// The cancel button "Cancelar venda" on an active document: checks, right,
// question, deletion of a document without movement, the reason, then
// Cancelamento or the message that says why not. `cte` is the [BDados] CTe
// setting. True when the document was cancelled or deleted.
bool CancelarVenda(db::Database& banco, const QString& chave, const QString& cte);

// The reversal: clears the marks, takes the issue date back on the stock
// rows, activates the document, builds its instalments again and writes the
// audit row "Descancelamento", in one transaction.
ResultadoLancamento EstornarCancelamento(db::Database& banco, const QString& chave);
// The button "Estornar cancelamento" on a cancelled document: nothing in
// profile 67 or for an authorised CT-e; otherwise asks, then reverses. True
// when reversed.
bool EstornarVenda(db::Database& banco, const QString& chave, const QString& cte);

}
