/*
 * Builds a financial statement for a period: per operation the balances, the credit and debit
 * entries and the current-account totals, then a summary across the books. Ler reads the
 * operations first, fills each one in place through the helpers and finishes with the summary. The
 * optional filters travel as a piece of SQL together with its values, so text and bound values
 * must be joined in the same order. Cash book days run from midnight to the next midnight.
 * Separately, LerContado reads typed amounts and FechamentoCaixa takes such amounts off a balance.
 */
#include "finance/FichaFinanceira.h"

#include "core/SaldoEstoque.h"
#include "finance/FluxoCaixa.h"
#include "platform/db/Sql.h"

#include <QDateTime>

namespace finance::fichafin {

namespace {

// `Caixa.Data` carries a time: a day ends where the next one starts.
QVariant momentoFicha(db::Database& banco, const QDate& d)
{
    return db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}

QVariant diaFicha(db::Database& banco, const QDate& d)
{
    return db::sql::toDb(banco.backend(), db::FieldType::Date, d);
}

Currency moedaFicha(db::Database& banco, const QVariant& v)
{
    return Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, v).toLongLong());
}

// Expects a query whose first column is the sum. SUM over no rows yields one row holding NULL,
// which counts as zero here because moedaFicha itself makes no test for NULL.
Currency somaFicha(db::Database& banco, const QString& sql, const QVariantList& valores)
{
    const db::sql::Statement q = db::sql::exec(banco, sql, valores);
    if (!q->next()) {
        db::sql::checkFetch(*q);
        return {};
    }
    return q->value(0).isNull() ? Currency() : moedaFicha(banco, q->value(0));
}

// The optional clauses, from this fixed list only.
struct Clausula {
    // Either empty or starting with " AND ", so it can be appended to an existing WHERE without a
    // test. Its values must be added at the matching place in the bound list.
    QString sql;
    QVariantList valores;
};
Clausula operacaoFicha(const Parametros& p, const QString& coluna = QStringLiteral("Caixa.Operacao"))
{
    if (p.operacao.isEmpty()) return {};
    return {QStringLiteral(" AND ") + coluna + QStringLiteral(" = ?"), {p.operacao}};
}
// With `aplica` false the cost centre is ignored even when one is set. The entry lists pass true;
// the balances pass it according to the layout.
Clausula grupoFicha(const Parametros& p, bool aplica)
{
    if (p.grupo.isEmpty() || !aplica) return {};
    return {QStringLiteral(" AND Caixa.Grupo = ?"), {p.grupo}};
}

// The `debito` flag picks the rows, the list and the total together. The total is added up from
// the rows as they are listed, so the two agree. The target list must already have its seven
// fields, in the order addRow uses here; Ler sets them up before calling.
void lerListaFicha(db::Database& banco, const Parametros& p, OperacaoFicha& op, bool debito)
{
    const db::Backend b = banco.backend();
    const Clausula g = grupoFicha(p, true);   // both layouts filter the lists
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Data, Documento, Historico, CCorrente, Despesa, Valor, Conciliacao FROM Caixa "
                       "WHERE Caixa.Operacao = ? AND Caixa.Debito = ? AND Caixa.Cancelado = 'F' "
                       "AND Caixa.Data >= ? AND Caixa.Data < ?") +
            g.sql + QStringLiteral(" ORDER BY Data, Chave"),
        QVariantList{op.codigo, debito ? QStringLiteral("T") : QStringLiteral("F"), momentoFicha(banco, p.inicio),
                     momentoFicha(banco, p.fim.addDays(1))} +
            g.valores);
    report::MemoryDataSource& destino = debito ? op.debitos : op.creditos;
    Currency& soma = debito ? op.somaDebitos : op.somaCreditos;
    const auto dia = [&](int i) {
        const QVariant v = db::sql::fromDb(b, db::FieldType::DateTime, q->value(i));
        return v.isNull() || !v.toDateTime().isValid() ? QVariant() : QVariant(v.toDateTime().date());
    };
    while (q->next()) {
        const Currency valor = q->value(5).isNull() ? Currency() : moedaFicha(banco, q->value(5));
        soma += valor;
        destino.addRow({dia(0), q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                        q->value(4).toString(), QVariant::fromValue(valor), dia(6)});
    }
    db::sql::checkFetch(*q);
}

// Totals the period's entries by current account. The inner join limits them to accounts that
// exist as clients, and entries marked 'AUTO' stay out. The cost centre filter is not applied, so
// these totals can cover entries that the filtered lists leave out.
void lerContasFicha(db::Database& banco, const Parametros& p, OperacaoFicha& op)
{
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Caixa.CCorrente, Cad_Clientes.Nome, SUM(Caixa.Valor) FROM Caixa "
                       "INNER JOIN Cad_Clientes ON Cad_Clientes.Cliente = Caixa.CCorrente "
                       "WHERE Caixa.Operacao = ? AND Caixa.CCorrente IS NOT NULL AND Caixa.CCorrente <> 'AUTO' "
                       "AND Caixa.Cancelado = 'F' AND Caixa.Data >= ? AND Caixa.Data < ? "
                       "GROUP BY Caixa.CCorrente, Cad_Clientes.Nome ORDER BY Caixa.CCorrente, Cad_Clientes.Nome"),
        {op.codigo, momentoFicha(banco, p.inicio), momentoFicha(banco, p.fim.addDays(1))});
    while (q->next()) {
        const Currency valor = q->value(2).isNull() ? Currency() : moedaFicha(banco, q->value(2));
        if (valor == Currency()) continue;   // an account whose rows cancel out is not printed
        op.somaContas += valor;
        op.contas.addRow({q->value(0).toString(), q->value(1).toString(), QVariant::fromValue(valor)});
    }
    db::sql::checkFetch(*q);
}

// The operation filter reaches the cash book sums of the period and the balance list, but not the
// consolidated balance, the receivables or the day's sales. The cost centre filter is not used
// here at all, so these figures need not match filtered operation lists.
void lerResumoFicha(db::Database& banco, const Parametros& p, Resumo& r)
{
    const QVariant ate = momentoFicha(banco, p.fim.addDays(1));
    const QVariantList periodo{momentoFicha(banco, p.inicio), ate};
    const QString noPeriodo = QStringLiteral(" AND Caixa.Data >= ? AND Caixa.Data < ?");
    const Clausula o = operacaoFicha(p);

    r.consolidado = somaFicha(banco, QStringLiteral("SELECT SUM(Valor) FROM Caixa WHERE Data < ? AND Cancelado = 'F'"), {ate});
    // The IS NULL branch is needed because comparing a NULL Documento with <> is not true in SQL,
    // which would drop receipts without a document.
    r.recebimentos = somaFicha(
        banco,
        QStringLiteral("SELECT SUM(Caixa.Valor) FROM Caixa WHERE Caixa.Origem = 'CAR' AND Caixa.Cancelado = 'F' "
                       "AND (Caixa.Documento <> 'CH DEV' OR Caixa.Documento IS NULL)") + noPeriodo + o.sql,
        periodo + o.valores);
    r.pagamentos = somaFicha(
        banco, QStringLiteral("SELECT SUM(Caixa.Valor) FROM Caixa WHERE Caixa.Origem = 'CAP' AND Caixa.Cancelado = 'F'") +
                   noPeriodo + o.sql,
        periodo + o.valores);
    r.despesas = somaFicha(
        banco,
        QStringLiteral("SELECT SUM(Caixa.Valor) FROM Caixa INNER JOIN Despesas ON Despesas.Despesa = Caixa.Despesa "
                       "WHERE Caixa.Despesa IS NOT NULL AND Caixa.Despesa <> 'AU' AND Despesas.TipoDespesa = 'T' "
                       "AND Caixa.Cancelado = 'F'") + noPeriodo + o.sql,
        periodo + o.valores);
    r.contasCorrentes = somaFicha(
        banco,
        QStringLiteral("SELECT SUM(Caixa.Valor) FROM Caixa WHERE Caixa.CCorrente IS NOT NULL AND Caixa.CCorrente <> 'AUTO' "
                       "AND Caixa.CCorrente <> '' AND Caixa.Cancelado = 'F'") + noPeriodo + o.sql,
        periodo + o.valores);

    const QVariant f = diaFicha(banco, p.fim);
    // The due date splits the receivables: a title due on `fim` itself is still to fall due, one
    // due the day before is overdue. A title received on `fim` counts as open in both sums,
    // because Recebimento is tested with >=.
    r.carAVencer = somaFicha(
        banco,
        QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Vencimento >= ? AND (Recebimento IS NULL OR Recebimento >= ?) "
                       "AND (DataVendaCredito IS NULL OR DataVendaCredito > ?) AND Cancelado = 'F'"),
        {f, f, f});
    r.carVencida = somaFicha(
        banco,
        QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Vencimento < ? AND (Recebimento IS NULL OR Recebimento >= ?) "
                       "AND (DataVendaCredito IS NULL OR DataVendaCredito >= ?) AND Cancelado = 'F'"),
        {f, f, f});

    // The day's sales: the value of a sales row as every sales total sums it.
    QVariantList valores;
    // CondicaoEm gets `valores` for the type values, and the day bounds are appended afterwards
    // because their placeholders come later in the statement. The range covers the last day of the
    // period alone.
    const QString tipos = estoque::CondicaoEm(
        QStringLiteral("Estoque.Tipo"), {QStringLiteral("Saída"), QStringLiteral("Saída2"), QStringLiteral("Contrato")},
        valores);
    valores << momentoFicha(banco, p.fim) << ate;
    r.faturamentoDia = somaFicha(
        banco,
        QStringLiteral("SELECT SUM(%1) FROM Estoque WHERE %2 AND Estoque.Data >= ? AND Estoque.Data < ? "
                       "AND Estoque.Cancelado = 'F' AND Estoque.Faturado IN ('1', '2')")
            .arg(estoque::ExpressaoValorVenda(true, QStringLiteral("Estoque")), tipos),
        valores);

    const Clausula oc = operacaoFicha(p, QStringLiteral("Operacoes.Operacao"));
    // The clause goes between WHERE and GROUP BY, hence the split text. The inner join returns
    // just operations that have entries up to the end date, so one without entries is missing here
    // although Ler lists it. With an operation filter totalSaldos covers that operation, while
    // `consolidado` still covers the whole cash book.
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Operacoes.Operacao, Operacoes.Descricao, SUM(Caixa.Valor) FROM Caixa "
                       "INNER JOIN Operacoes ON Operacoes.Operacao = Caixa.Operacao "
                       "WHERE Caixa.Data < ? AND Caixa.Cancelado <> 'T'") +
            oc.sql +
            QStringLiteral(" GROUP BY Operacoes.Operacao, Operacoes.Descricao ORDER BY Operacoes.Operacao, Operacoes.Descricao"),
        QVariantList{ate} + oc.valores);
    while (q->next()) {
        const Currency saldo = q->value(2).isNull() ? Currency() : moedaFicha(banco, q->value(2));
        r.saldos.append({q->value(1).toString(), saldo});
        r.totalSaldos += saldo;
    }
    db::sql::checkFetch(*q);
}

}

QStringList RotulosContado(bool nf244)
{
    if (nf244)
        return {QStringLiteral("Cheques a Vista"), QStringLiteral("Cheques a Receber"), QStringLiteral("Ch. Dev / pré"),
                QStringLiteral("Cheques a Compesar")};
    return fluxo::RotulosSaldo;
}

// Uses the same labels as RotulosContado for the layout, so callers should pass the `nf244` value
// with which the cells were labelled.
std::optional<QList<Currency>> LerContado(const QStringList& celulas, bool nf244, QString* erro, int* linhaErrada)
{
    return fluxo::LerValoresDigitados(celulas, RotulosContado(nf244), erro, linhaErrada);
}

// What remains of the balance after the counted amounts: 1000 less 600 and 300 leaves 100. A
// negative result means more was counted than the balance holds, and an empty list returns the
// balance unchanged.
Currency FechamentoCaixa(Currency atual, const QList<Currency>& contado)
{
    for (const Currency& c : contado) atual -= c;
    return atual;
}

Ficha Ler(db::Database& banco, const Parametros& p)
{
    Ficha f;
    const Clausula o = operacaoFicha(p, QStringLiteral("Operacao"));
    const db::sql::Statement ops = db::sql::exec(
        banco, QStringLiteral("SELECT Operacao, Descricao FROM Operacoes WHERE Operacao IS NOT NULL") + o.sql +
                   QStringLiteral(" ORDER BY Operacao"),
        o.valores);
    while (ops->next()) {
        OperacaoFicha op;
        op.codigo = ops->value(0).toString();
        op.descricao = ops->value(1).toString();
        f.operacoes.push_back(std::move(op));
    }
    db::sql::checkFetch(*ops);

    const QStringList camposLista{QStringLiteral("Data"),    QStringLiteral("Documento"), QStringLiteral("Historico"),
                                  QStringLiteral("CCorrente"), QStringLiteral("Despesa"), QStringLiteral("Valor"),
                                  QStringLiteral("Conciliacao")};
    // The standard layout restricts the balances to the cost centre too;
    // the reconciled balance never is.
    const Clausula g = grupoFicha(p, !p.nf244);
    // The balances sum Valor with its stored sign, without looking at Debito. With 1000 before
    // `inicio` and entries of 500 and -200 in the period, `anterior` is 1000 and `atual` 1300.
    // With `nf244` and a cost centre set, the lists are filtered but the balances are not, so the
    // lists need not explain the difference.
    for (OperacaoFicha& op : f.operacoes) {
        op.creditos = report::MemoryDataSource(camposLista);
        op.debitos = report::MemoryDataSource(camposLista);
        op.contas = report::MemoryDataSource({QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Valor")});
        const QString base = QStringLiteral("SELECT SUM(Caixa.Valor) FROM Caixa WHERE Caixa.Operacao = ? AND Caixa.Cancelado = 'F' ");
        op.anterior = somaFicha(banco, base + QStringLiteral("AND Caixa.Data < ?") + g.sql,
                                QVariantList{op.codigo, momentoFicha(banco, p.inicio)} + g.valores);
        op.atual = somaFicha(banco, base + QStringLiteral("AND Caixa.Data < ?") + g.sql,
                             QVariantList{op.codigo, momentoFicha(banco, p.fim.addDays(1))} + g.valores);
        // Tests that a reconciliation date exists, not when it falls: an entry dated within the
        // period but reconciled after `fim` still counts.
        op.conciliado = somaFicha(banco, base + QStringLiteral("AND Caixa.Data < ? AND Caixa.Conciliacao IS NOT NULL"),
                                  {op.codigo, momentoFicha(banco, p.fim.addDays(1))});
        lerListaFicha(banco, p, op, false);
        lerListaFicha(banco, p, op, true);
        lerContasFicha(banco, p, op);
    }
    lerResumoFicha(banco, p, f.resumo);
    return f;
}

}
