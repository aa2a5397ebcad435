// Searches of the receivables window over the generated 500,000 titles
// and 30,000 clients: by CNPJ digits, by cheque, by nosso número prefix and
// a partial-key locate by document, each on the open view as the window
// holds it, timed against its floor: the same lookup as one plain indexed
// SELECT. Targets: each under 0.1 s and at most twice its floor.
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Query.h"
#include "platform/db/Sql.h"
#include "receivables/ListaCAR.h"
#include "receivables/TabelasReceber.h"
#include "receivables/testsupport/GeradorTitulos.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QDate kHojeBusca(2026, 6, 15);
db::Database* g_bancoBusca = nullptr;
// What is searched: values of open titles of the generated data.
QString g_cnpj, g_cheque, g_nosso, g_documento;

QString primeiro(const QString& sql)
{
    db::sql::Statement st = db::sql::exec(*g_bancoBusca, sql);
    return st->next() ? st->value(0).toString() : QString();
}

// The open view ordered by the key, as the window holds it before Enter.
struct Grade {
    receivables::ConsultaCAR c{g_bancoBusca->backend()};
    db::Query q{*g_bancoBusca};
    explicit Grade(const QString& campo)
    {
        c.DefinirVisao(receivables::VisaoCAR::Aberto, receivables::SeparacaoCheque::Nao, kHojeBusca);
        c.Ordenar(campo);
        c.Aplicar(q);
        q.Open();
    }
};

void BM_CNPJ(benchmark::State& st)
{
    Grade g(QStringLiteral("Cliente"));
    for (auto _ : st)
        if (!receivables::LocalizarCNPJ(*g_bancoBusca, g.q, g_cnpj)) st.SkipWithError("CNPJ não encontrado");
}

void BM_PisoCNPJ(benchmark::State& st)
{
    for (auto _ : st) {
        db::sql::Statement a = db::sql::exec(
            *g_bancoBusca,
            QStringLiteral("SELECT Cliente FROM Cad_Clientes WHERE REPLACE(REPLACE(REPLACE(REPLACE(CGC, '.', ''), '/', ''), "
                           "'-', ''), ' ', '') LIKE ? ORDER BY Cliente LIMIT 1"),
            {u'%' + g_cnpj + u'%'});
        a->next();
        db::sql::Statement b = db::sql::exec(
            *g_bancoBusca,
            QStringLiteral("SELECT * FROM CAReceber WHERE Cliente = ? AND Cancelado = 'F' AND Recebimento IS NULL "
                           "ORDER BY Cliente, Vencimento, Chave2 LIMIT 1"),
            {a->value(0)});
        b->next();
        benchmark::DoNotOptimize(b->value(0));
    }
}

void BM_Cheque(benchmark::State& st)
{
    Grade g(QStringLiteral("Cheque"));
    for (auto _ : st)
        if (!receivables::LocalizarCheque(g.q, g_cheque)) st.SkipWithError("cheque não encontrado");
}

void BM_PisoCheque(benchmark::State& st)
{
    for (auto _ : st) {
        db::sql::Statement a = db::sql::exec(*g_bancoBusca,
                                             QStringLiteral("SELECT * FROM CAReceber WHERE Cheque = ? AND Cancelado = 'F' "
                                                            "AND Recebimento IS NULL ORDER BY Cheque, Vencimento, Chave2 LIMIT 1"),
                                             {g_cheque});
        a->next();
        benchmark::DoNotOptimize(a->value(0));
    }
}

void BM_NossoNumero(benchmark::State& st)
{
    Grade g(QStringLiteral("NossoNumero"));
    for (auto _ : st)
        if (!receivables::LocalizarNossoNumero(g.q, g_nosso)) st.SkipWithError("nosso número não encontrado");
}

void BM_PisoNossoNumero(benchmark::State& st)
{
    for (auto _ : st) {
        db::sql::Statement a = db::sql::exec(
            *g_bancoBusca,
            QStringLiteral("SELECT * FROM CAReceber WHERE NossoNumero LIKE ? ESCAPE '\\' AND Cancelado = 'F' "
                           "AND Recebimento IS NULL ORDER BY NossoNumero, Chave2 LIMIT 1"),
            {db::sql::escapeLike(g_nosso) + u'%'});
        a->next();
        benchmark::DoNotOptimize(a->value(0));
    }
}

void BM_Documento(benchmark::State& st)
{
    Grade g(QStringLiteral("Documento"));
    for (auto _ : st)
        if (!receivables::LocalizarParcial(g.q, QStringLiteral("Documento"), g_documento))
            st.SkipWithError("documento não encontrado");
}

void BM_PisoDocumento(benchmark::State& st)
{
    for (auto _ : st) {
        db::sql::Statement a = db::sql::exec(
            *g_bancoBusca,
            QStringLiteral("SELECT * FROM CAReceber WHERE Documento LIKE ? ESCAPE '\\' AND Cancelado = 'F' "
                           "AND Recebimento IS NULL ORDER BY Documento, Chave2 LIMIT 1"),
            {db::sql::escapeLike(g_documento) + u'%'});
        a->next();
        benchmark::DoNotOptimize(a->value(0));
    }
}

}

BENCHMARK(BM_CNPJ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoCNPJ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cheque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoCheque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NossoNumero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoNossoNumero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Documento)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoDocumento)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    QTemporaryDir pasta;
    g_bancoBusca = new db::Database(QStringLiteral("BenchBuscaCAR"));
    benchbancos::AbrirOuParar(*g_bancoBusca, pasta.filePath(QStringLiteral("bench.db")));
    const receivablesteste::ResumoGeracao r =
        receivablesteste::GerarTitulos(*g_bancoBusca, receivablesteste::TamanhoGeracao{}, kHojeBusca);
    const QString aberto = QStringLiteral(" FROM CAReceber WHERE Cancelado = 'F' AND Recebimento IS NULL "
                                          "AND DataVendaCredito IS NULL AND ");
    // A client with open titles, late in the code order; its digits only.
    const QString cliente = primeiro(QStringLiteral("SELECT MAX(Cliente)") + aberto + QStringLiteral("Cliente IS NOT NULL"));
    for (QChar c : primeiro(QStringLiteral("SELECT CGC FROM Cad_Clientes WHERE Cliente = '%1'").arg(cliente)))
        if (c.isDigit()) g_cnpj += c;
    g_cheque = primeiro(QStringLiteral("SELECT MAX(Cheque)") + aberto + QStringLiteral("Cheque IS NOT NULL AND Cheque <> ''"));
    g_nosso = primeiro(QStringLiteral("SELECT MAX(NossoNumero)") + aberto + QStringLiteral("NossoNumero IS NOT NULL")).chopped(1);
    g_documento = primeiro(QStringLiteral("SELECT MAX(Documento)") + aberto + QStringLiteral("Documento IS NOT NULL")).chopped(2);
    std::printf("SQLite: %d titles, %d clients; CNPJ %s, cheque %s, nosso número %s, documento %s\n", r.titulos,
                r.clientes, qPrintable(g_cnpj), qPrintable(g_cheque), qPrintable(g_nosso), qPrintable(g_documento));
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    g_bancoBusca->close();
    delete g_bancoBusca;
    return 0;
}
