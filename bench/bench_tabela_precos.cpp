// The price table on 20,000 listed products (SQLite, and Firebird when a
// server is configured as for the tests): a statement-based change (list
// and special price plus a percentage), a row-by-row change (price from the
// foreign currency, with its history rows) and the rows of a price list
// with their stock, each against its floor: the plain UPDATE or SELECT
// statements doing the same work (for the row-by-row change, one plain
// UPDATE and history INSERT per product). Aims: statement-based under 2 s, row by
// row under 10 s, list under 5 s, each within 2x its floor.
#include "core/Tabelas.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "registrations/ListasPrecos.h"
#include "registrations/RegrasTabelaPrecos.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// With 100,000 movements spread at random over 20,000 products, a product gets five stock rows on
// average.
constexpr int Produtos = 20000;
constexpr int Movimentos = 100000;

// Null until a database is ready. The benchmarks receive the address of these pointers and
// dereference it only when they run, so they can be registered earlier.
db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;

// Zero-padded to six digits, so 7 becomes P000007 and text order equals numeric order. The
// generator and the row-by-row floor both build keys here, which is what makes the floor's UPDATE
// find its rows.
QString produto(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')); }

// Fills groups, then products, then stock in a single transaction. A failed insert ends the
// process before the commit, so no half-filled set gets measured. Prices and quantities come from
// the global random generator and differ between runs, but the row counts do not.
void gerar(db::Database& d)
{
    auto* r = QRandomGenerator::global();
    db::Transaction t(d);
    // Groups 00 to 49 must cover every value that i % 50 gives a product below, in the same
    // two-digit form. The floor SELECT joins groups with INNER JOIN, so a product without its
    // group would vanish from the list.
    for (int g = 0; g < 50; ++g)
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, SuperGrupo) VALUES (?, ?, ?)"),
                      {QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0')), QStringLiteral("Grupo %1").arg(g),
                       QStringLiteral("%1").arg(g % 5)});
    QSqlQuery q(d.connection());
    q.prepare(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Grupo, Codigo, Servico, Tabela, Inativo, "
                             "Preco_Tabela, Grosso, Custo, Margem, MoedaEstrangeira, ExcluirTabela) "
                             "VALUES (?, ?, ?, ?, 'F', 'T', 'F', ?, ?, ?, 40, ?, 'F')"));
    for (int i = 0; i < Produtos; ++i) {
        // The upper bound is exclusive: 100 to 99999 cents, so prices run from 1.00 to 999.99.
        const double preco = double(r->bounded(100, 100000)) / 100.0;
        const QVariantList v{produto(i), QStringLiteral("Produto de teste %1").arg(i),
                             QStringLiteral("%1").arg(i % 50, 2, 10, QLatin1Char('0')),
                             QStringLiteral("%1").arg(i % 300, 4, 10, QLatin1Char('0')),
                             db::sql::toDb(d.backend(), db::FieldType::Money, preco),
                             db::sql::toDb(d.backend(), db::FieldType::Money, preco * 0.9),
                             db::sql::toDb(d.backend(), db::FieldType::Money, preco * 0.6), preco / 5.0};
        // Values are bound by position, so the list must keep the order of the question marks. The
        // literals in the statement ('F', 'T', 40) take no position.
        for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
        if (!q.exec()) {
            std::fprintf(stderr, "falha ao gerar produtos\n");
            std::exit(1);
        }
    }
    q.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Produto, Quantidade, Unidade, Cancelado) VALUES (?, ?, ?, 1, 'F')"));
    for (int i = 0; i < Movimentos; ++i) {
        // Chave1 runs from 00000 to 99999, once each at the present count; a larger Movimentos
        // would start repeating keys. Quantities run from -20 to 99, and a product that is never
        // drawn has no stock row at all.
        const QVariantList v{QString::number(i % 100000).rightJustified(5, u'0'), produto(int(r->bounded(Produtos))),
                             double(r->bounded(-20, 100))};
        for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
        if (!q.exec()) {
            std::fprintf(stderr, "falha ao gerar estoque\n");
            std::exit(1);
        }
    }
    t.commit();
}

// The filter does not look at prices, so every iteration updates the same rows even though each
// adds another 0.01. Generated keys start with P, so none is excluded by '0000'.
void BM_FloorUpdate(benchmark::State& state, db::Database** b)
{
    for (auto _ : state) {
        db::Transaction t(**b);
        db::sql::exec(**b, QStringLiteral("UPDATE Cad_Produtos SET Grosso = Grosso + 0.01, Preco_Tabela = Preco_Tabela + 0.01 "
                                          "WHERE Produto <> '0000' AND Tabela = 'T' AND Inativo = 'F'"));
        t.commit();
    }
}

// The floor of a row-by-row change: one plain UPDATE and one history INSERT per product.
void BM_FloorPorLinha(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    for (auto _ : state) {
        db::Transaction t(d);
        // Both statements are prepared once per iteration and reused for all products, so parsing
        // is not paid 20,000 times.
        QSqlQuery upd(d.connection()), ins(d.connection());
        upd.prepare(QStringLiteral("UPDATE Cad_Produtos SET Preco_Tabela = ? WHERE Produto = ?"));
        ins.prepare(QStringLiteral("INSERT INTO MudancaPrecos (Produto, Data, Tipo, Responsavel, Anterior, Novo) "
                                   "VALUES (?, ?, 'Preço', 'BENCH', ?, ?)"));
        // One timestamp serves all history rows of an iteration, which keeps date conversion out
        // of the inner loop.
        const QVariant agora = db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime::currentDateTime());
        for (int i = 0; i < Produtos; ++i) {
            upd.bindValue(0, 10.0);
            upd.bindValue(1, produto(i));
            upd.exec();
            ins.bindValue(0, produto(i));
            ins.bindValue(1, agora);
            ins.bindValue(2, 9.0);
            ins.bindValue(3, 10.0);
            ins.exec();
        }
        // The history rows stay, so the table grows by 20,000 rows with each iteration.
        t.commit();
    }
}

// Nothing is restored between iterations: each one starts from the prices the previous one left.
void BM_PrecoPercentual(benchmark::State& state, db::Database** b)
{
    for (auto _ : state) benchmark::DoNotOptimize(registrations::AlterarPrecoPercentual(**b, {}, Exact::ratio(1, 100)));
}

void BM_MoedaEstrangeira(benchmark::State& state, db::Database** b)
{
    // Kept outside the loop so the rate goes 5, 6, 5 and so on. A constant rate would leave the
    // prices unchanged from the second iteration on.
    int n = 0;
    // A new rate each time, so every price changes and leaves a history row.
    for (auto _ : state)
        benchmark::DoNotOptimize(registrations::AlterarPrecoMoedaEstrangeira(**b, {}, Exact(5 + (n++ % 2))));
}

void BM_FloorSelect(benchmark::State& state, db::Database** b)
{
    for (auto _ : state) {
        // The test on Estoque.Cancelado belongs in the ON clause. In WHERE it would reject the
        // null row of a product without movements, and that product would drop out of the list
        // instead of showing an empty sum.
        auto q = db::sql::exec(**b, QStringLiteral(
                                        "SELECT Cad_Produtos.Produto, Cad_Produtos.Descricao, Cad_Produtos.Preco_Tabela, "
                                        "Cad_Produtos.Grosso, Cad_Grupos.Descricao, SUM(Estoque.Quantidade) "
                                        "FROM Cad_Produtos INNER JOIN Cad_Grupos ON Cad_Produtos.Grupo = Cad_Grupos.Grupo "
                                        "LEFT JOIN Estoque ON Cad_Produtos.Produto = Estoque.Produto AND Estoque.Cancelado = 'F' "
                                        "WHERE Cad_Produtos.Tabela = 'T' AND Cad_Produtos.Inativo = 'F' "
                                        "GROUP BY Cad_Produtos.Produto, Cad_Produtos.Descricao, Cad_Produtos.Preco_Tabela, "
                                        "Cad_Produtos.Grosso, Cad_Grupos.Descricao "
                                        "ORDER BY Cad_Grupos.Descricao, Cad_Produtos.Produto"));
        // Every row is fetched and counted, because running the statement alone need not produce
        // the whole result.
        int n = 0;
        while (q->next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}

void BM_Lista(benchmark::State& state, db::Database** b)
{
    for (auto _ : state) {
        auto linhas = registrations::LinhasLista(**b, registrations::ListaPrecos::SimplesII, {}, {});
        benchmark::DoNotOptimize(linhas->RecordCount());
    }
}

// Repeats the row query of BM_Lista and adds building and preparing the report, so the difference
// between the two times is the cost of the report. The rows are declared before the report and
// therefore outlive it.
void BM_ListaPreview(benchmark::State& state, db::Database** b)
{
    registrations::ContextoListas ctx;
    ctx.banco = *b;
    for (auto _ : state) {
        auto linhas = registrations::LinhasLista(**b, registrations::ListaPrecos::SimplesII, {}, {});
        auto r = registrations::CriarLista(registrations::ListaPrecos::SimplesII, *linhas, ctx, {}, {});
        benchmark::DoNotOptimize(r->prepare());
    }
}

void registrar(const char* sufixo, db::Database** b)
{
    // Each floor is listed just before the measure it belongs to. They all share one database, so
    // a measure sees the prices and history left by those run before it.
    benchbancos::RegistrarMedidas(sufixo, b,
                                  {{"BM_FloorUpdate", BM_FloorUpdate},
                                   {"BM_PrecoPercentual", BM_PrecoPercentual},
                                   {"BM_FloorPorLinha", BM_FloorPorLinha},
                                   {"BM_MoedaEstrangeira", BM_MoedaEstrangeira},
                                   {"BM_FloorSelect", BM_FloorSelect},
                                   {"BM_Lista", BM_Lista}},
                                  benchbancos::Iteracoes(3));
    // Registered apart because it asks for 1 iteration instead of 3 and has no floor of its own.
    benchbancos::RegistrarMedidas(sufixo, b, {{"BM_ListaPreview", BM_ListaPreview}}, benchbancos::Iteracoes(1));
}

}

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin on construction; without it
    // the run would need a display. It replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    core::DeclararTabelas();
    stock::DeclararTabelas();
    registrations::DeclararTabelaMudancaPrecos();
    // The null pointer stands where the balances bench passes its two name prefixes, so no pair is
    // named here for comparison.
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchTabelaPrecos"), QStringLiteral("tabela.db"),
                               QStringLiteral("bench-tabela-precos"), &sqlite, &firebird, benchbancos::Gerando(gerar), registrar},
                              nullptr);
}
