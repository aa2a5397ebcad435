#pragma once
// A console reporter that prints, after the run, each measure's time as a
// ratio to its floor: the measure named `prefixo` + rest against the one
// named `prefixoPiso` + the same rest.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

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
