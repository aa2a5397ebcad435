// A settlement of 200 selected titles in one transaction (the cash row and
// the settled title of each, the audit row and the voucher number) among the
// receivables of a mid-size carrier, on SQLite, timed against its floor: the
// same INSERTs into the cash book and UPDATEs of the titles written by hand
// as plain prepared statements in one transaction. Targets: within 2 s, at
// most twice the floor; the ratio is printed after the run.
#include "core/Tabelas.h"
#include "core/USenha.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/TabelasReceber.h"
#include "receivables/testsupport/GeradorTitulos.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Each iteration inserts a fresh batch of open titles with the timer paused and then settles it,
// through receivables::BaixarTitulos in one benchmark and through hand-bound statements in the
// other. Both reach the database through g_banco, which main opens and fills before the run and
// closes and deletes after it. RelatorioRazao keeps the reported times by benchmark name, and main
// looks two of them up to print the ratio.
constexpr int kTitulosBaixa = 200;
// A fixed day keeps the data alike from run to run: the titles of novosTitulos, due on 2026-06-01,
// are 14 days past due on it.
const QDate kHojeBench(2026, 6, 15);
db::Database* g_banco = nullptr;

// 200 new open titles of one client, the selection of the run.
QList<qint64> novosTitulos(db::Database& d)
{
    QList<qint64> r;
    // One transaction covers the batch; without it SQLite would commit each INSERT on its own.
    db::Transaction t(d);
    QSqlQuery q(d.connection());
    q.prepare(QStringLiteral("INSERT INTO CAReceber (Chave, Documento, Cliente, Emissao, Vencimento, Valor, Valor2, "
                             "Tipo, Portador, Origem, Criador, Cancelado, PP, Responsavel) VALUES ('99999', ?, '00001', "
                             "'2026-05-01', '2026-06-01', 150, 150, '01', '01', '0', 'V', 'F', 'F', 'BENCH')"));
    for (int i = 0; i < kTitulosBaixa; ++i) {
        // After exec, addBindValue starts again at the first placeholder, so the statement
        // prepared once serves the whole loop.
        q.addBindValue(QStringLiteral("B%1").arg(i));
        if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        // On SQLite this is the row id, which the floor later matches against Chave2.
        r << q.lastInsertId().toLongLong();
    }
    t.commit();
    return r;
}

void BM_BaixaTitulos(benchmark::State& st)
{
    receivables::ParametrosBaixa p;
    p.dataBaixa = kHojeBench;
    p.operacao = QStringLiteral("01");
    p.documento = QStringLiteral("DEP");
    p.observacao = QStringLiteral("lote");
    // The amount paid equals the sum of the batch: 150 * 200 = 30,000.
    p.valor = Currency::fromInt(150 * kTitulosBaixa);
    p.imprimirComprovante = true;
    receivables::OpcoesBaixa o;
    o.hoje = kHojeBench;
    for (auto _ : st) {
        // The inserts stay outside the measured time. A title can't be left open for the next
        // iteration, so 30 iterations insert 30 * 200 = 6,000 titles.
        st.PauseTiming();
        const QList<qint64> titulos = novosTitulos(*g_banco);
        st.ResumeTiming();
        const receivables::ResultadoBaixa r = receivables::BaixarTitulos(*g_banco, titulos, p, o);
        benchmark::DoNotOptimize(r.baixados);
    }
}

// The floor: one cash row and one settled title per title, the audit row
// and the counter, as plain prepared statements with the values bound.
void BM_Floor_BaixaTitulos(benchmark::State& st)
{
    // All five queries share one connection, so what they write falls inside the transaction that
    // tx opens. They are prepared once, before the loop, and the time to parse them isn't counted.
    QSqlQuery caixa(g_banco->connection()), titulo(g_banco->connection()), log(g_banco->connection()),
        contador(g_banco->connection()), tx(g_banco->connection());
    // The four placeholders are Data, Competencia, Historico and Chave3; the loop below binds in
    // that order.
    caixa.prepare(QStringLiteral("INSERT INTO Caixa (Data, Competencia, Documento, Historico, Valor, Operacao, CCorrente, "
                                 "Despesa, Debito, Auditoria, Origem, Cancelado, ER, Chave2, Chave3) "
                                 "VALUES (?, ?, 'DEP', ?, 150, '01', 'AUTO', 'AU', 'F', 'BENCH', 'CAR', 'F', 'F', '99999', ?)"));
    titulo.prepare(QStringLiteral("UPDATE CAReceber SET AuditoriaBaixa = 'BENCH', Documento2 = 'DEP', ObservacaoBaixa = 'lote', "
                                  "Sincronizacao = ?, DataComissao = ?, Recebimento = ?, Portador = '01' WHERE Chave2 = ?"));
    log.prepare(QStringLiteral("INSERT INTO LogSeguranca (Data, Origem, Funcao, Documento, Operacao, Usuario) "
                               "VALUES (?, 'CAR', '', 'B199', 'Baixando', 'BENCH')"));
    contador.prepare(QStringLiteral("UPDATE Numeracao SET ComprovanteBaixaCAR = ?"));
    const QString data = kHojeBench.toString(Qt::ISODate);
    for (auto _ : st) {
        st.PauseTiming();
        const QList<qint64> titulos = novosTitulos(*g_banco);
        st.ResumeTiming();
        // IMMEDIATE takes SQLite's write lock at the start instead of at the first write.
        tx.exec(QStringLiteral("BEGIN IMMEDIATE"));
        log.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
        log.exec();
        contador.addBindValue(QStringLiteral("00001"));
        contador.exec();
        for (qint64 c : titulos) {
            caixa.addBindValue(data);
            caixa.addBindValue(QStringLiteral("2026-05-01"));
            caixa.addBindValue(QStringLiteral("B - CLIENTE"));
            // Chave3 ties the cash row to its title; a double holds whole keys exactly up to 2^53.
            caixa.addBindValue(double(c));
            if (!caixa.exec()) qFatal("%s", qPrintable(caixa.lastError().text()));
            // The time of day is read and formatted anew for each title, so that cost is part of
            // the floor.
            titulo.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
            titulo.addBindValue(data);
            titulo.addBindValue(data);
            titulo.addBindValue(c);
            if (!titulo.exec()) qFatal("%s", qPrintable(titulo.lastError().text()));
        }
        tx.exec(QStringLiteral("COMMIT"));
    }
}

}

// The fixed count becomes part of the reported name, as "/iterations:30". If it changes, the names
// main looks up must change with it.
BENCHMARK(BM_BaixaTitulos)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Floor_BaixaTitulos)->Unit(benchmark::kMillisecond)->Iterations(30);

namespace {

// Prints each benchmark's time beside its floor's.
class RelatorioRazao : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        // The adjusted time is per iteration and in the benchmark's own unit, here milliseconds. A
        // repeated name overwrites the earlier value.
        for (const Run& r : runs) tempos[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> tempos;
};

}

int main(int argc, char** argv)
{
    // Qt's SQL drivers are plugins and need the application object before a connection is opened.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    // The directory is removed with its contents when main returns, so the database is closed and
    // deleted before that.
    QTemporaryDir pasta;
    g_banco = new db::Database(QStringLiteral("BenchBaixa"));
    benchbancos::AbrirOuParar(*g_banco, pasta.filePath(QStringLiteral("bench.db")));
    receivablesteste::TamanhoGeracao tamanho;
    tamanho.titulos = 100000;
    tamanho.clientes = 10000;
    tamanho.abertos = 5000;
    receivablesteste::GerarTitulos(*g_banco, tamanho, kHojeBench);
    std::printf("SQLite: %d titles generated; settling %d of them per run\n", tamanho.titulos, kTitulosBaixa);
    // Flushing shows this line before the long run even when stdout is buffered.
    std::fflush(stdout);

    RelatorioRazao relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    // A name that didn't run, for instance because of a benchmark filter, yields 0 from the map; a
    // floor of 0 then skips the ratio and its division. With 60 ms against 40 ms the ratio is
    // 1.50.
    const double baixa = relatorio.tempos["BM_BaixaTitulos/iterations:30"];
    const double piso = relatorio.tempos["BM_Floor_BaixaTitulos/iterations:30"];
    if (piso > 0) std::printf("settlement of %d titles: %.1f ms, floor %.1f ms, ratio %.2f\n", kTitulosBaixa, baixa, piso, baixa / piso);
    g_banco->close();
    delete g_banco;
    return 0;
}
