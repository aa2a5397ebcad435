/*
 * Reads the cash book and the client register for the current account statements and writes
 * nothing. `Ler` runs two queries over live rows with the same optional account filter: the sums
 * before the start become `anteriores`, the rows of the period become `linhas`, and both carry the
 * account code that ties them together. The lookups beside it read `Cad_Clientes` and answer with
 * an empty text or 0 when no row fits.
 */
#include "finance/ContasCorrentesInternas.h"

#include "core/SaldoEstoque.h"
#include "finance/ValoresRelatorios.h"
#include "platform/db/Sql.h"

namespace finance::ccorrente {

QList<Conta> Contas(db::Database& banco)
{
    QList<Conta> r;
    const db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Nome, Cliente FROM Cad_Clientes WHERE Nome IS NOT NULL ORDER BY Nome, Cliente"));
    while (q->next()) r << Conta{q->value(0).toString(), q->value(1).toString()};
    db::sql::checkFetch(*q);
    return r;
}

QString CodigoDoNome(db::Database& banco, const QString& nome)
{
    // Names may repeat in the register; ordering by code makes the same code win on each call.
    const db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Cliente FROM Cad_Clientes WHERE Nome = ? ORDER BY Cliente"), {nome});
    return q->next() ? q->value(0).toString() : QString();
}

double Taxa(db::Database& banco, const QString& codigo)
{
    if (codigo.isEmpty()) return 0;
    const db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Taxa FROM Cad_Clientes WHERE Cliente = ?"), {codigo});
    return q->next() ? q->value(0).toDouble() : 0;
}

Extrato Ler(db::Database& banco, const QString& codigo, const QDate& inicio, const QDate& fim)
{
    const db::Backend b = banco.backend();
    Extrato e;
    e.linhas = report::MemoryDataSource({QStringLiteral("Data"), QStringLiteral("Documento"), QStringLiteral("Historico"),
                                         QStringLiteral("Valor"), QStringLiteral("CCorrente"), QStringLiteral("Nome"),
                                         QStringLiteral("Taxa")});
    const bool uma = !codigo.isEmpty();
    QVariantList vAnt;
    QString condAnt = QStringLiteral("Cancelado = 'F' AND Data < ? AND CCorrente IS NOT NULL");
    vAnt << valoresrelatorios::Inicio(b, inicio);
    if (uma) {
        condAnt += QStringLiteral(" AND CCorrente = ?");
        vAnt << codigo;
    }
    {
        // An account without earlier rows gets no entry here, and `Anterior` then answers with a
        // default `Currency`.
        const db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT CCorrente, SUM(Valor) FROM Caixa WHERE %1 GROUP BY CCorrente").arg(condAnt), vAnt);
        while (q->next()) e.anteriores.insert(q->value(0).toString(), valoresrelatorios::Moeda(b, q->value(1)));
        db::sql::checkFetch(*q);
    }
    // The two bounds fill the first two placeholders, so the account code may only be appended
    // after them.
    QVariantList v = valoresrelatorios::Limites(b, inicio, fim);
    QString cond = QStringLiteral("Caixa.Data >= ? AND Caixa.Data < ? AND Caixa.CCorrente <> 'AUTO' AND Caixa.Cancelado = 'F'");
    if (uma) {
        cond += QStringLiteral(" AND Caixa.CCorrente = ?");
        v << codigo;
    }
    // The analytic statement lists only the internal accounts' rows; one
    // account's statement reads its own rows whatever the register says.
    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Caixa.Data, Caixa.Documento, Caixa.Historico, Caixa.Valor, Caixa.CCorrente, "
                       "Cad_Clientes.Nome, Cad_Clientes.Taxa FROM Caixa %1 JOIN Cad_Clientes ON Cad_Clientes.Cliente = "
                       "Caixa.CCorrente WHERE %2 ORDER BY Caixa.CCorrente, Caixa.Data, Caixa.Chave")
            .arg(uma ? QStringLiteral("LEFT") : QStringLiteral("INNER"), cond),
        v);
    // Values are taken by position: the SELECT's columns, this row and the field names given to
    // `linhas` must keep one order. Where the LEFT join finds no register row, Nome is empty and
    // Taxa 0.
    while (q->next())
        e.linhas.addRow({valoresrelatorios::Dia(b, q->value(0)), q->value(1).toString(), q->value(2).toString(),
                         valoresrelatorios::MoedaVar(valoresrelatorios::Moeda(b, q->value(3))), q->value(4).toString(), q->value(5).toString(),
                         q->value(6).toDouble()});
    // `next` also stops on a failed fetch; the check keeps a list cut short from passing as
    // complete.
    db::sql::checkFetch(*q);
    return e;
}

}
