/*
 * Reads two reports from the database and changes nothing there. The first lists the open interest
 * titles in a single statement. The second, the monthly expenses, first loads the sums per posted
 * code into one sorted map for each month, then goes through the chart of accounts and gathers for
 * each account its own code and those below it. The sums thus take twelve statements however many
 * accounts there are, and the maps must be filled before the accounts are read.
 */
#include "finance/JurosDespesasMensais.h"

#include "finance/Arredondamentos.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"
#include "registrations/PrevisaoSinteticas.h"

#include <QDateTime>
#include <QMap>

namespace finance::juros {

QString PrimeiroClienteDoNome(db::Database& banco, const QString& nome)
{
    const db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Cliente FROM Cad_Clientes WHERE Nome = ? ORDER BY Cliente"), {nome});
    // When several clients share the name, the lowest code wins. The fetch is checked only when no
    // row came, so that a failed read is not taken for an unknown name.
    if (q->next()) return q->value(0).toString();
    db::sql::checkFetch(*q);
    return {};
}

report::MemoryDataSource Ler(db::Database& banco, const std::optional<QString>& cliente)
{
    const db::Backend b = banco.backend();
    report::MemoryDataSource m({QStringLiteral("Vencimento"), QStringLiteral("Emissao"), QStringLiteral("Documento"),
                                QStringLiteral("Nome"), QStringLiteral("Valor")});
    QVariantList valores;
    QString filtro;
    // Only a missing value means every client; an empty code still filters and is compared as it
    // stands.
    if (cliente) {
        filtro = QStringLiteral(" AND CAReceber.Cliente = ?");
        valores << *cliente;
    }
    // The inner join leaves out titles whose client is not in Cad_Clientes. Chave2 fixes the order
    // of titles due on the same day.
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT CAReceber.Vencimento, CAReceber.Emissao, CAReceber.Documento, Cad_Clientes.Nome, CAReceber.Valor "
                       "FROM CAReceber INNER JOIN Cad_Clientes ON Cad_Clientes.Cliente = CAReceber.Cliente "
                       "WHERE CAReceber.Recebimento IS NULL AND CAReceber.Cancelado <> 'T' AND CAReceber.Origem = 'JU'") +
            filtro + QStringLiteral(" ORDER BY CAReceber.Vencimento, CAReceber.Chave2"),
        valores);
    const auto dia = [&](int i) {
        const QVariant v = db::sql::fromDb(b, db::FieldType::Date, q->value(i));
        return v.isNull() || !v.toDate().isValid() ? QVariant() : QVariant(v.toDate());
    };
    while (q->next())
        m.addRow({dia(0), dia(1), q->value(2).toString(), q->value(3).toString(),
                  QVariant::fromValue(q->value(4).isNull()
                                          ? Currency()
                                          : Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(4)).toLongLong()))});
    db::sql::checkFetch(*q);
    return m;
}

}

namespace finance::despesasmensais {

Currency MediaMensal(Currency soma)
{
    // Dividing the finished sum rounds once instead of twelve times. A sum of 100.00 gives 8.33,
    // and 1.50 gives exactly 0.125, which goes to the even cent, 0.12.
    return soma.dividedBy(12, arredondamento::MediaMensal);
}

QString NomeMes(int mes)
{
    static const QStringList nomes{QStringLiteral("Janeiro"),  QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                                   QStringLiteral("Abril"),    QStringLiteral("Maio"),      QStringLiteral("Junho"),
                                   QStringLiteral("Julho"),    QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
                                   QStringLiteral("Outubro"),  QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    // A month outside 1 to 12 gives an empty name instead of reading past the list.
    return mes >= 1 && mes <= 12 ? nomes[mes - 1] : QString();
}

std::array<Mes, 12> Meses(const QDate& hoje)
{
    std::array<Mes, 12> r;
    // The same month a year earlier: for 15 March 2025 the table runs from 1 March 2024 to 28
    // February 2025. Starting on day 1 keeps addMonths from ever having to shorten a date.
    QDate primeiro(hoje.year() - 1, hoje.month(), 1);
    for (Mes& m : r) {
        m.inicio = primeiro;
        m.fim = primeiro.addMonths(1).addDays(-1);   // the real calendar: 29 days in a leap February
        m.nome = NomeMes(primeiro.month());
        primeiro = primeiro.addMonths(1);
    }
    return r;
}

Tabela Ler(db::Database& banco, const QDate& hoje)
{
    const db::Backend b = banco.backend();
    Tabela t;
    t.meses = Meses(hoje);
    // What each posted code spent in each month, one grouped statement a month.
    std::array<QMap<QString, Currency>, 12> porCodigo;
    for (size_t i = 0; i < t.meses.size(); ++i) {
        const db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Caixa.Despesa, SUM(Caixa.Valor) FROM Caixa WHERE Caixa.Cancelado = 'F' "
                           "AND Caixa.Despesa IS NOT NULL AND Caixa.Data >= ? AND Caixa.Data < ? GROUP BY Caixa.Despesa"),
            {db::sql::toDb(b, db::FieldType::DateTime, QDateTime(t.meses[i].inicio, QTime(0, 0))),
             db::sql::toDb(b, db::FieldType::DateTime, QDateTime(t.meses[i].fim.addDays(1), QTime(0, 0)))});
        while (q->next()) {
            // A null sum makes no entry, so the month remains without a posting instead of showing
            // zero.
            if (q->value(1).isNull()) continue;
            // Expenses are negative in the cash book: the table shows them positive.
            porCodigo[i][q->value(0).toString()] -=
                Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(1)).toLongLong());
        }
        db::sql::checkFetch(*q);
    }

    const db::sql::Statement c = db::sql::exec(
        banco, QStringLiteral("SELECT Despesa, Descricao, Movimento, Limite FROM Despesas WHERE TipoDespesa = 'T' "
                              "AND Despesa <> 'AU' ORDER BY Despesa"));
    while (c->next()) {
        Linha l;
        l.despesa = c->value(0).toString();
        l.descricao = c->value(1).toString();
        const QString movimento = c->value(2).toString();
        l.sintetica = movimento == QStringLiteral("F");
        if (!c->value(3).isNull())
            l.limite = QVariant::fromValue(Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, c->value(3)).toLongLong()));
        Currency soma;
        for (size_t i = 0; i < 12; ++i) {
            // The codes that begin with the account's code are next to it in order.
            const QMap<QString, Currency>& m = porCodigo[i];
            // The map is sorted by code, so the search starts at the account's own code, or the
            // first one after it, and stops at the first code without that prefix.
            for (auto it = m.lowerBound(l.despesa); it != m.end() && it.key().startsWith(l.despesa); ++it) {
                // The prefix alone is not enough: "1.10" begins with "1.1" but does not belong to
                // it, so ContaAbaixo has to confirm each longer code.
                if (it.key() != l.despesa && !registrations::ContaAbaixo(it.key(), l.despesa)) continue;
                // The first posting turns the empty month into an amount and later ones add to it:
                // 100.00 on "1.1" and 40.00 on "1.1.1" show 140.00 for "1.1".
                l.meses[i] = l.meses[i].value_or(Currency()) + it.value();
            }
            soma += l.meses[i].value_or(Currency());
            // Summary accounts stay out of the totals, since they repeat the amounts of the
            // accounts below them, which would then count twice.
            if (movimento == QStringLiteral("T")) t.totais[i] += l.meses[i].value_or(Currency());
        }
        l.media = MediaMensal(soma);
        t.linhas << l;
    }
    db::sql::checkFetch(*c);
    return t;
}

}
