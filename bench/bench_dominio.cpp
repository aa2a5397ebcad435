// A value set into a field is checked against the field's domain (sign,
// range, places) whoever sets it: a report filling a dataset row by row
// pays that check on every value. Each kind of field set through the
// dataset, against the same set into a field of the widest domain (a real
// as typed, the check's shortcut), and the check alone.
#include "platform/db/MemoryDataset.h"
#include "platform/format/NumeroDigitado.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#include <random>
#include <vector>

namespace {

// Amounts in cents, as a report reads them.
const std::vector<uint64_t>& centavos()
{
    static const std::vector<uint64_t> v = [] {
        std::mt19937_64 rng(43);
        std::vector<uint64_t> r(4096);
        for (uint64_t& x : r) x = rng() % 10000000;
        return r;
    }();
    return v;
}

void definir(benchmark::State& st, const formato::CampoNumero& dominio, bool dinheiro, uint64_t limite = 10000000)
{
    db::MemoryDataset m;
    m.AddField(QStringLiteral("V"), dominio);
    m.CreateDataSet();
    m.Append();
    db::Field& f = m.FieldByName(QStringLiteral("V"));
    const auto& v = centavos();
    size_t i = 0;
    for (auto _ : st) {
        const double x = double(v[i++ & 4095] % limite) / 100.0;
        if (dinheiro) f.SetAsCurrency(Currency::fromDouble(x));
        else f.SetAsFloat(x);
    }
    m.Cancel();
}

void BM_RealComoDigitado(benchmark::State& st) { definir(st, formato::Real(), false); }
void BM_RealDuasCasas(benchmark::State& st) { definir(st, formato::Real(2), false); }
void BM_PercentualDuasCasas(benchmark::State& st) { definir(st, formato::Percentual(2), false, 90000); }
void BM_DinheiroDuasCasas(benchmark::State& st) { definir(st, formato::Dinheiro(2), true); }

void BM_ConferenciaRealDuasCasas(benchmark::State& st)
{
    const auto& v = centavos();
    const formato::CampoNumero c = formato::Real(2);
    size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(formato::CabeNoCampo(double(v[i++ & 4095]) / 100.0, c));
}

}

BENCHMARK(BM_RealComoDigitado);
BENCHMARK(BM_RealDuasCasas);
BENCHMARK(BM_PercentualDuasCasas);
BENCHMARK(BM_DinheiroDuasCasas);
BENCHMARK(BM_ConferenciaRealDuasCasas);
BENCHMARK_MAIN();
