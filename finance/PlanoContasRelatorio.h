#pragma once
// "Plano de contas": every account of the chart with the money booked or
// expected on it in a period. The sums are read by one grouped statement
// per source (cash, forecasts, older payable titles, receivables by the
// client's account, stock at cost by the product's account, operations),
// and each account adds up in memory the codes it covers: its own and the
// codes below it ("1.1" takes "1.1.1", never "1.10").
#include "finance/TitulosRelatorio.h"

#include <QHash>

namespace finance::planocontas {

// "Tipo do relatório", in the list's (sorted) order.
inline const QString ARealizar = QStringLiteral("A realizar");
inline const QString Analitico = QStringLiteral("Analítico");
inline const QString Completo = QStringLiteral("Completo");
inline const QString EmissaoAnalitico = QStringLiteral("Emissão(Analítico)");
inline const QString EmissaoSintetico = QStringLiteral("Emissão(Sintético)");
inline const QString Realizado = QStringLiteral("Realizado");
QStringList Tipos();
bool EhAnalitico(const QString& tipo);
// "Filtro" of the analytic kind.
inline const QString PorCompetencia = QStringLiteral("Por competência");
inline const QString PorData = QStringLiteral("Por data");

// The account code the cash book posts automatic rows with: never listed.
inline const QString ContaAutomatica = QStringLiteral("AU");
// The account of the bank operations: listed once per operation.
inline const QString ContaOperacoes = QStringLiteral("1.1.1");

// True when the sums of account `conta` take rows of `codigo`: its own
// code or a code below it.
bool Cobre(const QString& conta, const QString& codigo);

// The sums by account code (or by operation) of one period.
struct Somas {
    QHash<QString, Currency> caixa, orcamento, capagar, careceber;   // C, O, P, R
    QHash<QString, Exact> estoque;   // E: quantity × cost, exactly; an account's sum is rounded once
    QHash<QString, Currency> operacoes;                                       // B, by operation
    Currency operacoesTotal;                                                  // T
};
// Reads the sums kind `tipo` uses, with its period conditions. Throws db::Error.
Somas LerSomas(db::Database& banco, const QString& tipo, const QDate& inicio, const QDate& fim);
// The sum of `porCodigo` over the codes account `conta` covers.
Currency SomaConta(const QHash<QString, Currency>& porCodigo, const QString& conta);
// The exact sum over the codes `conta` covers, rounded once to cents (halves to even).
Currency SomaConta(const QHash<QString, Exact>& porCodigo, const QString& conta);
// A product's stock at cost, Quantidade × Custo, exactly.
Exact ValorEmEstoque(Currency custo, double quantidade);

// The value column of a synthetic kind for account `conta` (a bank
// operation row with `operacao`), from the sums:
// "Completo": S = C + O + P + R + E, B the operation's cash, T all cash for
// the accounts "1" and "1.1"; -S + B + T when S + B + T < 0, else S + B + T.
// "Realizado": |C|; "A realizar" and "Emissão(Sintético)": |O + P + R|.
Currency Valor(const QString& tipo, const Somas& s, const QString& conta, const QString& operacao);

// The synthetic list: one row per account (other than "AU", in code order;
// "1.1.1" once per operation), fields Despesa, Operacao, Codigo (the code,
// "1.1.1.01" for an operation's row), Descricao (the operation's for such a
// row), Movimento, Limite, Total (a total account without operation),
// ValorMovimento ("Sintética" for those, unless `semTipo`), Valor.
report::MemoryDataSource LerSintetico(db::Database& banco, const QString& tipo, const QDate& inicio, const QDate& fim,
                                      bool semTipo);

// The analytic list: cash rows, open older titles, open receivables (by
// their own account) and open forecasts with their account, in account and
// date order; "Por data" takes the rows dated in the period, "Por
// competência" (and "Emissão(Analítico)") those whose competence (issue)
// date is in it. Fields Despesa, Descricao, Data, Competencia, Historico,
// OrigemDados, Valor. Throws db::Error.
report::MemoryDataSource LerAnalitico(db::Database& banco, const QString& tipo, const QString& filtro,
                                      const QDate& inicio, const QDate& fim);

}
