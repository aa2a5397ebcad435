/*
 * Projects the cash position over a range of due dates, as a summary with one row per day or as a
 * list with one row per title or forecast. Both forms take an opening balance, such as
 * SaldoInicial computes, and carry it forward as a running Saldo. The summary runs one grouped
 * query per source, keeps each result as a table from day to amount and looks the days of a stored
 * day list up in them; the detailed form leaves merging and sorting to a single UNION ALL query.
 * Periods are half open, ending before midnight after the last day.
 */
#include "finance/FichaEspelho.h"

#include "core/DatasPeriodo.h"
#include "platform/db/Sql.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMap>

namespace finance::fichaespelho {

namespace {

// The midnight that starts day d, typed like the column it is compared with. The period queries
// use it as an inclusive lower bound for the first day and an exclusive upper bound for the day
// after the last, so a forecast due on 31 March at 14:30 still falls in a period ending that day.
QVariant limiteEspelho(db::Database& banco, db::FieldType tipo, const QDate& d)
{
    return tipo == db::FieldType::Date ? db::sql::toDb(banco.backend(), db::FieldType::Date, d)
                                       : db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}

Currency moedaEspelho(db::Database& banco, const QVariant& v)
{
    return v.isNull() ? Currency() : Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, v).toLongLong());
}

QDate diaEspelho(db::Database& banco, const QVariant& v)
{
    const QVariant d = db::sql::fromDb(banco.backend(), db::FieldType::DateTime, v);
    return d.isNull() ? QDate() : d.toDateTime().date();
}

// One daily sum: the statement's rows grouped by due date, folded by day
// (a forecast's due date carries a time). The statement's text is one of
// the fixed ones below; `tipo` is the type of its due-date column.
using SomasDia = QHash<QDate, Currency>;
// `condicao` is pasted straight before the date range, so it must be empty or end in AND. Its
// placeholders come first: `valores` brings their values and the two range bounds are appended
// behind them, to a copy of the caller's list.
SomasDia somasPorDia(db::Database& banco, const QString& tabela, db::FieldType tipo, const QString& condicao,
                     QVariantList valores, const QDate& inicio, const QDate& fim)
{
    valores << limiteEspelho(banco, tipo, inicio) << limiteEspelho(banco, tipo, fim.addDays(1));
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT %1.Vencimento, SUM(%1.Valor) FROM %1 WHERE %2 %1.Vencimento >= ? AND %1.Vencimento < ? "
                       "GROUP BY %1.Vencimento")
            .arg(tabela, condicao),
        valores);
    SomasDia r;
    while (q->next()) {
        const QDate d = diaEspelho(banco, q->value(0));
        // The database groups by the full due date, time included, so one day can come back in
        // several rows: 100.00 at 09:00 and 50.00 at 15:00 on 10 March add up to 150.00 under one
        // key. Plain assignment would keep just the last.
        if (d.isValid()) r[d] += moedaEspelho(banco, q->value(1));
    }
    db::sql::checkFetch(*q);
    return r;
}

// Tells a day without rows (null cell) from a day whose rows add up to zero (a zero amount). The
// arithmetic uses valorEspelho instead, where a missing day counts as zero.
QVariant celulaEspelho(const SomasDia& s, const QDate& d)
{
    const auto it = s.constFind(d);
    return it == s.constEnd() ? QVariant() : QVariant::fromValue(*it);
}

Currency valorEspelho(const SomasDia& s, const QDate& d) { return s.value(d); }

// The day's column of a date as a date-only expression of the back-end,
// so the rows of every source sort together in the detailed list.
QString soDataEspelho(db::Backend b, const QString& coluna)
{
    // SQLite has no date type of its own, and CAST AS DATE there would reduce a text date to its
    // leading number, the year; date() keeps the whole day.
    return b == db::Backend::SQLite ? QStringLiteral("date(%1)").arg(coluna) : QStringLiteral("CAST(%1 AS DATE)").arg(coluna);
}

}

QStringList Tipos() { return {Analitico, Sintetico}; }

const QList<Portador>& Portadores()
{
    // Order and count matter: LerSintetico reads the bearer sums by position, 0 to 2, into the
    // columns BB, Caixa and Unibanco, so a change here needs the same change in its field list and
    // its addRow.
    static const QList<Portador> p{{QStringLiteral("04"), QStringLiteral("BB")},
                                   {QStringLiteral("06"), QStringLiteral("Caixa")},
                                   {QStringLiteral("09"), QStringLiteral("Unibanco")}};
    return p;
}

Currency SaldoInicial(db::Database& banco, const QDate& inicio)
{
    // The bound is midnight after `inicio`, so entries of the first day are already in the opening
    // balance. A sum over no rows still returns one row holding NULL, which moedaEspelho turns
    // into zero.
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT SUM(Caixa.Valor) FROM Caixa INNER JOIN Operacoes ON Operacoes.Operacao = Caixa.Operacao "
                       "WHERE Caixa.Data < ? AND Caixa.Cancelado <> 'T'"),
        {limiteEspelho(banco, db::FieldType::DateTime, inicio.addDays(1))});
    Currency r;
    if (q->next()) r = moedaEspelho(banco, q->value(0));
    db::sql::checkFetch(*q);
    return r;
}

report::MemoryDataSource LerSintetico(db::Database& banco, const QDate& inicio, const QDate& fim, const QDate& hoje,
                                      Currency saldoInicial)
{
    report::MemoryDataSource m({QStringLiteral("Data"), QStringLiteral("Dia"), QStringLiteral("CAR"), QStringLiteral("Contratos"),
                                QStringLiteral("PreVendas"), QStringLiteral("CAP"), QStringLiteral("Orcamento"),
                                QStringLiteral("Pedidos"), QStringLiteral("BB"), QStringLiteral("Caixa"),
                                QStringLiteral("Unibanco"), QStringLiteral("Baixados"), QStringLiteral("Recebimentos"),
                                QStringLiteral("Subtotal"), QStringLiteral("Total"), QStringLiteral("Saldo"),
                                QStringLiteral("Saldo78"), QStringLiteral("SubtotalNegativo"), QStringLiteral("SaldoNegativo")});
    if (fim < inicio) return m;
    // Holds `hoje` itself; the strict > in the conditions makes it mean later than that day. With
    // `hoje` on 10 March, a title received on the 10th is settled and left out of CAR, while one
    // whose receipt is dated the 11th still counts.
    const QVariant depoisDeHoje = limiteEspelho(banco, db::FieldType::Date, hoje);
    using T = db::FieldType;
    const SomasDia car = somasPorDia(banco, QStringLiteral("CAReceber"), T::Date,
                                     QStringLiteral("(CAReceber.Recebimento IS NULL OR CAReceber.Recebimento > ?) AND "
                                                    "CAReceber.DataVendaCredito IS NULL AND CAReceber.Cancelado = 'F' AND"),
                                     {depoisDeHoje}, inicio, fim);
    const SomasDia contratos = somasPorDia(
        banco, QStringLiteral("Contratos"), T::Date,
        QStringLiteral("(Contratos.Recebimento IS NULL OR Contratos.Recebimento > ?) AND"), {depoisDeHoje}, inicio, fim);
    const SomasDia preVendas = somasPorDia(banco, QStringLiteral("CARPedidos"), T::Date,
                                           QStringLiteral("CARPedidos.Origem = '0' AND CARPedidos.Cancelado = 'F' AND"),
                                           {}, inicio, fim);
    const SomasDia cap = somasPorDia(banco, QStringLiteral("CAPagar"), T::Date,
                                     QStringLiteral("CAPagar.Pagamento IS NULL AND CAPagar.Cancelado = 'F' AND"), {},
                                     inicio, fim);
    const SomasDia orcamento = somasPorDia(banco, QStringLiteral("Orcamento"), T::DateTime,
                                           QStringLiteral("Orcamento.Pagamento IS NULL AND"), {}, inicio, fim);
    const SomasDia pedidos = somasPorDia(banco, QStringLiteral("CAPPedidos"), T::Date, QString(), {}, inicio, fim);
    // One sum per bearer, in the order of Portadores(). Unlike `car`, the condition does not test
    // DataVendaCredito, so a title with that date filled in can show in a bearer column and not in
    // CAR.
    QList<SomasDia> portadores;
    for (const Portador& p : Portadores())
        portadores << somasPorDia(
            banco, QStringLiteral("CAReceber"), T::Date,
            QStringLiteral("(CAReceber.Recebimento IS NULL OR CAReceber.Recebimento > ?) AND CAReceber.Cancelado = 'F' AND "
                           "CAReceber.Portador IN (SELECT Operacoes.Operacao FROM Operacoes WHERE Operacoes.Operacao = ?) AND"),
            {depoisDeHoje, p.operacao}, inicio, fim);
    const SomasDia baixados = somasPorDia(
        banco, QStringLiteral("CAReceber"), T::Date,
        QStringLiteral("CAReceber.Cancelado <> 'T' AND CAReceber.Recebimento > ? AND"), {depoisDeHoje}, inicio, fim);

    // The days come from this run's own day list.
    const qint64 execucao = core::PreencherDatas(banco, inicio, fim);
    QList<QDate> dias;
    try {
        const db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT Data FROM Datas WHERE Execucao = ? ORDER BY Data"), {execucao});
        while (q->next()) dias << diaEspelho(banco, q->value(0));
        db::sql::checkFetch(*q);
    } catch (...) {
        core::LiberarDatas(banco, execucao);
        throw;
    }
    core::LiberarDatas(banco, execucao);

    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    Currency somaTotal, somaSubtotal;
    for (const QDate& d : dias) {
        const Currency recebimentos = valorEspelho(car, d) + valorEspelho(contratos, d);
        // Subtotal leaves out contracts, pending-order receivables and purchase-order instalments,
        // which total includes. With CAR 50, Contratos 200, CAP 180 and nothing else, subtotal is
        // 50 - 180 = -130 and total is 250 - 180 = 70.
        const Currency subtotal = valorEspelho(car, d) - valorEspelho(cap, d) - valorEspelho(orcamento, d);
        const Currency total = recebimentos - valorEspelho(cap, d) - valorEspelho(orcamento, d) +
                               valorEspelho(preVendas, d) - valorEspelho(pedidos, d);
        somaTotal += total;
        somaSubtotal += subtotal;
        Currency entradas78 = valorEspelho(baixados, d);
        for (const SomasDia& s : portadores) entradas78 += valorEspelho(s, d);
        const Currency saldo78 = entradas78 - (valorEspelho(orcamento, d) + valorEspelho(cap, d));
        QVariant recebVar = car.contains(d) || contratos.contains(d) ? QVariant::fromValue(recebimentos) : QVariant();
        // Cells must follow the order of the field list. SaldoNegativo follows the running
        // subtotals, not the printed Saldo: in the example above, with an opening balance of 100
        // on the first day, Saldo is 170 but the flag tests 100 - 130 = -30 and is true.
        m.addRow({d, d.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") + br.toString(d, QStringLiteral("dddd")),
                  celulaEspelho(car, d), celulaEspelho(contratos, d), celulaEspelho(preVendas, d), celulaEspelho(cap, d),
                  celulaEspelho(orcamento, d), celulaEspelho(pedidos, d), celulaEspelho(portadores[0], d),
                  celulaEspelho(portadores[1], d), celulaEspelho(portadores[2], d), celulaEspelho(baixados, d), recebVar,
                  QVariant::fromValue(subtotal), QVariant::fromValue(total), QVariant::fromValue(saldoInicial + somaTotal),
                  QVariant::fromValue(saldo78), subtotal < Currency(), saldoInicial + somaSubtotal < Currency()});
    }
    return m;
}

// Takes in less than the summary: titles with a receipt date are out even when it lies after
// today, and order instalments are not queried. The last Saldo can therefore differ from the
// summary's for the same period.
report::MemoryDataSource LerAnalitico(db::Database& banco, const QDate& inicio, const QDate& fim, Currency saldoInicial)
{
    report::MemoryDataSource m({QStringLiteral("Vencimento"), QStringLiteral("Historico"), QStringLiteral("Observacoes"),
                                QStringLiteral("Documento"), QStringLiteral("ER"), QStringLiteral("FlagER"),
                                QStringLiteral("Valor"), QStringLiteral("Sinal"), QStringLiteral("Emissao"),
                                QStringLiteral("Origem"), QStringLiteral("Saldo")});
    if (fim < inicio) return m;
    const db::Backend b = banco.backend();
    const QVariant i = limiteEspelho(banco, db::FieldType::Date, inicio), f = limiteEspelho(banco, db::FieldType::Date, fim.addDays(1));
    const QVariant iT = limiteEspelho(banco, db::FieldType::DateTime, inicio),
                   fT = limiteEspelho(banco, db::FieldType::DateTime, fim.addDays(1));
    // One statement: the source of each row is its number (1 forecasts,
    // 2 payables, 3 receivables, 4 contracts); the texts come from here.
    const QString sql =
        QStringLiteral("SELECT %1 AS Vencimento, Orcamento.Historico AS Historico, Orcamento.Observacoes AS Obs, "
                       "Orcamento.Documento AS Documento, Orcamento.ER AS ER, 0 - Orcamento.Valor AS Sinal, %2 AS Emissao, "
                       "1 AS Fonte FROM Orcamento WHERE Orcamento.Pagamento IS NULL AND Orcamento.Vencimento >= ? "
                       "AND Orcamento.Vencimento < ? "
                       "UNION ALL SELECT CAPagar.Vencimento, Cad_Fornecedores.RazaoSocial, Cad_Faturadores.Descricao, "
                       "CAPagar.Documento, Compras.ER, 0 - CAPagar.Valor, CAPagar.Emissao, 2 FROM CAPagar "
                       "INNER JOIN Compras ON Compras.Chave = CAPagar.Chave "
                       "LEFT JOIN Cad_Fornecedores ON Cad_Fornecedores.Fornecedor = CAPagar.Fornecedor "
                       "LEFT JOIN Cad_Faturadores ON Cad_Faturadores.Faturador = CAPagar.Tipo "
                       "WHERE CAPagar.Pagamento IS NULL AND CAPagar.Cancelado = 'F' AND CAPagar.Vencimento >= ? "
                       "AND CAPagar.Vencimento < ? "
                       "UNION ALL SELECT CAReceber.Vencimento, Cad_Clientes.Nome, Cad_Faturadores.Descricao, "
                       "CAReceber.Documento, CAReceber.PP, CAReceber.Valor, CAReceber.Emissao, 3 FROM CAReceber "
                       "LEFT JOIN Cad_Clientes ON Cad_Clientes.Cliente = CAReceber.Cliente "
                       "LEFT JOIN Cad_Faturadores ON Cad_Faturadores.Faturador = CAReceber.Tipo "
                       "WHERE CAReceber.Recebimento IS NULL AND CAReceber.DataVendaCredito IS NULL "
                       "AND CAReceber.Cancelado = 'F' AND CAReceber.Vencimento >= ? AND CAReceber.Vencimento < ? "
                       "UNION ALL SELECT Contratos.Vencimento, Cad_Clientes.Nome, Contratos.Observacoes, "
                       "Contratos.Documento, CAST(NULL AS VARCHAR(1)), Contratos.Valor, Contratos.Emissao, 4 FROM Contratos "
                       "LEFT JOIN Cad_Clientes ON Cad_Clientes.Cliente = Contratos.Cliente "
                       "WHERE Contratos.Recebimento IS NULL AND Contratos.Vencimento >= ? AND Contratos.Vencimento < ? "
                       "ORDER BY 1, 8, 4")
            .arg(soDataEspelho(b, QStringLiteral("Orcamento.Vencimento")), soDataEspelho(b, QStringLiteral("Orcamento.Emissao")));
    // Two bounds per SELECT, in UNION order: the date-time pair for forecasts, whose due date
    // carries a time, then the date pair three times. A payable needs its Compras row to be
    // listed, while the LEFT JOINs keep a title whose client or supplier record is missing.
    const db::sql::Statement q = db::sql::exec(banco, sql, {iT, fT, i, f, i, f, i, f});
    // The running balance relies on the query's order: due date, source number, document. Within a
    // day payables come off before receivables are added, so from 1000 a payable of 300 and a
    // receivable of 500 show 700 and then 1200.
    Currency saldo = saldoInicial;
    const QString origemCAP = QStringLiteral("CAP").leftJustified(9), origemCAR = QStringLiteral("CAR").leftJustified(9);
    while (q->next()) {
        const int fonte = q->value(7).toInt();
        const Currency sinal = moedaEspelho(banco, q->value(5));
        saldo += sinal;
        QString obs = q->value(2).toString();
        QVariant er = q->value(4);
        if (fonte == 4) {
            obs = obs.left(50);
            er = QStringLiteral("F");
        }
        const bool ehER = er.toString() == QStringLiteral("T");
        const QDate emissao = diaEspelho(banco, q->value(6));
        // A payable of 300 gives Valor 300 and Sinal -300. Contracts, source 4, share the CAR
        // label with the receivables.
        m.addRow({diaEspelho(banco, q->value(0)), q->value(1).toString(), obs, q->value(3).toString(),
                  ehER ? QStringLiteral("Sim") : QStringLiteral("Não"), ehER ? QStringLiteral("T") : QStringLiteral("F"),
                  QVariant::fromValue(sinal < Currency() ? -sinal : sinal), QVariant::fromValue(sinal),
                  emissao.isValid() ? QVariant(emissao) : QVariant(),
                  fonte == 1 ? QStringLiteral("Previsões") : fonte == 2 ? origemCAP : origemCAR, QVariant::fromValue(saldo)});
    }
    db::sql::checkFetch(*q);
    return m;
}

}
