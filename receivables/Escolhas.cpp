/*
 * Queries the register tables for the texts that choice lists show and turns a chosen text back
 * into its code. Lists mostly pass through colunaEscolha and then ordenadaEscolha; the way back
 * goes through primeiroEscolha, with rows ordered by code so that repeated descriptions resolve
 * the same way each time. Nothing is cached, so a lookup sees the table as it is at that moment,
 * and an empty string means that no row matched. Where a list takes a filter flag, its lookup must
 * be given the same one.
 */
#include "receivables/Escolhas.h"

#include "core/LancamentoCaixa.h"
#include "platform/db/Sql.h"

#include <algorithm>

namespace receivables::escolhas {

namespace {

// Returns the first column in the order of the query. NULL is dropped, but an empty string stays
// as an entry.
QStringList colunaEscolha(db::Database& banco, const QString& texto, const QVariantList& valores = {})
{
    QStringList r;
    db::sql::Statement st = db::sql::exec(banco, texto, valores);
    while (st->next())
        if (!st->value(0).isNull()) r << st->value(0).toString();
    return r;
}

// Sorted as the combo boxes sort, whatever order the back-end collates in.
QStringList ordenadaEscolha(QStringList l)
{
    // Compares by the rules of the user's locale, so accented letters fall where the user expects
    // them rather than by character code.
    std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return l;
}

// Takes the first value that is not NULL, so the ORDER BY in the query decides which of several
// matches wins.
QString primeiroEscolha(db::Database& banco, const QString& texto, const QVariantList& valores)
{
    const QStringList r = colunaEscolha(banco, texto, valores);
    return r.isEmpty() ? QString() : r.first();
}

// The two pieces are joined as text: the revenue condition starts with AND and is valid only after
// the WHERE in this one.
const QString kContasMovimento = QStringLiteral("FROM Despesas WHERE Movimento = 'T'");
const QString kSomenteReceitas = QStringLiteral(" AND TipoDespesa = 'F'");

}

QStringList DescricoesOperacoes(db::Database& banco)
{
    // GROUP BY shows a description shared by several operations once. The other description lists
    // here do not group, so they repeat equal texts.
    return ordenadaEscolha(colunaEscolha(banco, QStringLiteral("SELECT Descricao FROM Operacoes GROUP BY Descricao")));
}

AgenciasContas AgenciasDe(db::Database& banco, const QString& descricao)
{
    AgenciasContas r;
    db::sql::Statement st =
        db::sql::exec(banco, QStringLiteral("SELECT Agencia, CC FROM Operacoes WHERE Descricao = ?"), {descricao});
    while (st->next()) {
        if (!st->value(0).isNull()) r.agencias << st->value(0).toString();
        if (!st->value(1).isNull()) r.contas << st->value(1).toString();
    }
    // Each list is sorted on its own, so equal positions do not belong together: rows (2, 10) and
    // (1, 20) give branches 1, 2 and accounts 10, 20. Repeated branches are kept.
    r.agencias = ordenadaEscolha(r.agencias);
    r.contas = ordenadaEscolha(r.contas);
    return r;
}

QString OperacaoEscolhida(db::Database& banco, const QString& descricao, const QString& agencia, const QString& conta)
{
    // The first row in the register's order, as the table is read.
    if (!agencia.isEmpty())
        return primeiroEscolha(
            banco,
            QStringLiteral("SELECT Operacao FROM Operacoes WHERE Descricao = ? AND Agencia = ? AND CC = ? ORDER BY Operacao"),
            {descricao, agencia, conta});
    // Without a branch the account number is ignored and the lowest Operacao with this description
    // is taken.
    return primeiroEscolha(banco, QStringLiteral("SELECT Operacao FROM Operacoes WHERE Descricao = ? ORDER BY Operacao"),
                           {descricao});
}

QStringList DescricoesPlanoContas(db::Database& banco, bool somenteReceitas)
{
    return ordenadaEscolha(colunaEscolha(
        banco, QStringLiteral("SELECT Descricao ") + kContasMovimento + (somenteReceitas ? kSomenteReceitas : QString())));
}

// Only revenue accounts are listed in both cases; perfilReceita decides whether the user may leave
// the account unchanged and which item starts out chosen.
ListaPlanos PlanosOperacao(db::Database& banco, bool perfilReceita)
{
    ListaPlanos r;
    r.itens = DescricoesPlanoContas(banco, true);
    if (!perfilReceita) {
        // The extra item is sorted in with the rest: Aluguel and Vendas become Aluguel, Não
        // alterar, Vendas. It is chosen by its text, so its position does not matter.
        r.itens = ordenadaEscolha(r.itens << NaoAlterar);
        r.escolhido = NaoAlterar;
    } else if (r.itens.contains(ReceitaVendas)) {
        r.escolhido = ReceitaVendas;
    } else if (!r.itens.isEmpty()) {
        // Without the revenue account the first account is shown chosen, so
        // what OK stores is what the user saw.
        r.escolhido = r.itens.first();
    }
    return r;
}

// With somenteReceitas false, a description shared by a revenue account and another account may
// resolve to either one, whichever code comes first.
QString ContaDe(db::Database& banco, const QString& descricao, bool somenteReceitas)
{
    return primeiroEscolha(banco,
                           QStringLiteral("SELECT Despesa ") + kContasMovimento +
                               (somenteReceitas ? kSomenteReceitas : QString()) +
                               QStringLiteral(" AND Descricao = ? ORDER BY Despesa"),
                           {descricao});
}

namespace {
// Accounts without a kind are no expense accounts. The cash book's own
// account is posted by the system alone: never offered, never chosen.
QString condicaoTipoConta(bool despesas)
{
    // The parentheses are needed because AND binds tighter than OR; without them the exclusion at
    // the end would not apply to accounts whose kind is NULL.
    return (despesas ? QStringLiteral(" WHERE TipoDespesa = 'T'")
                     : QStringLiteral(" WHERE (TipoDespesa IS NULL OR TipoDespesa <> 'T')")) +
           QStringLiteral(" AND Despesa <> ?");
}
}

QStringList DescricoesContasPorTipo(db::Database& banco, bool despesas)
{
    return ordenadaEscolha(colunaEscolha(banco, QStringLiteral("SELECT Descricao FROM Despesas") + condicaoTipoConta(despesas),
                                         {core::DespesaAutomatica}));
}

// The placeholder inside condicaoTipoConta comes first in the statement, so the excluded account
// must be bound before the description.
QString ContaPorTipoDe(db::Database& banco, const QString& descricao, bool despesas)
{
    return primeiroEscolha(banco,
                           QStringLiteral("SELECT Despesa FROM Despesas") + condicaoTipoConta(despesas) +
                               QStringLiteral(" AND Descricao = ? ORDER BY Despesa"),
                           {core::DespesaAutomatica, descricao});
}

QStringList DescricoesRecebimentos(db::Database& banco)
{
    return ordenadaEscolha(colunaEscolha(banco, QStringLiteral("SELECT Descricao FROM Cad_Faturadores")));
}

QString RecebimentoDe(db::Database& banco, const QString& descricao)
{
    return primeiroEscolha(
        banco, QStringLiteral("SELECT Faturador FROM Cad_Faturadores WHERE Descricao = ? ORDER BY Faturador"), {descricao});
}

QStringList Transportadores(db::Database& banco)
{
    return ordenadaEscolha(
        colunaEscolha(banco, QStringLiteral("SELECT RazaoSocial FROM Cad_Fornecedores WHERE Transportador = 'T'")));
}

// Repeats the carrier condition of the list, so a supplier of the same name that is not a carrier
// cannot be picked.
QString TransportadorDe(db::Database& banco, const QString& razaoSocial)
{
    return primeiroEscolha(banco,
                           QStringLiteral("SELECT Fornecedor FROM Cad_Fornecedores WHERE Transportador = 'T' "
                                          "AND RazaoSocial = ? ORDER BY Fornecedor"),
                           {razaoSocial});
}

// Works on a copy, leaving the caller's list as it was. An entry already present is not checked
// for and would appear twice.
QStringList ComNaoAlterar(const QStringList& itens)
{
    return ordenadaEscolha(QStringList(itens) << NaoAlterar);
}

// Keeps the order given by the query, because sorting the joined texts would order them by code:
// 12 with Banco reads "12 - Banco". A NULL description leaves "12 - ".
QStringList ItensOperacoes(db::Database& banco)
{
    QStringList r;
    db::sql::Statement st =
        db::sql::exec(banco, QStringLiteral("SELECT Operacao, Descricao FROM Operacoes ORDER BY Descricao, Operacao"));
    while (st->next()) r << st->value(0).toString() + QStringLiteral(" - ") + st->value(1).toString();
    return r;
}

QStringList DescricoesCentrosCustos(db::Database& banco)
{
    return ordenadaEscolha(colunaEscolha(banco, QStringLiteral("SELECT Descricao FROM Cad_GruposDespesas")));
}

// Gives the Grupo behind a description from the list above; of two centres with equal
// descriptions, the lower Grupo is returned.
QString CentroCustosDe(db::Database& banco, const QString& descricao)
{
    return primeiroEscolha(
        banco, QStringLiteral("SELECT Grupo FROM Cad_GruposDespesas WHERE Descricao = ? ORDER BY Grupo"), {descricao});
}

}
