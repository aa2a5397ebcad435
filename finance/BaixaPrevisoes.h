#pragma once
// Paying payable forecasts into the cash book and reversing the payment:
// one "PRE" debit row per forecast, the forecast marked paid with the
// document; the reversal removes those rows and reopens the forecasts. Each
// action is one transaction: all its forecasts or none.
#include "finance/Cheques.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace finance {

inline const QString OrigemCaixaPrevisao = QStringLiteral("PRE");

struct ParametrosBaixaPrevisoes {
    QString operacao;        // the account the payment dialog answered
    QString documento;       // the dialog's document
    QDate data;              // the dialog's payment date
    QString planoContas;     // chosen account; empty: "Não alterar"
    QString centroCustos;    // chosen cost centre; empty: "Não alterar"
    // Cheque counters proposed by the dialog, written with the payment.
    std::optional<PropostaCheque> chequeConta;
    std::optional<PropostaCheque> chequeEmpresa;
    // The values the list showed, by `Chave2` (the dialog's total is their
    // sum): a forecast whose value is no longer the one shown refuses the
    // payment. Empty: the values are not compared.
    QHash<qint64, Currency> valores;
};

// The cash history of a forecast: "NF 12 - Aluguel(março)".
QString HistoricoCaixaPrevisao(const QString& documento, const QString& historico, const QString& observacoes);

// Sum of `Valor` of the forecasts.
Currency TotalPrevisoes(db::Database& banco, const QList<qint64>& chaves2);
Currency TotalPrevisoes(const QHash<qint64, Currency>& valores);

// Within the caller's transaction: the forecasts `valores` (by `Chave2`) are
// still there, open, and each has the value shown. Locks them with `travar`;
// throws db::Stale otherwise.
void ConferirPrevisoesAbertas(db::Database& banco, const QHash<qint64, Currency>& valores, bool travar = true);

// Pays the forecasts (their `Chave2`). Nothing is written and db::Stale is
// thrown when another workstation paid, removed or changed one of them
// since the list showed them (db::staleMessage()); ChequeUsadoEmOutraEstacao
// when a cheque counter moved since the dialog proposed its number. Returns
// the total paid: the cheque prints that amount.
Currency BaixarPrevisoes(db::Database& banco, const QList<qint64>& chaves2, const ParametrosBaixaPrevisoes& p);

// Forecasts closed by a split ("P") or a unification ("un") among them,
// `Chave2` and document. Reversing them would leave their instalments open:
// only the origin view's undo reopens them.
QList<QPair<qint64, QString>> PrevisoesFechadasPorOrigem(db::Database& banco, const QList<qint64>& chaves2);
inline const QString EstornoPelaOrigem =
    QStringLiteral("Os títulos %1 foram fechados por parcelamento ou unificação e não foram estornados. "
                   "Use \"Origem de parcelamento / unificação\" para desfazer a operação.");

struct ResultadoEstorno {
    int linhasApagadas = 0;
    QStringList recusados;   // documents of the forecasts closed by a split or unification
};

// Reopens the forecasts, all in one transaction: their "PRE" cash rows (of
// every earlier payment) are deleted, `Pagamento` emptied and `Documento2` =
// "Estorno". Those closed by a split or unification are left as they are
// and named in the result. Every forecast must still be paid, as the paid
// view showed it; else db::Stale and nothing changes.
ResultadoEstorno EstornarPrevisoes(db::Database& banco, const QList<qint64>& chaves2);

}
