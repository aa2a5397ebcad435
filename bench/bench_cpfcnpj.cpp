// Checking typed tax numbers (masked and bare CPF and CNPJ, valid and
// wrong) with the system's routine, against a straightforward check of the
// kind common validation libraries use (strip the punctuation into a new
// string, then weigh its digits): the system's must be at least as fast.
#include "core/DigitosCPFCNPJ.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <string>
#include <vector>

namespace {

const std::vector<QString>& entradas()
{
    static const std::vector<QString> v = {
        QStringLiteral("123.456.789-09"), QStringLiteral("12345678909"),        QStringLiteral("123.456.789-00"),
        QStringLiteral("529.982.247-25"), QStringLiteral("11.222.333/0001-81"), QStringLiteral("11222333000181"),
        QStringLiteral("11.222.333/0001-82"), QStringLiteral("04.252.011/0001-10"),
    };
    return v;
}

// The common form: digits copied out, then each check digit weighed.
bool conferePar(const QString& texto)
{
    std::string d;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9') d.push_back(char(c.unicode()));
    const size_t n = d.size();
    if (n != 11 && n != 14) return false;
    for (size_t fim = n - 2; fim < n; ++fim) {
        int soma = 0;
        if (n == 11) {
            for (size_t i = 0; i < fim; ++i) soma += (d[i] - '0') * int(fim + 1 - i);
        } else {
            static const int pesos[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
            const int desloc = fim == 12 ? 1 : 0;
            for (size_t i = 0; i < fim; ++i) soma += (d[i] - '0') * pesos[i + desloc];
        }
        const int resto = soma % 11;
        if (d[fim] - '0' != (resto < 2 ? 0 : 11 - resto)) return false;
    }
    return true;
}

void BM_Sistema(benchmark::State& s)
{
    const auto& v = entradas();
    size_t i = 0;
    for (auto _ : s) {
        benchmark::DoNotOptimize(VerificarCPFCNPJ(v[i]));
        i = (i + 1) % v.size();
    }
}
BENCHMARK(BM_Sistema);

void BM_Par(benchmark::State& s)
{
    const auto& v = entradas();
    size_t i = 0;
    for (auto _ : s) {
        benchmark::DoNotOptimize(conferePar(v[i]));
        i = (i + 1) % v.size();
    }
}
BENCHMARK(BM_Par);

}

int main(int argc, char** argv)
{
    // Both must agree on every input before their times mean anything.
    for (const QString& e : entradas())
        if ((VerificarCPFCNPJ(e) == SituacaoCPFCNPJ::Valido) != conferePar(e)) {
            std::fprintf(stderr, "divergência em %s\n", qPrintable(e));
            return 1;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
