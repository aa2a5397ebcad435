// Importing a bank statement of 3,000 lines against a cash book of
// 1,000,000 rows (finance::conciliacao::Importar: one look-up of the first
// open row of the operation, amount and cheque number per line, then its
// reconciliation or the line kept), on SQLite and, when PRADOMERIS_FB_*
// name a server, on Firebird. Two lines in three find their row. The floor
// (BM_Floor*) runs the same SELECT, UPDATE and INSERT statements with plain
// prepared QSqlQuery in one transaction. The import should stay under 2 s;
// the ratio to its floor is printed after the run.
#include "core/Tabelas.h"
#include "finance/ConciliacaoBancaria.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include "BancosBench.h"
#include "RazaoPiso.h"
#include "GeradorDados.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The two sizes are tied together: statement line i points at book row i * 300, so the last line,
// 2999, points at row 899,700, still inside the book. Row numbers up to 999,999 also fit the six
// digits of the document number.
constexpr int LinhasCaixa = 1000000;
constexpr int LinhasExtrato = 3000;

// Both start null, and main hands their addresses to Rodar. The measures receive the address and
// follow it only when they run, so a database must be in place by then.
db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;

QList<finance::extrato::LinhaExtrato> extratoBench()
{
    QList<finance::extrato::LinhaExtrato> r;
    for (int i = 0; i < LinhasExtrato; ++i) {
        finance::extrato::LinhaExtrato l;
        // Days stay between 1 and 28, so the date is always valid.
        l.data = QDate(2026, 4, 1 + i % 28);
        // Rows 0, 300, 600 ... of the book; every third line matches nothing.
        const int linha = i * 300;
        l.documento = i % 3 == 2 ? QStringLiteral("X%1").arg(i) : QStringLiteral("%1").arg(linha, 6, 10, QLatin1Char('0'));
        l.valor = -Currency::fromCents(1000 + linha % 50000);
        l.debito = true;
        l.historico = QStringLiteral("Cheque compensado");
        r << l;
    }
    return r;
}

// Puts the tables back as they were before a run. Without it a second pass would find its rows
// already reconciled, miss them all and insert 3,000 lines instead of 1,000. It commits on its
// own, so the measured transaction starts with nothing pending.
void reabrir(db::Database& d)
{
    db::Transaction t(d);
    db::sql::exec(d, QStringLiteral("UPDATE Caixa SET Conciliacao = NULL WHERE Conciliacao IS NOT NULL"));
    db::sql::exec(d, QStringLiteral("DELETE FROM ConciliacaoBancaria"));
    t.commit();
}

void BM_Importar(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    const QList<finance::extrato::LinhaExtrato> linhas = extratoBench();
    for (auto _ : state) {
        // Resetting the tables is kept off the clock; only the import itself is timed.
        state.PauseTiming();
        reabrir(d);
        state.ResumeTiming();
        benchmark::DoNotOptimize(finance::conciliacao::Importar(d, QStringLiteral("02"), linhas, QStringLiteral("bench@pc")));
    }
}

void BM_Floor(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    const QList<finance::extrato::LinhaExtrato> linhas = extratoBench();
    const db::Backend be = d.backend();
    for (auto _ : state) {
        state.PauseTiming();
        reabrir(d);
        state.ResumeTiming();
        db::Transaction t(d);
        // The statements are prepared again in every iteration, on the clock, so the floor pays
        // for preparing them once per import and not once per line.
        QSqlQuery limpa(d.connection()), le(d.connection()), up(d.connection()), ins(d.connection());
        // After reabrir the table is already empty, so this removes nothing, but the cost of the
        // statement still counts.
        limpa.prepare(QStringLiteral("DELETE FROM ConciliacaoBancaria WHERE Importador = ?"));
        limpa.bindValue(0, QStringLiteral("bench@pc"));
        limpa.exec();
        // The one-row limit is written in different places by different databases. limitHead fills
        // %1 and so also supplies the SELECT word; limitTail fills %2 after the ORDER BY. With
        // several candidates the lowest Chave wins.
        le.prepare(QStringLiteral("%1Chave FROM Caixa WHERE Operacao = ? AND Valor = ? AND Documento = ? AND "
                                  "Conciliacao IS NULL AND Cancelado = 'F' ORDER BY Chave%2")
                       .arg(db::sql::limitHead(be, 1), db::sql::limitTail(be, 1)));
        up.prepare(QStringLiteral("UPDATE Caixa SET Conciliacao = ? WHERE Chave = ?"));
        ins.prepare(QStringLiteral("INSERT INTO ConciliacaoBancaria (Data, Debito, Valor, Documento, Historico, Importador) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"));
        for (const finance::extrato::LinhaExtrato& l : linhas) {
            // Converted once per line: the date serves the UPDATE or the INSERT, the amount the
            // look-up and the INSERT.
            const QVariant data = db::sql::toDb(be, db::FieldType::DateTime, QDateTime(l.data, QTime(0, 0)));
            const QVariant valor = db::sql::toDb(be, db::FieldType::Money, qlonglong(l.valor.raw()));
            le.bindValue(0, QStringLiteral("02"));
            le.bindValue(1, valor);
            le.bindValue(2, l.documento);
            le.exec();
            if (le.next()) {
                // The key is copied out before finish, which discards the current row. Finishing
                // also closes the read on Caixa before the UPDATE changes that table.
                const QVariant chave = le.value(0);
                le.finish();
                up.bindValue(0, data);
                up.bindValue(1, chave);
                up.exec();
                continue;
            }
            // The look-up found no row, but the query is still released before it is bound again
            // for the next line.
            le.finish();
            ins.bindValue(0, data);
            ins.bindValue(1, QStringLiteral("T"));
            ins.bindValue(2, valor);
            ins.bindValue(3, l.documento);
            ins.bindValue(4, l.historico);
            ins.bindValue(5, QStringLiteral("bench@pc"));
            ins.exec();
        }
        // The commit is inside the timed part.
        t.commit();
    }
}

// Returns false when the database cannot be opened, before anything is written. Otherwise it fills
// the two operations and then the cash book.
bool preparar(db::Database& d, const db::ConnectionParams& p)
{
    if (!benchbancos::Abrir(d, p)) return false;
    db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('02', 'Banco')"));
    db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('01', 'Caixa')"));
    // Ten batches of 100,000, each told where its numbering starts. LinhasCaixa must stay a
    // multiple of the batch size, or the last batch would overshoot it. Rows at multiples of 300
    // are never in the one-in-five group of operation 01, so the statement's lines, looked up
    // under 02, can find them.
    for (int inicio = 0; inicio < LinhasCaixa; inicio += 100000)
        gerador::Inserir(
            d,
            QStringLiteral("INSERT INTO Caixa (Data, Documento, Historico, Valor, Operacao, Debito, Origem, Cancelado) "
                           "VALUES (?, ?, 'Pagamento', ?, ?, 'T', 'PRE', 'F')"),
            100000,
            [&](int i) {
                // Most rows are the bank account's; one in five is the cash drawer's.
                return QVariantList{gerador::Dia(d, QDate(2025, 1, 1).addDays(i % 450)),
                                    QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                                    gerador::Dinheiro(d, Currency::fromCents(-(1000 + i % 50000))),
                                    i % 5 == 4 ? QStringLiteral("01") : QStringLiteral("02")};
            },
            inicio);
    return true;
}

// Both measures run a fixed five iterations, since each needs its tables reset first.
void registrar(const char* sufixo, db::Database** b)
{
    benchbancos::RegistrarMedidas(sufixo, b, {{"BM_Floor", BM_Floor}, {"BM_Importar", BM_Importar}},
                                  benchbancos::Iteracoes(5));
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    finance::DeclararTabelas();
    // The last two names are those registrar gives its measures; a rename has to be made in both
    // places.
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchConciliacao"), QStringLiteral("conciliacao.db"),
                               QStringLiteral("bench-conciliacao"), &sqlite, &firebird, preparar, registrar},
                              "BM_Importar", "BM_Floor");
}
