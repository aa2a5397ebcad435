#pragma once
// Postings into the cash book `Caixa` by code: settlements, discounts,
// closings and forecasts all write their rows through LancarCaixa, so the
// sign and the debit flag, the rounding, the fallbacks of account and cost
// centre and the audit name are the same whoever posts. Reversals remove an
// item's rows through ExcluirLancamentosCaixa.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace core {

// Current account of rows that code posts on no client's current account.
inline const QString CCorrenteAutomatica = QStringLiteral("AUTO");
// Account of automatic rows that have no account of their own.
inline const QString DespesaAutomatica = QStringLiteral("AU");
// Histories of the discount and addition rows that a settlement's reversal keeps.
inline const QString PrefixoDesconto = QStringLiteral("Desconto(");
inline const QString PrefixoAcrescimo = QStringLiteral("Acréscimo(");

struct LancamentoCaixa {
    QDate data;                         // posting date: the day the money moved
    QDate competencia;                  // issue date of the settled item, or the date typed; empty: today
    QString documento;
    QString historico;
    QString historico2;
    Currency valor;                     // signed: money in >= 0, money out < 0; stored rounded to cents
    QString operacao;                   // `Operacoes.Operacao`
    QString ccorrente = CCorrenteAutomatica;   // a client's code on rows that move a current account
    QString despesaEscolhida;           // account chosen in the dialog
    QString despesaDoItem;              // account of the settled item
    QString grupoEscolhido;             // cost centre chosen in the dialog
    QString grupoDoItem;                // cost centre of the settled item
    QString origem;                     // writer's code ("CAR", "PDV", "PRE", "CON", "FAT" ...); may be empty
    QString chave2;                     // key of the owning document
    std::optional<qint64> chave3;       // identity of the settled item
    QString er;                         // copied from the settled item
    QDate conciliacao;                  // reconciliation date; empty: not reconciled
    std::optional<QString> auditoria;   // default: the login name of the run
    bool semDespesa = false;            // the row carries no account at all (opening balances)
    bool zeroComoSaida = false;         // a zero amount is money out (`Debito` "T"): a cost or a transfer
                                        // out that came to 0,00 stays on the debit side it always takes
};

// Appends one row to `Caixa` and returns its `Chave`. Runs inside the
// caller's transaction when there is one (the row is written together with
// the rest of the user's action), else in its own. `Debito` follows the sign
// of the stored amount ("F" for zero or more, "T" below zero; a zero of
// `zeroComoSaida` "T"), `Despesa`
// falls back from the chosen account to the item's and then to "AU" (none at all with `semDespesa`),
// `Grupo` from the chosen cost centre to the item's, `Cancelado` is "F".
// Texts longer than their column are cut to it. Throws db::Error.
qint64 LancarCaixa(db::Database& banco, const LancamentoCaixa& l);

// Deletes the rows of one settled item: those with one of `origens` and
// `Chave3` = `chave3` (a title settled twice loses both rows). With
// `manterDescontosEAcrescimos` the rows whose history begins "Desconto(" or
// "Acréscimo(" stay, as the reversal of a receivable settlement keeps them.
// Runs inside the caller's transaction when there is one. Returns the rows
// deleted. Throws db::Error.
int ExcluirLancamentosCaixa(db::Database& banco, const QStringList& origens, qint64 chave3,
                            bool manterDescontosEAcrescimos);

// Days of float of a settlement on an operation with `dias` days: 0 when
// `dias` is 0; otherwise `dias`, plus 1 when the settlement date less `dias`
// is a Saturday, plus 2 when it is a Sunday, so the posting lands on the
// Friday before.
int DiasFlutuacao(const QDate& dataBaixa, int dias);
// The settlement date less the days of float.
QDate DataComFlutuacao(const QDate& dataBaixa, int dias);
// `Operacoes.Dias` of an operation; 0 when the operation or the value is missing.
int DiasDaOperacao(db::Database& banco, const QString& operacao);

}
