/*
 * Sums the cash book per operation up to a date in two grouped reads, reconciled rows by
 * reconciliation date and live rows by posting date. The first read fills a hash by operation
 * code, from which the second completes each balance row. Total then adds the live sums alone.
 */
#include "finance/SaldosOperacoes.h"

#include "core/SaldoEstoque.h"
#include "finance/ValoresRelatorios.h"
#include "platform/db/Sql.h"

namespace finance::saldos {

QList<Linha> Ler(db::Database& banco, const QDate& data)
{
    const db::Backend b = banco.backend();
    // The bound is exclusive and one day on: for 10 March, a posting of 10 March 18:00 counts and
    // one of 11 March does not.
    const QVariant ate = valoresrelatorios::Inicio(b, data.addDays(1));
    // The reconciled balances first, so that each balance row finds its own.
    QHash<QString, Currency> conciliados;
    {
        const db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Operacao, SUM(Valor) FROM Caixa WHERE Conciliacao < ? AND Cancelado <> 'T' "
                           "GROUP BY Operacao"),
            {ate});
        while (q->next()) conciliados.insert(q->value(0).toString(), valoresrelatorios::Moeda(b, q->value(1)));
        db::sql::checkFetch(*q);
    }
    QList<Linha> r;
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Caixa.Operacao, Operacoes.Descricao, SUM(Caixa.Valor) FROM Caixa INNER JOIN Operacoes ON "
                       "Operacoes.Operacao = Caixa.Operacao WHERE Caixa.Data < ? AND Caixa.Cancelado <> 'T' "
                       "GROUP BY Caixa.Operacao, Operacoes.Descricao ORDER BY Caixa.Operacao"),
        {ate});
    while (q->next()) {
        Linha l{q->value(0).toString(), q->value(1).toString(), valoresrelatorios::Moeda(b, q->value(2)), std::nullopt};
        // An operation without reconciled rows stays empty here instead of showing zero.
        if (auto it = conciliados.constFind(l.operacao); it != conciliados.cend()) l.conciliado = *it;
        r << l;
    }
    db::sql::checkFetch(*q);
    return r;
}

Currency Total(const QList<Linha>& linhas)
{
    Currency t;
    for (const Linha& l : linhas) t += l.total;
    return t;
}

}
