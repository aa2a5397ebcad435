// The receivables data of a mid-size carrier (30,000 clients, 500,000
// titles, 20,000 of them open) made by the shared generator, timed against
// its floor: the same number of rows written by plain prepared statements
// with fixed values in one transaction. Then the totals of the settlement
// views over those rows, each through its state condition. On Firebird too
// when a server is configured (generation only).
#include "BancoFirebirdBench.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "receivables/EstadosTitulo.h"
#include "receivables/TabelasReceber.h"
#include "receivables/testsupport/GeradorTitulos.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// A fixed day, not today. The generator and the state conditions must use the same date, or titles
// would change state, for instance from future to past settlement, between generating and
// counting.
const QDate kHoje(2026, 6, 15);
// The functions registered with BENCHMARK receive only the state, so they reach the database
// through these globals. main sets both before any benchmark runs.
QTemporaryDir* g_dir = nullptr;
db::Database* g_db = nullptr;

// Must run before tables are created and before piso looks up CAReceber in the schema.
void declarar()
{
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
}

// Returns seconds. The clock starts after the tables exist, so only the generation is counted.
double gerar(db::Database& d, receivablesteste::ResumoGeracao& r)
{
    core::CriarTabelas(d);
    QElapsedTimer relogio;
    relogio.start();
    r = receivablesteste::GerarTitulos(d, receivablesteste::TamanhoGeracao{}, kHoje);
    return relogio.elapsed() / 1000.0;
}

// The floor: as many rows into a table of the same columns, fixed values.
double piso(int linhas)
{
    // Has its own connection name and file because the main database is still open, and so that
    // these rows never enter the totals measured later.
    db::Database d(QStringLiteral("PisoTitulos"));
    db::ConnectionParams p;
    p.location = g_dir->filePath(QStringLiteral("piso.db"));
    d.configure(p);
    QString erro;
    if (!d.open(&erro)) qFatal("%s", qPrintable(erro));
    db::ensure(d, {db::Schema::find(QStringLiteral("CAReceber"))});
    QElapsedTimer relogio;
    relogio.start();
    QSqlQuery q(d.connection()), ins(d.connection());
    // Without an explicit transaction SQLite would commit every insert separately, and the floor
    // would measure disk syncs instead of row writes.
    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    ins.prepare(QStringLiteral(
        "INSERT INTO CAReceber (Chave, Documento, Cliente, Emissao, Vencimento, Recebimento, Valor, Valor2, VLOriginal, "
        "Tipo, Portador, Origem, Criador, Cancelado, Cobranca, NossoNumero, Cheque, Banco, Agencia, PP, Unificado, "
        "DataVendaCredito, Responsavel, AuditoriaBaixa) VALUES (?, '000001P1/5', '00001', '2025-01-01', '2025-02-01', "
        "'2025-02-02', 100, 100, 100, '01', '01', '0', 'V', 'F', NULL, NULL, NULL, NULL, NULL, 'T', NULL, NULL, "
        "'GERADOR', 'GERADOR')"));
    for (int i = 0; i < linhas; ++i) {
        // Five consecutive rows share a key: 0 to 4 give 000000, 5 gives 000001. Each exec resets
        // the bind position, so addBindValue fills the single placeholder again.
        ins.addBindValue(QStringLiteral("%1").arg(i / 5, 6, 10, QLatin1Char('0')));
        if (!ins.exec()) qFatal("%s", qPrintable(ins.lastError().text()));
    }
    // Committed before the clock is read, so the cost of the commit is part of the floor.
    q.exec(QStringLiteral("COMMIT"));
    const double s = relogio.elapsed() / 1000.0;
    d.close();
    return s;
}

void somar(benchmark::State& st, receivables::EstadoTitulo e)
{
    // The condition is built once, outside the timed loop. Its text and its values belong together
    // and are passed on as a pair.
    const receivables::CondicaoEstado c = receivables::Condicao(e, g_db->backend(), kHoje);
    const QString sql = QStringLiteral("SELECT COUNT(*), SUM(CAReceber.Valor) FROM CAReceber WHERE ") + c.texto;
    qlonglong n = 0;
    for (auto _ : st) {
        db::sql::Statement q = db::sql::exec(*g_db, sql, c.valores);
        // An aggregate without GROUP BY yields one row even when no title matches, so the count is
        // then 0.
        q->next();
        n = q->value(0).toLongLong();
    }
    // Shown beside the time, so a fast result over few or no titles can be recognised.
    st.counters["titulos"] = double(n);
}

void BM_TotalAbertos(benchmark::State& st) { somar(st, receivables::EstadoTitulo::Aberto); }
void BM_TotalVendidos(benchmark::State& st) { somar(st, receivables::EstadoTitulo::Vendido); }
void BM_TotalBaixadosDataFutura(benchmark::State& st) { somar(st, receivables::EstadoTitulo::BaixadoDataFutura); }
void BM_TotalChequesPre(benchmark::State& st) { somar(st, receivables::EstadoTitulo::ChequePreDatado); }

}

// Registration happens before main starts; the bodies run only at RunSpecifiedBenchmarks, when
// g_db is filled.
BENCHMARK(BM_TotalAbertos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalVendidos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalBaixadosDataFutura)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalChequesPre)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    declarar();
    g_dir = new QTemporaryDir;
    g_db = new db::Database(QStringLiteral("BenchTitulos"));
    db::ConnectionParams p;
    p.location = g_dir->filePath(QStringLiteral("bench.db"));
    g_db->configure(p);
    QString erro;
    if (!g_db->open(&erro)) qFatal("%s", qPrintable(erro));

    receivablesteste::ResumoGeracao r;
    const double s = gerar(*g_db, r);
    // Runs after the generation because it needs the number of titles actually made.
    const double f = piso(r.titulos);
    // The ratio is generator time over floor time: 12 s against 8 s prints 1.50.
    std::printf("SQLite: %d clients, %d documents, %d titles (%d open) generated in %.1f s; plain inserts of as many "
                "rows %.1f s; ratio %.2f\n",
                r.clientes, r.documentos, r.titulos, r.abertos, s, f, s / f);
    // Brings this line out ahead of the benchmark report even when output is redirected.
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();

    db::ConnectionParams fb;
    if (benchfb::Criar(QStringLiteral("bench-titulos"), fb)) {
        {
            // The inner block destroys this connection before Apagar removes the database. Removal
            // also happens when opening fails.
            db::Database d(QStringLiteral("BenchTitulosFB"));
            d.configure(fb);
            if (d.open(&erro)) {
                receivablesteste::ResumoGeracao rf;
                const double sf = gerar(d, rf);
                std::printf("Firebird: %d titles (%d open) generated in %.1f s\n", rf.titulos, rf.abertos, sf);
                d.close();
            }
        }
        benchfb::Apagar(fb);
    }
    // The database is closed and deleted before the directory, whose destructor removes the files.
    g_db->close();
    delete g_db;
    delete g_dir;
    return 0;
}
