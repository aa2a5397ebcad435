/*
 * Builds the SQL that sums stock movements and runs it, turning the result rows into balances. The
 * WHERE text comes from condicoes and its bound values from ValoresFiltro; the two test the same
 * filter field, so a statement using one must bind the other. Sums for a list of products go
 * through SqlSaldosProdutos, those inside one product through porGrupo, and the whole-table
 * readers carry their own grouped statements. Placeholders are positional, so values have to be
 * appended in the order their marks stand in the text.
 */
#include "core/SaldoEstoque.h"

#include "platform/db/Sql.h"

#include <QDateTime>
#include <functional>

namespace estoque {

// "Transferência" has 13 characters and comes back as "Transferên"; a type of ten or fewer is
// unchanged. Comparing the column with the uncut text would find no row.
QString TipoGravado(const QString& tipo) { return tipo.left(LarguraTipo); }

const QStringList& GrupoFaturados()
{
    static const QStringList g{faturado::Faturado};
    return g;
}

const QStringList& GrupoPendentes()
{
    static const QStringList g{faturado::Pendente, faturado::PendenteImpresso, faturado::Pendente5};
    return g;
}

const QStringList& GrupoTotaisVendas()
{
    // Gives "1", "2", "P", "5", "3". Lines still being entered ("0"), re-entered ones ("X"), loans
    // and transfers stay out of the sales totals.
    static const QStringList g = GrupoFaturados() + GrupoPendentes() + QStringList{faturado::NaoFaturado};
    return g;
}

QString CondicaoEm(const QString& coluna, const QStringList& codigos, QVariantList& valores)
{
    // An empty IN list is not valid SQL on every server, so no codes means a condition no row
    // meets. Nothing is appended to valores, which keeps marks and values equal in number.
    if (codigos.isEmpty()) return QStringLiteral("1 = 0");
    QStringList marcas;
    for (const QString& c : codigos) {
        marcas << QStringLiteral("?");
        // Values go to the end of the list, so the caller must place this condition after the
        // marks already bound and before those it binds later. For GrupoPendentes on Faturado the
        // text is "Faturado IN (?, ?, ?)" and "2", "P", "5" are appended.
        valores << c;
    }
    return QStringLiteral("%1 IN (%2)").arg(coluna, marcas.join(u", "));
}

QString ExpressaoValorVenda(bool comIPI, const QString& tabela)
{
    const QString p = tabela.isEmpty() ? QString() : tabela + u'.';
    const QString qp = QStringLiteral("%1Quantidade * %1Preco").arg(p);
    const QString desconto = QStringLiteral("COALESCE(%1Desconto, 0)").arg(p);
    const QString ipi = QStringLiteral("COALESCE(%1IPI, 0)").arg(p);
    // Example: quantity -10, price 5, discount 10 and IPI 5 give -50 + 5 = -45 here; the IPI terms
    // add -2.5 + 0.25, making -47.25, and the sign change returns 47.25. The tax thus falls on the
    // discounted amount.
    QString e = QStringLiteral("(%1) - (%1 * %2 / 100)").arg(qp, desconto);
    if (comIPI) e += QStringLiteral(" + (%1 * %2 / 100) - (%1 * %2 * %3 / 10000)").arg(qp, ipi, desconto);
    // The outer parentheses make the -1 apply to the whole sum, and let the caller embed the
    // expression in a larger one.
    return QStringLiteral("((%1) * -1)").arg(e);
}

namespace {

// The conditions every sum shares, after "WHERE", on the columns of
// `tabela` (a fixed alias, "" for none).
QString condicoes(const Filtro& f, const QString& tabela = {})
{
    const QString p = tabela.isEmpty() ? QString() : tabela + u'.';
    QString c = f.contarReservados ? QStringLiteral("%1Cancelado IN ('F', 'R')").arg(p) : QStringLiteral("%1Cancelado = 'F'").arg(p);
    // The only placeholder this text can hold. The fiscal and cancellation tests are literals, so
    // they bind nothing.
    if (f.ate.isValid()) c += QStringLiteral(" AND %1Data < ?").arg(p);
    if (f.fiscal) c += QStringLiteral(" AND %1ER = 'T'").arg(p);
    return c;
}

// The statement must select the quantity at column i and the volumes right after it. A NULL sum
// reads as 0.
Saldo saldo(const QSqlQuery& q, int i) { return {q.value(i).toDouble(), q.value(i + 1).toDouble()}; }
QDateTime primeiraData(db::Backend b, const QVariant& v)
{
    return db::sql::fromDb(b, db::FieldType::DateTime, v).toDateTime();
}

}

// Returns one value exactly when condicoes writes its date mark, otherwise an empty list.
QVariantList ValoresFiltro(db::Backend b, const Filtro& f)
{
    // "On or before the day" of a date-time column: before the next midnight.
    if (!f.ate.isValid()) return {};
    // For 31 March the bound value is 1 April 00:00, so with the strict "<" a row of 31 March at
    // 23:59 still counts.
    return {db::sql::toDb(b, db::FieldType::DateTime, QDateTime(f.ate.addDays(1), QTime(0, 0)))};
}

QString SqlSaldosProdutos(const QStringList& marcas, db::Backend b, const Filtro& filtro)
{
    // Firebird groups by the product index walked in order over the whole
    // table; grouping by an expression makes it read only the rows of the
    // products asked for and sort those. SQLite reads them in index order.
    const QString produto = b == db::Backend::Firebird ? QStringLiteral("COALESCE(Produto, '')") : QStringLiteral("Produto");
    // The same expression must stand in SELECT and GROUP BY. The COALESCE changes no result, since
    // the IN test already drops rows with a NULL product. An empty marcas would leave an invalid
    // "IN ()".
    return QStringLiteral("SELECT %1 Produto, SUM(Quantidade) Estoque, SUM(Unidade) Volumes "
                          "FROM Estoque WHERE Produto IN (%2) AND %3 GROUP BY %1")
        .arg(produto, marcas.join(u", "), condicoes(filtro));
}

QString SqlSaldoDoProduto(const QString& colunaProduto, const Filtro& filtro)
{
    // The long alias keeps the inner columns apart from those of the caller's statement, which may
    // itself read Estoque.
    return QStringLiteral("(SELECT SUM(EstoqueDoProduto.Quantidade) FROM Estoque EstoqueDoProduto "
                          "WHERE EstoqueDoProduto.Produto = %1 AND %2)")
        .arg(colunaProduto, condicoes(filtro, QStringLiteral("EstoqueDoProduto")));
}

QHash<QString, Saldo> SaldosProdutos(db::Database& banco, const QStringList& produtos, const Filtro& filtro)
{
    QHash<QString, Saldo> r;
    // Statements stay below the servers' limits on parameters; a screen
    // shows far fewer products than one part holds.
    constexpr int kParte = 500;
    // 1200 codes run as 500, 500 and 200; an empty list runs no statement. A code repeated in two
    // parts is not doubled, because insert replaces the earlier equal sum.
    for (qsizetype inicio = 0; inicio < produtos.size(); inicio += kParte) {
        const QStringList parte = produtos.mid(inicio, kParte);
        QVariantList valores;
        QStringList marcas;
        for (const QString& p : parte) {
            valores << p;
            marcas << QStringLiteral("?");
        }
        valores += ValoresFiltro(banco.backend(), filtro);
        db::sql::Statement q = db::sql::exec(banco, SqlSaldosProdutos(marcas, banco.backend(), filtro), valores);
        while (q->next()) r.insert(q->value(0).toString(), saldo(*q, 1));
        // next() returns false at the end of the rows and also on a failed fetch, so the check has
        // to follow the loop.
        db::sql::checkFetch(*q);
    }
    return r;
}

QHash<QString, Saldo> SaldosTodosProdutos(db::Database& banco, const Filtro& filtro)
{
    QHash<QString, Saldo> r;
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Produto, SUM(Quantidade) Estoque, SUM(Unidade) Volumes FROM Estoque WHERE %1 GROUP BY Produto")
            .arg(condicoes(filtro)),
        ValoresFiltro(banco.backend(), filtro));
    while (q->next()) r.insert(q->value(0).toString(), saldo(*q, 1));
    db::sql::checkFetch(*q);
    return r;
}

QHash<QString, double> QuantidadesTodosProdutos(db::Database& banco, const Filtro& filtro)
{
    QHash<QString, double> r;
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Produto, SUM(Quantidade) Estoque FROM Estoque WHERE %1 GROUP BY Produto").arg(condicoes(filtro)),
        ValoresFiltro(banco.backend(), filtro));
    while (q->next()) r.insert(q->value(0).toString(), q->value(1).toDouble());
    db::sql::checkFetch(*q);
    return r;
}

// With the default filter the text has no placeholder, so the caller binds nothing for it.
QString CondicaoLinhasVivas(const QString& tabela) { return condicoes({}, tabela); }

QString SomaFiscal(const QString& tabela)
{
    // The CASE has no ELSE: other rows give NULL, which SUM skips. With no fiscal row the
    // aggregate is NULL, not 0.
    return QStringLiteral("SUM(CASE WHEN %1.ER = 'T' THEN %1.Quantidade END)").arg(tabela);
}

QList<SaldoProdutoLote> SaldosProdutosLotes(db::Database& banco, const Filtro& filtro)
{
    QList<SaldoProdutoLote> r;
    const QString lugar = QStringLiteral("COALESCE(Armazenamento, '')");
    // Reduces ER to two values, so rows with NULL or any text other than "T" share one group
    // instead of forming several.
    const QString fiscal = QStringLiteral("CASE WHEN ER = 'T' THEN 1 ELSE 0 END");
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Produto, Lote, %2, %3, SUM(Quantidade) Estoque, SUM(Unidade) Volumes FROM Estoque WHERE %1 "
                       "GROUP BY Produto, Lote, %2, %3 ORDER BY Produto, Lote, %2, %3")
            .arg(condicoes(filtro), lugar, fiscal),
        ValoresFiltro(banco.backend(), filtro));
    while (q->next()) {
        const QVariant lote = q->value(1);
        r.append({q->value(0).toString(), lote.isNull() ? QString() : lote.toString(), q->value(2).toString(),
                  q->value(3).toInt() == 1, saldo(*q, 4)});
    }
    db::sql::checkFetch(*q);
    return r;
}

Saldo SaldoProduto(db::Database& banco, const QString& produto, const Filtro& filtro)
{
    // A product missing from the hash yields a default Saldo, 0 and 0.
    return SaldosProdutos(banco, {produto}, filtro).value(produto);
}

namespace {

// The sums of one product grouped by `colunas` (fixed column names), over
// the rows whose column `exigida` is filled; each result row goes to `ler`
// with the group's columns first, then the sums.
void porGrupo(db::Database& banco, const QString& produto, const QString& colunas, const QString& exigida,
              std::optional<double> acimaDe, const Filtro& filtro, const std::function<void(const QSqlQuery&)>& ler)
{
    // The binding order is product, date if any, then the threshold, as their marks stand in the
    // statement.
    QVariantList valores{produto};
    valores += ValoresFiltro(banco.backend(), filtro);
    // With n group columns, ler finds the quantity at n, the volumes at n + 1 and the earliest
    // date at n + 2.
    QString sql = QStringLiteral("SELECT %1, SUM(Quantidade) Estoque, SUM(Unidade) Volumes, MIN(Data) FROM Estoque "
                                 "WHERE Produto = ? AND %2 AND %3 IS NOT NULL AND %3 <> '' GROUP BY %1")
                      .arg(colunas, condicoes(filtro), exigida);
    // Without a threshold, groups whose sum is zero or negative are returned too. The comparison
    // is strict, so a sum equal to the limit is left out.
    if (acimaDe) {
        sql += QStringLiteral(" HAVING SUM(Quantidade) > ?");
        valores << *acimaDe;
    }
    sql += QStringLiteral(" ORDER BY ") + colunas;
    db::sql::Statement q = db::sql::exec(banco, sql, valores);
    while (q->next()) ler(*q);
    db::sql::checkFetch(*q);
}

}

QList<SaldoLote> SaldosPorLote(db::Database& banco, const QString& produto, std::optional<double> acimaDe,
                               const Filtro& filtro)
{
    QList<SaldoLote> r;
    const db::Backend b = banco.backend();
    // Two group columns, so the sums start at 2 and the date is at 4.
    porGrupo(banco, produto, QStringLiteral("Lote, COALESCE(Armazenamento, '')"), QStringLiteral("Lote"), acimaDe, filtro,
             [&r, b](const QSqlQuery& q) {
                 r.append({q.value(0).toString(), q.value(1).toString(), saldo(q, 2), primeiraData(b, q.value(4))});
             });
    return r;
}

QList<SaldoLote> SaldosPorLoteEmTodosLugares(db::Database& banco, const QString& produto, std::optional<double> acimaDe,
                                             const Filtro& filtro)
{
    QList<SaldoLote> r;
    const db::Backend b = banco.backend();
    // The threshold tests the lot's total here: a lot with 5 in one place and -5 in another sums
    // to 0 and is dropped, while SaldosPorLote would still list the place holding 5.
    porGrupo(banco, produto, QStringLiteral("Lote"), QStringLiteral("Lote"), acimaDe, filtro, [&r, b](const QSqlQuery& q) {
        r.append({q.value(0).toString(), QString(), saldo(q, 1), primeiraData(b, q.value(3))});
    });
    return r;
}

QList<SaldoArmazenamento> SaldosPorArmazenamento(db::Database& banco, const QString& produto,
                                                 std::optional<double> acimaDe, const Filtro& filtro)
{
    QList<SaldoArmazenamento> r;
    porGrupo(banco, produto, QStringLiteral("Armazenamento"), QStringLiteral("Armazenamento"), acimaDe, filtro,
             [&r](const QSqlQuery& q) { r.append({q.value(0).toString(), saldo(q, 1)}); });
    return r;
}

}
