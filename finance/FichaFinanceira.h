#pragma once
// "Ficha financeira": for each financial operation (cash drawer, bank
// accounts) the balance before the period, the period's credits and
// debits, the balance at its end with the reconciled part, the movement of
// the internal current accounts; and the summary of the whole company: the
// consolidated balance, receipts, payments, expenses, current accounts,
// open receivables, the day's sales and the balance of every operation.
// Every condition (period, operation, cost centre) is a bound value.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QStringList>
#include <optional>
#include <vector>

namespace finance::fichafin {

struct Parametros {
    QDate inicio, fim;
    QString operacao;   // empty: every operation ("Todas")
    QString grupo;      // cost centre code; empty: all ("Todos")
    bool nf244 = false; // the layout of profile switch 244
};

// One operation of the master list. The lists' fields: Data, Documento,
// Historico, CCorrente, Despesa, Valor (Currency), Conciliacao; the current
// accounts': Codigo, Descricao, Valor (rows whose sum is zero left out).
struct OperacaoFicha {
    QString codigo, descricao;
    Currency anterior, atual, conciliado;
    Currency somaCreditos, somaDebitos, somaContas;
    report::MemoryDataSource creditos, debitos, contas;
    bool temMovimento() const { return creditos.rowCount() > 0 || debitos.rowCount() > 0; }
};

struct SaldoOperacao {
    QString descricao;
    Currency saldo;
};

struct Resumo {
    Currency consolidado, recebimentos, pagamentos, despesas, contasCorrentes;
    Currency carAVencer, carVencida, faturamentoDia;
    QList<SaldoOperacao> saldos;   // "Saldo das operações financeiras"
    Currency totalSaldos;
};

struct Ficha {
    std::vector<OperacaoFicha> operacoes;
    Resumo resumo;
};

// Throws db::Error.
Ficha Ler(db::Database& banco, const Parametros& p);

// Captions of the counted-cash grid: five rows, or four under switch 244.
QStringList RotulosContado(bool nf244);

// The typed amounts of the grid: an empty cell counts 0; a cell that is
// not a number gives no amounts, and `linhaErrada` the row and `erro` the
// message naming its caption.
std::optional<QList<Currency>> LerContado(const QStringList& celulas, bool nf244, QString* erro, int* linhaErrada);

// "Fechamento caixa": the current balance minus every counted amount.
Currency FechamentoCaixa(Currency atual, const QList<Currency>& contado);

}
