// The first start on a new database, as the start-up runs it: every table
// of every subsystem created (on Firebird sent in blocks off the window's
// thread, then one commit of many seconds), the first rows, the
// municipalities and the index statistics written off that thread, the
// window's thread hearing how far it has come. The floor is the window's:
// the splash is shown again at most 200 ms after the one before, from the
// first table to the last row, or the system takes the program for hung.
// Each back-end's run reports the longest wait between two showings and
// how many there were; SQLite in a temporary folder, Firebird on a database
// made for the run (PRADOMERIS_FB_*), dropped at the end.
#include "bankcollection/TabelasCobranca.h"
#include "core/Login.h"
#include "core/Municipios.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "fiscal/CreditoPresumido.h"
#include "fiscal/LivroFiscal.h"
#include "fiscal/MDFe.h"
#include "platform/db/Schema.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancoFirebirdBench.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr qint64 kPisoMs = 200;

struct Medida {
    qint64 maiorMs = 0;
    int exibicoes = 0;
};
std::map<std::string, Medida> g_medidas;

// One first start on `p`: the longest wait between two calls back to the
// window's thread, from the first one on.
Medida primeiroInicio(const db::ConnectionParams& p)
{
    db::Database d(QStringLiteral("PrimeiroInicio"));
    d.configure(p);
    if (!d.open()) return {};
    Medida m;
    QElapsedTimer desde;
    const auto exibir = [&] {
        if (desde.isValid()) m.maiorMs = std::max(m.maiorMs, desde.elapsed());
        ++m.exibicoes;
        desde.start();
    };
    core::DefinirProgressoCriacao([&](int, int) {
        exibir();
        return true;
    });
    core::DefinirEsperaCriacao(exibir);
    core::CriarTabelas(d);
    core::GravarNaCriacao(d, [&] {
        core::PreencherMunicipios(d);
        db::refreshStatistics(d, QDate::currentDate());
    });
    exibir();
    core::DefinirProgressoCriacao({});
    core::DefinirEsperaCriacao({});
    d.close();
    return m;
}

void BM_PrimeiroInicio_SQLite(benchmark::State& st)
{
    for (auto _ : st) {
        st.PauseTiming();
        QTemporaryDir pasta;
        db::ConnectionParams p;
        p.location = pasta.filePath(QStringLiteral("Pradomeris.sqlite"));
        st.ResumeTiming();
        const Medida m = primeiroInicio(p);
        g_medidas["SQLite"] = m;
        st.counters["maior_ms"] = double(m.maiorMs);
        st.counters["exibicoes"] = m.exibicoes;
    }
}

void BM_PrimeiroInicio_Firebird(benchmark::State& st)
{
    for (auto _ : st) {
        st.PauseTiming();
        db::ConnectionParams p;
        if (!benchfb::Criar(QStringLiteral("primeiro-inicio"), p)) {
            st.SkipWithError("o servidor Firebird não criou o banco");
            return;
        }
        st.ResumeTiming();
        const Medida m = primeiroInicio(p);
        st.PauseTiming();
        benchfb::Apagar(p);
        st.ResumeTiming();
        g_medidas["Firebird"] = m;
        st.counters["maior_ms"] = double(m.maiorMs);
        st.counters["exibicoes"] = m.exibicoes;
    }
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    login::DeclararTabelas();
    receivables::DeclararTabelas();
    stock::DeclararTabelas();
    finance::DeclararTabelas();
    sales::DeclararTabelas();
    fiscal::DeclararTabelasLivro();
    fiscal::DeclararTabelasMDFe();
    fiscal::credito::DeclararTabelas();
    bankcollection::DeclararTabelas();
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_PrimeiroInicio/SQLite", BM_PrimeiroInicio_SQLite)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    if (!qEnvironmentVariableIsEmpty("PRADOMERIS_FB_HOST"))
        benchmark::RegisterBenchmark("BM_PrimeiroInicio/Firebird", BM_PrimeiroInicio_Firebird)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nMaior espera entre duas exibições da abertura (piso: %lld ms):\n", kPisoMs);
    for (const auto& [banco, m] : g_medidas)
        std::printf("  %-9s %5lld ms em %d exibições  %s\n", banco.c_str(), m.maiorMs, m.exibicoes,
                    m.maiorMs <= kPisoMs ? "dentro do piso" : "ACIMA DO PISO");
    benchmark::Shutdown();
    return 0;
}
