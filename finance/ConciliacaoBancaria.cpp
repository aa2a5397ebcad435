/*
 * Matches bank statement lines with the cash book. Importar reconciles the lines that have an
 * exact counterpart and stores the rest in ConciliacaoBancaria, from where Conciliar ties a line
 * to chosen cash rows and InserirLinha turns it into a new one. LancarPendencia posts a pending
 * item to the book, and LerConciliacao computes the report leading from the book balance to the
 * bank's. Each writing action first locks the rows it relies on and commits last, so leaving early
 * commits nothing. LancarNoCaixa opens no transaction of its own, so the TabelaCaixa passed in
 * must work on the same connection as `banco`.
 */
#include "finance/ConciliacaoBancaria.h"

#include "core/USenha.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QSysInfo>

namespace finance::conciliacao {

namespace {

// Days are stored as midnight, which is why date limits in this code are written as "before the
// next day".
QVariant diaConciliacao(db::Backend b, const QDate& d)
{
    return db::sql::toDb(b, db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}

QVariant dinheiroConciliacao(db::Backend b, Currency v)
{
    // Money travels as the raw scaled integer of Currency. lerDinheiroConciliacao is the exact
    // inverse, and the two must change together.
    return db::sql::toDb(b, db::FieldType::Money, qlonglong(v.raw()));
}

Currency lerDinheiroConciliacao(db::Backend b, const QVariant& v)
{
    return Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, v).toLongLong());
}

QDate lerDiaConciliacao(db::Backend b, const QVariant& v)
{
    return db::sql::fromDb(b, db::FieldType::DateTime, v).toDateTime().date();
}

// The statement line still kept and the chosen cash rows as the grid showed
// them: not cancelled, not reconciled, each with its value (one expectation
// per value shown). Held against other writers with `travar`.
void esperarConciliacao(db::Database& banco, const LinhaConciliacao& linha, const CaixaMostrado& caixa, bool travar)
{
    // One set of conditions serves both uses: `check` for a look before the user confirms, `lock`
    // inside the action that writes.
    const auto executar = [travar](db::Expect& e) { travar ? e.lock() : e.check(); };
    db::Expect l(banco, QStringLiteral("ConciliacaoBancaria"));
    l.equals(QStringLiteral("Chave"), linha.chave);
    executar(l);
    // Groups the rows by value, so each expectation compares one amount with a list of keys. Rows
    // 11 and 12 at 50.00 and row 13 at 20.00 give two expectations instead of three. With no cash
    // rows only the statement line is tested.
    QMap<int64_t, QList<qint64>> porValor;
    for (auto it = caixa.cbegin(); it != caixa.cend(); ++it) porValor[it.value().raw()] << it.key();
    for (auto it = porValor.cbegin(); it != porValor.cend(); ++it) {
        db::Expect e(banco, QStringLiteral("Caixa"));
        e.keys(QStringLiteral("Chave"), it.value())
            .equals(QStringLiteral("Cancelado"), QStringLiteral("F"))
            .isNull(QStringLiteral("Conciliacao"))
            .equals(QStringLiteral("Valor"), QVariant::fromValue(Currency::fromRaw(it.key())));
        executar(e);
    }
}

}

QString ImportadorAtual()
{
    // User and machine together, so one user at two machines counts as two importers and neither
    // import removes the other's lines.
    return (UsuarioLogado() + QStringLiteral("@") + QSysInfo::machineHostName()).left(100);
}

ResultadoImportacao Importar(db::Database& banco, const QString& operacao, const QList<extrato::LinhaExtrato>& linhas,
                             const QString& importador)
{
    const db::Backend b = banco.backend();
    ResultadoImportacao r;
    db::Transaction t(banco);
    // Each import replaces what this importer had left over, whatever account it came from. It
    // shares the transaction with the inserts, so a failed import does not lose the old lines.
    db::sql::exec(banco, QStringLiteral("DELETE FROM ConciliacaoBancaria WHERE Importador = ?"), {importador});
    // The limit is written at the head or the tail of the query depending on the database. Among
    // equal candidates the lowest `Chave` wins.
    const QString procura = QStringLiteral("%1Chave FROM Caixa WHERE Operacao = ? AND Valor = ? AND Documento = ? "
                                           "AND Conciliacao IS NULL AND Cancelado = 'F' ORDER BY Chave%2")
                                .arg(db::sql::limitHead(b, 1), db::sql::limitTail(b, 1));
    for (const extrato::LinhaExtrato& l : linhas) {
        // Rounded to cents before the search, because the match needs an equal amount, and the
        // same value is stored if none is found.
        const QVariant valor = dinheiroConciliacao(b, l.valor.rounded(2));
        qint64 chave = 0;
        {
            // The inner block ends this query before the next statement runs on the connection.
            db::sql::Statement q = db::sql::exec(banco, procura, {operacao, valor, l.documento});
            if (q->next()) chave = q->value(0).toLongLong();
        }
        if (chave > 0) {
            // Marking the row at once takes it out of the next search. Two statement lines with
            // the same document and 50.00 therefore settle two different cash rows, not the same
            // one twice.
            db::sql::exec(banco, QStringLiteral("UPDATE Caixa SET Conciliacao = ? WHERE Chave = ?"),
                          {diaConciliacao(b, l.data), chave});
            ++r.conciliadas;
            continue;
        }
        // Only unmatched lines are kept. The search above used the whole document, while the
        // stored one is cut to TamanhoDocumento.
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO ConciliacaoBancaria (Data, Debito, Valor, Documento, Historico, "
                                     "Importador) VALUES (?, ?, ?, ?, ?, ?)"),
                      {diaConciliacao(b, l.data), l.debito ? QStringLiteral("T") : QStringLiteral("F"), valor,
                       l.documento.left(extrato::TamanhoDocumento), l.historico.left(100), importador});
        ++r.pendentes;
    }
    t.commit();
    return r;
}

std::optional<LinhaConciliacao> LerLinha(db::Database& banco, qint64 chave)
{
    const db::Backend b = banco.backend();
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Chave, Data, Debito, Valor, Documento, Historico FROM ConciliacaoBancaria WHERE Chave = ?"),
        {chave});
    // The line may be gone, for example after a new import by the same importer; the caller then
    // gets nullopt.
    if (!q->next()) return std::nullopt;
    LinhaConciliacao l;
    l.chave = q->value(0).toLongLong();
    l.data = lerDiaConciliacao(b, q->value(1));
    l.debito = q->value(2).toString() == u"T";
    l.valor = lerDinheiroConciliacao(b, q->value(3));
    l.documento = q->value(4).toString();
    l.historico = q->value(5).toString();
    return l;
}

// Adds the values held in memory without reading the database, so the total agrees with the
// amounts that esperarConciliacao later compares.
Currency SomaMostrada(const CaixaMostrado& caixa)
{
    Currency soma;
    for (Currency v : caixa) soma += v;
    return soma;
}

void ConferirConciliacao(db::Database& banco, const LinhaConciliacao& linha, const CaixaMostrado& caixa)
{
    // Takes no locks, so the rows can still change after it returns. Conciliar repeats the same
    // test with locks and does not depend on this one.
    db::inTransaction(banco, [&] { esperarConciliacao(banco, linha, caixa, false); });
}

bool Conciliar(db::Database& banco, TabelaCaixa& caixa, const LinhaConciliacao& linha, const CaixaMostrado& escolhidos,
               const std::optional<LancamentoConciliacao>& complemento)
{
    const db::Backend b = banco.backend();
    db::Transaction t(banco);
    // Locks come first: from here to the commit another station cannot reconcile the same line or
    // rows.
    esperarConciliacao(banco, linha, escolhidos, true);
    // A refused entry leaves before the commit, so neither the cash rows nor the statement line
    // change.
    if (complemento && !LancarNoCaixa(caixa, *complemento)) return false;
    // The chosen rows take over the document and date of the statement. The complement is not
    // among them, so its own document and reconciliation date must already be filled in by the
    // caller.
    for (auto it = escolhidos.cbegin(); it != escolhidos.cend(); ++it)
        db::sql::exec(banco, QStringLiteral("UPDATE Caixa SET Documento = ?, Conciliacao = ? WHERE Chave = ?"),
                      {linha.documento, diaConciliacao(b, linha.data), it.key()});
    db::sql::exec(banco, QStringLiteral("DELETE FROM ConciliacaoBancaria WHERE Chave = ?"), {linha.chave});
    t.commit();
    return true;
}

bool InserirLinha(db::Database& banco, TabelaCaixa& caixa, const LinhaConciliacao& linha, const LancamentoConciliacao& l)
{
    db::Transaction t(banco);
    // The lock makes sure the line still exists. Without it two stations could each post the same
    // line to the book.
    db::Expect(banco, QStringLiteral("ConciliacaoBancaria")).equals(QStringLiteral("Chave"), linha.chave).lock();
    if (!LancarNoCaixa(caixa, l)) return false;
    db::sql::exec(banco, QStringLiteral("DELETE FROM ConciliacaoBancaria WHERE Chave = ?"), {linha.chave});
    t.commit();
    return true;
}

// Adds one row to the cash book through the table object and returns false when Post refuses it.
// Both failure paths cancel the insert, so the table is not left in the middle of an edit and can
// be used for the next entry.
bool LancarNoCaixa(TabelaCaixa& caixa, const LancamentoConciliacao& l)
{
    // A table that is already open is used with the filter it has.
    if (!caixa.Active()) {
        // Only the inserted row is wanted: no row of the book is read.
        caixa.SetFilter({{QStringLiteral("Chave"), db::Op::Lt, 0}});
        caixa.Open();
    }
    caixa.Insert();
    try {
        const auto texto = [&](const char* campo, const QString& v) {
            // Empty text is not assigned, so the field keeps whatever Insert put there instead of
            // receiving an empty string.
            if (!v.isEmpty()) caixa.FieldByName(QLatin1String(campo)).SetAsString(v);
        };
        caixa.FieldByName(QStringLiteral("Data")).SetAsDateTime(QDateTime(l.data, QTime(0, 0)));
        if (l.competencia.isValid())
            caixa.FieldByName(QStringLiteral("Competencia")).SetAsDateTime(QDateTime(l.competencia, QTime(0, 0)));
        texto("Documento", l.documento);
        texto("Historico", l.historico);
        caixa.FieldByName(QStringLiteral("Valor")).SetAsCurrency(l.valor);
        // The debit flag follows the sign of the amount: -50 gives "T", while 50 and zero give
        // "F". Callers must therefore pass debits as negative amounts.
        caixa.FieldByName(QStringLiteral("Debito")).SetAsString(l.valor < Currency() ? QStringLiteral("T") : QStringLiteral("F"));
        texto("Despesa", l.despesa);
        texto("Grupo", l.grupo);
        texto("CCorrente", l.ccorrente);
        texto("Origem", l.origem);
        texto("Operacao", l.operacao);
        // An invalid date leaves the field unassigned, which is how an entry is posted without
        // being reconciled.
        if (l.conciliacao.isValid())
            caixa.FieldByName(QStringLiteral("Conciliacao")).SetAsDateTime(QDateTime(l.conciliacao, QTime(0, 0)));
        if (caixa.Post()) return true;
    } catch (...) {
        caixa.Cancel();
        throw;
    }
    caixa.Cancel();
    return false;
}

Currency ValorPendencia(const QString& tipo, Currency valor)
{
    // The type decides the sign, however the amount was typed: a debit of 100 or -100 becomes
    // -100, a credit of either becomes 100. Any other type keeps the stored sign.
    if (tipo == TipoDebito && valor > Currency()) return -valor;
    if (tipo == TipoCredito && valor < Currency()) return -valor;
    return valor;
}

bool LancarPendencia(db::Database& banco, TabelaCaixa& caixa, qint64 chave, const QDate& data)
{
    const db::Backend b = banco.backend();
    db::Transaction t(banco);
    // Still pending, as the list showed it.
    db::Expect(banco, QStringLiteral("PendenciasCaixa")).equals(QStringLiteral("Chave"), chave).isNull(QStringLiteral("Baixa")).lock();
    LancamentoConciliacao l;
    {
        // Read after the lock, so the values posted are those of the item being closed. The group
        // comes from the expense's own record and stays empty when there is none.
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT P.Documento, P.Historico, P.Valor, P.Operacao, P.CCorrente, P.Despesa, P.Tipo, D.Grupo "
                           "FROM PendenciasCaixa P LEFT JOIN Despesas D ON D.Despesa = P.Despesa "
                           "WHERE P.Chave = ? AND P.Baixa IS NULL"),
            {chave});
        if (!q->next()) return false;
        // `data` serves as cash date, reconciliation date and `Baixa` alike, so the new row counts
        // as seen by the bank from that day. Only the accrual date is today's.
        l.data = data;
        l.competencia = QDate::currentDate();
        l.documento = q->value(0).toString();
        l.historico = q->value(1).toString();
        l.valor = ValorPendencia(q->value(6).toString(), lerDinheiroConciliacao(b, q->value(2)));
        l.operacao = q->value(3).toString();
        l.ccorrente = q->value(4).toString();
        l.despesa = q->value(5).toString();
        l.grupo = q->value(7).toString();
        l.origem = OrigemPendencia;
        l.conciliacao = data;
    }
    if (!LancarNoCaixa(caixa, l)) return false;
    // The item is marked, not deleted: LerConciliacao for an earlier date must still list it as
    // pending.
    db::sql::exec(banco, QStringLiteral("UPDATE PendenciasCaixa SET Baixa = ? WHERE Chave = ?"), {diaConciliacao(b, data), chave});
    t.commit();
    return true;
}

// Starts from the book balance and adds every difference up to the balance the bank should show.
// With 1000 in the book, an uncashed cheque of -200 enters as +200, and a bank fee of 10 not yet
// in the book as -10, giving 1200 and then 1190.
DadosConciliacao LerConciliacao(db::Database& banco, const QString& operacao, const QDate& data)
{
    const db::Backend b = banco.backend();
    DadosConciliacao d;
    // Exclusive limit at midnight of the following day, so rows carrying a time on the last day
    // still count.
    const QVariant ate = diaConciliacao(b, data.addDays(1));
    {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Descricao FROM Operacoes WHERE Operacao = ?"), {operacao});
        if (q->next()) d.descricao = q->value(0).toString();
    }
    {
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT SUM(Valor) FROM Caixa WHERE Data < ? AND Operacao = ? AND Cancelado = 'F'"),
            {ate, operacao});
        // SUM over no rows gives NULL. `total` then stays unset, which lets the reader tell no
        // movement from a balance of zero.
        if (q->next() && !q->value(0).isNull()) d.total = lerDinheiroConciliacao(b, q->value(0));
    }
    d.linhas = report::MemoryDataSource({QStringLiteral("Data"), QStringLiteral("Documento"), QStringLiteral("Historico"),
                                         QStringLiteral("CCorrente"), QStringLiteral("Despesa"), QStringLiteral("Valor"),
                                         QStringLiteral("Debito"), QStringLiteral("Credito"), QStringLiteral("Saldo"),
                                         QStringLiteral("Origem"), QStringLiteral("Pendencia")});
    struct Item {
        QDate data;
        QString documento, historico, ccorrente, despesa;
        Currency valor;
        bool pendencia;
        int ordem;
    };
    QList<Item> itens;
    {
        // The book's rows the bank has not shown by the date: undone, as the bank sees them.
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Data, Documento, Historico, CCorrente, Despesa, Valor FROM Caixa WHERE Data < ? "
                           "AND Operacao = ? AND Cancelado = 'F' AND (Conciliacao IS NULL OR Conciliacao >= ?) "
                           "ORDER BY Data, Chave"),
            {ate, operacao, ate});
        while (q->next())
            itens << Item{lerDiaConciliacao(b, q->value(0)), q->value(1).toString(), q->value(2).toString(),
                          q->value(3).toString(), q->value(4).toString(), -lerDinheiroConciliacao(b, q->value(5)), false,
                          int(itens.size())};
    }
    {
        // What the books or the bank still lack, not posted by the date.
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Data, Documento, Historico, CCorrente, Despesa, Valor, Tipo FROM PendenciasCaixa "
                           "WHERE Operacao = ? AND (Baixa IS NULL OR Baixa >= ?) ORDER BY Data, Chave"),
            {operacao, ate});
        while (q->next())
            itens << Item{lerDiaConciliacao(b, q->value(0)), q->value(1).toString(), q->value(2).toString(),
                          q->value(3).toString(), q->value(4).toString(),
                          ValorPendencia(q->value(6).toString(), lerDinheiroConciliacao(b, q->value(5))), true,
                          int(itens.size())};
    }
    // A stable sort is needed: within one day it keeps cash rows before pending items and each
    // group in key order, so the running balance is the same at every run.
    std::stable_sort(itens.begin(), itens.end(), [](const Item& x, const Item& y) { return x.data < y.data; });
    // The balance runs in the sorted order and ends at `total` plus `creditos` minus `debitos`.
    Currency saldo = d.total.value_or(Currency());
    for (const Item& i : itens) {
        saldo += i.valor;
        QVariant debito, credito;
        // Debits are shown and summed as positive amounts. The column not used stays a null value,
        // and a zero amount goes to the credit side.
        if (i.valor < Currency()) {
            debito = QVariant::fromValue(-i.valor);
            d.debitos += -i.valor;
        } else {
            credito = QVariant::fromValue(i.valor);
            d.creditos += i.valor;
        }
        // Values are matched to columns by position, so this order must follow the column list
        // given when `linhas` was created.
        d.linhas.addRow({i.data, i.documento, i.historico, i.ccorrente, i.despesa, QVariant::fromValue(i.valor), debito,
                         credito, QVariant::fromValue(saldo),
                         i.pendencia ? QStringLiteral("Pendência") : QStringLiteral("Caixa    "), i.pendencia});
    }
    return d;
}

}
