/*
 * Sums stock and cash rows per week and counts stock rows per hour. Somas runs one query per table
 * through somarPorSemana, which puts the days in order, has Numerar give each a week and adds up
 * the days of a week; the two results are then merged by week number. Legenda works from the
 * period's dates alone and reads no rows. Nulls survive the summing, so a series without values
 * stays distinct from a total of zero.
 */
#include "sales/EspelhoSemana.h"

#include "core/SaldoEstoque.h"
#include "platform/db/Sql.h"
#include "sales/Periodo.h"

#include <QMap>
#include <algorithm>
#include <numeric>

namespace sales::semanas {

QList<int> Numerar(const QList<QDate>& datas)
{
    QList<int> r;
    r.reserve(datas.size());
    if (datas.isEmpty()) return r;
    QDate referencia = datas.first();
    int semana = 1;
    for (const QDate& d : datas) {
        const qint64 dias = referencia.daysTo(d);
        // Days are counted from the row that opened the current week, not from a fixed calendar
        // grid. Rows on the 1st, 7th, 8th and 30th lie 0, 6, 7 and 22 days after their reference,
        // which gives weeks 1, 1, 2 and 5.
        const int salto = dias > 20 ? 3 : dias > 13 ? 2 : dias > 6 ? 1 : 0;
        if (salto) {
            semana += salto;
            referencia = d;
        }
        r << semana;
    }
    return r;
}

QList<LinhaLegenda> Legenda(const QDate& inicio, const QDate& fim)
{
    QList<LinhaLegenda> r;
    QDate anterior = inicio;   // the first line is checked against the initial date
    for (int k = 1; k <= LinhasLegenda; ++k) {
        // From the 1st to the 8th there are two lines, 1st to 7th and 8th to 14th, so the last one
        // may run past the final date. Equal dates give no line.
        if (!(fim > anterior)) break;
        const QDate de = inicio.addDays(7 * (k - 1));
        r.append({k, de, de.addDays(6)});
        anterior = de.addDays(6);
    }
    return r;
}

namespace {

// Rows of a statement grouped by `Data` (first column), in date order, with
// the week of each: each value column summed into its week.
QMap<int, QList<std::optional<double>>> somarPorSemana(db::Database& banco, const QString& sql,
                                                        const QVariantList& valores, int colunas)
{
    QList<QDate> datas;
    QList<QList<std::optional<double>>> linhas;
    const db::sql::Statement q = db::sql::exec(banco, sql, valores);
    const db::Backend b = banco.backend();
    while (q->next()) {
        datas << db::sql::fromDb(b, db::FieldType::DateTime, q->value(0)).toDateTime().date();
        QList<std::optional<double>> l;
        for (int c = 1; c <= colunas; ++c) {
            const QVariant v = q->value(c);
            // SUM over no matching rows is null; it is kept as empty rather than turned into 0.
            l << (v.isNull() ? std::nullopt : std::optional<double>(v.toDouble()));
        }
        linhas << l;
    }
    // next() returns false both at the end and on a failed fetch, so the check has to follow the
    // loop.
    db::sql::checkFetch(*q);
    // Rows of one day sorted by time may come out of date order only when
    // the column mixes forms; the walk needs days in order.
    QList<int> ordem(datas.size());
    // Sorting positions instead of the dates themselves keeps each date paired with its row in
    // linhas.
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(), [&datas](int a, int c) { return datas[a] < datas[c]; });
    QList<QDate> ordenadas;
    for (int i : ordem) ordenadas << datas[i];
    const QList<int> semanas = Numerar(ordenadas);

    QMap<int, QList<std::optional<double>>> r;
    for (int i = 0; i < ordem.size(); ++i) {
        QList<std::optional<double>>& soma = r[semanas[i]];
        if (soma.isEmpty()) soma.resize(colunas);
        // semanas follows the sorted order and linhas the order of reading, hence the step through
        // ordem.
        const QList<std::optional<double>>& l = linhas[ordem[i]];
        for (int c = 0; c < colunas; ++c)
            if (l[c]) soma[c] = soma[c].value_or(0) + *l[c];
    }
    return r;
}

}

QList<Semana> Somas(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    using namespace estoque;
    const QVariantList periodo = periodo::Valores(banco.backend(), inicio, fim);
    const QString saidas = QStringLiteral("(Tipo = ? OR Tipo = ?) AND Cancelado <> 'T'");
    const QVariantList tiposSaida = {tipo::Saida, tipo::Saida2};
    // Values bind by position: %1 stands twice in the text, so the exit types go in twice, then
    // the two production types, the excluded type and the period. A row with Quantidade -2, Preco
    // 10 and Custo 6 adds 20 to sales and 8 to profit. A day whose sums are all null is still
    // returned and still counts in the week numbering.
    const auto estoque = somarPorSemana(
        banco,
        QStringLiteral("SELECT Data, SUM(CASE WHEN %1 THEN Quantidade * Preco * (-1) END), "
                       "SUM(CASE WHEN %1 THEN ((Quantidade * Preco) - (Quantidade * Custo)) * (-1) END), "
                       "SUM(CASE WHEN (Tipo = ? OR Tipo = ?) THEN Quantidade * Preco END) "
                       "FROM Estoque WHERE Tipo <> ? AND ")
                .arg(saidas)
            + periodo::Condicao(QStringLiteral("Data")) + QStringLiteral(" GROUP BY Data ORDER BY Data"),
        tiposSaida + tiposSaida + QVariantList{tipo::Producao, tipo::Balanco, tipo::Entrada} + periodo, 3);
    // The expense test sits inside the CASE, not in the WHERE, so days with other cash rows also
    // take part in numbering the weeks.
    const auto caixa = somarPorSemana(
        banco,
        QStringLiteral("SELECT Data, SUM(CASE WHEN Despesa <> 'AU' AND Despesa <> '' THEN Valor * (-1) END) "
                       "FROM Caixa WHERE ")
            + periodo::Condicao(QStringLiteral("Data")) + QStringLiteral(" GROUP BY Data ORDER BY Data"),
        periodo, 1);

    QMap<int, Semana> semanas;
    for (auto i = estoque.begin(); i != estoque.end(); ++i) {
        const std::optional<double> venda = i.value()[0], lucro = i.value()[1], producao = i.value()[2];
        if (!venda && !lucro) continue;   // a week of production alone has no sales nor profit bar
        Semana& s = semanas[i.key()];
        s.numero = i.key();
        s.venda = venda;
        // Profit is set even when its own sum is null, and is then the production alone.
        s.lucro = lucro.value_or(0) + producao.value_or(0);
    }
    for (auto i = caixa.begin(); i != caixa.end(); ++i) {
        if (!i.value()[0]) continue;
        // Weeks meet by number, not by date: with the first stock row on the 1st and the first
        // cash row on the 5th, both fall in week 1. A week with expenses only gets its entry here.
        Semana& s = semanas[i.key()];
        s.numero = i.key();
        s.despesas = i.value()[0];
    }
    return semanas.values();
}

QList<Hora> Atendimento(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Hora, COUNT(*) FROM Estoque WHERE ") + periodo::Condicao(QStringLiteral("Data"))
            + QStringLiteral(" AND Cancelado <> 'T' GROUP BY Hora"),
        periodo::Valores(banco.backend(), inicio, fim));
    QList<Hora> horas;
    std::optional<Hora> semHora;
    while (q->next()) {
        const QVariant h = q->value(0);
        // GROUP BY puts the null hours into a single group. It is held apart because a null
        // converts to 0 and would sort among the hours.
        if (h.isNull()) semHora = Hora{QVariant(), q->value(1).toInt()};
        else horas.append({h.toDouble(), q->value(1).toInt()});
    }
    db::sql::checkFetch(*q);
    // The query has no ORDER BY; hours are compared here as numbers.
    std::sort(horas.begin(), horas.end(), [](const Hora& a, const Hora& b) { return a.hora.toDouble() < b.hora.toDouble(); });
    if (semHora) horas.append(*semHora);
    return horas;
}

}
