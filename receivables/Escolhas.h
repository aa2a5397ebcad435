#pragma once
// What the four choice dialogs of the receivables list and pick: the
// financial operations by description, branch and account number, the
// receipt types, the chart of accounts and the carriers. Lists are sorted;
// a pick by description is exact and case-sensitive and, for entries with
// the same description, takes the first in the register's order.
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace receivables::escolhas {

inline const QString NaoAlterar = QStringLiteral("Não alterar");
inline const QString ReceitaVendas = QStringLiteral("Receita de Vendas");

// Distinct descriptions of the financial operations.
QStringList DescricoesOperacoes(db::Database& banco);
// Non-NULL branches and account numbers of the operations with `descricao`.
struct AgenciasContas {
    QStringList agencias, contas;
};
AgenciasContas AgenciasDe(db::Database& banco, const QString& descricao);
// The operation of the description and, when a branch is chosen, of that
// branch and account number (an account number chosen empty matches none);
// empty when no row matches.
QString OperacaoEscolhida(db::Database& banco, const QString& descricao, const QString& agencia,
                          const QString& conta);

// Accounts of the chart that take entries: all of them (`Movimento` "T"),
// or only those of revenue (`TipoDespesa` "F").
QStringList DescricoesPlanoContas(db::Database& banco, bool somenteReceitas);
// The account list of the operation dialog: "Não alterar" first unless the
// profile 69 or 71 switch is on, and the item chosen at the start.
struct ListaPlanos {
    QStringList itens;
    QString escolhido;
};
ListaPlanos PlanosOperacao(db::Database& banco, bool perfilReceita);
QString ContaDe(db::Database& banco, const QString& descricao, bool somenteReceitas);

// Accounts of the chart by kind, whatever their `Movimento`: the expense
// accounts (`TipoDespesa` "T") or all the others, without the cash book's
// own account "AU"; and the code of one by its description.
QStringList DescricoesContasPorTipo(db::Database& banco, bool despesas);
QString ContaPorTipoDe(db::Database& banco, const QString& descricao, bool despesas);

QStringList DescricoesRecebimentos(db::Database& banco);
QString RecebimentoDe(db::Database& banco, const QString& descricao);

// Carriers: suppliers flagged `Transportador` "T".
QStringList Transportadores(db::Database& banco);
QString TransportadorDe(db::Database& banco, const QString& razaoSocial);

// `itens` with "Não alterar" among them, sorted as the combo boxes sort.
QStringList ComNaoAlterar(const QStringList& itens);
// "Operacao - Descricao" of every financial operation, by description.
QStringList ItensOperacoes(db::Database& banco);
// Cost centres (`Cad_GruposDespesas`): descriptions, and the `Grupo` of one.
QStringList DescricoesCentrosCustos(db::Database& banco);
QString CentroCustosDe(db::Database& banco, const QString& descricao);

}
