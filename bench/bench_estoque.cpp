// Stock of the products of one screen (50 products) over 1,000,000 stock
// rows of 20,000 products, on SQLite and, when PRADOMERIS_FB_* name a
// server (as for the tests), on Firebird.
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

#include "BancosBench.h"
#include "GeradorDados.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>
#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Produtos = 20000;
constexpr int Movimentos = 1000000;
constexpr int PorTela = 50;

db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;

QString produto(int i) { return QStringLiteral("P%1").arg(i % Produtos, 6, 10, QLatin1Char('0')); }

// The movements, made by the server in one statement with the stock
// indexes set aside (see gerador::SemIndices): five a document, one in four
// an entry (10 to 99 units in, else 1 to 19 out), a day of the last 1,500,
// a random product, price 1.00 to 99.99, one in fifty cancelled, half of
// them fiscal, one of twenty lots.
void gerar(db::Database& d)
{
    using gerador::Expressoes;
    gerador::SemIndices(d, {QStringLiteral("Estoque")}, [&] {
        db::Transaction t(d);
        gerador::GerarNoServidor(
            d, QStringLiteral("Estoque"),
            {QStringLiteral("Chave1"), QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("Produto"),
             QStringLiteral("Quantidade"), QStringLiteral("Unidade"), QStringLiteral("Preco"), QStringLiteral("Cancelado"),
             QStringLiteral("Faturado"), QStringLiteral("ER"), QStringLiteral("Lote")},
            Movimentos, {4, 1500, Produtos, 90, 19, 9900, 50, 2, 20}, QDate::currentDate(), [](const Expressoes& e) {
                const QString entrada = e.s(0) + QStringLiteral(" = 0");
                return QStringList{
                    e.codigo(e.resto(e.v(QStringLiteral("I")) + QStringLiteral(" / 5"), QStringLiteral("100000")), 5),
                    e.diasAntes(e.s(1)),
                    QStringLiteral("CASE WHEN %1 THEN 'Entrada' ELSE 'Saída' END").arg(entrada),
                    QStringLiteral("'P' || ") + e.codigo(e.s(2), 6),
                    QStringLiteral("CASE WHEN %1 THEN %2 + 10 ELSE -(%3 + 1) END").arg(entrada, e.s(3), e.s(4)),
                    QStringLiteral("CASE WHEN %1 THEN 1 ELSE -1 END").arg(entrada),
                    e.centavos(e.s(5) + QStringLiteral(" + 100")),
                    QStringLiteral("CASE WHEN %1 = 0 THEN 'T' ELSE 'F' END").arg(e.s(6)),
                    QStringLiteral("'1'"),
                    QStringLiteral("CASE WHEN %1 = 0 THEN 'F' ELSE 'T' END").arg(e.s(7)),
                    QStringLiteral("'L' || ") + e.texto(e.s(8))};
            });
        t.commit();
    });
}

// The products of the screen shown at this iteration.
QStringList tela(int n)
{
    const int inicio = (n * 977) % (Produtos - PorTela);
    QStringList r;
    for (int i = 0; i < PorTela; ++i) r << produto(inicio + i);
    return r;
}

void BM_Floor(benchmark::State& state, db::Database** b)
{
    db::Database* banco = *b;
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

void BM_Servico(benchmark::State& state, db::Database** b)
{
    db::Database* banco = *b;
    int n = 0;
    for (auto _ : state) {
        const QHash<QString, estoque::Saldo> s = estoque::SaldosProdutos(*banco, tela(n++));
        benchmark::DoNotOptimize(s.size());
    }
}

void BM_UmaPorLinha(benchmark::State& state, db::Database** b)
{
    db::Database* banco = *b;
    int n = 0;
    for (auto _ : state) {
        double s = 0;
        for (const QString& p : tela(n++)) s += estoque::SaldoProduto(*banco, p).quantidade;
        benchmark::DoNotOptimize(s);
    }
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    stock::DeclararTabelas();
    return benchbancos::Rodar(
        argc, argv,
        {QStringLiteral("BenchEstoque"), QStringLiteral("estoque.db"), QStringLiteral("bench-estoque"), &sqlite, &firebird,
         benchbancos::Gerando(gerar),
         benchbancos::Registrando({{"BM_Floor", BM_Floor}, {"BM_Servico", BM_Servico}, {"BM_UmaPorLinha", BM_UmaPorLinha}},
                                  benchbancos::TempoMinimo(2.0, benchmark::kMicrosecond))},
        nullptr);
}
