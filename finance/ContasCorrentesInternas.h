#pragma once
// The rules behind the statements of the internal current accounts: the
// cash book rows of an account (or of every account) in a period with the
// opening balance, read with bound values and fixed statement parts; the
// layouts only print what they give.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace finance::ccorrente {

// The names of `Cad_Clientes` for "Descrição da C/C" with their codes, in
// name order.
struct Conta {
    QString nome, codigo;
};
QList<Conta> Contas(db::Database& banco);
// The code of the row named `nome` (the whole code); empty when none.
QString CodigoDoNome(db::Database& banco, const QString& nome);

// The rows of one run. `linhas` carry Data, Documento, Historico, Valor
// (Currency), CCorrente, Nome and Taxa, ordered by account and date; the
// running balance is the layouts' sum over `Valor` plus the opening balance.
struct Extrato {
    report::MemoryDataSource linhas;
    // The opening balance of each account (by code): the sum of its live
    // rows dated before the start.
    QHash<QString, Currency> anteriores;
    Currency Anterior(const QString& codigo) const { return anteriores.value(codigo); }
};
// One account (`codigo`), or every account with rows in the period when
// `codigo` is empty. Rows of the automatic account "AUTO" are never listed.
// Throws db::Error.
Extrato Ler(db::Database& banco, const QString& codigo, const QDate& inicio, const QDate& fim);
// The account's rate (`Cad_Clientes.Taxa`), 0 when unknown.
double Taxa(db::Database& banco, const QString& codigo);

}
