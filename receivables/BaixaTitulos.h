#pragma once
// Settling receivable titles and reversing a settlement: what the button
// "Baixar título" / "Estornar título" of the receivables window writes. The
// window asks the questions and shows the results; everything read and
// written lives here, so a test runs a settlement without a window.
//
// A settlement is one user action: the interest title with its cash row,
// the discount rows with the lowered title, the split of a partly paid
// title, the cash rows, the settled titles, the audit row and the voucher
// number are written in one transaction, all or nothing.
#include "core/LancamentoCaixa.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace receivables {

class Titulo;

// A cash row of a title as the settlement and the sale of credit post it:
// the document key, the history (document and client, and the document's
// second client when another name), the client's account, the origin
// ("PDV" for a counter-sale title, else "CAR") and the ER flag.
core::LancamentoCaixa LancamentoCaixaDoTitulo(const Titulo& t);

// The discount a receipt type with a negative fee (`Taxa01`) proposes:
// |fee| percent of the total, rounded once to the cent, a half cent to the
// even cent. A fee of zero or more proposes none.
Currency DescontoProposto(Currency total, double taxaRecebimento);

// The gross values (`Valor2`) of the two titles a partial settlement makes
// of a title of `valor`: the part paid now (`pago`) and the open rest take
// the gross-over-net proportion of the titles run so far (`somaValor2` over
// `total`): the title's gross share to the cent, split between the two by
// largest remainder, so they add up to it (to the title's `Valor2` when it
// was settled alone) and each stays within a cent of its exact share.
// A total of zero: no gross value.
struct Valor2Divisao {
    Currency pago, restante;
};
Valor2Divisao Valor2BaixaParcial(Currency valor, Currency pago, Currency somaValor2, Currency total);

// What the window knows of the titles before the settlement dialog opens.
struct ResumoSelecao {
    Currency total;             // sum of `Valor`
    bool clientesDiferentes = false;   // titles of more than one registered client
    Currency descontoProposto;  // from a receipt type with a negative fee; zero: none
    QString chequeAtual;        // the current title's cheque number
};
// `titulos`: the selection in grid order (the last is the current title);
// `descricaoRecebimento`: the text of the window's receipt-type combo.
ResumoSelecao ResumirSelecao(db::Database& banco, const QList<qint64>& titulos, const QString& descricaoRecebimento);

// What the settlement dialog hands back.
struct ParametrosBaixa {
    QDate dataBaixa;
    QString operacao;           // financial operation that receives the money
    QString documento;          // settlement document
    QString observacao;
    Currency valor;             // amount typed (the discount not yet taken off)
    // Interest: a settled "JU" title and its cash row. Zero: none (also when
    // its chart choice was cancelled). Empty account: the client's.
    Currency juros;
    QString planoJuros;
    // Discount (or addition, see `complemento`) on the current title: two
    // cash rows and the title lowered. Zero: none (also when its chart
    // choice was cancelled).
    Currency desconto;
    QString planoDesconto;
    QString historico;          // reason written in the discount rows' history
    QString complemento;        // "Acréscimo": the rows of an addition
    QString centroCustos;       // cost centre of the discount rows (as the caller left it)
    bool valorMaior = false;    // the user accepted an over-payment
    bool imprimirComprovante = false;
    QString planoContas;        // account of the cash rows; empty: the client's
    QString tipoRecebimento;    // new receipt type; empty: unchanged
    QString centroCustosEscolhido;   // cost centre of the dialog's combo; the caller's when unchanged
};

// One line of the settlement voucher.
struct LinhaComprovante {
    QDate vencimento;
    QString documento, cliente;
    Currency valor;
};

struct ResultadoBaixa {
    QString numeroComprovante;  // empty when no voucher was asked
    QList<LinhaComprovante> linhas;
    qint64 tituloJuros = 0;     // the "JU" title; 0 when none
    qint64 tituloPago = 0;      // the paid "PN" title of a split; 0 when none
    qint64 tituloRestante = 0;  // the open "PN" remainder; 0 when none
    int baixados = 0;           // titles marked settled
};

struct OpcoesBaixa {
    bool comCaixa = true;       // the open views post cash rows; the sold view does not
    QDate hoje = QDate::currentDate();
    // The total the dialog showed (ResumirSelecao). Re-read inside the
    // transaction: a different total is a selection another workstation
    // changed meanwhile, and nothing is settled (db::Stale).
    std::optional<Currency> totalMostrado;
    // Called after each title is settled, inside the transaction (progress;
    // a test throws here to see everything undone).
    std::function<void(int feitos)> aposTitulo;
};

// Settles `titulos` (grid order; the last is the title the dialog worked
// on). Every title must still be open (in the sold view: sold and not
// settled) and not cancelled; a title another workstation settled, sold or
// cancelled meanwhile throws db::Stale. Throws db::Error; nothing is
// written then, but for the voucher number taken beforehand on a server
// (vouchers may skip numbers).
ResultadoBaixa BaixarTitulos(db::Database& banco, const QList<qint64>& titulos, const ParametrosBaixa& p,
                             const OpcoesBaixa& opcoes = {});

// The next settlement voucher number ("00001" on the first), taken inside
// the caller's transaction. Throws db::Error.
QString ProximoComprovanteBaixaCAR(db::Database& banco);

// True when a title of `titulos` was consumed by a unification or a split
// or had its cheque returned ("UA", "PA", "CA"): such titles are never reversed.
bool EstornoImpedido(db::Database& banco, const QList<qint64>& titulos);

// Reverses the settlement of `titulos`: deletes their settlement and
// over-payment cash rows (the discount and addition rows stay), reopens
// them on the first financial operation and leaves the audit row with the
// reason. `varios`: a selection of several titles, whose update also
// records the user as `Responsavel`. `documentoAtual`: the current title's
// document, for the audit row. One transaction. A title no longer settled
// (reversed at another workstation), or consumed or returned meanwhile,
// throws db::Stale. Throws db::Error.
void EstornarTitulos(db::Database& banco, const QList<qint64>& titulos, bool varios, const QString& motivo,
                     const QString& documentoAtual);

}
