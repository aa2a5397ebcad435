// Money products: the exact multiplication (the rate as the decimal it was
// written as, one rounding) against the former one (the rate turned into
// four places, the product rounded to four, then to cents). Reports total
// many values, so the exact form must stay within a small factor of it.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Par {
    Currency valor;
    double taxa;
};

const std::vector<Par>& pares()
{
    static const std::vector<Par> p = [] {
        std::mt19937_64 rng(97);
        std::vector<Par> v(4096);
        for (Par& x : v) {
            x.valor = Currency::fromCents(int64_t(rng() % 10000000));
            const int casas = 1 + int(rng() % 4);
            double div = 1;
            for (int i = 0; i < casas; ++i) div *= 10;
            x.taxa = double(rng() % 10000) / div;
        }
        return v;
    }();
    return p;
}

// What the former operator did, written out here so it can be compared
// once the operator is gone: factor to four places, product to four, then
// the caller's own rounding to cents.
Currency anterior(Currency valor, double taxa)
{
    const Currency fator = Currency::fromDouble(taxa);
    return Currency::fromRaw(divRoundHalfEven(__int128(valor.raw()) * fator.raw(), Currency::Scale)).rounded(2);
}

void BM_ProdutoAnterior(benchmark::State& st)
{
    const auto& p = pares();
    size_t i = 0;
    for (auto _ : st) {
        const Par& x = p[i++ & 4095];
        benchmark::DoNotOptimize(anterior(x.valor, x.taxa));
    }
}
BENCHMARK(BM_ProdutoAnterior);

void BM_ProdutoExato(benchmark::State& st)
{
    const auto& p = pares();
    size_t i = 0;
    for (auto _ : st) {
        const Par& x = p[i++ & 4095];
        benchmark::DoNotOptimize(x.valor.times(Exact::fromDouble(x.taxa), AoPar(2)));
    }
}
BENCHMARK(BM_ProdutoExato);

void BM_PercentualExato(benchmark::State& st)
{
    const auto& p = pares();
    size_t i = 0;
    for (auto _ : st) {
        const Par& x = p[i++ & 4095];
        benchmark::DoNotOptimize(x.valor.percent(Exact::fromDouble(x.taxa), AoPar(2)));
    }
}
BENCHMARK(BM_PercentualExato);

}

BENCHMARK_MAIN();
