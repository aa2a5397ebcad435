// The receivables list over the generated 500,000 titles: each view opened
// with its first screen (50 rows, with the client, document and seller
// columns) and its total, and one view change, each timed against its
// floor: a plain indexed SELECT of the first 50 rows of the same state in
// the same order plus the same SUM. Targets: a view opens within 1 s and
// at most twice its floor.
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Query.h"
#include "platform/db/Sql.h"
#include "receivables/EstadosTitulo.h"
#include "receivables/ListaCAR.h"
#include "receivables/TabelasReceber.h"
#include "receivables/testsupport/GeradorTitulos.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QDate kHojeCAR(2026, 6, 15);
db::Database* g_banco = nullptr;

using receivables::EstadoTitulo;
using receivables::VisaoCAR;

EstadoTitulo estadoDa(VisaoCAR v)
{
    switch (v) {
    case VisaoCAR::Aberto: return EstadoTitulo::Aberto;
    case VisaoCAR::ChequePre: return EstadoTitulo::ChequePreDatado;
    case VisaoCAR::Vendido: return EstadoTitulo::Vendido;
    case VisaoCAR::Baixado: return EstadoTitulo::BaixadoAteHoje;
    case VisaoCAR::BaixadoFuturo: return EstadoTitulo::BaixadoDataFutura;
    default: return EstadoTitulo::Consumido;
    }
}

// The view as the window opens it: statement, first screen, total.
void abrirVisao(receivables::ConsultaCAR& c, db::Query& q)
{
    c.Aplicar(q);
    q.Open();
    for (int i = 0; i < 50 && !q.Eof(); ++i) {
        benchmark::DoNotOptimize(q.FieldByName(QStringLiteral("Nome")).AsString());
        q.Next();
    }
    benchmark::DoNotOptimize(c.Total(*g_banco));
    q.Close();
}

void BM_Visao(benchmark::State& st, VisaoCAR v)
{
    receivables::ConsultaCAR c(g_banco->backend());
    c.DefinirVisao(v, receivables::SeparacaoCheque::Sim, kHojeCAR);
    db::Query q(*g_banco);
    for (auto _ : st) abrirVisao(c, q);
}

// The floor: the same state's first 50 rows by the index order and its sum.
void BM_Piso(benchmark::State& st, VisaoCAR v)
{
    const receivables::CondicaoEstado e = receivables::Condicao(estadoDa(v), g_banco->backend(), kHojeCAR);
    const QString linhas = QStringLiteral("SELECT * FROM CAReceber WHERE CAReceber.Cancelado = 'F' AND ") + e.texto +
                           QStringLiteral(" ORDER BY Vencimento, Chave2 LIMIT 50");
    const QString soma = QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE CAReceber.Cancelado = 'F' AND ") + e.texto;
    for (auto _ : st) {
        db::sql::Statement a = db::sql::exec(*g_banco, linhas, e.valores);
        while (a->next()) benchmark::DoNotOptimize(a->value(0));
        db::sql::Statement b = db::sql::exec(*g_banco, soma, e.valores);
        b->next();
        benchmark::DoNotOptimize(b->value(0));
    }
}

// "Alterar modos" from the open view to the next one and back.
void BM_TrocaDeVisao(benchmark::State& st)
{
    receivables::ConsultaCAR c(g_banco->backend());
    db::Query q(*g_banco);
    bool aberto = true;
    for (auto _ : st) {
        c.DefinirVisao(aberto ? VisaoCAR::ChequePre : VisaoCAR::Aberto, receivables::SeparacaoCheque::Sim, kHojeCAR);
        aberto = !aberto;
        abrirVisao(c, q);
    }
}

}

#define VISAO_CAR(nome, v)                                                          \
    BENCHMARK_CAPTURE(BM_Visao, nome, v)->Unit(benchmark::kMillisecond);           \
    BENCHMARK_CAPTURE(BM_Piso, nome, v)->Unit(benchmark::kMillisecond);
VISAO_CAR(Aberto, VisaoCAR::Aberto)
VISAO_CAR(ChequePre, VisaoCAR::ChequePre)
VISAO_CAR(Vendido, VisaoCAR::Vendido)
VISAO_CAR(Baixado, VisaoCAR::Baixado)
VISAO_CAR(BaixadoFuturo, VisaoCAR::BaixadoFuturo)
VISAO_CAR(Unificado, VisaoCAR::Unificado)
BENCHMARK(BM_TrocaDeVisao)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    QTemporaryDir pasta;
    g_banco = new db::Database(QStringLiteral("BenchCAR"));
    benchbancos::AbrirOuParar(*g_banco, pasta.filePath(QStringLiteral("bench.db")));
    const receivablesteste::ResumoGeracao r =
        receivablesteste::GerarTitulos(*g_banco, receivablesteste::TamanhoGeracao{}, kHojeCAR);
    std::printf("SQLite: %d titles (%d open)\n", r.titulos, r.abertos);
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    g_banco->close();
    delete g_banco;
    return 0;
}
