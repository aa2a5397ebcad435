#pragma once
// The databases a benchmark program measures on: SQLite in a temporary
// folder (unless PRADOMERIS_BENCH_SEM_SQLITE is set) and a throwaway
// Firebird database on the server the test settings name (when PRADOMERIS_FB_*
// are set, unless PRADOMERIS_BENCH_SEM_FB is). Each is prepared, then its
// measures are registered under the suffix "/SQLite" or "/Firebird"; the
// program's pointers to them are cleared, the connections closed and the
// Firebird database dropped when the object ends (after the run).
#include "core/Tabelas.h"
#include "platform/db/Database.h"

#include "BancoFirebirdBench.h"
#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace benchbancos {

using Preparar = std::function<bool(db::Database&, const db::ConnectionParams&)>;
using Registrar = std::function<void(const char* sufixo, db::Database** banco)>;

class Bancos {
public:
    // `conexao`: the SQLite connection's name (the Firebird one adds "FB");
    // `arquivo`: the SQLite file; `prefixoFirebird`: the Firebird database's.
    Bancos(const QString& conexao, const QString& arquivo, const QString& prefixoFirebird, db::Database** sqlite,
           db::Database** firebird)
        : m_sqlite(conexao), m_firebird(conexao + QStringLiteral("FB")), m_arquivo(arquivo),
          m_prefixoFirebird(prefixoFirebird), m_ptrSqlite(sqlite), m_ptrFirebird(firebird)
    {
    }
    ~Bancos()
    {
        *m_ptrSqlite = *m_ptrFirebird = nullptr;
        m_sqlite.close();
        m_firebird.close();
        if (m_criado) benchfb::Apagar(m_paramsFirebird);
    }
    Bancos(const Bancos&) = delete;
    Bancos& operator=(const Bancos&) = delete;

    // False when the SQLite database could not be prepared (a Firebird one
    // that cannot is left out).
    bool Preparar(const benchbancos::Preparar& preparar, const Registrar& registrar)
    {
        QElapsedTimer relogio;
        if (qEnvironmentVariableIsEmpty("PRADOMERIS_BENCH_SEM_SQLITE")) {
            db::ConnectionParams pl;
            pl.location = m_pasta.filePath(m_arquivo);
            relogio.start();
            if (!preparar(m_sqlite, pl)) return false;
            std::fprintf(stderr, "SQLite preparado em %.1f s\n", relogio.elapsed() / 1000.0);
            *m_ptrSqlite = &m_sqlite;
            registrar("/SQLite", m_ptrSqlite);
        }
        m_criado = qEnvironmentVariableIsEmpty("PRADOMERIS_BENCH_SEM_FB") && benchfb::Criar(m_prefixoFirebird, m_paramsFirebird);
        relogio.start();
        if (m_criado && preparar(m_firebird, m_paramsFirebird)) {
            std::fprintf(stderr, "Firebird preparado em %.1f s\n", relogio.elapsed() / 1000.0);
            *m_ptrFirebird = &m_firebird;
            registrar("/Firebird", m_ptrFirebird);
        }
        return true;
    }

private:
    QTemporaryDir m_pasta;
    db::Database m_sqlite, m_firebird;
    QString m_arquivo, m_prefixoFirebird;
    db::Database** m_ptrSqlite;
    db::Database** m_ptrFirebird;
    db::ConnectionParams m_paramsFirebird;
    bool m_criado = false;
};

// Opens `d` on `p` with every declared table created, before its data are
// generated; false when it cannot be opened.
inline bool Abrir(db::Database& d, const db::ConnectionParams& p)
{
    d.configure(p);
    if (!gerador::Abrir(d)) return false;
    core::CriarTabelas(d);
    std::fprintf(stderr, "gerando dados em %s...\n", qPrintable(d.name()));
    return true;
}

// Opens `d` on the SQLite file `arquivo` with every declared table created;
// the program stops when it cannot be opened.
inline void AbrirOuParar(db::Database& d, const QString& arquivo)
{
    db::ConnectionParams p;
    p.location = arquivo;
    d.configure(p);
    QString erro;
    if (!d.open(&erro)) qFatal("%s", qPrintable(erro));
    core::CriarTabelas(d);
}

// How often a measure runs: a fixed count of iterations, or as many as fill
// a minimum time in seconds; and the unit its times are printed in.
struct Repeticao {
    int iteracoes = 0;
    double segundos = 0;
    benchmark::TimeUnit unidade = benchmark::kMillisecond;
};
inline Repeticao Iteracoes(int n, benchmark::TimeUnit u = benchmark::kMillisecond) { return {n, 0, u}; }
inline Repeticao TempoMinimo(double s, benchmark::TimeUnit u = benchmark::kMillisecond) { return {0, s, u}; }

using Medida = void (*)(benchmark::State&, db::Database**);

// Registers each measure as its name + `sufixo`, over the database `*banco`,
// in the order given (a floor before what it bounds).
using Medidas = std::vector<std::pair<const char*, Medida>>;

inline void RegistrarMedidas(const char* sufixo, db::Database** banco, const Medidas& medidas, Repeticao r)
{
    for (const auto& [nome, medida] : medidas) {
        auto* b = benchmark::RegisterBenchmark((std::string(nome) + sufixo).c_str(), medida, banco)->Unit(r.unidade);
        if (r.iteracoes > 0) b->Iterations(r.iteracoes);
        else b->MinTime(r.segundos);
    }
}

// A Registrar of `medidas` alone.
inline Registrar Registrando(Medidas medidas, Repeticao r)
{
    return [medidas = std::move(medidas), r](const char* sufixo, db::Database** banco) {
        RegistrarMedidas(sufixo, banco, medidas, r);
    };
}

// A Preparar that opens the database and fills it with `gerar`.
inline benchbancos::Preparar Gerando(void (*gerar)(db::Database&))
{
    return [gerar](db::Database& d, const db::ConnectionParams& p) {
        if (!Abrir(d, p)) return false;
        gerar(d);
        return true;
    };
}

// What a program names for its databases (see Bancos) and how it fills and
// measures them.
struct Programa {
    QString conexao, arquivo, prefixoFirebird;
    db::Database** sqlite;
    db::Database** firebird;
    benchbancos::Preparar preparar;
    Registrar registrar;
};

// A program's run after its tables are declared: the options read, the
// databases prepared and their measures run, reported by `relator` (the
// reporter the options name when null).
inline int Rodar(int& argc, char** argv, const Programa& p, benchmark::BenchmarkReporter* relator)
{
    benchmark::Initialize(&argc, argv);
    Bancos bancos(p.conexao, p.arquivo, p.prefixoFirebird, p.sqlite, p.firebird);
    if (!bancos.Preparar(p.preparar, p.registrar)) return 1;
    std::fprintf(stderr, "pronto\n");
    benchmark::RunSpecifiedBenchmarks(relator);
    benchmark::Shutdown();
    return 0;
}

// The same, printing after the run each measure named `prefixo`... as a
// ratio to its floor `prefixoPiso`...
inline int Rodar(int& argc, char** argv, const Programa& p, const char* prefixo, const char* prefixoPiso)
{
    RazaoPiso razoes(prefixo, prefixoPiso);
    return Rodar(argc, argv, p, &razoes);
}

// A program measuring SQLite alone: its database `conexao` on the file
// `arquivo` in a temporary folder, filled by `gerar`; `registrar` registers
// the measures once `*banco` (and `*pasta`, when given) point at them.
struct ProgramaSQLite {
    QString conexao, arquivo;
    db::Database** banco;
    QTemporaryDir** pasta;
    std::function<void(db::Database&)> gerar;
    std::function<void()> registrar;
};

inline int RodarSQLite(int& argc, char** argv, const ProgramaSQLite& p, benchmark::BenchmarkReporter* relator)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    db::Database d(p.conexao);
    db::ConnectionParams c;
    c.location = pasta.filePath(p.arquivo);
    if (p.pasta) *p.pasta = &pasta;
    if (!Abrir(d, c)) return 1;
    p.gerar(d);
    *p.banco = &d;
    p.registrar();
    std::fprintf(stderr, "pronto\n");
    benchmark::RunSpecifiedBenchmarks(relator);
    benchmark::Shutdown();
    *p.banco = nullptr;
    if (p.pasta) *p.pasta = nullptr;
    d.close();
    return 0;
}

inline int RodarSQLite(int& argc, char** argv, const ProgramaSQLite& p, const char* prefixo, const char* prefixoPiso)
{
    RazaoPiso razoes(prefixo, prefixoPiso);
    return RodarSQLite(argc, argv, p, &razoes);
}

}
