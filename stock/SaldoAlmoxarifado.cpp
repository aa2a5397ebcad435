/*
 * Turns the rows of the warehouse movement table into stock figures, for one item or for all of
 * them grouped by product. Every sum takes its row filter from CondicaoLinhasVivas and its day
 * limits from LimiteDoDia, so the figures agree with each other. The readers add conditions to the
 * SQL text and values to the list side by side, and the two must stay in the same order.
 */
#include "stock/SaldoAlmoxarifado.h"

#include "platform/db/Sql.h"

#include <QDateTime>

namespace almoxarifado {

QString CondicaoLinhasVivas(const QString& tabela)
{
    const QString p = tabela.isEmpty() ? QString() : tabela + u'.';
    return QStringLiteral("%1Cancelado = 'F'").arg(p);
}

QVariant LimiteDoDia(db::Database& banco, const QDate& dia)
{
    // For 10 March the limit is 11 March 00:00, so a row stamped 10 March 23:59 still passes `Data
    // < ?`.
    return db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(dia.addDays(1), QTime(0, 0)));
}

namespace {
QString textoSaldoAlm(const QVariant& v) { return v.toString().trimmed(); }
}

double EstoqueItem(db::Database& banco, const QString& produto, const QDate& ate)
{
    QString sql = QStringLiteral("SELECT SUM(Quantidade) FROM EstoqueAlmoxarifado WHERE Produto = ? AND ") + CondicaoLinhasVivas();
    QVariantList v{produto};
    if (ate.isValid()) {
        sql += QStringLiteral(" AND Data < ?");
        v << LimiteDoDia(banco, ate);
    }
    db::sql::Statement st = db::sql::exec(banco, sql, v);
    // A SUM without GROUP BY gives one row even when nothing matches; its NULL then reads as 0.
    const double r = st->next() ? st->value(0).toDouble() : 0.0;
    db::sql::checkFetch(*st);
    return r;
}

QHash<QString, double> EstoquesItens(db::Database& banco, const QDate& ate)
{
    QString sql = QStringLiteral("SELECT Produto, SUM(Quantidade) FROM EstoqueAlmoxarifado WHERE ") + CondicaoLinhasVivas();
    QVariantList v;
    if (ate.isValid()) {
        sql += QStringLiteral(" AND Data < ?");
        v << LimiteDoDia(banco, ate);
    }
    sql += QStringLiteral(" GROUP BY Produto");
    QHash<QString, double> r;
    db::sql::Statement st = db::sql::exec(banco, sql, v);
    while (st->next()) {
        const QString produto = textoSaldoAlm(st->value(0));
        if (!produto.isEmpty()) r.insert(produto, st->value(1).toDouble());
    }
    db::sql::checkFetch(*st);
    return r;
}

QHash<QString, MovimentoItem> MovimentosItens(db::Database& banco, const QDate& depoisDe, const QDate& ate)
{
    // `ate` is bound unconditionally here, unlike in the two functions above, so it must be a
    // valid date.
    QString sql = QStringLiteral(
        "SELECT Produto, SUM(Quantidade), SUM(CASE WHEN Quantidade > 0 THEN Quantidade ELSE 0 END), "
        "SUM(CASE WHEN Quantidade < 0 THEN Quantidade ELSE 0 END), COUNT(*) FROM EstoqueAlmoxarifado "
        "WHERE %1 AND Data < ?").arg(CondicaoLinhasVivas());
    QVariantList v{LimiteDoDia(banco, ate)};
    if (depoisDe.isValid()) {
        sql += QStringLiteral(" AND Data >= ?");
        // The same next midnight serves as the lower bound: with `depoisDe` 31 January and `ate`
        // 28 February, rows from 1 February 00:00 to before 1 March 00:00 count.
        v << LimiteDoDia(banco, depoisDe);
    }
    sql += QStringLiteral(" GROUP BY Produto");
    QHash<QString, MovimentoItem> r;
    db::sql::Statement st = db::sql::exec(banco, sql, v);
    while (st->next())
        r.insert(textoSaldoAlm(st->value(0)),
                 {st->value(1).toDouble(), st->value(2).toDouble(), st->value(3).toDouble(), st->value(4).toLongLong()});
    db::sql::checkFetch(*st);
    return r;
}

QString SqlEstoquesItens()
{
    return QStringLiteral("(SELECT Produto, SUM(Quantidade) Estoque FROM EstoqueAlmoxarifado WHERE %1 GROUP BY Produto)")
        .arg(CondicaoLinhasVivas());
}

}
