#pragma once
// "Ficha espelho": the cash position projected over a period of due dates.
// From the balance of every financial operation it adds, day by day, what
// falls due to be received (open receivables, contract instalments,
// receivables of pending orders) and subtracts what falls due to be paid
// (open payable titles, forecasts, purchase-order instalments); the
// detailed form lists every open title and forecast of the period.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QStringList>

namespace finance::fichaespelho {

// "Tipo do relatório", sorted.
inline const QString Analitico = QStringLiteral("Analítico");
inline const QString Sintetico = QStringLiteral("Sintético");
QStringList Tipos();

inline const QString MensagemPeriodo = QStringLiteral("Impossível executar, data inicial maior que final");

// The bearer operations whose receivables the layout of profile switch 78
// prints in columns of their own ("BB", "Caixa", "Unibanco").
struct Portador {
    QString operacao;
    QString coluna;
};
const QList<Portador>& Portadores();

// "Saldo das operações financeiras:": the rows of the cash book of an
// existing operation dated up to `inicio` (the whole day) and not cancelled.
Currency SaldoInicial(db::Database& banco, const QDate& inicio);

// The summary: one row per day of the run's day list (`Datas`, filled and
// freed here), fields Data, Dia (the date and its weekday), the six daily
// sums CAR, Contratos, PreVendas, CAP, Orcamento, Pedidos, the bearer sums
// BB, Caixa, Unibanco and Baixados (each null on a day without rows, else
// Currency), and the computed Recebimentos, Subtotal, Total, Saldo,
// Saldo78 (Currency), SubtotalNegativo, SaldoNegativo (bool). `hoje` is
// the day after which a settlement still counts as to be received.
// Throws db::Error.
report::MemoryDataSource LerSintetico(db::Database& banco, const QDate& inicio, const QDate& fim, const QDate& hoje,
                                      Currency saldoInicial);

// The detailed list, in due-date order: Vencimento, Historico,
// Observacoes, Documento, ER ("Sim"/"Não"), FlagER ("T" for ER), Valor (the
// absolute amount), Sinal (the signed amount), Emissao, Origem, Saldo (the
// opening balance plus the signed amounts so far). Throws db::Error.
report::MemoryDataSource LerAnalitico(db::Database& banco, const QDate& inicio, const QDate& fim, Currency saldoInicial);

}
