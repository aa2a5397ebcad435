#pragma once
// A console reporter that prints, after the run, each measure's time as a
// ratio to its floor: the measure named `prefixo` + rest against the one
// named `prefixoPiso` + the same rest.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RazaoPiso : public benchmark::ConsoleReporter {
public:
    RazaoPiso(std::string prefixo, std::string prefixoPiso)
        : m_prefixo(std::move(prefixo)), m_prefixoPiso(std::move(prefixoPiso))
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) m_tempos[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [nome, t] : m_tempos) {
            if (nome.rfind(m_prefixo, 0) != 0) continue;
            const std::string piso = m_prefixoPiso + nome.substr(m_prefixo.size());
            if (auto it = m_tempos.find(piso); it != m_tempos.end() && it->second > 0)
                std::printf("%-32s %8.2f x %s\n", nome.c_str(), t / it->second, piso.c_str());
        }
    }

private:
    std::string m_prefixo, m_prefixoPiso;
    std::map<std::string, double> m_tempos;
};

// A console reporter that prints, after the run, for each case C the time of
// the measure "BM_C_Regra" against its floor "BM_C_Floor", under `titulo`.
class RazoesCasos : public benchmark::ConsoleReporter {
public:
    RazoesCasos(std::string titulo, std::vector<std::string> casos) : m_titulo(std::move(titulo)), m_casos(std::move(casos))
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0) m_porIteracao[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%s\n", m_titulo.c_str());
        for (const std::string& caso : m_casos) {
            const auto f = m_porIteracao.find("BM_" + caso + "_Floor"), g = m_porIteracao.find("BM_" + caso + "_Regra");
            if (f != m_porIteracao.end() && g != m_porIteracao.end())
                std::printf("  %-13s %8.2f ms / %8.2f ms = %.3f\n", caso.c_str(), g->second, f->second, g->second / f->second);
        }
    }

private:
    std::string m_titulo;
    std::vector<std::string> m_casos;
    std::map<std::string, double> m_porIteracao;
};

// A case of a program comparing rules with their floors: its name, the two
// measures and how many iterations each runs (the rule its own count when
// `iteracoesRegra` is set).
struct Caso {
    std::string nome;
    void (*piso)(benchmark::State&);
    void (*regra)(benchmark::State&);
    int iteracoes;
    int iteracoesRegra = 0;
};

// Registers each case's floor and rule as "BM_<nome>_Floor" and
// "BM_<nome>_Regra", in milliseconds, runs them and prints the ratios under
// `titulo`.
inline void RodarCasos(const std::string& titulo, const std::vector<Caso>& casos)
{
    std::vector<std::string> nomes;
    for (const Caso& c : casos) {
        benchmark::RegisterBenchmark(("BM_" + c.nome + "_Floor").c_str(), c.piso)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(c.iteracoes);
        benchmark::RegisterBenchmark(("BM_" + c.nome + "_Regra").c_str(), c.regra)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(c.iteracoesRegra > 0 ? c.iteracoesRegra : c.iteracoes);
        nomes.push_back(c.nome);
    }
    RazoesCasos r(titulo, nomes);
    benchmark::RunSpecifiedBenchmarks(&r);
}

// A console reporter that keeps each measure's time by its full name, for a
// program to print its own comparison after the run.
class TemposMedidos : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> porIteracao;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0) porIteracao[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};
