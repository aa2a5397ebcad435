// The receivables list over the generated 500,000 titles, on a SQLite file
// and on a Firebird database (when PRADOMERIS_FB_* name a server): each view
// opened with its first screen (50 rows, with the client, document and
// seller columns) and its total, each timed against its floor: a plain
// indexed SELECT of the first 50 rows of the same state in the same order
// plus the same SUM; the next screens of each view, 50 rows at a time; one
// view change. The plans the back-end chose for each view's first screen
// and total are printed first. Targets: a view opens within 1 s and at most
// twice its floor.
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Keyset.h"
#include "platform/testsupport/PlanoConsulta.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "receivables/EstadosTitulo.h"
#include "receivables/ListaCAR.h"
#include "receivables/TabelasReceber.h"
#include "receivables/testsupport/GeradorTitulos.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QDate kHojeCAR(2026, 6, 15);
db::Database* g_sqlite = nullptr;
db::Database* g_firebird = nullptr;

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
void abrirVisao(db::Database& d, receivables::ConsultaCAR& c, db::Query& q)
{
    c.Aplicar(q);
    q.Open();
    for (int i = 0; i < 50 && !q.Eof(); ++i) {
        benchmark::DoNotOptimize(q.FieldByName(QStringLiteral("Nome")).AsString());
        q.Next();
    }
    benchmark::DoNotOptimize(c.Total(d));
    q.Close();
}

void visao(benchmark::State& st, db::Database** b, VisaoCAR v)
{
    receivables::ConsultaCAR c((*b)->backend());
    c.DefinirVisao(v, receivables::SeparacaoCheque::Sim, kHojeCAR);
    db::Query q(**b);
    for (auto _ : st) abrirVisao(**b, c, q);
}

// The next screens of the view: 50 rows at a time from the first on.
void telas(benchmark::State& st, db::Database** b, VisaoCAR v)
{
    receivables::ConsultaCAR c((*b)->backend());
    c.DefinirVisao(v, receivables::SeparacaoCheque::Sim, kHojeCAR);
    db::Query q(**b);
    c.Aplicar(q);
    q.Open();
    for (auto _ : st) {
        for (int i = 0; i < 50 && !q.Eof(); ++i) q.Next();
        if (q.Eof()) q.First();
        benchmark::DoNotOptimize(q.FieldByName(QStringLiteral("Nome")).AsString());
    }
}

// The floor's first 50 rows and sum of a view's state.
std::pair<QString, QString> textosPiso(db::Backend b, const receivables::CondicaoEstado& e)
{
    return {db::sql::limitHead(b, 50) + QStringLiteral("* FROM CAReceber WHERE CAReceber.Cancelado = 'F' AND ") + e.texto +
                QStringLiteral(" ORDER BY Vencimento, Chave2") + db::sql::limitTail(b, 50),
            QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE CAReceber.Cancelado = 'F' AND ") + e.texto};
}

// The floor: the same state's first 50 rows by the index order and its sum.
void piso(benchmark::State& st, db::Database** b, VisaoCAR v)
{
    db::Database& d = **b;
    const receivables::CondicaoEstado e = receivables::Condicao(estadoDa(v), d.backend(), kHojeCAR);
    const auto [linhas, soma] = textosPiso(d.backend(), e);
    for (auto _ : st) {
        db::sql::Statement a = db::sql::exec(d, linhas, e.valores);
        while (a->next()) benchmark::DoNotOptimize(a->value(0));
        db::sql::Statement s = db::sql::exec(d, soma, e.valores);
        s->next();
        benchmark::DoNotOptimize(s->value(0));
    }
}

// "Alterar modos" from the open view to the next one and back.
void trocaDeVisao(benchmark::State& st, db::Database** b)
{
    receivables::ConsultaCAR c((*b)->backend());
    db::Query q(**b);
    bool aberto = true;
    for (auto _ : st) {
        c.DefinirVisao(aberto ? VisaoCAR::ChequePre : VisaoCAR::Aberto, receivables::SeparacaoCheque::Sim, kHojeCAR);
        aberto = !aberto;
        abrirVisao(**b, c, q);
    }
}

const std::pair<const char*, VisaoCAR> kVisoes[] = {
    {"Aberto", VisaoCAR::Aberto},   {"ChequePre", VisaoCAR::ChequePre},         {"Vendido", VisaoCAR::Vendido},
    {"Baixado", VisaoCAR::Baixado}, {"BaixadoFuturo", VisaoCAR::BaixadoFuturo}, {"Unificado", VisaoCAR::Unificado},
};

// The plans of a view's first screen (as the dataset asks for it) and of its
// total, and of its floor's: a ratio reads against the plan the floor got.
void imprimirPlanos(db::Database& d, const char* sufixo)
{
    for (const auto& [nome, v] : kVisoes) {
        receivables::ConsultaCAR c(d.backend());
        c.DefinirVisao(v, receivables::SeparacaoCheque::Sim, kHojeCAR);
        const db::Backend b = d.backend();
        const QList<db::keyset::Column> ordem = {{QStringLiteral("Vencimento"), db::FieldType::Date},
                                                 {QStringLiteral("Chave2"), db::FieldType::Integer}};
        const QString tela = db::sql::limitHead(b, 50) + QStringLiteral("* FROM (") + c.Comando().texto() +
                             QStringLiteral(") q ORDER BY ") + db::keyset::orderBy(b, ordem, false) + db::sql::limitTail(b, 50);
        std::printf("plano %s%s, primeira tela: %s\n", nome, sufixo,
                    qPrintable(bancoteste::Plano(d, tela, c.Comando().valores())));
        std::printf("plano %s%s, total: %s\n", nome, sufixo,
                    qPrintable(bancoteste::Plano(d, c.TextoTotal(), c.Comando().valores())));
        const receivables::CondicaoEstado e = receivables::Condicao(estadoDa(v), b, kHojeCAR);
        const auto [linhas, soma] = textosPiso(b, e);
        std::printf("plano %s%s, piso: %s | soma: %s\n", nome, sufixo, qPrintable(bancoteste::Plano(d, linhas, e.valores)),
                    qPrintable(bancoteste::Plano(d, soma, e.valores)));
    }
    std::fflush(stdout);
}

bool preparar(db::Database& d, const db::ConnectionParams& p)
{
    if (!benchbancos::Abrir(d, p)) return false;
    const receivablesteste::ResumoGeracao r = receivablesteste::GerarTitulos(d, receivablesteste::TamanhoGeracao{}, kHojeCAR);
    // The indexes were made on empty tables: as at the program's start on a
    // database that has grown, Firebird's statistics are worked out again
    // from the rows there are.
    db::refreshStatistics(d, QDate::currentDate());
    std::printf("%s: %d titles (%d open)\n", d.backend() == db::Backend::Firebird ? "Firebird" : "SQLite", r.titulos,
                r.abertos);
    return true;
}

void registrar(const char* sufixo, db::Database** banco)
{
    imprimirPlanos(**banco, sufixo);
    for (const auto& [nome, v] : kVisoes) {
        const VisaoCAR visaoAtual = v;
        benchmark::RegisterBenchmark((std::string("BM_Visao/") + nome + sufixo).c_str(),
                                     [banco, visaoAtual](benchmark::State& st) { visao(st, banco, visaoAtual); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Piso/") + nome + sufixo).c_str(),
                                     [banco, visaoAtual](benchmark::State& st) { piso(st, banco, visaoAtual); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Telas/") + nome + sufixo).c_str(),
                                     [banco, visaoAtual](benchmark::State& st) { telas(st, banco, visaoAtual); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark((std::string("BM_TrocaDeVisao") + sufixo).c_str(),
                                 [banco](benchmark::State& st) { trocaDeVisao(st, banco); })
        ->Unit(benchmark::kMillisecond);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchCAR"), QStringLiteral("bench.db"), QStringLiteral("bench-car"),
                               &g_sqlite, &g_firebird, preparar, registrar},
                              "BM_Visao/", "BM_Piso/");
}
