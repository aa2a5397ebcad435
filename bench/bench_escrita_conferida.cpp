// Every statement that writes a declared number column holds each value it
// binds to the column's domain: a bank return, a posting or a settlement pays
// that check on every statement it runs. The check alone on the statements
// such a run repeats (a title's settlement UPDATE of amounts, a cash INSERT,
// a stock row of reals), each value inside its domain as nearly every one
// is, against the same call with the check turned off (the cost of reaching
// it).
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/EscritaDeOutraVersao.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <optional>

namespace {

struct Instrucao {
    QString texto;
    QVariantList valores;
};

const QList<Instrucao>& instrucoes()
{
    static const QList<Instrucao> l = [] {
        core::DeclararTabelas();
        receivables::DeclararTabelas();
        finance::DeclararTabelas();
        stock::DeclararTabelas();
        return QList<Instrucao>{
            {QStringLiteral("UPDATE CAReceber SET Responsavel = ?, Valor = ?, Recebimento = ?, Valor2 = ?, VLOriginal = ?, "
                            "RecebimentoParcial = ? WHERE Chave2 = ?"),
             {QStringLiteral("AUTOMÁTICO"), 1234.56, QStringLiteral("2026-06-15"), 1234.56, 1300.0, 65.44, qlonglong(4711)}},
            {QStringLiteral("INSERT INTO Caixa (Chave2, Chave3, Data, Valor, Juros, Operacao, Historico) "
                            "VALUES (?, ?, ?, ?, ?, '77', ?)"),
             {QStringLiteral("004711"), qlonglong(4711), QStringLiteral("2026-06-15"), 1234.56, 12.5, QStringLiteral("Liquidação")}},
            {QStringLiteral("INSERT INTO Estoque (Chave1, Data, Produto, Quantidade, Preco, Custo, PP, Semana, CCadastro, PCadastro) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("00001"), QStringLiteral("2026-06-15"), QStringLiteral("P1"), -2.0, 10.1234, 7.5, 10.12, 1250.5,
              400.0, 0.32}},
        };
    }();
    return l;
}

void conferir(benchmark::State& st, bool ligado)
{
    const QList<Instrucao>& l = instrucoes();
    // The tables are declared: a cost out of its domain is refused.
    try {
        db::sql::conferirEscrita(l.last().texto, {QString(), QString(), QString(), -2.0, 1.0, -7.5});
        st.SkipWithError("Estoque não declarada");
        return;
    } catch (const db::ForaDoDominio&) {
    }
    std::optional<db::sql::EscritaDeOutraVersao> desligado;
    if (!ligado) desligado.emplace();
    for (auto _ : st)
        for (const Instrucao& i : l) db::sql::conferirEscrita(i.texto, i.valores);
    st.SetItemsProcessed(st.iterations() * l.size());
}

void BM_ConferirEscrita(benchmark::State& st) { conferir(st, true); }
void BM_ConferirEscrita_Desligada(benchmark::State& st) { conferir(st, false); }

}

BENCHMARK(BM_ConferirEscrita);
BENCHMARK(BM_ConferirEscrita_Desligada);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
