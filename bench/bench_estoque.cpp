// Stock of the products of one screen (50 products) over 1,000,000 stock
// rows of 20,000 products, on SQLite.
//
// The floor, BM_Floor: the plain grouped SELECT of those products written by
// hand with QSqlQuery. BM_Servico (the stock service that the data module's
// stock lookup uses) should stay within 2x of it. BM_UmaPorLinha, one
// statement per product as a lookup run row by row would, is shown for
// comparison.
#include "core/SaldoEstoque.h"
#include "core/Tabelas.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Produtos = 20000;
constexpr int Movimentos = 1000000;
constexpr int PorTela = 50;

db::Database* banco = nullptr;

QString produto(int i) { return QStringLiteral("P%1").arg(i % Produtos, 6, 10, QLatin1Char('0')); }

void gerar(db::Database& d)
{
    auto* r = QRandomGenerator::global();
    const QDate hoje = QDate::currentDate();
    db::Transaction t(d);
    QSqlQuery q(d.connection());
    q.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Data, Tipo, Produto, Quantidade, Unidade, Preco, Cancelado, "
                             "Faturado, ER, Lote) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '1', ?, ?)"));
    for (int i = 0; i < Movimentos; ++i) {
        const bool entrada = r->bounded(4) == 0;
        const QVariantList v{QString::number(i / 5 % 100000).rightJustified(5, u'0'),
                             hoje.addDays(-int(r->bounded(1500))).toString(Qt::ISODate) + QStringLiteral(" 00:00:00.000"),
                             entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída"),
                             produto(int(r->bounded(Produtos))),
                             entrada ? double(r->bounded(10, 100)) : -double(r->bounded(1, 20)),
                             entrada ? 1.0 : -1.0,
                             double(r->bounded(100, 10000)) / 100.0,
                             r->bounded(50) == 0 ? QStringLiteral("T") : QStringLiteral("F"),
                             r->bounded(2) ? QStringLiteral("T") : QStringLiteral("F"),
                             QStringLiteral("L%1").arg(r->bounded(20))};
        for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
        if (!q.exec()) {
            std::fprintf(stderr, "falha ao gerar dados\n");
            std::exit(1);
        }
    }
    t.commit();
}

// The products of the screen shown at this iteration.
QStringList tela(int n)
{
    const int inicio = (n * 977) % (Produtos - PorTela);
    QStringList r;
    for (int i = 0; i < PorTela; ++i) r << produto(inicio + i);
    return r;
}

void BM_Floor(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        const QStringList p = tela(n++);
        QStringList marcas;
        for (int i = 0; i < p.size(); ++i) marcas << QStringLiteral("?");
        QSqlQuery q(banco->connection());
        q.prepare(QStringLiteral("SELECT Produto, SUM(Quantidade), SUM(Unidade) FROM Estoque WHERE Produto IN (%1) "
                                 "AND Cancelado = 'F' GROUP BY Produto")
                      .arg(marcas.join(u',')));
        for (int i = 0; i < p.size(); ++i) q.bindValue(i, p[i]);
        q.exec();
        double s = 0;
        while (q.next()) s += q.value(1).toDouble();
        benchmark::DoNotOptimize(s);
    }
}

void BM_Servico(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        const QHash<QString, estoque::Saldo> s = estoque::SaldosProdutos(*banco, tela(n++));
        benchmark::DoNotOptimize(s.size());
    }
}

void BM_UmaPorLinha(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        double s = 0;
        for (const QString& p : tela(n++)) s += estoque::SaldoProduto(*banco, p).quantidade;
        benchmark::DoNotOptimize(s);
    }
}

}

BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Servico)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_UmaPorLinha)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    stock::DeclararTabelas();
    QTemporaryDir pasta;
    db::Database d(QStringLiteral("BenchEstoque"));
    db::ConnectionParams p;
    p.location = pasta.filePath(QStringLiteral("estoque.db"));
    d.configure(p);
    if (!d.open()) return 1;
    core::CriarTabelas(d);
    std::fprintf(stderr, "gerando dados...\n");
    gerar(d);
    std::fprintf(stderr, "pronto\n");
    banco = &d;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    banco = nullptr;
    return 0;
}
