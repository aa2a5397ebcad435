// Execution of a warehouse inventory of 5,000 counted items over 300,000
// `EstoqueAlmoxarifado` rows of 6,000 items, on SQLite and, when
// PRADOMERIS_FB_* name a server (as for the tests), on Firebird. It should
// stay under 5 s.
//
// The floor, BM_Floor: the same grouped SELECT of the stock at the date and
// the same writes (work rows, line figures, adjustments, head) run plainly
// with QSqlQuery in one transaction. BM_Executar is the inventory's own
// execution; the ratio to the floor is printed after the run.
#include "core/Tabelas.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Itens = 6000;
constexpr int Movimentos = 300000;
// Fewer than Itens on purpose of coverage: lines are made for indices 0 to 4999, so 1,000 of the
// 6,000 items have no counted line and get no adjustment.
constexpr int Contados = 5000;
const QDate DataInventario(2026, 6, 30);

// Both start null. The measures take a db::Database** and dereference it when they run, so
// registering them needs just the address.
db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;

void gerar(db::Database& d)
{
    gerador::Almoxarifado(
        d, Itens, Movimentos,
        QStringLiteral("INSERT INTO ProdutosAlmoxarifado (Produto, Descricao, Custo, Servico) VALUES (?, ?, ?, 'F')"),
        [&](QRandomGenerator* r) {
            // bounded(720) gives 0 to 719, so the offset runs from +180 down to -539 days. Draws
            // below 180 fall after the inventory date: about a quarter of the movements, which the
            // date filter has to leave out.
            return db::sql::toDb(d.backend(), db::FieldType::Date, DataInventario.addDays(180 - int(r->bounded(720))));
        });
}

// A fresh inventory with its counted lines; the previous run's rows go.
QString prepararInventario(db::Database& d)
{
    // Adjustments from the previous iteration carry the inventory date, so they would count as
    // stock: an item already brought to its count of 12 would then show a difference of 0.
    // Deleting them gives each iteration the same starting stock.
    db::inTransaction(d, [&] {
        db::sql::exec(d, QStringLiteral("DELETE FROM EstoqueAlmoxarifado WHERE Tipo = 'Balanço'"));
        db::sql::exec(d, QStringLiteral("DELETE FROM BalancoProdutosAlmoxarifado"));
        db::sql::exec(d, QStringLiteral("DELETE FROM BalancoAuxiliar"));
        db::sql::exec(d, QStringLiteral("DELETE FROM BalancoFisicoAlmoxarifado"));
    });
    const QString k = almoxarifado::NovoInventario(d, DataInventario);
    db::Transaction t(d);
    QSqlQuery q(d.connection());
    q.prepare(QStringLiteral("INSERT INTO BalancoProdutosAlmoxarifado (Chave, Produto, Quantidade, Custo) VALUES (?, ?, ?, 0)"));
    // Counts cycle from 0 to 36, so some items are counted as zero; index 40 gets 3.
    for (int i = 0; i < Contados; ++i) gerador::Executar(q, {k, gerador::ItemAlmoxarifado(i), double(i % 37)});
    t.commit();
    return k;
}

void BM_Floor(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    for (auto _ : state) {
        // Resetting the tables and inserting the counted lines stays off the clock.
        state.PauseTiming();
        const QString k = prepararInventario(d);
        state.ResumeTiming();
        db::Transaction t(d);
        QHash<QString, double> estoque;
        {
            // The inner block destroys this query, and with it the open cursor, before the writes
            // start.
            QSqlQuery s(d.connection());
            s.prepare(QStringLiteral("SELECT Produto, SUM(Quantidade) FROM EstoqueAlmoxarifado WHERE Cancelado = 'F' "
                                     "AND Data <= ? GROUP BY Produto ORDER BY Produto"));
            gerador::Executar(s, {db::sql::toDb(d.backend(), db::FieldType::Date, DataInventario)});
            while (s.next()) estoque.insert(s.value(0).toString(), s.value(1).toDouble());
        }
        QSqlQuery aux(d.connection());
        aux.prepare(QStringLiteral("INSERT INTO BalancoAuxiliar (Execucao, Produto, Lote, Quantidade, Volumes) VALUES (?, ?, '', ?, 0)"));
        // One work row per product with movements up to the date, counted or not. QHash has no
        // fixed order, so the SELECT's ordering does not carry over to these inserts.
        for (auto it = estoque.cbegin(); it != estoque.cend(); ++it) gerador::Executar(aux, {k, it.key(), it.value()});
        // The lines are copied out first, so the UPDATEs below do not run on a table that is still
        // being read.
        QList<std::tuple<qlonglong, QString, double>> linhas;
        {
            QSqlQuery s(d.connection());
            s.prepare(QStringLiteral("SELECT Chave2, Produto, Quantidade FROM BalancoProdutosAlmoxarifado WHERE Chave = ?"));
            gerador::Executar(s, {k});
            while (s.next()) linhas.append({s.value(0).toLongLong(), s.value(1).toString(), s.value(2).toDouble()});
        }
        QSqlQuery up(d.connection());
        up.prepare(QStringLiteral("UPDATE BalancoProdutosAlmoxarifado SET EstQuantidade = ?, ConcQuantidade = ?, Custo = ? "
                                  "WHERE Chave2 = ?"));
        QSqlQuery ins(d.connection());
        ins.prepare(QStringLiteral("INSERT INTO EstoqueAlmoxarifado (Chave1, Produto, Quantidade, Preco, Tipo, Data, Cancelado, "
                                   "Historico) VALUES (?, ?, ?, ?, 'Balanço', ?, 'F', 'Contabilização de estoque')"));
        const QVariant data = db::sql::toDb(d.backend(), db::FieldType::Date, DataInventario);
        const QVariant custo = db::sql::toDb(d.backend(), db::FieldType::Money, qlonglong(10000));
        for (const auto& [chave2, produto, contado] : linhas) {
            // A product absent from the hash yields 0.0, so its whole count becomes the
            // adjustment.
            const double est = estoque.value(produto);
            // Signed difference: with 50 in stock and 36 counted it is -14, and adding that row
            // brings the sum at the date to 36.
            const double conc = contado - est;
            gerador::Executar(up, {est, conc, custo, chave2});
            gerador::Executar(ins, {k, produto, conc, custo, data});
        }
        QSqlQuery cab(d.connection());
        cab.prepare(QStringLiteral("UPDATE BalancoFisicoAlmoxarifado SET Executado = 'T', Responsavel = 'BENCH' WHERE Chave = ?"));
        gerador::Executar(cab, {k});
        // The commit is inside the timed part, so the floor includes the cost of making its writes
        // permanent.
        t.commit();
    }
}

void BM_Executar(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    for (auto _ : state) {
        state.PauseTiming();
        const QString k = prepararInventario(d);
        state.ResumeTiming();
        const auto r = almoxarifado::ExecutarInventario(d, k, QStringLiteral("BENCH"));
        benchmark::DoNotOptimize(r);
    }
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Declared before Rodar, since the generator and both measures use these tables.
    core::DeclararTabelas();
    stock::DeclararTabelas();
    return benchbancos::Rodar(
        argc, argv,
        {QStringLiteral("BenchInventario"), QStringLiteral("inventario.db"), QStringLiteral("bench-inventario"), &sqlite,
         &firebird, benchbancos::Gerando(gerar),
         benchbancos::Registrando({{"BM_Floor", BM_Floor}, {"BM_Executar", BM_Executar}}, benchbancos::Iteracoes(3))},
        "BM_Executar", "BM_Floor");
}
