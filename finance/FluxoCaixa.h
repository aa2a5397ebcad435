#pragma once
// The cash flow of one cash drawer or bank account over a period: the
// opening balance, its rows with the running balance, credits and debits,
// the reconciled balance (bank accounts) and the expenses of the period
// (the cash drawer, operation "01"); or, with no operation, the cancelled
// rows of every operation.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace finance::fluxo {

// The cash drawer, which has a layout of its own.
inline const QString OperacaoCaixa = QStringLiteral("01");

// Which date of a row the period applies to ("Tipo do relatório").
enum class DataPeriodo { Competencia, Conciliacao, Data };
// The entries of the list, sorted, and the one chosen at the start.
QStringList TiposRelatorio();
inline const QString TipoPadrao = QStringLiteral("Data");
DataPeriodo TipoDoTexto(const QString& texto);

struct Parametros {
    QString operacao;   // empty: the cancelled rows of every operation
    DataPeriodo data = DataPeriodo::Data;
    QDate inicio, fim;
};

// The column the period applies to: the cash drawer reads "Conciliação" as
// "Data"; only "Competência" changes its rows.
QString ColunaPeriodo(const Parametros& p);

// What one run prints. `linhas` are in order of `Data` with the fields
// Data, Competencia, Conciliacao, Documento, Historico, CCorrente, Despesa,
// Valor (Currency), Credito, Debito (Currency or null) and Saldo (the
// opening balance plus the rows so far, this one included).
struct Fluxo {
    std::optional<Currency> anterior;    // "Saldo anterior:"; none without earlier rows
    std::optional<Currency> conciliado;  // "Saldo conciliado:" (an operation chosen)
    std::optional<Currency> despesas;    // "Total de despesas do período:" (the cash drawer)
    Currency creditos, debitos;          // "Totais:"; debits kept positive
    report::MemoryDataSource linhas;
};

// Throws db::Error.
Fluxo Ler(db::Database& banco, const Parametros& p);

// The counted composition of the drawer's closing balance.
inline const QStringList RotulosSaldo = {QStringLiteral("Dinheiro"), QStringLiteral("Cheques a vista"),
                                         QStringLiteral("Ch. Dev / pré"), QStringLiteral("Cartões"),
                                         QStringLiteral("Vales/Tickets")};
// The five typed amounts (cents, a sign allowed): an empty cell counts 0; a
// cell that is no such amount gives "'abc' não é um valor válido para
// <rótulo>." in `erro` and no amounts.
std::optional<QList<Currency>> LerSaldoContado(const QStringList& celulas, QString* erro);
// The same for any list of captions: one amount per caption; `linhaErrada`
// (when given) receives the row of the cell that is not a number.
std::optional<QList<Currency>> LerValoresDigitados(const QStringList& celulas, const QStringList& rotulos, QString* erro,
                                                   int* linhaErrada = nullptr);

}
