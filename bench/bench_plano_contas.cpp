// "Plano de contas", kind "Completo", on a generated SQLite book: 600
// accounts, 1,000,000 `Caixa` rows, 1,000,000 `Estoque` rows, with
// forecasts, payable and receivable titles around them.
//
// BM_PlanoContas is one reading of the synthetic list (every sum of every
// account for one month); it should answer in under 5 s. Its floor,
// BM_FloorPlanoContas, runs the same grouped SELECTs as plain statements
// and only walks their rows; the ratio is printed after the run.
#include "core/Tabelas.h"
#include "finance/PlanoContasRelatorio.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"
#include "stock/TabelasEstoque.h"

#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// contaPC repeats its codes after 5 × 10 × 12 = 600 rows, so a value of 601 here would insert
// account 1.1.1 twice.
constexpr int Contas = 600;
constexpr int LinhasCaixa = 1000000;
constexpr int LinhasEstoque = 1000000;
constexpr int Produtos = 5000;
constexpr int Clientes = 2000;
// Day offsets run from 0 to 1099, that is from 2023-01-01 to 2026-01-04. The June 2025 period
// therefore takes 30 of 1100 days, about 27,000 of the million `Caixa` rows.
constexpr int Dias = 1100;

// Benchmark functions receive only a State, so they reach the book through this pointer. It does
// not own the database: main sets it once the data exists and clears it before closing.
db::Database* banco = nullptr;
const QDate inicioPC(2025, 6, 1), fimPC(2025, 6, 30);

// The first failing statement ends the process, so nothing is measured on a half-filled book.
void executarPC(QSqlDatabase c, const QString& sql)
{
    QSqlQuery q(c);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "falha: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(300)));
        std::exit(1);
    }
}

// Yields i = 0 to n - 1. For n = 5 the recursion continues while i < 4, so the last row is 4. The
// SELECT appended by the caller must read FROM n.
QString seriePC(int n) { return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n - 1); }

// A day of the three years from 2023 for row i, as the column stores it.
QString diaPC(const char* i, bool comHora)
{
    // In the SQL remainders, the space after the percent sign matters: written as "%5", the
    // operator would be taken by QString::arg for a place marker. The same holds in contaPC and in
    // the texts that embed either result.
    return QStringLiteral("strftime('%Y-%m-%d%1', '2023-01-01', '+' || ((%2) % %3) || ' days')")
        .arg(comHora ? QStringLiteral(" 00:00:00.000") : QString(), QLatin1String(i))
        .arg(Dias);
}

// The account of row i: one of 600 codes "a.b.c" (5 × 10 × 12).
QString contaPC(const char* i)
{
    // Integer division makes the three parts turn at different speeds: row 0 gives 1.1.1, row 7
    // gives 3.2.1 and row 599 gives 5.10.12. A caller's multiplier reaches every account only if
    // it shares no factor with 600.
    return QStringLiteral("(1 + ((%1) % 5)) || '.' || (1 + ((%1) / 5 % 10)) || '.' || (1 + ((%1) / 50 % 12))")
        .arg(QLatin1String(i));
}

void gerarPC(db::Database& d)
{
    QSqlDatabase c = d.connection();
    // One transaction spans all the inserts, which spares SQLite a commit per statement. It works
    // because each executarPC call uses this same connection.
    executarPC(c, QStringLiteral("BEGIN"));
    for (int i = 1; i <= 20; ++i)
        executarPC(c, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('%1', 'Conta %1')")
                          .arg(i, 2, 10, QLatin1Char('0')));
    // The chart: the totals "a" and "a.b", the 600 posting accounts "a.b.c".
    executarPC(c, QStringLiteral("INSERT INTO Despesas (Despesa, Descricao, Movimento, Limite) ") + seriePC(5)
                      + QStringLiteral("SELECT (1 + i) || '', 'Total ' || i, 'F', NULL FROM n"));
    // The 50 codes run from 1.1 to 5.10 and are exactly the prefixes contaPC produces, so each
    // posting account has its group.
    executarPC(c, QStringLiteral("INSERT INTO Despesas (Despesa, Descricao, Movimento, Limite) ") + seriePC(50)
                      + QStringLiteral("SELECT (1 + i % 5) || '.' || (1 + i / 5), 'Grupo ' || i, 'F', NULL FROM n"));
    executarPC(c, QStringLiteral("INSERT INTO Despesas (Despesa, Descricao, Movimento, Limite) ") + seriePC(Contas)
                      + QStringLiteral("SELECT %1, 'Conta ' || i, 'T', 100 FROM n").arg(contaPC("i")));
    executarPC(c, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, PlanoContas) ") + seriePC(Clientes)
                      + QStringLiteral("SELECT substr('00000' || i, -5), 'Cliente ' || i, %1 FROM n").arg(contaPC("i * 7")));
    // The multiplier 3 divides 600, so products fall on 200 of the accounts, 25 products each. The
    // key, such as P000042, must be padded as in the `Estoque` insert below, or the join finds
    // nothing.
    executarPC(c, QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Custo, PlanoContas) ") + seriePC(Produtos)
                      + QStringLiteral("SELECT 'P' || substr('000000' || i, -6), 'Produto ' || i, 1 + (i % 97), %1 FROM n")
                            .arg(contaPC("i * 3")));
    std::fprintf(stderr, "  caixa...\n");
    // Values spread from -1500.00 to 1499.99, so sums mix income and expense. One row in 50 is
    // cancelled and must be left out by the readings.
    executarPC(c, QStringLiteral("INSERT INTO Caixa (Data, Historico, Valor, Operacao, Despesa, Cancelado) ")
                      + seriePC(LinhasCaixa)
                      + QStringLiteral("SELECT %1, 'Movimento', ((i * 7919) % 300000) / 100.0 - 1500, "
                                       "substr('0' || (1 + i % 20), -2), %2, CASE WHEN i % 50 = 0 THEN 'T' ELSE 'F' END FROM n")
                            .arg(diaPC("i * 31", true), contaPC("i * 13")));
    std::fprintf(stderr, "  estoque...\n");
    // Quantities carry their sign: entries add 2 to 6, exits take 2 or 3, so a plain SUM gives the
    // balance. Since 5000 is a multiple of 40, the cancelled rows are all those of 125 products,
    // which drop out entirely.
    executarPC(c, QStringLiteral("INSERT INTO Estoque (Data, Tipo, Produto, Quantidade, Preco, Cancelado) ")
                      + seriePC(LinhasEstoque)
                      + QStringLiteral("SELECT %1, CASE i % 3 WHEN 0 THEN 'Entrada' ELSE 'Saída' END, "
                                       "'P' || substr('000000' || (i % %2), -6), "
                                       "CASE i % 3 WHEN 0 THEN 2 + (i % 5) ELSE -1 - (i % 3) END, 10, "
                                       "CASE WHEN i % 40 = 0 THEN 'T' ELSE 'F' END FROM n")
                            .arg(diaPC("i * 13", true))
                            .arg(Produtos));
    std::fprintf(stderr, "  títulos e previsões...\n");
    // The first arg fills %1 and the second call fills %2 to %4 in one pass. One title in three
    // stays open; the others are received on their due date.
    executarPC(c, QStringLiteral("INSERT INTO CAReceber (Chave, Cliente, PlanoContas, Emissao, Vencimento, Recebimento, Valor, Cancelado) ")
                      + seriePC(200000)
                      + QStringLiteral("SELECT substr('000000' || i, -6), substr('00000' || (i % %1), -5), %2, %3, %4, "
                                       "CASE WHEN i % 3 = 0 THEN NULL ELSE %4 END, 100, 'F' FROM n")
                            .arg(Clientes)
                            .arg(contaPC("i"), diaPC("i * 17", false), diaPC("i * 17 + 20", false)));
    executarPC(c, QStringLiteral("INSERT INTO CAPagar (Chave, PlanoContas, Emissao, Vencimento, Pagamento, Valor, Cancelado) ")
                      + seriePC(100000)
                      + QStringLiteral("SELECT substr('000000' || i, -6), %1, %2, %3, "
                                       "CASE WHEN i % 4 = 0 THEN NULL ELSE %3 END, 50, 'F' FROM n")
                            .arg(contaPC("i * 11"), diaPC("i * 11", false), diaPC("i * 11 + 30", false)));
    // The key wraps at 99999, so the first and last rows both get 00000: `Chave` is not unique in
    // this table.
    executarPC(c, QStringLiteral("INSERT INTO Orcamento (Chave, Despesa, Emissao, Vencimento, Pagamento, Valor) ")
                      + seriePC(100000)
                      + QStringLiteral("SELECT substr('00000' || (i % 99999), -5), %1, %2, %3, "
                                       "CASE WHEN i % 3 = 0 THEN NULL ELSE %3 END, 75 FROM n")
                            .arg(contaPC("i * 19"), diaPC("i * 19", true), diaPC("i * 19 + 15", true)));
    executarPC(c, QStringLiteral("COMMIT"));
    // Gathers the planner's statistics once the tables are full, so the list and its floor are
    // both planned with them.
    executarPC(c, QStringLiteral("ANALYZE"));
}

// The grouped SELECTs of the list, run as plain statements.
double plano_simples(db::Database& d)
{
    // Columns stored with a time need an exclusive bound on the next day: as text, "2025-06-30
    // 00:00:00.000" sorts after "2025-06-30", so an inclusive bound would lose the last day.
    // Date-only columns use fimData with <=.
    const QString ini = inicioPC.toString(Qt::ISODate), fim = fimPC.addDays(1).toString(Qt::ISODate);
    const QString fimData = fimPC.toString(Qt::ISODate);
    const QList<QPair<QString, QVariantList>> consultas{
        {QStringLiteral("SELECT Despesa, SUM(Valor) FROM Caixa WHERE Cancelado <> 'T' AND Data >= ? AND Data < ? GROUP BY Despesa"),
         {ini, fim}},
        {QStringLiteral("SELECT Despesa, SUM(Valor * (-1)) FROM Orcamento WHERE Pagamento IS NULL AND Vencimento >= ? AND "
                        "Vencimento < ? GROUP BY Despesa"),
         {ini, fim}},
        {QStringLiteral("SELECT PlanoContas, SUM(Valor * (-1)) FROM CAPagar WHERE Cancelado <> 'T' AND Pagamento IS NULL AND "
                        "Vencimento >= ? AND Vencimento <= ? GROUP BY PlanoContas"),
         {ini, fimData}},
        {QStringLiteral("SELECT k.PlanoContas, SUM(r.Valor * (-1)) FROM CAReceber r JOIN Cad_Clientes k ON k.Cliente = r.Cliente "
                        "WHERE r.Cancelado = 'F' AND r.Recebimento IS NULL AND r.Vencimento >= ? AND r.Vencimento <= ? "
                        "GROUP BY k.PlanoContas"),
         {ini, fimData}},
        {QStringLiteral("SELECT p.PlanoContas, SUM(e.Quantidade * p.Custo) FROM Estoque e JOIN Cad_Produtos p ON "
                        "p.Produto = e.Produto WHERE e.Cancelado = 'F' AND e.Data < ? GROUP BY p.PlanoContas"),
         {fim}},
        {QStringLiteral("SELECT Operacao, SUM(Valor) FROM Caixa WHERE Cancelado <> 'T' AND Data < ? GROUP BY Operacao"), {fim}},
        {QStringLiteral("SELECT Despesa, Descricao, Movimento, Limite FROM Despesas WHERE Despesa <> 'AU' ORDER BY Despesa"), {}},
    };
    // Column 1 is the sum in the grouped queries. In the chart query it is the description, whose
    // generated text converts to 0, so those rows are walked without changing the total.
    double total = 0;
    for (const auto& [sql, valores] : consultas) {
        QSqlQuery q(d.connection());
        // Has to be set before the query is prepared; it lets the driver hand over rows without
        // keeping them for backward moves.
        q.setForwardOnly(true);
        q.prepare(sql);
        for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
        q.exec();
        while (q.next()) total += q.value(1).toDouble();
    }
    return total;
}

void BM_FloorPlanoContas(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(plano_simples(*banco));
}

void BM_PlanoContas(benchmark::State& state)
{
    for (auto _ : state) {
        // The data source is built and destroyed inside the loop, so the time covers the reading
        // and the release of its rows.
        report::MemoryDataSource m =
            finance::planocontas::LerSintetico(*banco, finance::planocontas::Completo, inicioPC, fimPC, false);
        benchmark::DoNotOptimize(m.rowCount());
    }
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    receivables::DeclararTabelas();
    benchmark::Initialize(&argc, argv);

    // Declared before the database so that it is destroyed after it: the folder is removed only
    // once the file in it has been closed.
    QTemporaryDir pasta;
    db::Database d(QStringLiteral("BenchPlanoContas"));
    db::ConnectionParams p;
    p.location = pasta.filePath(QStringLiteral("plano.db"));
    d.configure(p);
    if (!gerador::Abrir(d)) return 1;
    // Comes after the four modules have declared their tables, and before gerarPC, which only
    // inserts.
    core::CriarTabelas(d);
    std::fprintf(stderr, "gerando dados...\n");
    gerarPC(d);
    banco = &d;
    std::fprintf(stderr, "pronto\n");
    benchmark::RegisterBenchmark("BM_FloorPlanoContas/SQLite", BM_FloorPlanoContas)->Unit(benchmark::kMillisecond)->MinTime(3.0);
    benchmark::RegisterBenchmark("BM_PlanoContas/SQLite", BM_PlanoContas)->Unit(benchmark::kMillisecond)->MinTime(3.0);
    // These two names must stay the prefixes of the registered benchmarks, which differ only in
    // that part.
    RazaoPiso razoes("BM_PlanoContas", "BM_FloorPlanoContas");
    benchmark::RunSpecifiedBenchmarks(&razoes);
    benchmark::Shutdown();
    banco = nullptr;
    d.close();
    return 0;
}
