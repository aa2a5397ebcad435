/*
 * Turns the cash book, joined to its accounts, into in-memory tables for the expense reports, and
 * works out the period's revenue from the stock and sales tables. The functions share no state and
 * can be called in any order: each gets its period bounds from `Limites`, runs its statements,
 * converts the driver's values through `valoresrelatorios` and copies the rows out before
 * returning. The cash-book queries follow the same ground rules: a half-open period, no cancelled
 * rows and no account 'AU'. Column names and clauses are spliced into the SQL with `arg`, while
 * period bounds travel as bound values.
 */
#include "finance/TotaisDespesas.h"

#include "core/SaldoEstoque.h"
#include "finance/ValoresRelatorios.h"
#include "platform/db/Sql.h"

namespace {

// The period's column: fixed text, never the user's.
QString colunaRelContas(const finance::despesas::Periodo& p)
{
    // A placeholder can stand for a value but not for a column name, so this text goes into the
    // statement through `arg`.
    return p.competencia ? QStringLiteral("Caixa.Competencia") : QStringLiteral("Caixa.Data");
}

}

namespace finance::despesas {

QStringList Relatorios(bool nf06)
{
    QStringList r = {Analitico, CentroAnalitico, CentroSintetico, Custos, Sintetico};
    // Position 2 is right after `CentroAnalitico`, so `CentroSintetico`, `Custos` and `Sintetico`
    // each move down one place. Code that picks a report by index must know which list it was
    // given; comparing the text avoids that.
    if (nf06) r.insert(2, CentroAnalitico2);
    return r;
}

report::MemoryDataSource Totais(db::Database& banco, const Periodo& p)
{
    const db::Backend b = banco.backend();
    report::MemoryDataSource m({QStringLiteral("Descricao"), QStringLiteral("Despesa"), QStringLiteral("Limite"),
                                QStringLiteral("Total"), QStringLiteral("Saldo")});
    // The single `arg` fills both uses of `%1`, and the two placeholders take the list from
    // `Limites` in order, start then end. Limite and Descricao are grouped only because they are
    // selected beside the sum.
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Despesas.Descricao, Despesas.Despesa, Despesas.Limite, SUM(Caixa.Valor) FROM Caixa "
                       "INNER JOIN Despesas ON Caixa.Despesa = Despesas.Despesa WHERE %1 >= ? AND %1 < ? AND "
                       "Caixa.Despesa <> 'AU' AND Caixa.Cancelado = 'F' AND Despesas.TipoDespesa = 'T' "
                       "GROUP BY Despesas.Descricao, Despesas.Despesa, Despesas.Limite "
                       "ORDER BY Despesas.Descricao, Despesas.Despesa")
            .arg(colunaRelContas(p)),
        valoresrelatorios::Limites(b, p.inicio, p.fim));
    while (q->next()) {
        const Currency limite = valoresrelatorios::Moeda(b, q->value(2));
        const Currency total = valoresrelatorios::Moeda(b, q->value(3));
        // Saldo adds because spending is stored as negative amounts: a limit of 500,00 with rows
        // of -120,00 and -80,00 gives a total of -200,00 and a balance of 300,00.
        m.addRow({q->value(0).toString(), q->value(1).toString(), valoresrelatorios::MoedaVar(limite), valoresrelatorios::MoedaVar(total),
                  valoresrelatorios::MoedaVar(limite + total)});
    }
    // `next()` returning false does not say why the rows ended, so the cursor is checked before
    // the table is handed out as complete.
    db::sql::checkFetch(*q);
    return m;
}

report::MemoryDataSource Discriminadas(db::Database& banco, const OpcoesDiscriminadas& o)
{
    const db::Backend b = banco.backend();
    report::MemoryDataSource m({QStringLiteral("Data"), QStringLiteral("Competencia"), QStringLiteral("Despesa"),
                                QStringLiteral("Descricao"), QStringLiteral("Limite"), QStringLiteral("Documento"),
                                QStringLiteral("Historico"), QStringLiteral("ValorDespesa")});
    // Every part of the statement comes from this fixed list.
    const QString tipo = o.custos ? QStringLiteral("Despesas.TipoDespesa IS NULL") : QStringLiteral("Despesas.TipoDespesa = 'T'");
    // The fragment carries its own leading " AND ", because `%2%3` are joined without a separator
    // and an empty string must still leave a valid condition.
    const QString er = o.somenteER ? QStringLiteral(" AND Caixa.ER = 'T'") : QString();
    QString ordem;
    // A period by competence settles the order on its own, so `porDescricao` counts only for a
    // period by date. `Caixa.Chave` is added last in the statement to keep rows with equal sort
    // values in a fixed order.
    if (o.periodo.competencia)
        ordem = QStringLiteral("Caixa.Despesa, Caixa.Data");
    else if (o.porDescricao)
        ordem = QStringLiteral("Despesas.Descricao, Caixa.Competencia");
    else
        ordem = QStringLiteral("Caixa.Despesa, Caixa.Competencia");
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Caixa.Data, Caixa.Competencia, Caixa.Despesa, Despesas.Descricao, Despesas.Limite, "
                       "Caixa.Documento, Caixa.Historico, Caixa.Valor FROM Caixa INNER JOIN Despesas ON "
                       "Caixa.Despesa = Despesas.Despesa WHERE %1 >= ? AND %1 < ? AND Caixa.Despesa <> 'AU' AND "
                       "Caixa.Cancelado = 'F' AND %2%3 ORDER BY %4, Caixa.Chave")
            .arg(colunaRelContas(o.periodo), tipo, er, ordem),
        valoresrelatorios::Limites(b, o.periodo.inicio, o.periodo.fim));
    // Subtracting from an empty `Currency` turns the sign, so an expense stored as -150,00 is
    // listed as 150,00 and a positive row of 20,00 as -20,00.
    while (q->next())
        m.addRow({valoresrelatorios::Dia(b, q->value(0)), valoresrelatorios::Dia(b, q->value(1)), q->value(2).toString(),
                  q->value(3).toString(), valoresrelatorios::MoedaVar(valoresrelatorios::Moeda(b, q->value(4))), q->value(5).toString(),
                  q->value(6).toString(), valoresrelatorios::MoedaVar(Currency() - valoresrelatorios::Moeda(b, q->value(7)))});
    db::sql::checkFetch(*q);
    return m;
}

Currency Receita(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    const db::Backend b = banco.backend();
    QVariantList v = valoresrelatorios::Limites(b, inicio, fim);
    // `v` already holds the two period bounds when it is passed here and is then bound as a whole.
    // The type condition must therefore stay after the two date placeholders in the statement.
    const QString tipos = estoque::CondicaoEm(
        QStringLiteral("Tipo"),
        {estoque::tipo::Saida, estoque::tipo::Saida2, estoque::tipo::Revisao, estoque::tipo::Lavagem,
         estoque::tipo::Entrega},
        v);
    // A NULL `Cancelado` counts as not cancelled; without the COALESCE, comparing NULL with 'T' is
    // neither true nor false and the row would drop out.
    const db::sql::Statement qv = db::sql::exec(
        banco,
        QStringLiteral("SELECT SUM(%1) FROM Estoque WHERE Data >= ? AND Data < ? AND %2 AND "
                       "COALESCE(Cancelado, 'F') <> 'T' AND Faturado IN ('1', '2')")
            .arg(estoque::ExpressaoValorVenda(true), tipos),
        v);
    // An aggregate without GROUP BY gives one row even when nothing matches, its sum being NULL;
    // the `Currency()` fallback serves only when no row comes back at all.
    const Currency venda = qv->next() ? valoresrelatorios::Moeda(b, qv->value(0)) : Currency();
    // The bounds are asked for again instead of reusing `v`, which was also handed to the type
    // condition, while this statement has just two placeholders.
    const db::sql::Statement qd = db::sql::exec(
        banco,
        QStringLiteral("SELECT SUM(ICMSubstValor), SUM(DescontoValor) FROM Vendas WHERE Emissao >= ? AND Emissao < ? "
                       "AND Cancelado IS NULL"),
        valoresrelatorios::Limites(b, inicio, fim));
    Currency is, desconto;
    if (qd->next()) {
        is = valoresrelatorios::Moeda(b, qd->value(0));
        desconto = valoresrelatorios::Moeda(b, qd->value(1));
    }
    // Only the sales sum is rounded, and before the other two are applied: sales of 1000,126
    // become 1000,13, and with 50,00 of tax and 30,13 of discounts the result is 1020,00.
    return venda.rounded(2) + is - desconto;
}

report::MemoryDataSource CentroCustos(db::Database& banco, const Periodo& p, bool porGrupoDaConta)
{
    const db::Backend b = banco.backend();
    const QString col = colunaRelContas(p);
    const QVariantList lim = valoresrelatorios::Limites(b, p.inicio, p.fim);
    // The group of a row: its own cost centre, or its account's (only rows
    // whose account has a group and a supergroup).
    const QString grupo = porGrupoDaConta ? QStringLiteral("Despesas.Grupo") : QStringLiteral("Caixa.Grupo");
    // Both joins use the same kind. With LEFT, a row without a group keeps NULL descriptions; an
    // INNER join to the supergroups after a LEFT one to the groups would drop that row again.
    const QString junta = porGrupoDaConta ? QStringLiteral("INNER") : QStringLiteral("LEFT");
    // The two totals queries and the detail query all build on this text, so a change to its joins
    // or conditions reaches the three together.
    const QString base = QStringLiteral(
        "FROM Caixa INNER JOIN Despesas ON Caixa.Despesa = Despesas.Despesa %1 JOIN Cad_GruposDespesas G ON "
        "G.Grupo = %2 %1 JOIN Cad_SuperGruposDespesas S ON S.Grupo = G.SuperGrupo WHERE %3 >= ? AND %3 < ? AND "
        "Caixa.Cancelado = 'F' AND Despesas.TipoDespesa = 'T' AND Caixa.Despesa <> 'AU'")
                             .arg(junta, grupo, col);

    QHash<QString, Currency> porGrupo, porSuper;
    {
        // Summed once per group and kept by code, so each detail row can carry its group's total.
        // The braces end the statement's life before the next one runs.
        const db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT %1, SUM(Caixa.Valor * -1) %2 GROUP BY %1").arg(grupo, base), lim);
        while (q->next()) porGrupo.insert(q->value(0).toString(), valoresrelatorios::Moeda(b, q->value(1)));
        db::sql::checkFetch(*q);
    }
    {
        const db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT G.SuperGrupo, SUM(Caixa.Valor * -1) %1 GROUP BY G.SuperGrupo").arg(base), lim);
        while (q->next()) porSuper.insert(q->value(0).toString(), valoresrelatorios::Moeda(b, q->value(1)));
        db::sql::checkFetch(*q);
    }

    report::MemoryDataSource m(
        {QStringLiteral("Data"), QStringLiteral("Competencia"), QStringLiteral("Documento"), QStringLiteral("Historico"),
         QStringLiteral("Valor"), QStringLiteral("Despesa"), QStringLiteral("DescricaoDespesa"), QStringLiteral("Grupo"),
         QStringLiteral("DescricaoGrupo"), QStringLiteral("SuperGrupo"), QStringLiteral("DescricaoSupergrupo"),
         QStringLiteral("TotalGrupo"), QStringLiteral("TotalSuperGrupo")});
    // Narrows the listed rows only. The totals above are summed without it, so rows on account
    // '000' count in them but are not listed.
    const QString extra = porGrupoDaConta
                              ? QStringLiteral(" AND Despesas.Despesa <> '000'")
                              : QStringLiteral(" AND Despesas.Despesa <> '000' AND (Caixa.Despesa IS NOT NULL AND "
                                               "Caixa.Despesa <> '')");
    // Databases differ on whether NULL sorts first or last; COALESCE makes rows without a group
    // sort as empty text, ahead of the named ones.
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Caixa.Data, Caixa.Competencia, Caixa.Documento, Caixa.Historico, Caixa.Valor, "
                       "Caixa.Despesa, Despesas.Descricao, %1, G.Descricao, G.SuperGrupo, S.Descricao %2%3 "
                       "ORDER BY COALESCE(G.SuperGrupo, ''), COALESCE(S.Descricao, ''), COALESCE(G.Descricao, ''), "
                       "Despesas.Descricao, Caixa.Data, Caixa.Chave")
            .arg(grupo, base, extra),
        lim);
    while (q->next()) {
        // The codes go through the same `toString` as the hash keys, so a NULL group reads as
        // empty text on both sides of the lookup.
        const QString g = q->value(7).toString();
        const QString s = q->value(9).toString();
        // Valor keeps the stored sign while both totals are turned: a lone row of -150,00 shows
        // -150,00 beside a group total of 150,00.
        m.addRow({valoresrelatorios::Dia(b, q->value(0)), valoresrelatorios::Dia(b, q->value(1)), q->value(2).toString(),
                  q->value(3).toString(), valoresrelatorios::MoedaVar(valoresrelatorios::Moeda(b, q->value(4))), q->value(5).toString(),
                  q->value(6).toString(), g, q->value(8).toString(), s, q->value(10).toString(),
                  valoresrelatorios::MoedaVar(porGrupo.value(g)), valoresrelatorios::MoedaVar(porSuper.value(s))});
    }
    db::sql::checkFetch(*q);
    return m;
}

report::MemoryDataSource NiveisCentroSintetico(db::Database& banco, const Periodo& p)
{
    const db::Backend b = banco.backend();
    const QString col = colunaRelContas(p);
    const QVariantList lim = valoresrelatorios::Limites(b, p.inicio, p.fim);
    const QString cond = QStringLiteral(
        "WHERE %1 >= ? AND %1 < ? AND Caixa.Despesa <> 'AU' AND Caixa.Cancelado = 'F' AND "
        "Despesas.TipoDespesa = 'T'")
                             .arg(col);
    // The text ends in a space because `cond` follows it directly in `%1%2`. The inner joins leave
    // out rows whose group or supergroup is not registered, at all three levels alike.
    const QString comGrupo = QStringLiteral(
        "FROM Caixa INNER JOIN Despesas ON Caixa.Despesa = Despesas.Despesa INNER JOIN Cad_GruposDespesas G ON "
        "G.Grupo = Caixa.Grupo INNER JOIN Cad_SuperGruposDespesas S ON S.Grupo = G.SuperGrupo ");

    // `pai` is the code of the level above, which is how the three flat lists are put together as
    // a tree; it is empty for a supergroup.
    struct ItemCentro {
        QString pai, codigo, descricao;
        Currency total;
    };
    // Reads columns by position, so every statement passed in must select parent, code,
    // description and total in that order.
    const auto ler = [&](const QString& sql) {
        QList<ItemCentro> r;
        const db::sql::Statement q = db::sql::exec(banco, sql, lim);
        while (q->next())
            r << ItemCentro{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                            valoresrelatorios::Moeda(b, q->value(3))};
        db::sql::checkFetch(*q);
        return r;
    };
    const QList<ItemCentro> supers = ler(
        QStringLiteral("SELECT '', S.Grupo, S.Descricao, SUM(Caixa.Valor * (-1)) %1%2 GROUP BY S.Grupo, S.Descricao "
                       "ORDER BY S.Grupo")
            .arg(comGrupo, cond));
    const QList<ItemCentro> grupos = ler(
        QStringLiteral("SELECT G.SuperGrupo, G.Grupo, G.Descricao, SUM(Caixa.Valor * (-1)) %1%2 "
                       "GROUP BY G.SuperGrupo, G.Grupo, G.Descricao ORDER BY G.Grupo")
            .arg(comGrupo, cond));
    // The group is the cash row's own, so one account can appear under several groups: 100,00
    // booked in one and 50,00 in another give two entries, not one of 150,00.
    const QList<ItemCentro> contas = ler(
        QStringLiteral("SELECT Caixa.Grupo, Despesas.Despesa, Despesas.Descricao, SUM(Caixa.Valor * (-1)) %1%2 "
                       "GROUP BY Caixa.Grupo, Despesas.Despesa, Despesas.Descricao ORDER BY Despesas.Despesa")
            .arg(comGrupo, cond));

    report::MemoryDataSource m(
        {QStringLiteral("Nivel"), QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Total")});
    // Walks the tree depth first, which is the print order: a supergroup, its first group, that
    // group's accounts, then the next group. The lists come from cash rows, so a group without
    // movement in the period has no line.
    for (const ItemCentro& s : supers) {
        m.addRow({0, s.codigo, s.descricao, valoresrelatorios::MoedaVar(s.total)});
        for (const ItemCentro& g : grupos) {
            if (g.pai != s.codigo) continue;
            m.addRow({1, g.codigo, g.descricao, valoresrelatorios::MoedaVar(g.total)});
            for (const ItemCentro& c : contas)
                if (c.pai == g.codigo) m.addRow({2, c.codigo, c.descricao, valoresrelatorios::MoedaVar(c.total)});
        }
    }
    return m;
}

}
