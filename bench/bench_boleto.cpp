// Bank slips: 1,000,000 bar codes with their digitable lines.
//
// Floor: the same 44 + 58 characters written with snprintf from the same
// numbers, without check digits or field rules: what any slip must cost at
// least. BM_Boleto* report their time per slip; compare with BM_Piso.
#include "bankcollection/Boleto.h"
#include "bankcollection/CodigoBarras.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

constexpr int64_t Quantidade = 1000000;

std::vector<ContaCobranca> Contas()
{
    struct { const char16_t* d; const char16_t* ag; const char16_t* cc; const char16_t* dg; const char16_t* conv; const char16_t* cart; } base[] = {
        {u"Bradesco", u"1467", u"19669", u"P", u"", u"09"},
        {u"Banco Itaú S.A.", u"0730", u"03511", u"0", u"", u"109"},
        {u"Banco do Nordeste", u"0217", u"0005691", u"1", u"", u"21"},
        {u"Unibanco", u"0123", u"123456", u"", u"", u"20"},
        {u"Banco Real", u"0501", u"6703255", u"", u"", u"57"},
        {u"Banco do Brasil", u"2145", u"5451442", u"", u"2354187", u"17"},
        {u"HSBC", u"0123", u"1234567", u"", u"12345", u"CSB"},
        {u"Caixa Econômica Federal", u"2145", u"123", u"", u"1234567", u"14"},
        {u"SICOOB", u"3039", u"4898", u"", u"", u"1"},
        {u"Banco Rural S. A.", u"09", u"12345678", u"5", u"", u"03"},
        {u"SANTANDER", u"2145", u"13000", u"", u"0282033", u"102"},
        {u"Sicredi", u"0165", u"06238", u"", u"06238", u"1"},
    };
    std::vector<ContaCobranca> contas;
    for (const auto& b : base) {
        ContaCobranca c;
        c.Operacao = u"05"_qs;
        c.Descricao = QString::fromUtf16(b.d);
        c.Agencia = QString::fromUtf16(b.ag);
        c.DGAgencia = u"4"_qs;
        c.CC = QString::fromUtf16(b.cc);
        c.DGCC = QString::fromUtf16(b.dg);
        c.Convenio = QString::fromUtf16(b.conv);
        c.Carteira = QString::fromUtf16(b.cart);
        contas.push_back(c);
    }
    return contas;
}

// A whole slip for every bank in turn: new nosso número, free field, bar
// code and digitable line.
void BM_BoletoCompleto(benchmark::State& state)
{
    std::vector<ContaCobranca> contas = Contas();
    const TituloBoleto titulo{QString(), QString(), QDate(2026, 12, 1), QDate(2027, 1, 10)};
    const QDate vencimento(2027, 1, 10);
    int64_t i = 0;
    for (auto _ : state) {
        ContaCobranca& c = contas[i % contas.size()];
        c.NN = 1 + (i / int64_t(contas.size())) % 90000;
        const DadosBoleto d = MontarBoleto(c, titulo, Currency::fromCents(1000 + i % 500000), vencimento);
        if (!d.Erro.isEmpty()) state.SkipWithError(d.Erro.toStdString().c_str());
        benchmark::DoNotOptimize(d.LinhaDigitavel.constData());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoletoCompleto)->Iterations(Quantidade)->Unit(benchmark::kNanosecond);

// The bar code and the line from a ready free field.
void BM_CodigoELinha(benchmark::State& state)
{
    const QString livre = u"0000002354187000000000117"_qs;
    int64_t i = 0;
    for (auto _ : state) {
        const QString valor = QString::number(1000 + i % 500000).rightJustified(10, u'0');
        const auto codigo = MontarCodigoBarras(u"0019"_qs, 1000 + int(i % 9000), valor, livre);
        const QString linha = LinhaDigitavel(*codigo);
        benchmark::DoNotOptimize(linha.constData());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CodigoELinha)->Iterations(Quantidade)->Unit(benchmark::kNanosecond);

// Floor: the same characters written with snprintf, no rules.
void BM_Piso(benchmark::State& state)
{
    char codigo[64], linha[96];
    int64_t i = 0;
    for (auto _ : state) {
        const long long valor = 1000 + i % 500000;
        const int fator = 1000 + int(i % 9000);
        std::snprintf(codigo, sizeof codigo, "00191%04d%010lld%s", fator, valor, "0000002354187000000000117");
        std::snprintf(linha, sizeof linha, "%.4s%c.%.4s0  %.5s.%.5s0  %.5s.%.5s0  %c  %.14s", codigo, codigo[19],
                      codigo + 20, codigo + 24, codigo + 29, codigo + 34, codigo + 39, codigo[4], codigo + 5);
        benchmark::DoNotOptimize(linha);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Piso)->Iterations(Quantidade)->Unit(benchmark::kNanosecond);

}

BENCHMARK_MAIN();
