// The contracts window over 10,000 open contract titles (and 2,000 settled
// ones): opening the window (lists, table, first screen, total) and the
// total alone, each against its floor: a plain indexed SELECT of the first
// screen of open titles by due date and the SUM of their values. Targets:
// 0.5 s, and at most twice the floor.
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UContratos.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// A fixed day in place of the current date, so the generated due dates are the same on every run.
const QDate kHojeContratos(2026, 6, 15);
// The measures registered with BENCHMARK receive only the state, so they reach the database
// through this pointer. main sets it before running them and deletes it afterwards.
db::Database* g_bancoContratos = nullptr;

// Titles are numbered in one sequence, the open ones first: with 10,000 and 2,000, indexes 0 to
// 9999 are open and 10000 to 11999 settled.
void gerarContratos(db::Database& d, int abertos, int baixados)
{
    const db::Backend b = d.backend();
    db::Transaction t(d);
    // Codes 00000 to 00199; the titles below refer to them through i % 200 with the same padding.
    for (int i = 0; i < 200; ++i)
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) VALUES (?, ?)"),
                      {QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("CLIENTE %1").arg(i)});
    for (int i = 0; i < 20; ++i)
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES (?, ?, 'T')"),
                      {QStringLiteral("S%1").arg(i), QStringLiteral("SERVIÇO %1").arg(i)});
    for (int i = 0; i < abertos + baixados; ++i) {
        // Due dates run from 180 days before the fixed day to 184 after it, 2025-12-17 to
        // 2026-12-16, so overdue and future titles are mixed. About 27 open titles share each
        // date.
        const QDate venc = kHojeContratos.addDays(i % 365 - 180);
        // An open title is one whose Recebimento is null, which is what the floor filters on.
        // Settled ones are received on their due date.
        const QVariant receb = i < abertos ? QVariant() : db::sql::toDb(b, db::FieldType::Date, venc);
        db::sql::exec(d,
                      QStringLiteral("INSERT INTO Contratos (Chave, Documento, Cliente, Servico, Valor, Emissao, "
                                     "Vencimento, Recebimento, Acompanhamento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'F')"),
                      {QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')), QStringLiteral("D%1").arg(i),
                       QStringLiteral("%1").arg(i % 200, 5, 10, QLatin1Char('0')), QStringLiteral("S%1").arg(i % 20),
                       db::sql::toDb(b, db::FieldType::Money, qlonglong(Currency::fromCents(10000 + i).raw())),
                       db::sql::toDb(b, db::FieldType::Date, venc.addDays(-30)),
                       db::sql::toDb(b, db::FieldType::Date, venc), receb});
    }
    t.commit();
}

void BM_AbrirJanelaContratos(benchmark::State& st)
{
    for (auto _ : st) {
        // The window is built and destroyed in each iteration, and both are timed.
        TFContratos w(*g_bancoContratos);
        benchmark::DoNotOptimize(w.Total());
    }
}

void BM_SomagridContratos(benchmark::State& st)
{
    // Built once outside the loop, so only the recalculation is measured.
    TFContratos w(*g_bancoContratos);
    for (auto _ : st) {
        w.somagrid();
        benchmark::DoNotOptimize(w.Total());
    }
}

// The floor: the first screen of open titles by due date and their sum.
void BM_PisoContratos(benchmark::State& st)
{
    // LIMIT at the end is SQLite's form, the database this program uses. Chave2 settles the order
    // among titles due on the same day.
    const QString linhas = QStringLiteral("SELECT * FROM Contratos WHERE Recebimento IS NULL "
                                          "ORDER BY Vencimento, Chave2 LIMIT 50");
    const QString soma = QStringLiteral("SELECT SUM(Valor) FROM Contratos WHERE Recebimento IS NULL");
    for (auto _ : st) {
        db::sql::Statement a = db::sql::exec(*g_bancoContratos, linhas);
        while (a->next()) benchmark::DoNotOptimize(a->value(0));
        db::sql::Statement b = db::sql::exec(*g_bancoContratos, soma);
        // A SUM without GROUP BY always returns exactly one row, so a single next is enough. With
        // the generated data it is 1,499,950.00: 10,000 times 100.00 plus the cents from 0 to
        // 9,999.
        b->next();
        benchmark::DoNotOptimize(b->value(0));
    }
}

}

// Registration happens before main starts, when the database pointer is still null; nothing is run
// until RunSpecifiedBenchmarks.
BENCHMARK(BM_AbrirJanelaContratos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SomagridContratos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoContratos)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. Offscreen
    // lets the windows be created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    QTemporaryDir pasta;
    g_bancoContratos = new db::Database(QStringLiteral("BenchContratos"));
    benchbancos::AbrirOuParar(*g_bancoContratos, pasta.filePath(QStringLiteral("bench.db")));
    gerarContratos(*g_bancoContratos, 10000, 2000);
    std::printf("SQLite: 10000 open and 2000 settled contract titles\n");
    // Flushed so that this line comes out ahead of the results when the output is redirected.
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    // Closed and deleted here, while the temporary folder still exists, so the file is no longer
    // in use when the folder is removed.
    g_bancoContratos->close();
    delete g_bancoContratos;
    return 0;
}
