// A row of a grid edited and posted, as the clerk types a cell of the
// freight document's instalments: the current row of a table over 200,000
// receivable titles put in edit, one column changed, posted; alone, and
// with the grid's model following the table (its first screen read again
// after the post). Floor: the same change written by one plain UPDATE by
// key. Prints each time as a ratio to the floor.
#include "finance/TabelasFinanceiro.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kTitulos = 200000;
constexpr qlonglong kTitulo = 100000;   // the row the clerk stands on

void gerar(db::Database& d)
{
    const db::Backend b = d.backend();
    db::Transaction t(d);
    for (int i = 1; i <= kTitulos; ++i)
        db::sql::exec(d,
                      QStringLiteral("INSERT INTO CAReceber (Chave, Documento, Cliente, Valor, Valor2, Vencimento, Emissao, "
                                     "Criador, Origem, Tipo, Cancelado) VALUES (?, ?, ?, ?, ?, ?, ?, 'V', '0', '02', 'F')"),
                      {QStringLiteral("%1").arg(i / 3, 5, 10, QLatin1Char('0')), QStringLiteral("D%1").arg(i),
                       QStringLiteral("%1").arg(i % 500, 5, 10, QLatin1Char('0')),
                       db::sql::toDb(b, db::FieldType::Money, qlonglong(Currency::fromCents(10000 + i % 997).raw())),
                       db::sql::toDb(b, db::FieldType::Money, qlonglong(Currency::fromCents(10000 + i % 997).raw())),
                       db::sql::toDb(b, db::FieldType::Date, QDate(2026, 1, 1).addDays(i % 700)),
                       db::sql::toDb(b, db::FieldType::Date, QDate(2025, 12, 1).addDays(i % 700))});
    t.commit();
}

// The grid's table on the clerk's row.
std::unique_ptr<db::Table> naLinha(db::Database& d)
{
    auto t = std::make_unique<db::Table>(d, QStringLiteral("CAReceber"));
    t->SetIndexFieldNames(QStringLiteral("Vencimento"));
    t->Open();
    if (!t->Locate(QStringLiteral("Chave2"), kTitulo)) qFatal("linha %lld não encontrada", kTitulo);
    return t;
}

void editar(benchmark::State& st, db::Table& t)
{
    int i = 0;
    for (auto _ : st) {
        t.Edit();
        t.FieldByName(QStringLiteral("Cheque")).SetAsString(QStringLiteral("CH%1").arg(++i % 2));
        if (!t.Post()) st.SkipWithError("post recusado");
    }
}

void BM_Piso(benchmark::State& st, db::Database** banco)
{
    int i = 0;
    for (auto _ : st)
        db::sql::exec(**banco, QStringLiteral("UPDATE CAReceber SET Cheque = ? WHERE Chave2 = ?"),
                      {QStringLiteral("CH%1").arg(++i % 2), kTitulo});
}

void BM_Linha(benchmark::State& st, db::Database** banco)
{
    auto t = naLinha(**banco);
    editar(st, *t);
}

void BM_LinhaNaGrade(benchmark::State& st, db::Database** banco)
{
    auto t = naLinha(**banco);
    db::DatasetModel grade(*t);
    editar(st, *t);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    db::Database* sqlite = nullptr;
    db::Database* firebird = nullptr;
    benchbancos::Bancos bancos(QStringLiteral("BenchGrade"), QStringLiteral("grade.db"), QStringLiteral("grade"), &sqlite,
                               &firebird);
    const benchbancos::Medidas medidas = {{"BM_Piso", BM_Piso}, {"BM_Linha", BM_Linha}, {"BM_LinhaNaGrade", BM_LinhaNaGrade}};
    if (!bancos.Preparar(benchbancos::Gerando(gerar),
                         benchbancos::Registrando(medidas, benchbancos::TempoMinimo(2, benchmark::kMicrosecond))))
        return 1;
    RazaoPiso linha("BM_Linha", "BM_Piso");
    benchmark::RunSpecifiedBenchmarks(&linha);
    return 0;
}
