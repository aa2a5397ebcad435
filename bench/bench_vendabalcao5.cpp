// The counter window with client panel over 1,000,000 stock rows on one
// SQLite file: opening it (the stock of every product by one grouped
// statement, the clients, sellers and lines) against that grouped statement
// alone, and each line stored (limit check, line row) against a plain product
// read and line insert. Prints each time and its ratio to the floor (target:
// the window open in under 1 s and within 2x the query, a line under 100 ms).
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"
#include "sales/CounterSale.h"
#include "sales/UVendAuto5.h"
#include "sales/VendaBalcao5.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "DadosBalcao.h"
#include "RazaoPiso.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Measures opening the counter window and storing lines through it, each next to plain SQL on the
// same tables. The opening pair only reads, while the line pair adds rows to the stock table. Both
// work on the global database, which main prepares, together with the client the lines are sold
// to, before the registered benchmarks are run.
QTemporaryDir* g_dir = nullptr;
db::Database* g_db = nullptr;

void BM_Abrir5_Regra(benchmark::State& s)
{
    for (auto _ : s) {
        // The window is built and destroyed within each pass without being shown, so the time
        // includes its teardown.
        TFVendaAuto5 w(*g_db, 5);
        benchmark::DoNotOptimize(w.EstoqueAbertura().size());
    }
}

void BM_Abrir5_Floor(benchmark::State& s)
{
    for (auto _ : s) {
        QSqlQuery q(g_db->connection());
        // The result has one row per product with stock that is not cancelled. Reading it to the
        // end makes SQLite deliver all the groups.
        q.exec(QStringLiteral("SELECT Produto, SUM(Quantidade) FROM Estoque WHERE Cancelado = 'F' GROUP BY Produto"));
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}

void BM_Linha5_Regra(benchmark::State& s)
{
    sales::CounterSale v(*g_db, sales::VarianteDoTipo(5));
    v.Responsavel = QStringLiteral("BENCH");
    int i = 0;
    for (auto _ : s) {
        // The result may be empty, so it is tested before it is dereferenced below.
        const auto p = sales::ProdutoBalcaoPainel(*g_db, balcao::Produto(++i * 37));
        if (!p) s.SkipWithError("no product");
        sales::EntradaLinha5 e;
        e.produto = *p;
        e.precoLista = p->precoTabela;
        // The price charged equals the list price, so the line carries no price difference.
        e.preco = p->precoTabela;
        // The quantity is negative here because the line takes stock out; the floor's insert
        // writes the same -1.
        e.quantidade = -1;
        e.cliente = QStringLiteral("00001");
        e.nomeCliente = QStringLiteral("CLIENTE");
        e.vendedor = {QStringLiteral("00001"), QStringLiteral("BALCAO"), 2};
        // This turns on the limit check, which the floor does not do. The client inserted in main
        // has a limit of 1,000,000.
        e.verificarLimite = true;
        e.liberaBloqueio = true;
        if (!sales::LancarLinhaBalcao5(v, e).gravada) s.SkipWithError("line not stored");
    }
}

void BM_Linha5_Floor(benchmark::State& s)
{
    int i = 0;
    for (auto _ : s) {
        QSqlQuery p(g_db->connection());
        p.prepare(QStringLiteral("SELECT Produto, Descricao, Grupo, Preco_Tabela, Grosso, Custo, ICMS FROM Cad_Produtos WHERE Produto = ?"));
        p.addBindValue(balcao::Produto(++i * 37));
        if (!p.exec() || !p.next()) s.SkipWithError("floor found no product");
        QSqlQuery e(g_db->connection());
        e.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Documento, Produto, Quantidade, Preco, Custo, Cliente, "
                                 "Vendedor, ComissVendedor, Tipo, Faturado, Data, Hora, Historico, Desconto, Responsavel) "
                                 "VALUES ('60000', '60000', ?, -1, ?, ?, '00001', '00001', 2, 'Saída', '0', "
                                 "'2026-03-10 00:00:00.000', 10, 'CLIENTE', 0, 'BENCH')"));
        e.addBindValue(p.value(0));
        // Column 3 is the list price and column 5 the cost; Grupo, at position 2, shifts them from
        // a plain product read.
        e.addBindValue(p.value(3));
        e.addBindValue(p.value(5));
        if (!e.exec()) s.SkipWithError("floor insert failed");
    }
}

// The opening pair is registered before the line pair, so it reads the stock table before those
// inserts enlarge it. Fixed iteration counts also fix how many rows the floor adds: 200 per run,
// for products 37 to 7400.
BENCHMARK(BM_Abrir5_Floor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Abrir5_Regra)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Linha5_Floor)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Linha5_Regra)->Unit(benchmark::kMillisecond)->Iterations(200);

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Preparing %d stock rows...\n", balcao::kLinhasEstoque);
    balcao::Preparar(g_dir, g_db);
    {
        // Client 00001 has to exist before the run, because the rule's lines name it and ask for
        // its limit to be checked.
        QSqlQuery q(g_db->connection());
        q.exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, CCorrente, Limite) VALUES ('00001', 'CLIENTE', 'F', 1000000)"));
    }
    RazaoPiso r("BM_Abrir5_Regra", "BM_Abrir5_Floor");
    benchmark::RunSpecifiedBenchmarks(&r);
    delete g_db;
    delete g_dir;
    return 0;
}
